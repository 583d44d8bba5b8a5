// The account module against the fake service: logins and their refusals, network failures,
// the password kept only as its digest, the temporary account's secret and logout.
#include <gtest/gtest.h>

#include "platform/device/credential_store.h"
#include "platform/foundation/reachability.h"
#include "wrapper/lumo/account/LumoUIDResponse.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/digests.h"

using namespace lumo;
using lumo_testing::heard;
using lumofake::Fault;

namespace {

// The base fixture supplies the fake service, its world of accounts, the account and manager
// accessors, the windows and the helpers that wait for and list heard results.
class AccountModuleTest : public lumo_testing::ServiceModulesTest {};

TEST_F(AccountModuleTest, LoginCarriesTheDigestAndTheDeviceAndKeepsNoPassword) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  // The call returns 0 once the login request is under way; the result comes later through
  // heard().
  ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
  // While the request is in flight, the module holds only the password's digest, never the typed
  // text.
  EXPECT_EQ(account()->internalPasswordDigest(), std::optional<std::string>(lumo_testing::kSecretDigest));
  ASSERT_TRUE(waitForResults(1));
  const auto logins = fake_.service().requestsOfType("login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].field("password"), std::optional<std::string>(lumo_testing::kSecretDigest));
  EXPECT_EQ(logins[0].field("udid"), std::optional<std::string>(lumo_testing::kUdid));
  EXPECT_EQ(logins[0].field("macaddr"), std::optional<std::string>(lumo_testing::kMacDigest));
  EXPECT_EQ(logins[0].field("platform"), std::optional<std::string>("iPhone OS 4.3"));
  EXPECT_EQ(logins[0].field("device"), std::optional<std::string>("iPhone"));
  // 0x1005 is the result type the tests use for login throughout.
  EXPECT_EQ(heard()[0].type, 0x1005);
  EXPECT_EQ(heard()[0].result, 0);
  EXPECT_TRUE(manager().me()->isLogin());
  // After the login nothing of the password is kept.
  EXPECT_FALSE(account()->internalPasswordDigest());
  // After login, looking up the own unique id in the user registry returns the very same me
  // object.
  EXPECT_EQ(manager().users()->findFromUniqueId(manager().me()->uniqueId()), manager().me());
}

TEST_F(AccountModuleTest, LoginRefusalsByResultCode) {
  const struct {
    int code;
    int32_t result;
  } rows[] = {{200, -36}, {210, -36}, {220, -66}, {300, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    // The handler captures the row's code, so each pass answers the login with a refusal document
    // carrying that code.
    fake_.service().setHandler("login", [code = row.code](lumofake::Service&, const lumofake::Request&) {
      return lumofake::Reply::document(lumofake::replyDocument("login", code, "FAIL|refused"));
    });
    const size_t before = heard().size();
    // The window lives across rows, so counts are taken before each pass and compared as
    // increments.
    const int emptied = accountWindow_->passwordEmptied;
    ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
    ASSERT_TRUE(waitForResults(before + 1));
    EXPECT_EQ(heard().back().result, row.result);
    EXPECT_EQ(heard().back().message, "refused");
    EXPECT_EQ(accountWindow_->passwordEmptied, emptied + 1);
    EXPECT_EQ(accountWindow_->errors.back(), "refused");
    EXPECT_FALSE(manager().me()->isLogin());
    // After a refusal the window is no longer busy, the password field has been emptied once and
    // the refusal text is shown.
    EXPECT_EQ(accountWindow_->busy, 0);
  }
}

TEST_F(AccountModuleTest, NetworkFailuresGiveTheirCodesAndTexts) {
  const struct {
    const char* what;
    Fault fault;
    int32_t result;
    const char* text;
  } rows[] = {
      {"401", Fault::Status401, -24, "Server connection error"},
      {"404", Fault::Status404, -12, "Server connection error"},
      {"503", Fault::Status503, -16, "Server connection error"},
      {"closed", Fault::CloseWithoutReply, -14, "Cannot connect to Orvane Lumo network. Please try again later."},
      {"malformed", Fault::MalformedXML, -65, "Server connection error"},
      // A reply that is not text is no reply the module can read: a failure, never a success.
      {"not text", Fault::ApplicationXml, -1, "Server connection error"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The previous row's fault is cleared first, so only this row's fault is in force.
    fake_.service().clearFaults();
    fake_.service().setFault("userinfo", row.fault);
    const size_t before = heard().size();
    ASSERT_EQ(account()->checkUserinfoWithUDID(nullptr), 0);
    ASSERT_TRUE(waitForResults(before + 1));
    // 0x1009 is the result type of the userinfo check.
    EXPECT_EQ(heard().back().type, 0x1009);
    EXPECT_EQ(heard().back().result, row.result);
    EXPECT_EQ(heard().back().message, row.text);
  }
}

// A login answered by something that is no reply (a web page, a wrong content type) fails with
// the connection error text on the login strip.
TEST_F(AccountModuleTest, UnreadableLoginRepliesShowTheConnectionError) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  const std::string login = lumofake::replyDocument("login", 100, "OK|welcome");
  const struct {
    const char* what;
    lumofake::Reply reply;
  } rows[] = {
      {"a web page", lumofake::Reply::content("<html><body><h1>Bad gateway</h1></body></html>", "text/html")},
      {"a document as another type", lumofake::Reply::content(login, "application/json")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The handler copies the row's reply by value, so the same reply is returned for every login
    // in this pass.
    fake_.service().setHandler("login", [reply = row.reply](lumofake::Service&, const lumofake::Request&) {
      return reply;
    });
    const size_t before = heard().size();
    const size_t shown = accountWindow_->errors.size();
    ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
    ASSERT_TRUE(waitForResults(before + 1));
    EXPECT_EQ(heard().back().result, -1);
    EXPECT_EQ(heard().back().message, "Server connection error");
    ASSERT_EQ(accountWindow_->errors.size(), shown + 1);
    EXPECT_EQ(accountWindow_->errors.back(), "Server connection error");
    EXPECT_FALSE(manager().me()->isLogin());
  }
}

// The service's ids are positive 64-bit numbers: a login reply with any other user or device id is
// refused with the connection error text, and nothing of it is kept.
TEST_F(AccountModuleTest, LoginRepliesWithIdsOutOfRangeAreRefused) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  const std::string goodUid = bo.uid, goodDid = bo.did;
  const struct {
    const char* uid;
    const char* did;
    bool accepted;
  } rows[] = {
      {"9223372036854775808", nullptr, false},  // one past the largest
      {"99999999999999999999999", nullptr, false},
      {"-2147483649", nullptr, false},
      {nullptr, "-1", false},
      {"0", nullptr, false},
      {"", nullptr, false},
      {"12a", nullptr, false},
      {" 12", nullptr, false},
      {nullptr, "1e9", false},
      {"9223372036854775807", nullptr, true},  // the largest
      {nullptr, nullptr, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.uid ? row.uid : "-") + " / " + (row.did ? row.did : "-"));
    // A null field in the row keeps the account's good id, so each row varies just one id.
    bo.uid = row.uid ? row.uid : goodUid;
    bo.did = row.did ? row.did : goodDid;
    // The previous row may have logged in, so me is reset to start each row logged out.
    if (manager().me()) manager().me()->reset();
    const size_t before = heard().size();
    ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
    ASSERT_TRUE(waitForResults(before + 1));
    EXPECT_EQ(heard().back().result, row.accepted ? 0 : -1);
    EXPECT_EQ(manager().me()->isLogin(), row.accepted);
    if (row.accepted) {
      EXPECT_EQ(manager().me()->uniqueId(), std::optional<std::string>(bo.uid));
    } else {
      EXPECT_EQ(heard().back().message, "Server connection error");
      EXPECT_EQ(accountWindow_->errors.back(), "Server connection error");
      // Checks that a refused uid was not stored as the own unique id; the row with an empty uid
      // skips this comparison.
      if (!bo.uid.empty()) { EXPECT_NE(manager().me()->uniqueId(), std::optional<std::string>(bo.uid)); }
    }
  }
}

TEST_F(AccountModuleTest, OneLoginAtATimeAndArgumentsChecked) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  // An empty name, a missing password or an empty device id are refused with -3 before any request
  // is made.
  EXPECT_EQ(account()->login_password_customData_param("", "secret", std::nullopt, nullptr), -3);
  EXPECT_EQ(account()->login_password_customData_param("Bo", std::nullopt, std::nullopt, nullptr), -3);
  EXPECT_EQ(account()->loginWithUniqueUserId_uniqueDeviceId_sessionKey_customData_param("1", "", "k", std::nullopt,
                                                                                         nullptr),
            -3);
  ASSERT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
  // While one login is pending, a second one of either kind returns -1, and only the first login
  // request reaches the service.
  EXPECT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), -1);
  EXPECT_EQ(account()->loginWithUniqueUserId_uniqueDeviceId_sessionKey_customData_param("1", "2", "k", std::nullopt,
                                                                                         nullptr),
            -1);
  ASSERT_TRUE(waitForResults(1));
  EXPECT_EQ(fake_.service().requestsOfType("login").size(), 1u);
  // Once the result has arrived, a new login is accepted again.
  EXPECT_EQ(account()->login_password_customData_param("Bo", "secret", std::nullopt, nullptr), 0);
}

TEST_F(AccountModuleTest, PasswordBytesAreReadByTheirCount) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  // No terminating zero: exactly the count is read.
  const char typed[] = {'s', 'e', 'c', 'r', 'e', 't', 'X', 'Y'};
  // A count of 0 is refused even though bytes follow.
  EXPECT_EQ(account()->login_password_passwordLen_isPasswordEncrypted_customData_param("Bo", typed, 0, false,
                                                                                       std::nullopt, nullptr),
            -3);
  // A zero byte within the counted bytes is refused as well.
  EXPECT_EQ(account()->login_password_passwordLen_isPasswordEncrypted_customData_param("Bo", "\0secret", 7, false,
                                                                                       std::nullopt, nullptr),
            -3);
  // Only the first six bytes are read, so "XY" is never part of the password.
  ASSERT_EQ(account()->login_password_passwordLen_isPasswordEncrypted_customData_param("Bo", typed, 6, false,
                                                                                       std::nullopt, nullptr),
            0);
  ASSERT_TRUE(waitForResults(1));
  EXPECT_EQ(heard().back().result, 0);

  // Sealed under the device's identifier.
  auto sealed = utilities::AESEncryptWithPassphrase("secret", lumo_testing::kUdid);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(account()->login_password_passwordLen_isPasswordEncrypted_customData_param(
                "Bo", sealed->data(), static_cast<int32_t>(sealed->size()), true, std::nullopt, nullptr),
            0);
  ASSERT_TRUE(waitForResults(2));
  EXPECT_EQ(fake_.service().requestsOfType("login").back().field("password"),
            std::optional<std::string>(lumo_testing::kSecretDigest));
  // Bytes that are no container at all.
  const char notSealed[] = "not a container";
  EXPECT_EQ(account()->login_password_passwordLen_isPasswordEncrypted_customData_param(
                "Bo", notSealed, static_cast<int32_t>(sizeof notSealed - 1), true, std::nullopt, nullptr),
            -3);
}

TEST_F(AccountModuleTest, TemporaryAccountPasswordIsARandomSecretInTheCredentialStore) {
  ASSERT_EQ(account()->registerTempUser(nullptr), 0);
  ASSERT_TRUE(waitForResults(1));
  EXPECT_EQ(heard().back().type, 0x1002);
  EXPECT_EQ(heard().back().result, 0);
  auto secret = device::CredentialStore::get(LumoUnifiedID::kCredentialService, LumoUnifiedID::kTempSecretAccount);
  ASSERT_TRUE(secret);
  // The stored secret is 32 characters, and the service receives only its MD5 digest.
  EXPECT_EQ(secret->size(), 32u);
  EXPECT_NE(*secret, utilities::getMD5(lumo_testing::kMac));  // nothing an onlooker can read off the device
  const auto joins = fake_.service().requestsOfType("temp_join");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].field("password"), std::optional<std::string>(utilities::getMD5(*secret)));
  EXPECT_TRUE(manager().hasTempUser());

  // With the account stored, no request: the existing account is reported a moment later.
  ASSERT_EQ(account()->registerTempUser(nullptr), 0);
  // The result is not delivered within the same short run; it arrives on a later turn with an
  // empty message.
  foundation::RunLoop::main().runFor(0.05);
  EXPECT_EQ(heard().size(), 1u);
  ASSERT_TRUE(waitForResults(2, 1));
  EXPECT_EQ(heard().back().type, 0x1002);
  EXPECT_EQ(heard().back().result, 0);
  EXPECT_EQ(heard().back().message, "");
  EXPECT_EQ(fake_.service().requestsOfType("temp_join").size(), 1u);
}

TEST_F(AccountModuleTest, TheTemporaryAccountLogsInAgainWithItsStoredSecret) {
  // With no temporary account, the login is refused before anything is sent.
  EXPECT_EQ(account()->loginTempUser(nullptr), -3);  // no temporary account yet
  EXPECT_TRUE(fake_.service().requestsOfType("login").empty());
  ASSERT_EQ(account()->registerTempUser(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1002, 1));
  // Logged in, out and in again: a temporary player is never locked out.
  for (int round = 0; round < 2; ++round) {
    const size_t logins = countOf(0x1005);
    ASSERT_EQ(account()->loginTempUser(nullptr), 0);
    EXPECT_EQ(account()->loginTempUser(nullptr), -1) << "one login at a time";
    ASSERT_TRUE(waitForType(0x1005, logins + 1));
    EXPECT_EQ(lastOf(0x1005)->result, 0) << round;
    EXPECT_TRUE(manager().isTempUserLoggedin()) << round;
    const size_t logouts = countOf(0x1007);
    ASSERT_EQ(account()->logout(nullptr), 0);
    ASSERT_TRUE(waitForType(0x1007, logouts + 1));
    EXPECT_FALSE(manager().me()->isLogin());
  }
  const auto logins = fake_.service().requestsOfType("login");
  ASSERT_EQ(logins.size(), 2u);
  const auto secret = device::CredentialStore::get(LumoUnifiedID::kCredentialService, LumoUnifiedID::kTempSecretAccount);
  ASSERT_TRUE(secret);
  EXPECT_EQ(logins[0].field("password"), std::optional<std::string>(utilities::getMD5(*secret)));
  // Without its secret the account cannot be logged in; nothing is sent.
  ASSERT_TRUE(device::CredentialStore::remove(LumoUnifiedID::kCredentialService, LumoUnifiedID::kTempSecretAccount));
  EXPECT_EQ(account()->loginTempUser(nullptr), -3);
  EXPECT_EQ(fake_.service().requestsOfType("login").size(), 2u);
}

TEST_F(AccountModuleTest, PublicAvatarListTellsItsTargetFirst) {
  world().addDefaultAvatars();
  std::vector<std::string> order;
  std::shared_ptr<LumoResponse> told;
  lumo_testing::heard().clear();
  ASSERT_EQ(account()->requestPublicAvatarList(
                [&](const std::shared_ptr<LumoResponse>& reply) {
                  told = reply;
                  order.push_back(heard().empty() ? "target" : "late");
                },
                nullptr),
            0);
  ASSERT_TRUE(waitForType(0x2006, 1));
  ASSERT_EQ(order, std::vector<std::string>{"target"});
  ASSERT_TRUE(told);
  EXPECT_TRUE(told->isSucceeded());
  EXPECT_EQ(lastOf(0x2006)->result, 0);
  // A failed exchange reaches the target as nothing.
  fake_.service().setFault("public_avatar_list", Fault::Status503);
  // told is made non-null first, so a null afterwards shows the target really was called, with
  // nothing.
  told = std::make_shared<LumoResponse>();
  ASSERT_EQ(account()->requestPublicAvatarList([&](const std::shared_ptr<LumoResponse>& r) { told = r; }, nullptr), 0);
  ASSERT_TRUE(waitForType(0x2006, 2));
  EXPECT_FALSE(told);
}

TEST_F(AccountModuleTest, AvatarDownloadTypesChooseTheAddressAndTheSlot) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  // Points the account's private avatar at the fake service, so downloads from the private address
  // can be served.
  bo.privavatar = fake_.baseURL() + "/avatars/private/" + bo.uid + "_s.jpg";
  logIn("Bo", "secret");
  auto me = manager().me();
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return me->privAvatar() && me->pubAvatar(); }, 10));
  const struct {
    int32_t type;
    bool fromPublic, keptAsPublic;
  } cases[] = {{0, true, true}, {1, false, false}, {2, true, false}};
  for (const auto& c : cases) {
    // Both slots are emptied, so the wait below sees only this download.
    me->setPrivAvatar(nullptr);
    me->setPubAvatar(nullptr);
    ASSERT_EQ(account()->downloadAvatar_type_param(me->uniqueId(), c.type, nullptr), 0) << c.type;
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return me->privAvatar() || me->pubAvatar(); }, 10));
    EXPECT_EQ(me->pubAvatar() != nullptr, c.keptAsPublic) << c.type;
    EXPECT_EQ(me->privAvatar() != nullptr, !c.keptAsPublic) << c.type;
    const std::string url = (c.fromPublic ? me->pubAvatarUrl() : me->privAvatarUrl()).value_or("");
    std::string fetched;
    // The last request under /avatars/ is the one this download made; its path must lie within the
    // expected address.
    for (const auto& r : fake_.service().requests())
      if (r.path.rfind("/avatars/", 0) == 0) fetched = r.path;
    ASSERT_FALSE(fetched.empty());
    EXPECT_NE(url.find(fetched), std::string::npos) << c.type << " " << url << " " << fetched;
  }
}

TEST_F(AccountModuleTest, LogoutEmptiesTheRegistryAndKeepsTheLastLogin) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  logIn("Bo", "secret");
  ASSERT_TRUE(manager().me()->isLogin());
  const size_t before = heard().size();
  ASSERT_EQ(account()->logout(nullptr), 0);
  ASSERT_TRUE(waitForResults(before + 1));
  EXPECT_EQ(heard().back().type, 0x1007);
  EXPECT_EQ(heard().back().result, 0);
  EXPECT_FALSE(manager().me()->isLogin());
  // Logout empties the user registry and stops the update timer, and the service drops the session
  // key. Only the last login name and email are kept.
  EXPECT_EQ(manager().users()->count(), 0u);
  EXPECT_EQ(manager().me()->lastLoginUsername(), std::optional<std::string>("Bo"));
  EXPECT_EQ(manager().me()->lastLoginEmail(), std::optional<std::string>("bo@grulk.com"));
  EXPECT_FALSE(manager().isUpdateTimerRunning());
  EXPECT_TRUE(world().findUid(bo.uid)->sessionKey.empty());
}

TEST_F(AccountModuleTest, LogoutOfTheTemporaryAccountKeepsTheEarlierLastLogin) {
  ASSERT_EQ(account()->registerTempUser(nullptr), 0);
  ASSERT_TRUE(waitForResults(1));
  // The temporary account's name is read from the process store, where registration put it.
  auto* temp =
      world().findLogin(*utilities::ApplicationSetting::processStore()->getAttribute("____lumoTempUserUsername"));
  ASSERT_TRUE(temp);
  // Gives the temporary account a known password, so the logIn helper can log in with it.
  temp->passwordDigest = utilities::getMD5("temporary");
  manager().me()->setLastLoginUsername(std::string("Bo"));
  manager().me()->setLastLoginEmail(std::string("bo@grulk.com"));
  logIn(temp->nickname, "temporary");
  ASSERT_TRUE(manager().isTempUserLoggedin());
  // A temporary login starts no update timer.
  EXPECT_FALSE(manager().isUpdateTimerRunning());  // a temporary account gets no updates
  const size_t before = heard().size();
  ASSERT_EQ(account()->logout(nullptr), 0);
  ASSERT_TRUE(waitForResults(before + 1));
  // Logging the temporary account out leaves the earlier last login untouched.
  EXPECT_EQ(manager().me()->lastLoginUsername(), std::optional<std::string>("Bo"));
  EXPECT_EQ(manager().me()->lastLoginEmail(), std::optional<std::string>("bo@grulk.com"));
}

TEST_F(AccountModuleTest, ARefusedLoginWhileLoggedInRunsTheWholeLogout) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  // Creating the main module first gives a main window that can count logouts.
  mainModule();
  logIn("Bo", "secret");
  ASSERT_TRUE(manager().isUpdateTimerRunning());
  // A wrong password while logged in fails the login with -1 and runs the full logout: timer
  // stopped, registry emptied, onLogout called once.
  logIn("Bo", "wrong");
  ASSERT_TRUE(lastOf(0x1005));
  EXPECT_EQ(lastOf(0x1005)->result, -1);
  EXPECT_FALSE(manager().me()->isLogin());
  EXPECT_FALSE(manager().isUpdateTimerRunning());
  EXPECT_EQ(manager().users()->count(), 0u);
  EXPECT_EQ(mainWindow_->logouts, 1);
  // No update with an empty identity goes out afterwards (what was in flight has ended first).
  ASSERT_TRUE(foundation::RunLoop::main().runUntil(
      [] { return LumoConnections::connectionManager()->count() == 0; }, 10));
  const size_t updates = fake_.service().requestsOfType("update").size();
  foundation::RunLoop::main().runFor(65);
  EXPECT_EQ(fake_.service().requestsOfType("update").size(), updates);
}

// At exit the shared manager goes with the process, and the account module, which logs the user
// out on its way, goes with it: once, while the attribute store that the main window reads on a
// logout is still there (the game makes the store after the manager), and the process ends cleanly.
TEST(AccountModuleAtExit, TheSharedManagerTakesItsModulesDownOnceBeforeTheStore) {
  struct StoreReadingWindow : LumoMainWindow {
    void onLogout() override {
      // Reading the store on logout fails the run if the store is already gone when the manager
      // takes its modules down.
      if (auto store = utilities::ApplicationSetting::processStore()) (void)store->getAttribute(std::string("k"));
    }
  };
  // Runs in a child process. The _Exit codes 3 and 4 skip all destructors and mark which setup
  // step failed. Releasing the local handles leaves only the shared holders, and std::exit then
  // runs static destruction, which must end with code 0.
  EXPECT_EXIT(
      {
        registerServiceModules();
        LumoMain::setWindowMaker([](LumoMain&) { return std::make_shared<StoreReadingWindow>(); });
        auto manager = LumoManager::initWithOrientation(1);
        if (!manager) std::_Exit(3);
        LumoManager::setShared(manager);
        if (!manager->initializeUnifiedId() || !manager->initializeMain(1)) std::_Exit(4);
        auto store = utilities::ApplicationSetting::create();
        store->initialize();
        utilities::ApplicationSetting::setProcessStore(store);
        store.reset();
        manager.reset();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
