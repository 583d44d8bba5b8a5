#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/device/credential_store.h"
#include "platform/device/profile.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/random.h"
#include "support/failing_reads.h"
#include "support/temp_dir.h"

using device::DeviceProfile;
using namespace foundation;
using testing_support::ScopedEnv;
using testing_support::TempDataDir;

TEST(DeviceProfile, IdentifierIsMadeOnceAndKept) {
  TempDataDir dir;
  Random::setSecureSource([](uint8_t* out, size_t n) {
    std::memset(out, 0x5c, n);
    return true;
  });
  DeviceProfile profile;
  const std::string id = profile.identifier();
  Random::setSecureSource(nullptr);
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += "5c";
  EXPECT_EQ(id, expected);
  EXPECT_EQ(profile.identifier(), id);  // the secure source is no longer fixed: it comes from the file
  EXPECT_EQ(*files::read(dir.data() / "device_id"), id + "\n");
}

TEST(DeviceProfile, ADamagedIdentifierFileIsKeptAsideAndReplacedWithALogLine) {
  TempDataDir dir;
  for (const char* damaged : {"", "short", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"}) {
    dir.write("device_id", damaged);
    log::Capture capture;
    std::string id = DeviceProfile().identifier();
    EXPECT_EQ(id.size(), 40u);
    EXPECT_TRUE(capture.contains("damaged")) << damaged;
    EXPECT_EQ(DeviceProfile().identifier(), id);
    size_t kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.data()))
      if (e.path().filename().string().rfind("device_id.unreadable-", 0) == 0 && files::read(e.path()) == damaged) ++kept;
    EXPECT_EQ(kept, 1u) << damaged;
  }
}

// A data folder that cannot keep the identifier (its path runs through a file: the tests run as
// root, whom permissions do not stop) still gives one identifier for the whole run, with a log line.
TEST(DeviceProfile, AnIdentifierThatCannotBeKeptStaysTheSameForTheRun) {
  TempDataDir dir;
  dir.write("blocker", "a file where a folder should be");
  ScopedEnv data("GRULKBAND_DATA", (dir.data() / "blocker" / "data").string());
  log::Capture capture;
  const std::string id = DeviceProfile().identifier();
  EXPECT_EQ(id.size(), 40u);
  EXPECT_TRUE(capture.contains("could not be kept"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DeviceProfile().identifier(), id);
}

// A device identifier file that cannot be read this time is no damage: it stays as it is, the run
// goes on with an identifier of its own (the same at each use), what was sealed under the kept one
// is neither opened nor written over with it, and all of it opens again once the file reads.
TEST(DeviceProfile, AnIdentifierFileThatCannotBeReadIsLeftAsItIs) {
  TempDataDir dir;
  const std::string id = DeviceProfile().identifier();
  const auto file = dir.data() / "device_id";
  ASSERT_TRUE(device::CredentialStore::set("twitter", "authDataGAME", "sealed"));
  const auto credentials = dir.data() / "Credentials" / "credentials.plist";
  const std::string sealed = *files::read(credentials);

  log::Capture capture;
  std::string first, second;
  std::optional<std::string> kept = id;
  testing_support::withoutFileDescriptors([&] {
    first = DeviceProfile().identifier();
    second = DeviceProfile().identifier();
    kept = DeviceProfile().keptIdentifier();
  });
  EXPECT_EQ(first.size(), 40u);
  EXPECT_NE(first, id);
  EXPECT_EQ(second, first);
  EXPECT_EQ(kept, std::nullopt);
  EXPECT_TRUE(capture.contains("cannot be read"));

  // The credential store can read its own file, but not the identifier its entries are sealed under.
  testing_support::withReadErrors(file, [&] {
    EXPECT_EQ(DeviceProfile().identifier(), first);
    EXPECT_EQ(device::CredentialStore::get("twitter", "authDataGAME"), std::nullopt);
    EXPECT_TRUE(device::CredentialStore::set("twitter", "authDataLUMO", "for this run"));
    EXPECT_EQ(device::CredentialStore::get("twitter", "authDataLUMO"), "for this run");
  });
  EXPECT_EQ(*files::read(credentials), sealed);

  EXPECT_EQ(*files::read(file), id + "\n");
  for (const auto& e : std::filesystem::directory_iterator(dir.data()))
    EXPECT_EQ(e.path().filename().string().find(".unreadable-"), std::string::npos) << e.path();
  EXPECT_EQ(DeviceProfile().identifier(), id);
  EXPECT_EQ(DeviceProfile().keptIdentifier(), id);
  EXPECT_EQ(device::CredentialStore::get("twitter", "authDataGAME"), "sealed");
}

TEST(DeviceProfile, HardwareAddressComesFromThePinThenTheMachine) {
  DeviceProfile profile;
  profile.pinnedHardwareAddress = "00:1A:2b:3c:4d:5e";
  EXPECT_EQ(profile.hardwareAddressBytes(), std::string("\x00\x1a\x2b\x3c\x4d\x5e", 6));
  profile.pinnedHardwareAddress.clear();
  {
    ScopedEnv mac("GRULKBAND_MAC", "00-11-22-33-44-55");
    EXPECT_EQ(DeviceProfile::formatHardwareAddress(profile.hardwareAddressBytes()), "00:11:22:33:44:55");
  }
  ScopedEnv bad("GRULKBAND_MAC", "not a mac");
  log::Capture capture;
  EXPECT_EQ(profile.hardwareAddressBytes().size(), 6u);  // the machine's or the stand-in
  EXPECT_TRUE(capture.contains("GRULKBAND_MAC"));
}

TEST(DeviceProfile, ScanPicksTheFirstPermanentUniversalEthernetAddress) {
  TempDataDir dir;
  struct Interface {
    const char* name;
    const char* type;
    const char* assign;
    const char* address;
    const char* index;
  } interfaces[] = {
      {"lo", "772", "0", "00:00:00:00:00:00", "1"},
      {"docker0", "1", "3", "02:42:ac:11:00:01", "2"},  // set by the system, locally administered
      {"veth1", "1", "1", "0a:11:22:33:44:55", "3"},    // random
      {"eth9", "1", "0", "06:00:00:00:00:01", "4"},     // permanent but locally administered
      {"zero", "1", "0", "00:00:00:00:00:00", "5"},
      {"enp9s0", "1", "0", "00:25:90:aa:bb:02", "9"},
      {"enp3s0", "1", "0", "00:25:90:aa:bb:01", "6"},   // the lowest index that qualifies
  };
  for (const auto& i : interfaces) {
    std::string base = std::string("net/") + i.name + "/";
    dir.write(base + "type", std::string(i.type) + "\n");
    dir.write(base + "addr_assign_type", std::string(i.assign) + "\n");
    dir.write(base + "address", std::string(i.address) + "\n");
    dir.write(base + "ifindex", std::string(i.index) + "\n");
  }
  auto found = DeviceProfile::scanHardwareAddress(dir.data() / "net");
  ASSERT_TRUE(found);
  EXPECT_EQ(DeviceProfile::formatHardwareAddress(*found), "00:25:90:aa:bb:01");
  EXPECT_FALSE(DeviceProfile::scanHardwareAddress(dir.data() / "nothing"));

  const std::string fallback = DeviceProfile::fallbackHardwareAddress();
  EXPECT_EQ(fallback.size(), 6u);
  EXPECT_TRUE(uint8_t(fallback[0]) & 0x02);  // locally administered: never a real card's
}

TEST(DeviceProfile, ParsesOnlyWellFormedAddresses) {
  for (const char* bad : {"", "00:11:22:33:44", "00:11:22:33:44:5g", "00:11:22:33:44:55:66", "001122334455"})
    EXPECT_FALSE(DeviceProfile::parseHardwareAddress(bad)) << bad;
  EXPECT_TRUE(DeviceProfile::parseHardwareAddress(" ff:ff:ff:ff:ff:ff\n"));
}
