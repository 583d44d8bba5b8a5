#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/device/profile.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/write_batch.h"
#include "platform/foundation/xml_parser.h"
#include "support/failing_reads.h"
#include "support/temp_dir.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/digests.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDataDir;

class ApplicationSettingTest : public ::testing::Test {
 protected:
  TempDataDir dirs{/*withBundle=*/true};
  ScopedEnv mac{"GRULKBAND_MAC", "00:1a:2b:3c:4d:5e"};
  const device::DeviceProfile savedProfile = device::DeviceProfile::current();
  void TearDown() override {
    device::DeviceProfile::setCurrent(savedProfile);
    foundation::Clocks::reset();
  }

  std::filesystem::path confPath() const { return dirs.documents() / "app.conf"; }
  std::string devicePassPhrase() const {
    return utilities::getMD5(device::DeviceProfile::current().identifier() + "00:1a:2b:3c:4d:5e");
  }
  // What the disk holds once the saves on their way have landed.
  std::string fileBytes(const std::filesystem::path& p) const {
    foundation::WriteBatch::shared().flush();
    return foundation::files::read(p).value_or("<none>");
  }
  static std::shared_ptr<utilities::ApplicationSetting> started() {
    auto store = utilities::ApplicationSetting::create();
    EXPECT_EQ(store->initialize(), 1);
    return store;
  }
};

TEST_F(ApplicationSettingTest, FileIsTheSealedXmlAndARestartOpensIt) {
  {
    auto store = started();
    EXPECT_TRUE(store->setAttribute_value("seqUserId", "42"));
    EXPECT_TRUE(store->setAttribute_value("note", "fish & chips <b> x>y"));
    EXPECT_TRUE(store->setAttribute_value("empty", ""));
    EXPECT_TRUE(store->setAttribute_value("line", "a\r\nb"));
    store->uninitialize();
  }
  const std::string sealed = fileBytes(confPath());
  EXPECT_EQ(sealed.find("vizerozer"), std::string::npos);
  EXPECT_EQ(utilities::AESDecryptWithPassphrase(sealed, devicePassPhrase()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<vizerozer>\r\n"
            "<empty></empty>\r\n<line>a&#13;\nb</line>\r\n<note>fish &amp; chips &lt;b&gt; x&gt;y</note>\r\n"
            "<seqUserId>42</seqUserId>\r\n</vizerozer>");

  auto again = started();  // the next run: same identifier and hardware address, same pass phrase
  EXPECT_FALSE(again->isReadOnly());
  EXPECT_EQ(again->getAttribute("seqUserId"), "42");
  EXPECT_EQ(again->getAttribute("note"), "fish & chips <b> x>y");
  EXPECT_EQ(again->getAttribute("empty"), "");
  EXPECT_EQ(again->getAttribute("line"), "a\r\nb");
  EXPECT_EQ(again->getAttribute("missing"), std::nullopt);
  EXPECT_EQ(again->getAttribute(std::nullopt), std::nullopt);
}

TEST_F(ApplicationSettingTest, EmptyStoreAndFreshHeaders) {
  auto store = started();
  EXPECT_TRUE(store->save());
  EXPECT_EQ(utilities::AESDecryptWithPassphrase(fileBytes(confPath()), devicePassPhrase()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<vizerozer>\r\n</vizerozer>");
  ASSERT_TRUE(store->setAttribute_value("k", "v"));
  const std::string first = fileBytes(confPath());
  ASSERT_TRUE(store->save());
  const std::string second = fileBytes(confPath());
  EXPECT_NE(first, second);
  auto a = utilities::ApplicationSetting::create(), b = utilities::ApplicationSetting::create();
  EXPECT_TRUE(a->parse(first));
  EXPECT_TRUE(b->parse(second));
  EXPECT_EQ(a->contents(), b->contents());
}

TEST_F(ApplicationSettingTest, RefusedValuesChangeNothing) {
  auto store = started();
  ASSERT_TRUE(store->setAttribute_value("k", "v"));
  const std::string before = fileBytes(confPath());
  foundation::log::Capture capture;
  EXPECT_FALSE(store->setAttribute_value("k", std::nullopt));
  EXPECT_FALSE(store->setAttribute_value(std::nullopt, "v"));
  EXPECT_FALSE(store->setAttribute_value("two words", "v"));        // not an element name
  EXPECT_FALSE(store->setAttribute_value("k", std::string("a\x01", 2)));  // XML cannot carry it
  EXPECT_FALSE(store->setAttribute_value("k", "\xC3"));              // broken UTF-8
  EXPECT_FALSE(store->removeAttribute(std::nullopt));
  EXPECT_EQ(store->getAttribute("k"), "v");
  EXPECT_EQ(fileBytes(confPath()), before);
  EXPECT_FALSE(capture.contains("\x01"));
  EXPECT_TRUE(store->removeAttribute("absent"));
}

// The player's machine got a new network card: the old file cannot be opened any more. It is kept
// aside, whole, and the store starts afresh and stays writable on this run and the next.
TEST_F(ApplicationSettingTest, HardwareAddressChangeKeepsTheOldFileAsideAndStartsAfresh) {
  foundation::Clocks::useManual(1765703700);  // 2025-12-14 09:15:00 UTC
  {
    auto store = started();
    ASSERT_TRUE(store->setAttribute_value("sessionKey", "old"));
  }
  const std::string before = fileBytes(confPath());
  device::DeviceProfile changed = savedProfile;
  changed.pinnedHardwareAddress = "00:1a:2b:3c:4d:5f";
  device::DeviceProfile::setCurrent(changed);

  foundation::log::Capture capture;
  auto store = started();
  EXPECT_FALSE(store->isReadOnly());
  EXPECT_TRUE(store->contents().empty());
  const auto aside = dirs.documents() / "app.conf.unreadable-20251214-091500";
  EXPECT_EQ(fileBytes(aside), before);
  EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                          [](const std::string& line) { return line.find("cannot be opened") != std::string::npos; }),
            1);
  EXPECT_TRUE(capture.contains("app.conf.unreadable-20251214-091500"));
  EXPECT_TRUE(store->setAttribute_value("sessionKey", "new"));

  auto next = started();  // the next run, same machine
  EXPECT_EQ(next->getAttribute("sessionKey"), "new");
  EXPECT_TRUE(next->setAttribute_value("other", "1"));
  EXPECT_EQ(fileBytes(aside), before);
}

// The pass phrase is made from the device identifier: while its file cannot be read, the store
// is sealed under no identifier of the run's own. A store started then keeps its file where it is
// and takes changes in memory without saving them; one started before saves nothing over it. Once
// the identifier reads, the next save lays what the run changed over what the file holds.
TEST_F(ApplicationSettingTest, AFileIsNeitherKeptAsideNorWrittenOverWhileTheIdentifierCannotBeRead) {
  auto before = started();
  ASSERT_TRUE(before->setAttribute_value("sessionKey", "old"));
  ASSERT_TRUE(before->setAttribute_value("other", "kept"));
  const std::string bytes = fileBytes(confPath());
  std::shared_ptr<utilities::ApplicationSetting> during;
  testing_support::withReadErrors(dirs.data() / "device_id", [&] {
    during = started();
    EXPECT_FALSE(during->isReadOnly());
    EXPECT_FALSE(during->setAttribute_value("sessionKey", "new"));  // not saved
    EXPECT_EQ(during->getAttribute("sessionKey"), "new");
    EXPECT_FALSE(before->setAttribute_value("sessionKey", "new"));
    EXPECT_EQ(fileBytes(confPath()), bytes);
  });
  for (const auto& e : std::filesystem::directory_iterator(dirs.documents()))
    EXPECT_EQ(e.path().filename().string().find(".unreadable-"), std::string::npos) << e.path();
  EXPECT_EQ(fileBytes(confPath()), bytes);
  EXPECT_EQ(started()->getAttribute("sessionKey"), "old");

  EXPECT_TRUE(during->save());
  const std::map<std::string, std::string> merged{{"other", "kept"}, {"sessionKey", "new"}};
  EXPECT_EQ(during->contents(), merged);
  EXPECT_EQ(started()->contents(), merged);
}

// Whatever keeps a file from opening, it is kept aside under a name of its own, never overwritten.
TEST_F(ApplicationSettingTest, UnopenableFilesAreKeptAsideUnderNamesOfTheirOwn) {
  foundation::Clocks::useManual(1765703700);
  const std::string brokenXml =
      *utilities::AESEncryptWithPassphrase("<?xml version=\"1.0\" ?>\r\n<vizerozer><a>1</a><b>", devicePassPhrase());
  // entities that would expand a few hundred bytes to gigabytes, and a file nested past any reader's
  // depth: damaged files like the others
  std::string bomb = "<!DOCTYPE vizerozer [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  for (char n = 'b', prev = 'a'; n <= 'i'; ++n, ++prev)
    bomb += std::string("<!ENTITY ") + n + " \"" + [&] {
      std::string refs;
      for (int k = 0; k < 10; ++k) refs += std::string("&") + prev + ";";
      return refs;
    }() + "\">";
  bomb += "]><vizerozer><k>&i;</k></vizerozer>";
  std::string deep = "<vizerozer>";
  for (int i = 0; i < 1000; ++i) deep += "<k>";
  const std::string cases[] = {
      std::string("\x00\x01garbage that is no container at all....", 41),
      *utilities::AESEncryptWithPassphrase("<vizerozer><k>v</k></vizerozer>", utilities::getMD5("someone else")),
      brokenXml,
      *utilities::AESEncryptWithPassphrase(bomb, devicePassPhrase()),
      *utilities::AESEncryptWithPassphrase(deep, devicePassPhrase()),
  };
  const char* names[] = {"app.conf.unreadable-20251214-091500", "app.conf.unreadable-20251214-091500-2",
                         "app.conf.unreadable-20251214-091500-3", "app.conf.unreadable-20251214-091500-4",
                         "app.conf.unreadable-20251214-091500-5"};
  foundation::log::Capture capture;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(names[i]);
    foundation::WriteBatch::shared().flush();  // the last case's save lands before the file is replaced
    dirs.write("Documents/app.conf", cases[i]);
    auto store = started();
    EXPECT_FALSE(store->isReadOnly());
    EXPECT_TRUE(store->contents().empty());
    EXPECT_FALSE(std::filesystem::exists(confPath()));
    EXPECT_EQ(fileBytes(dirs.documents() / names[i]), cases[i]);
    EXPECT_TRUE(store->setAttribute_value("k", "new"));
  }
  EXPECT_TRUE(capture.contains("XML document refused: a document type with declarations of its own"));
  EXPECT_TRUE(capture.contains("XML document refused: nested deeper than 32"));
  // only the newest copies stay, each as it was kept
  for (size_t i = 0; i < std::size(cases); ++i) {
    const bool kept = i + foundation::files::kKeptAsideCopies >= std::size(cases);
    EXPECT_EQ(std::filesystem::exists(dirs.documents() / names[i]), kept) << names[i];
    if (kept) { EXPECT_EQ(fileBytes(dirs.documents() / names[i]), cases[i]); }
  }
}

// What the reader would refuse is refused when it is set: a value longer than the longest text the
// XML reader takes, or one that makes the file larger than the store reads. The file keeps its
// other values and opens at the next start; a value that fills the file to its bound, escapes and
// all, is stored and read back.
TEST_F(ApplicationSettingTest, AValueTheReaderWouldRefuseIsRefusedWhenItIsSet) {
  constexpr size_t kLongest = foundation::XMLLimits::kMaxTextRun;
  // The sealed file is the XML in whole 16-byte blocks and a 32-byte trailer; "&<\r" is written as
  // "&amp;&lt;&#13;".
  const size_t around = utilities::ApplicationSetting::xmlText({{"sessionKey", "s"}, {"longest", ""}}).size();
  const std::string longest =
      std::string(utilities::ApplicationSetting::kMaxFileBytes - 32 - around - 14, 'a') + "&<\r";
  auto store = started();
  ASSERT_TRUE(store->setAttribute_value("sessionKey", "s"));
  ASSERT_TRUE(store->setAttribute_value("longest", longest));
  const std::string before = fileBytes(confPath());
  EXPECT_EQ(before.size(), utilities::ApplicationSetting::kMaxFileBytes);
  foundation::log::Capture capture;
  EXPECT_FALSE(store->setAttribute_value("longest", "a" + longest));
  EXPECT_FALSE(store->setAttribute_value("longest", std::string(5 << 20, 'b')));
  EXPECT_FALSE(store->setAttribute_value("other", std::string(kLongest + 1, 'c')));
  utilities::ApplicationSetting::setProcessStore(store);
  EXPECT_EQ(OV_utilAttributeSet("other", std::string(5 << 20, 'c').c_str()), -1);
  utilities::ApplicationSetting::setProcessStore(nullptr);
  EXPECT_TRUE(capture.contains("settings value of 5242880 bytes was refused"));
  EXPECT_EQ(fileBytes(confPath()), before);
  EXPECT_EQ(store->getAttribute("longest"), longest);
  EXPECT_EQ(store->getAttribute("other"), std::nullopt);

  auto next = started();
  EXPECT_FALSE(next->isReadOnly());
  EXPECT_EQ(next->getAttribute("sessionKey"), "s");
  EXPECT_EQ(next->getAttribute("longest"), longest);

  // A whole replacement with such a value is refused, and the store keeps what it held.
  auto cache = utilities::AdditionalInformation::create(std::string("cache.conf"));
  cache->setKeyForKey(std::string("bo"));
  ASSERT_TRUE(cache->replaceAllAttributes({{"uid_1", "Ann"}}));
  const std::map<std::string, std::string> held{{"uid_1", "Ann"}};
  EXPECT_FALSE(cache->replaceAllAttributes({{"uid_1", "Bob"}, {"uid_2", std::string(5 << 20, 'x')}}));
  EXPECT_EQ(cache->contents(), held);
  auto reopened = utilities::AdditionalInformation::create(std::string("cache.conf"));
  reopened->setKeyForKey(std::string("bo"));
  EXPECT_TRUE(reopened->load());
  EXPECT_EQ(reopened->contents(), held);
}

// The settings store holds the service's session key, and its key comes from the device
// identifier file: none of it is for other local accounts.
TEST_F(ApplicationSettingTest, DataFolderDocumentsAndTheirFilesAreTheOwnersAlone) {
  const auto data = dirs.path() / "fresh" / "data";
  ScopedEnv fresh("GRULKBAND_DATA", data.string());
  auto store = started();
  ASSERT_TRUE(store->setAttribute_value("sessionKey", "k"));
  foundation::WriteBatch::shared().flush();
  auto modeOf = [](const std::filesystem::path& p) {
    return unsigned(std::filesystem::status(p).permissions() & std::filesystem::perms::all);
  };
  EXPECT_EQ(modeOf(data), 0700u);
  EXPECT_EQ(modeOf(data / "Documents"), 0700u);
  EXPECT_EQ(modeOf(data / "Documents" / "app.conf"), 0600u);
  EXPECT_EQ(modeOf(data / "device_id"), 0600u);
}

// The service's contacts cache: saved under the user's key, not openable before the next login,
// restored from the service's copy after it.
TEST_F(ApplicationSettingTest, CacheUnderAUserKey) {
  std::string blob;
  {
    auto cache = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
    EXPECT_EQ(cache->initialize(), 1);
    cache->setKeyForKey(std::string("user-7"));
    ASSERT_TRUE(cache->setAttribute_value("friend_1", "Alice"));
    blob = *cache->makeEncodedData();
  }
  const auto path = dirs.documents() / "contactsfriendcache.conf";
  const std::string kept = fileBytes(path);
  auto cache = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
  cache->initialize();  // before login: the device key cannot open it
  EXPECT_TRUE(cache->isReadOnly());
  EXPECT_FALSE(cache->removeAllAttribute());
  EXPECT_EQ(fileBytes(path), kept);

  EXPECT_FALSE(cache->parse("not a container"));
  EXPECT_TRUE(cache->isReadOnly());
  cache->setKeyForKey(std::string("user-7"));  // logged in
  EXPECT_TRUE(cache->parse(blob));
  EXPECT_FALSE(cache->isReadOnly());
  EXPECT_EQ(cache->getAttribute("friend_1"), "Alice");
  EXPECT_TRUE(cache->removeAllAttribute());
  cache->setKeyForKey(std::nullopt);
  EXPECT_FALSE(cache->load());  // the emptied file is under the user key: the device key fails again
  EXPECT_TRUE(cache->isReadOnly());
}

// A rescan rewrites the cache in one save: the file holds the old entries or the new ones, never a
// mix; entries XML cannot carry are left out; a store that cannot be opened refuses.
TEST_F(ApplicationSettingTest, CacheIsReplacedWholeInOneSave) {
  const auto path = dirs.documents() / "contactsfriendcache.conf";
  auto cache = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
  cache->initialize();
  cache->setKeyForKey(std::string("user-7"));
  ASSERT_TRUE(cache->setAttribute_value("uid_1", "Old Name"));
  ASSERT_TRUE(cache->replaceAllAttributes(
      {{"uid_2", "Ann Lee"}, {"uid_3", ""}, {"uid 4", "spaced key"}, {"uid_5", std::string("bell\x07")}}));
  const std::map<std::string, std::string> expected{{"uid_2", "Ann Lee"}, {"uid_3", ""}};
  EXPECT_EQ(cache->contents(), expected);
  auto reread = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
  reread->setKeyForKey(std::string("user-7"));
  ASSERT_TRUE(reread->load());
  EXPECT_EQ(reread->contents(), expected);

  const std::string kept = fileBytes(path);
  auto locked = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
  locked->initialize();  // the device key cannot open it
  EXPECT_FALSE(locked->replaceAllAttributes({{"uid_9", "Eve"}}));
  EXPECT_TRUE(locked->contents().empty());
  EXPECT_EQ(fileBytes(path), kept);
}

// A save that sets aside the file its key cannot open (the next login's key on another user's
// cache) leaves that file in its place until the new one is renamed over it: a program killed right
// after that save still has a whole file, the old one or the new. The writer is still busy with a
// file queued before, as it may be in a game.
TEST_F(ApplicationSettingTest, AProgramKilledRightAfterASaveThatSetsAsideStillHasAWholeFile) {
  const auto path = dirs.documents() / "contactsfriendcache.conf";
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE(trial);
    {
      auto other = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
      other->setKeyForKey(std::string("user-1"));
      ASSERT_TRUE(other->replaceAllAttributes({{"uid_1", "Old"}}));
    }
    const std::string before = fileBytes(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      foundation::WriteBatch::shared().write(dirs.documents() / "records.bin", std::string(16 << 20, 'r'));
      auto cache = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
      cache->initialize();
      cache->reopenWithKey(std::string("user-2"));
      cache->replaceAllAttributes({{"uid_2", "New"}});
      ::kill(::getpid(), SIGKILL);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::optional<std::string> after = foundation::files::read(path);
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after == before || utilities::AESDecryptWithPassphrase(*after, utilities::getMD5("user-2")));
  }
}

TEST_F(ApplicationSettingTest, FailedSaveIsReported) {
  auto store = utilities::AdditionalInformation::create(std::string("no_such_folder/x.conf"));
  EXPECT_EQ(store->initialize(), 1);
  EXPECT_FALSE(store->setAttribute_value("k", "v"));
  EXPECT_FALSE(std::filesystem::exists(dirs.documents() / "no_such_folder"));
}

TEST_F(ApplicationSettingTest, PlainAttributeFunctionsResultCodes) {
  dirs.writeBundle("Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>com.example.grulk</string></dict></plist>");
  char buf[8];
  utilities::ApplicationSetting::setProcessStore(nullptr);
  // Before the service start made the store.
  EXPECT_EQ(OV_utilAttributeSet("k", "v"), -1);
  EXPECT_EQ(OV_utilAttributeRemove("k"), -1);
  EXPECT_EQ(OV_utilAttributeGet("k", buf, sizeof buf, "dflt"), -12);
  EXPECT_STREQ(buf, "dflt");

  auto store = started();
  utilities::ApplicationSetting::setProcessStore(store);
  EXPECT_EQ(OV_utilAttributeSet("seven", "1234567"), 0);
  EXPECT_EQ(OV_utilAttributeSet("six", "123456"), 0);

  struct Case {
    const char* key;
    int32_t size;
    const char* fallback;
    int32_t result;
    const char* buffer;  // what the buffer holds afterwards
  } cases[] = {
      {"six", 8, nullptr, 0, "123456"},
      {"seven", 8, nullptr, 0, "1234567"},
      {"seven", 7, nullptr, -18, ""},  // exactly the value's length: no room for the zero
      {"missing", 8, "fits", -12, "fits"},
      {"missing", 4, "toolong", -12, ""},
      {"missing", 8, nullptr, -12, ""},
      {"six", 0, nullptr, -9, "#"},
      {"APPLICATIONID", 8, nullptr, -18, ""},
  };
  for (const Case& c : cases) {
    std::memset(buf, '#', sizeof buf);
    buf[sizeof buf - 1] = '\0';
    buf[1] = '\0';
    EXPECT_EQ(OV_utilAttributeGet(c.key, buf, c.size, c.fallback), c.result) << c.key << " " << c.size;
    EXPECT_STREQ(buf, c.buffer) << c.key << " " << c.size;
  }
  char id[64];
  EXPECT_EQ(OV_utilAttributeGet("APPLICATIONID", id, sizeof id, nullptr), 0);
  EXPECT_STREQ(id, "com.example.grulk");
  EXPECT_EQ(OV_utilAttributeGet(nullptr, buf, 8, nullptr), -9);
  EXPECT_EQ(OV_utilAttributeGet("six", nullptr, 8, nullptr), -9);

  EXPECT_EQ(OV_utilAttributeSet(nullptr, "v"), -9);
  EXPECT_EQ(OV_utilAttributeSet("k", nullptr), -9);
  EXPECT_EQ(OV_utilAttributeSet("APPLICATIONID", "x"), -9);
  EXPECT_EQ(OV_utilAttributeRemove("APPLICATIONID"), -9);
  EXPECT_EQ(OV_utilAttributeRemove(nullptr), -9);
  EXPECT_EQ(OV_utilAttributeRemove("six"), 0);
  EXPECT_EQ(OV_utilAttributeGet("six", buf, sizeof buf, nullptr), -12);
  utilities::ApplicationSetting::setProcessStore(nullptr);
}

}  // namespace
