/*
 * Tests CredentialStore, which keeps one value for each service and account pair in
 * Credentials/credentials.plist under the data folder, sealed so that the plain value never
 * appears in the file. The tests check set, get and remove, the folder and file permissions, and
 * that an entry copied under another account, an entry with one changed byte, or a file that does
 * not parse all read as absent and log why, without putting the secret in the log.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/device/credential_store.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/stored_dictionary.h"
#include "support/temp_dir.h"

using device::CredentialStore;
using namespace foundation;
using testing_support::TempDataDir;

namespace {

const char* kSecret = "oauth_token=1234-abcd&oauth_token_secret=s3cr3t-value";

// Only the permission bits are returned. If stat fails, st stays zeroed and the result is 0.
unsigned modeOf(const std::filesystem::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

}  // namespace

TEST(CredentialStore, KeepsValuesPerServiceAndAccount) {
  TempDataDir dir;
  EXPECT_FALSE(CredentialStore::get("twitter", "authDataGAME"));
  ASSERT_TRUE(CredentialStore::set("twitter", "authDataGAME", kSecret));
  ASSERT_TRUE(CredentialStore::set("twitter", "authDataLUMO", "other"));
  ASSERT_TRUE(CredentialStore::set("facebook", "authDataGAME", ""));
  EXPECT_EQ(CredentialStore::get("twitter", "authDataGAME"), kSecret);
  EXPECT_EQ(CredentialStore::get("twitter", "authDataLUMO"), "other");
  // An empty string is stored and read back as a value, which is distinct from an absent entry.
  EXPECT_EQ(CredentialStore::get("facebook", "authDataGAME"), "");  // an empty value is a value
  ASSERT_TRUE(CredentialStore::set("twitter", "authDataGAME", "replaced"));
  EXPECT_EQ(CredentialStore::get("twitter", "authDataGAME"), "replaced");
  ASSERT_TRUE(CredentialStore::remove("twitter", "authDataGAME"));
  EXPECT_FALSE(CredentialStore::get("twitter", "authDataGAME"));
  EXPECT_EQ(CredentialStore::get("twitter", "authDataLUMO"), "other");
  // Removing an entry that was never set still reports success.
  EXPECT_TRUE(CredentialStore::remove("nothing", "here"));
}

TEST(CredentialStore, PrivateFileWithoutTheSecretInClear) {
  TempDataDir dir;
  ASSERT_TRUE(CredentialStore::set("twitter", "authDataGAME", kSecret));
  auto file = dir.data() / "Credentials" / "credentials.plist";
  auto bytes = files::read(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->find("s3cr3t"), std::string::npos);
  EXPECT_EQ(bytes->find("oauth_token"), std::string::npos);
  // The folder is readable only by its owner (0700) and the file likewise (0600).
  EXPECT_EQ(modeOf(dir.data() / "Credentials"), 0700u);
  EXPECT_EQ(modeOf(file), 0600u);
}

TEST(CredentialStore, DamagedOrMovedEntriesReadAsAbsent) {
  TempDataDir dir;
  ASSERT_TRUE(CredentialStore::set("twitter", "authDataGAME", kSecret));
  auto file = dir.data() / "Credentials" / "credentials.plist";
  // The raw dictionary is read with the store's own bounds, so the test can edit the sealed bytes
  // directly.
  auto store = *plist::readDictionary(file, stored::kCredentials.bounds);

  // A sealed value copied under another account does not open there.
  Dictionary moved = store;
  moved["twitter"].mutableDictionary()["authDataLUMO"] = store["twitter"]["authDataGAME"];
  ASSERT_TRUE(plist::writeFile(file, Value(moved), stored::kCredentials.bounds));
  {
    log::Capture capture;
    EXPECT_FALSE(CredentialStore::get("twitter", "authDataLUMO"));
    EXPECT_TRUE(capture.contains("does not open"));
    // No log line may contain any part of the secret, even when an entry fails to open.
    for (const auto& line : capture.lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos);
  }
  // Rewriting the file left the original entry intact, and it still opens under its own account.
  EXPECT_EQ(CredentialStore::get("twitter", "authDataGAME"), kSecret);

  // One changed byte.
  Data sealed = *store["twitter"]["authDataGAME"].asData();
  // Flipping the lowest bit of a single middle byte is enough to make the entry fail to open.
  sealed[sealed.size() / 2] ^= 1;
  store["twitter"].mutableDictionary()["authDataGAME"] = Value(sealed);
  ASSERT_TRUE(plist::writeFile(file, Value(store), stored::kCredentials.bounds));
  EXPECT_FALSE(CredentialStore::get("twitter", "authDataGAME"));

  // A file that is not a property list: empty, and the next write replaces it.
  ASSERT_TRUE(files::writeAtomically(file, "garbage"));
  {
    log::Capture capture;
    EXPECT_FALSE(CredentialStore::get("twitter", "authDataGAME"));
    EXPECT_TRUE(capture.contains("cannot be read"));
  }
  // Writing after the file is damaged succeeds and replaces the garbage with a readable store.
  ASSERT_TRUE(CredentialStore::set("twitter", "authDataGAME", "new"));
  EXPECT_EQ(CredentialStore::get("twitter", "authDataGAME"), "new");
}
