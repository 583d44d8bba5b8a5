/*
 * Checks how game-data replies are parsed: the backup check that lists stored copies, the restore
 * reply that keeps decoded bytes only after its digest check, and the reply types that carry only
 * a data id. Each test first registers the reply types. It then parses either a fixture file or an
 * inline document and casts the result with as<>, which must yield the expected reply class.
 */
#include <gtest/gtest.h>

#include "wrapper/lumo/main/GameDataManagerResponse.h"
#include "wrapper/lumo/reply_test_kit.h"

using namespace lumo;
using lumo_testing::parseFixture;
using lumo_testing::parseReply;

namespace {

// The tests treat kBase64 as the Base64 form of kBytes, and kDigest as the digest that passes the
// check for those bytes; the cases below alter only kDigest's text.
const std::string kBytes = "grulk save 1";
const std::string kBase64 = "Z3J1bGsgc2F2ZSAx";
const std::string kDigest = "10e98f87e8d5b71ef495e8285fded6bb";

// Wraps a body in a dc_restore envelope with result 100, so each case differs only in its data and
// datahash elements.
std::string restore(const std::string& body) {
  return "<orvanelumo type=\"dc_restore\"><result>100</result><resultmsg>OK|</resultmsg>" + body + "</orvanelumo>";
}

}  // namespace

TEST(GameDataReplies, TheCheckListsTheCopiesWithTheirDates) {
  registerGameDataReplyTypes();
  auto check = parseFixture("dc_backup_check.xml").as<GameDataManagerResponseCheckExist>();
  ASSERT_TRUE(check);
  EXPECT_EQ(check->count(), 2u);
  ASSERT_EQ(check->uploads().size(), 2u);
  EXPECT_EQ(check->uploads()[0]->dataId(), "data1000");
  ASSERT_TRUE(check->uploads()[0]->date());
  EXPECT_EQ(check->uploads()[0]->date()->seconds, 1300000000.0);
  EXPECT_EQ(check->uploads()[1]->dataId(), "data1001");
  EXPECT_FALSE(check->uploads()[1]->date());  // not the service's date form
  EXPECT_FALSE(check->uploadInfo());
}

// The digest check works whichever of the data and the digest comes first.
TEST(GameDataReplies, RestoredBytesAreKeptOnlyWhenTheirDigestMatches) {
  registerGameDataReplyTypes();
  // Each case gives the bytes the reply should keep (none when rejected) and whether the digest
  // check counts as run. Per the cases, a present digest marks the check as run even when it
  // fails, and a mismatch drops the data in either order. The comparison is case-sensitive, and a
  // later data element does not replace bytes already kept.
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> data;
    bool checked;
  } cases[] = {
      {"digest first", "<datahash>" + kDigest + "</datahash><data>" + kBase64 + "</data>", kBytes, true},
      {"data first", "<data>" + kBase64 + "</data><datahash>" + kDigest + "</datahash>", kBytes, true},
      {"wrong digest first", "<datahash>00" + kDigest.substr(2) + "</datahash><data>" + kBase64 + "</data>",
       std::nullopt, true},
      {"wrong digest after", "<data>" + kBase64 + "</data><datahash>" + kDigest.substr(0, 31) + "</datahash>",
       std::nullopt, true},
      {"upper-case digest", "<data>" + kBase64 + "</data><datahash>10E98F87E8D5B71EF495E8285FDED6BB</datahash>",
       std::nullopt, true},
      {"NOT first", "<data>NOT</data><datahash>" + kDigest + "</datahash>", std::nullopt, true},
      {"NOT after", "<datahash>" + kDigest + "</datahash><data>NOT</data>", std::nullopt, true},
      {"no digest", "<data>" + kBase64 + "</data>", kBytes, false},
      {"checked once", "<datahash>" + kDigest + "</datahash><data>" + kBase64 + "</data><data>Zm9v</data>", kBytes,
       true},
      {"not Base64", "<data>%%%</data><datahash>" + kDigest + "</datahash>", std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto r = parseReply(restore(c.body)).as<GameDataManagerResponseRestore>();
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->data(), c.data) << c.name;
    EXPECT_EQ(r->md5CheckPassed(), c.checked) << c.name;
  }
  auto fixture = parseFixture("dc_restore_hash_first.xml").as<GameDataManagerResponseRestore>();
  EXPECT_EQ(fixture->data(), kBytes);
  EXPECT_EQ(fixture->dataId(), "data1000");
}

// Each of the three types decodes as the base reply, maps to its own type code and reads the
// dataid element.
TEST(GameDataReplies, EveryBackupReplyTypeCarriesItsDataId) {
  registerGameDataReplyTypes();
  struct Case {
    const char* type;
    int32_t code;
  } cases[] = {{"dc_backup", kGameDataBackup},
               {"dc_backup_confirm", kGameDataBackupComplete},
               {"dc_restore_confirm", kGameDataRestoreComplete}};
  for (const auto& c : cases) {
    auto parsed = parseReply(std::string("<orvanelumo type=\"") + c.type + "\"><dataid>d7</dataid></orvanelumo>");
    auto r = parsed.as<GameDataManagerResponse>();
    ASSERT_TRUE(r) << c.type;
    EXPECT_EQ(r->type(), c.code);
    EXPECT_EQ(r->dataId(), "d7");
  }
}
