/*
 * Builds every account request type with fixed field values and compares the documents they render
 * with golden envelopes made by the kit's `document`. `made` sets only version and language,
 * `fill` sets every field the way the account module does, and `full` combines both. The
 * fixed-envelope fixture keeps the request key and device values steady. Other tests check that
 * each required field, left unset, makes the rendered document empty, and cover the defaults of
 * optional fields and the wire type table. The last test shows that a sign-up reads the temporary
 * account from the process store each time it renders.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "wrapper/lumo/account/LumoUIDRequest.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/lumo/request_test_kit.h"
#include "wrapper/utilities/plain_helpers.h"

using namespace lumo;
using lumo_testing::kMacDigest;
using lumo_testing::kSecretDigest;
using lumo_testing::kUdid;

namespace {

// All fixed values come from the kit's fixture; this adds no members.
class UIDRequestTest : public lumo_testing::FixedEnvelopeTest {};

const std::string kAppId = "org.example.grulkband";
const std::string kPlatform = "<platform>iPhone OS 4.3</platform>";
const std::string kDevice = "<device>iPhone</device>";
const std::string kUdidLine = std::string("<udid>") + kUdid + "</udid>";
const std::string kMacLine = std::string("<macaddr>") + kMacDigest + "</macaddr>";
// The password travels as the kit's secret digest, never as the plain "secret" set by `fill`.
const std::string kPasswordLine = std::string("<password>") + kSecretDigest + "</password>";

// Sets only version and language and leaves every field unset. The logout test uses it alone to
// render a request with no identity.
template <class R>
std::shared_ptr<R> made(const char* version) {
  auto r = std::make_shared<R>();
  r->setVersion(version);
  r->setLanguage("eng");
  return r;
}

// Every request with all its fields set, as the account module fills it.
void fill(LumoUIDRequestCheckRegister& r) {
  // `true` chooses the email check, rendered as checktype "email"; `false` gives "nickname".
  r.setEmail(true);
  r.setIdentifier("player@grulk.com");
}
void fill(LumoUIDRequestRegister& r) {
  r.setEmail("player@grulk.com");
  r.setPassword("secret");
  r.setNickname("Grulk");
  r.setGameCode("42");
  r.setAppid(kAppId);
  r.setAge("2");
}
void fill(LumoUIDRequestTempRegister& r) {
  r.setPassword("secret");
  r.setGameCode("42");
  r.setCountry("KR");
  r.setAppid(kAppId);
}
void fill(LumoUIDRequestTempUsername& r) { r.setAppid(kAppId); }
void fill(LumoUIDRequestModifyOptionInfo& r) {
  r.setAppid(kAppId);
  r.setNickname("Grulk");
  r.setPassword("secret");
  r.setBirthday(foundation::Date{636595200});  // 1990-03-05 12:00 UTC: that day in any zone
  r.setGender("F");
  r.setPhoneNumber("(02) 555-0199");
  r.setCountry("KR");
  // Birthday, gender, phone number, country and public avatar are set here; only birthday, gender
  // and country are required among them.
  r.setPublicAvatarUrl("http://a.example/p_s.png");
}
void fill(LumoUIDRequestLogin& r) {
  r.setIdentifier("player@grulk.com");
  r.setPassword("secret");
  r.setGameCode("42");
  r.setAppId(kAppId);
  r.setCustomData("1");
}
void fill(LumoUIDRequestLoginWithSessionKey& r) {
  r.setGameCode("42");
  r.setSeqUserId("1001");
  r.setSeqDeviceId("2002");
  r.setSessionKey("sk-1");
  r.setAppId(kAppId);
  r.setCustomData("0");
}
// Logout and session-key refresh have no overload of their own, so `full` fills them through this
// one. Their golden documents therefore carry the same game index, ids and session key.
void fill(LumoUIDRequestSession& r) {
  r.setGameCode("42");
  r.setSeqUserId("1001");
  r.setSeqDeviceId("2002");
  r.setSessionKey("sk-1");
}
// This request has no settable fields; its document holds only the device's udid and mac lines.
void fill(LumoUIDRequestCheckUserinfoWithUDID&) {}

template <class R>
std::shared_ptr<R> full(const char* version) {
  auto r = made<R>(version);
  fill(*r);
  return r;
}

}  // namespace

// One row per account request type, with the request key fixed.
TEST_F(UIDRequestTest, GoldenDocuments) {
  // Rows must stay in type-code order. The loop expects the first to be `kUIDCheckRegister` and
  // each next row one code higher, so inserting a row out of order breaks every type check after
  // it.
  struct Row {
    std::shared_ptr<LumoRequest> request;
    std::string expected;
  } rows[] = {
      {full<LumoUIDRequestCheckRegister>("1.0.0"),
       document("join_check_info", "1.0.0", {"<checktype>email</checktype>", "<value>player@grulk.com</value>"})},
      {full<LumoUIDRequestRegister>("2.0.0"),
       document("join", "2.0.0",
                {"<appid>" + kAppId + "</appid>", "<gameindex>42</gameindex>", "<nickname>Grulk</nickname>",
                 "<email>player@grulk.com</email>", kPasswordLine, "<age>2</age>", kUdidLine, kMacLine, kPlatform,
                 kDevice})},
      {full<LumoUIDRequestTempRegister>("1.0.0"),
       document("temp_join", "1.0.0",
                {"<appid>" + kAppId + "</appid>", "<gameindex>42</gameindex>", kPasswordLine, "<country>KR</country>",
                 kUdidLine, kMacLine, kPlatform, kDevice})},
      {full<LumoUIDRequestTempUsername>("1.0.0"),
       document("temp_username", "1.0.0", {"<appid>" + kAppId + "</appid>", kUdidLine, kMacLine})},
      {full<LumoUIDRequestModifyOptionInfo>("2.0.0"),
       document("modify_option_info", "2.0.0",
                {"<appid>" + kAppId + "</appid>", "<nickname>Grulk</nickname>", kPasswordLine,
                 "<birthday>1990-03-05</birthday>", "<gender>F</gender>", "<phonenumber>(02) 555-0199</phonenumber>",
                 "<country>KR</country>", "<pubavatar>http://a.example/p_s.png</pubavatar>"})},
      {full<LumoUIDRequestLogin>("1.0.1"),
       document("login", "1.0.1",
                {"<id>player@grulk.com</id>", kPasswordLine, "<gameindex>42</gameindex>",
                 "<appid>" + kAppId + "</appid>", kUdidLine, kMacLine, kPlatform, kDevice,
                 "<customdata>1</customdata>"})},
      {full<LumoUIDRequestLoginWithSessionKey>("1.0.1"),
       document("sessionkey_login", "1.0.1",
                {"<gameindex>42</gameindex>", "<uid>1001</uid>", "<did>2002</did>", "<sessionkey>sk-1</sessionkey>",
                 "<appid>" + kAppId + "</appid>", kPlatform, kDevice, "<customdata>0</customdata>"})},
      {full<LumoUIDRequestLogout>("1.0.0"),
       document("logout", "1.0.0",
                {"<gameindex>42</gameindex>", "<uid>1001</uid>", "<did>2002</did>", "<sessionkey>sk-1</sessionkey>"})},
      {full<LumoUIDRequestRefreshSessionKey>("1.0.0"),
       document("sessionkey_refresh", "1.0.0",
                {"<gameindex>42</gameindex>", "<uid>1001</uid>", "<did>2002</did>", "<sessionkey>sk-1</sessionkey>"})},
      {full<LumoUIDRequestCheckUserinfoWithUDID>("1.0.0"), document("userinfo", "1.0.0", {kUdidLine, kMacLine})},
  };
  int32_t type = kUIDCheckRegister;
  for (const auto& row : rows) {
    EXPECT_EQ(row.request->type(), type++);
    // The expected document is streamed on failure, so its element order can be compared with the
    // rendered one.
    EXPECT_EQ(row.request->getRequestString(), row.expected) << row.expected;
  }
}

// Each required field, left unset, leaves the request without a document: it is then posted with
// an empty body. An empty text counts as set.
TEST_F(UIDRequestTest, RequiredFields) {
// Each row is named "Class.setter". Its function builds a full request, overwrites that one field
// with the value the kit passes, and returns it as the base request type.
#define REQUIRED(Class, setter)                     \
  lumo_testing::RequiredField {                     \
    #Class "." #setter, [](const Text& v) {         \
      auto r = full<Class>("1.0.0");                \
      r->setter(v);                                 \
      return std::shared_ptr<LumoRequest>(r);       \
    }                                               \
  }
  const std::vector<lumo_testing::RequiredField> rows = {
      REQUIRED(LumoUIDRequestCheckRegister, setIdentifier),
      REQUIRED(LumoUIDRequestRegister, setEmail),
      REQUIRED(LumoUIDRequestRegister, setPassword),
      REQUIRED(LumoUIDRequestRegister, setNickname),
      REQUIRED(LumoUIDRequestRegister, setGameCode),
      REQUIRED(LumoUIDRequestRegister, setAppid),
      REQUIRED(LumoUIDRequestTempRegister, setPassword),
      REQUIRED(LumoUIDRequestTempRegister, setGameCode),
      REQUIRED(LumoUIDRequestTempRegister, setAppid),
      REQUIRED(LumoUIDRequestTempUsername, setAppid),
      REQUIRED(LumoUIDRequestModifyOptionInfo, setAppid),
      REQUIRED(LumoUIDRequestModifyOptionInfo, setNickname),
      REQUIRED(LumoUIDRequestModifyOptionInfo, setPassword),
      REQUIRED(LumoUIDRequestModifyOptionInfo, setGender),
      REQUIRED(LumoUIDRequestModifyOptionInfo, setCountry),
      REQUIRED(LumoUIDRequestLogin, setIdentifier),
      REQUIRED(LumoUIDRequestLogin, setPassword),
      REQUIRED(LumoUIDRequestLogin, setGameCode),
      REQUIRED(LumoUIDRequestLoginWithSessionKey, setGameCode),
      REQUIRED(LumoUIDRequestLoginWithSessionKey, setSeqUserId),
      REQUIRED(LumoUIDRequestLoginWithSessionKey, setSeqDeviceId),
      REQUIRED(LumoUIDRequestLoginWithSessionKey, setSessionKey),
  };
#undef REQUIRED
  // The kit renders each row and checks it against the rule in the comment above the test.
  lumo_testing::expectRequiredFields(rows);
  // The birthday is a date, not a text.
  auto info = full<LumoUIDRequestModifyOptionInfo>("2.0.0");
  // Clearing the date empties the document too, so the birthday is required even though it is not
  // in the text list above.
  info->setBirthday(std::nullopt);
  EXPECT_EQ(info->getRequestString(), "");
}

TEST_F(UIDRequestTest, UnrequiredFieldsAndDefaults) {
  auto check = full<LumoUIDRequestCheckRegister>("1.0.0");
  // With `setEmail(false)` the check asks about a nickname instead.
  check->setEmail(false);
  EXPECT_NE(check->getRequestString().find("<checktype>nickname</checktype>"), std::string::npos);

  // An empty application id sends the main bundle's identifier.
  auto login = full<LumoUIDRequestLogin>("1.0.1");
  login->setAppId("");
  // Unset custom data still renders, as an empty element.
  login->setCustomData(std::nullopt);
  const std::string bundleId = utilities::bundleInfoString("CFBundleIdentifier").value_or("");
  // The bundle identifier must exist in the test host, or the fallback below could not be told
  // apart from an empty id.
  ASSERT_FALSE(bundleId.empty());
  EXPECT_NE(login->getRequestString().find("<appid>" + bundleId + "</appid>"), std::string::npos);
  EXPECT_NE(login->getRequestString().find("<customdata></customdata>"), std::string::npos);

  // An empty password still travels as 32 hex digits.
  auto join = full<LumoUIDRequestRegister>("2.0.0");
  join->setPassword("");
  join->setAge(std::nullopt);
  const std::string doc = join->getRequestString();
  // The exact digits are compared, so any change to how passwords are digested changes this
  // expected line.
  EXPECT_NE(doc.find("<password>d41d8cd98f00b204e9800998ecf8427e</password>"), std::string::npos);
  EXPECT_NE(doc.find("<age></age>"), std::string::npos);

  // Without a login the session requests still render, with empty identity elements.
  auto logout = made<LumoUIDRequestLogout>("1.0.0");
  // Every element is present but empty; the request does not fall back to the empty-body rule used
  // for required fields.
  EXPECT_EQ(logout->getRequestString(),
            document("logout", "1.0.0", {"<gameindex></gameindex>", "<uid></uid>", "<did></did>", "<sessionkey></sessionkey>"}));

  // Values are character data: markup characters are escaped, quotes are not.
  auto name = full<LumoUIDRequestCheckRegister>("1.0.0");
  name->setEmail(false);
  name->setIdentifier("a&b<c>\"d'");
  // `&`, `<` and `>` become entities, while `"` and `'` pass through unchanged.
  EXPECT_NE(name->getRequestString().find("<value>a&amp;b&lt;c&gt;\"d'</value>"), std::string::npos);
}

TEST(UIDRequestTypes, WireTypesAndHeaders) {
  // `typeStringFor` maps a type code to its wire name. Codes outside the table, like these two,
  // give `std::nullopt`.
  EXPECT_EQ(LumoUIDRequest::typeStringFor(kUIDLoginWithSessionKey), "sessionkey_login");
  EXPECT_EQ(LumoUIDRequest::typeStringFor(0x0FFF), std::nullopt);
  EXPECT_EQ(LumoUIDRequest::typeStringFor(0x100A), std::nullopt);
}

// A sign-up from a device that holds an unlocked temporary account takes it over: the tempuid
// line follows the device line. A locked or missing temporary account sends none.
TEST_F(UIDRequestTest, SignUpTakesOverAnUnlockedTemporaryAccount) {
  // The store becomes the process store and the manager becomes shared, and the register request
  // reads both when it renders.
  auto store = utilities::ApplicationSetting::create();
  store->initialize();
  utilities::ApplicationSetting::setProcessStore(store);
  auto manager = LumoManager::initWithOrientation(1);
  ASSERT_TRUE(manager);
  LumoManager::setShared(manager);

  auto join = full<LumoUIDRequestRegister>("2.0.0");
  // The same request object is rendered three times with different results, so the temporary
  // account is read on each `getRequestString` call, not when the fields are filled.
  const std::string plain = join->getRequestString();
  EXPECT_EQ(plain.find("<tempuid>"), std::string::npos);

  // With both attributes stored, the tempuid line carries the stored unique id "77".
  store->setAttribute_value("____lumoTempUserUniqueId", "77");
  store->setAttribute_value("____lumoTempUserUsername", "guest77");
  const std::string takeover = join->getRequestString();
  EXPECT_NE(takeover.find("<device>iPhone</device>\r\n<tempuid>77</tempuid>\r\n</orvanelumo>"), std::string::npos);

  // A locked temporary user sends no tempuid, even though the store still holds the account.
  manager->setLockedTempUser(true);
  EXPECT_EQ(join->getRequestString().find("<tempuid>"), std::string::npos);

  // Both shared objects are cleared so later tests start without a manager or store.
  LumoManager::setShared(nullptr);
  utilities::ApplicationSetting::setProcessStore(nullptr);
}
