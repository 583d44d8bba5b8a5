// The manager's text lookup, property interface, temporary user and last update date.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/foundation/clock.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/strings.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/application_setting.h"

namespace {

using testing_support::ScopedEnv;

// The fixture writes two string tables into the bundle. The ko table has its own text for "Done",
// and the ja table maps "Done" to the literal "STRING NOT FOUND".
class ManagerTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded tables are cached process-wide, so the cache is cleared before the tables are written
    // and again after each test.
    foundation::resetLocalizedStrings();
    dirs_.writeBundle("lumoResources/textsForUI-ko.strings", "\"Done\" = \"\xEC\x99\x84\xEB\xA3\x8C\";");
    dirs_.writeBundle("lumoResources/textsForUI-ja.strings", "\"Done\" = \"STRING NOT FOUND\";");
  }
  void TearDown() override {
    // The process store is global, so it is cleared to keep one test's attributes out of the next.
    utilities::ApplicationSetting::setProcessStore(nullptr);
    foundation::resetLocalizedStrings();
  }
  // The language is read from the environment while the manager is being made. ScopedEnv restores
  // it on return, so each manager keeps the language it was made with.
  std::shared_ptr<lumo::LumoManager> managerIn(const char* language) {
    ScopedEnv lang("GRULKBAND_LANGUAGE", language);
    return lumo::LumoManager::initWithOrientation(1);
  }
  testing_support::TempDataDir dirs_{/*withBundle=*/true};
};

TEST_F(ManagerTextTest, TextLookupByLanguage) {
  struct Case {
    const char* language;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"en", "Done", "Done"},                          // the keys are the English texts
      {"ko", "Done", "\xEC\x99\x84\xEB\xA3\x8C"},      // the language's table
      {"ko", "Birthday", "Birthday"},                  // a key the table lacks
      {"ja", "Done", "Done"},                          // the table's own "not found"
      {"de", "Done", "Done"},                          // no table for the language
      {"es", "Done", "Done"},                          // a language the service does not offer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // A fresh manager for each case, because the language is fixed when the manager is made.
    auto manager = managerIn(c.language);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->stringWithCurrentLanguageForKey(c.key), c.text);
  }
}

TEST_F(ManagerTextTest, TheContactsCacheHasItsOwnFile) {
  auto manager = managerIn("en");
  ASSERT_TRUE(manager);
  ASSERT_TRUE(manager->contactsFriendCache());
  EXPECT_EQ(manager->contactsFriendCache()->fileName(), "contactsfriendcache.conf");
  EXPECT_EQ(manager->numberOfNewRequests(), 0);
  EXPECT_FALSE(manager->willShowChangePublicAvatarActionSheet());
}

TEST_F(ManagerTextTest, NoCountryInTheLocaleMeansNoManager) {
  ScopedEnv region("GRULKBAND_REGION", "");
  // With an empty region the locale has no country, and no manager is made.
  EXPECT_FALSE(lumo::LumoManager::initWithOrientation(0));
}

TEST_F(ManagerTextTest, DefaultLanguageProperty) {
  auto manager = managerIn("ja");
  ASSERT_TRUE(manager);
  char buf[16];
  // Property type 0 is the default language. Setting the language it already has succeeds without
  // raising either changed flag.
  EXPECT_EQ(manager->setPropertyWithType_buf_len(0, "ja", 3), 0);  // the same language
  EXPECT_FALSE(manager->mainLanguageChanged());
  EXPECT_FALSE(manager->loginLanguageChanged());
  // An empty string, a zero length, a null buffer or an unknown type (9) all give -3; a language
  // the service does not know gives -1.
  EXPECT_EQ(manager->setPropertyWithType_buf_len(0, "", 1), -3);
  EXPECT_EQ(manager->setPropertyWithType_buf_len(0, "ko", 0), -3);
  EXPECT_EQ(manager->setPropertyWithType_buf_len(0, nullptr, 3), -3);
  EXPECT_EQ(manager->setPropertyWithType_buf_len(0, "zz", 3), -1);
  EXPECT_EQ(manager->setPropertyWithType_buf_len(9, "ko", 3), -3);

  // Only `len` bytes are read: no terminating zero is needed within them.
  const char unterminated[2] = {'k', 'o'};
  // A real change raises both flags and switches text lookup to the ko table.
  EXPECT_EQ(manager->setPropertyWithType_buf_len(0, unterminated, 2), 0);
  EXPECT_TRUE(manager->mainLanguageChanged());
  EXPECT_TRUE(manager->loginLanguageChanged());
  ASSERT_EQ(manager->getPropertyWithType_buf_len(0, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "ko");
  // A two-byte buffer cannot hold "ko" and its terminator, so the call gives -7 and leaves the
  // buffer as it was.
  EXPECT_EQ(manager->getPropertyWithType_buf_len(0, buf, 2), -7);
  // A negative length is too small, not a licence to write past the buffer.
  EXPECT_EQ(manager->getPropertyWithType_buf_len(0, buf, -1), -7);
  EXPECT_STREQ(buf, "ko");
  // With a null buffer, type 0 gives -3, whereas type 1 below reports the size it needs.
  EXPECT_EQ(manager->getPropertyWithType_buf_len(0, nullptr, 8), -3);
  EXPECT_EQ(manager->stringWithCurrentLanguageForKey("Done"), "\xEC\x99\x84\xEB\xA3\x8C");
}

TEST_F(ManagerTextTest, AccountPageAddressProperty) {
  // Property type 1 is built from the LumoMemberSiteURL setting, a fixed path and the current
  // language.
  foundation::Settings::overrideForTests({{"LumoMemberSiteURL", foundation::Value("https://member.test")}});
  auto manager = managerIn("en");
  ASSERT_TRUE(manager);
  const std::string text = "https://member.test/redirectinputuserinfo.ovn?lang=en";
  const auto n = static_cast<int32_t>(text.size());
  // A null buffer of length 0 returns the size needed including the terminator. Length n gives -7,
  // and length n + 1 returns n, the text length without the terminator.
  EXPECT_EQ(manager->getPropertyWithType_buf_len(1, nullptr, 0), n + 1);
  char buf[80];
  EXPECT_EQ(manager->getPropertyWithType_buf_len(1, buf, n), -7);
  ASSERT_EQ(manager->getPropertyWithType_buf_len(1, buf, n + 1), n);
  EXPECT_EQ(std::string(buf), text);
  // Type 1 is read-only: setting it gives -8.
  EXPECT_EQ(manager->setPropertyWithType_buf_len(1, "x", 2), -8);
  // The reload drops the override so later tests see the real settings.
  foundation::Settings::reload();
}

TEST_F(ManagerTextTest, TemporaryUserAndLastUpdateDate) {
  auto store = utilities::ApplicationSetting::create();
  ASSERT_TRUE(store);
  store->initialize();
  utilities::ApplicationSetting::setProcessStore(store);
  auto manager = managerIn("en");
  ASSERT_TRUE(manager);
  EXPECT_FALSE(manager->hasTempUser());
  // Without a temporary user, the lock request stores nothing.
  manager->setLockedTempUser(true);  // nothing stored without a temporary user
  EXPECT_FALSE(store->getAttribute("____lumoTempUserIsLocked"));

  // The two attributes are enough for the manager to report a temporary user.
  store->setAttribute_value("____lumoTempUserUniqueId", "77");
  store->setAttribute_value("____lumoTempUserUsername", "guest77");
  EXPECT_TRUE(manager->hasTempUser());
  EXPECT_FALSE(manager->isTempUserLoggedin());
  manager->setLockedTempUser(true);
  EXPECT_TRUE(manager->isLockedTempUser());
  // Removing the user clears its attributes but leaves the lock attribute, while
  // isLockedTempUser() turns false because there is no user left to be locked.
  manager->removeTempUser();
  EXPECT_FALSE(manager->hasTempUser());
  EXPECT_FALSE(manager->isLockedTempUser());
  EXPECT_EQ(store->getAttribute("____lumoTempUserIsLocked"), "YES");  // the lock stays

  // Under the manual clock, the first query reports that instant as UTC. Later queries keep the
  // stored value until setLastUpdateDateWithCurrentDate() records the clock again, 60 s on.
  auto clocks = foundation::Clocks::useManual(1300000000);
  EXPECT_EQ(manager->getLastUpdateDate(), "2011-03-13 07:06:40");
  clocks.advance(60);
  EXPECT_EQ(manager->getLastUpdateDate(), "2011-03-13 07:06:40");
  manager->setLastUpdateDateWithCurrentDate();
  EXPECT_EQ(manager->getLastUpdateDate(), "2011-03-13 07:07:40");
  foundation::Clocks::reset();
}

}  // namespace
