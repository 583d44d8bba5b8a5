/*
 * Exercises the wrapper's C entry points against FakeProvider objects, which SnsTest's SetUp
 * installs as the factory for provider types 0 and 1. Every provider call therefore lands in a
 * trace string the test can compare, not on a network. Each fixture test starts from a reset
 * shared window and an empty event log. TearDown uninitialises type 0, which the tests show also
 * gives up the global manager and every provider it held. Weak pointers in lastMade let tests see
 * when a manager lets a provider go, even from inside its own callback. The standalone tests pin
 * record layouts, the version format, Facebook text building and image lookup order.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "wrapper/sns/OV_sns.h"
#include "wrapper/sns/SNSImage.h"
#include "wrapper/sns/SNSManager.h"
#include "wrapper/sns/SnsProvider.h"

using namespace sns;

namespace {

namespace fs = std::filesystem;

// A provider whose answers the test sets and whose calls it reads.
struct FakeProvider : SnsProvider {
  using SnsProvider::SnsProvider;
  // Keeps the engine name the manager passes, so a test can see which name each type is started
  // with, and fails initialisation when engineStarts is false.
  bool initEngine(const char* key, const char* secret, const char* name) override {
    engineName = name;
    calls += "engine;";
    return engineStarts;
  }
  bool isConnected() override { return connected; }
  void logout() override { calls += "logout;"; }
  // Each action override appends a fixed token ending in ';' to calls, so a test checks the whole
  // call sequence as one string, such as 'engine;login;'.
  int32_t showLogin() override {
    calls += "login;";
    return loginResult;
  }
  int32_t showFriends() override {
    calls += "friends;";
    return listResult;
  }
  int32_t showAppUsers() override {
    calls += "appUsers;";
    return listResult;
  }
  int32_t showUser() override {
    calls += "user;";
    return listResult;
  }
  // Records the target in the trace and keeps the message and tags, which lets a test check that
  // the manager posts the stored text unchanged.
  int32_t publishFeed(int64_t target, const char* message, const char* tags) override {
    calls += "publish " + std::to_string(target) + ";";
    published = message;
    publishedTags = tags;
    return publishResult;
  }
  // Title and URL enter the trace joined by single spaces, so a title containing spaces still
  // shows up whole.
  int32_t SNSLikeFanPage_title_imgURL(int32_t, const char* title, const char* imgURL) override {
    calls += std::string("like ") + title + " " + imgURL + ";";
    return 0;
  }
  void setList(std::vector<std::pair<int64_t, std::string>> entries) {
    std::vector<std::shared_ptr<Friend>> list;
    for (auto& [id, name] : entries) {
      auto f = std::make_shared<Friend>();
      f->setFuid(id);
      f->setName(name);
      f->setImageSource("http://pic/" + name);
      list.push_back(f);
    }
    setNumOfFriends(int32_t(list.size()));
    setFriends(std::move(list));
  }

  // Answers a test sets before a call; by default the provider starts, is not connected and
  // returns 0 from every action.
  bool engineStarts = true;
  bool connected = false;
  int32_t loginResult = 0, listResult = 0, publishResult = 0;
  std::string calls, engineName, published, publishedTags;
};

// Slots indexed by provider type 0 and 1, held weakly so the test owns nothing and can observe
// when the manager frees a provider.
std::weak_ptr<FakeProvider> lastMade[2];
// Each event the module callback receives is appended as 'code/error/message;', so one failure
// reads '-2/401/Unauthorized;'.
std::string events;
void recordEvent(int32_t event, int32_t error, const char* message) {
  events += std::to_string(event) + "/" + std::to_string(error) + "/" + message + ";";
}

class SnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resets the shared window first, so views parked by a previous test do not count in the
    // subview checks.
    ui::Window::shared().reset();
    events.clear();
    for (int32_t type : {0, 1})
      SNSManager::setProviderFactory(type, [type](SNSManager& manager) {
        // Each call makes a fresh FakeProvider on the given manager and overwrites that type's
        // slot, so fake(type) reaches the newest one.
        auto made = std::make_shared<FakeProvider>(&manager);
        lastMade[type] = made;
        return made;
      });
  }
  void TearDown() override {
    // Uninitialising type 0 gives up the global manager and the providers it held, as
    // UninitialisingTheFirstProviderGivesTheGlobalManagerUp shows, so the next test starts with
    // none.
    OV_snsUninitialize(0);
    for (int32_t type : {0, 1}) SNSManager::setProviderFactory(type, nullptr);
    ui::Window::shared().reset();
  }
  // Yields null once the manager has released the provider, because the slot holds only a weak
  // reference.
  static std::shared_ptr<FakeProvider> fake(int32_t type) { return lastMade[type].lock(); }
  static _SnsProperty record() {
    _SnsProperty r;
    // Zeroes every byte, so each text field starts as an empty string and each number at 0; tests
    // then set only the fields they check.
    std::memset(&r, 0, sizeof r);
    return r;
  }
};

TEST(SnsRecords, FixedLayouts) {
  // Pins the byte layout of both records, where each text field's size is the gap to the next
  // offset: fbName runs from 16 to 272, which is 256 bytes, and snsTag runs from 3088 to the 3344
  // total, also 256.
  EXPECT_EQ(sizeof(_SnsProperty), 3344u);
  EXPECT_EQ(sizeof(SnsFriendInfo), 272u);
  const struct {
    size_t offset, expected;
  } fields[] = {
      {offsetof(_SnsProperty, hidden), 0},          {offsetof(_SnsProperty, orientation), 4},
      {offsetof(_SnsProperty, ButtonX), 8},         {offsetof(_SnsProperty, ButtonY), 12},
      {offsetof(_SnsProperty, fbName), 16},         {offsetof(_SnsProperty, fbLink), 272},
      {offsetof(_SnsProperty, fbCaption), 400},     {offsetof(_SnsProperty, fbDescription), 528},
      {offsetof(_SnsProperty, fbImageSrc), 1040},   {offsetof(_SnsProperty, fbImageLink), 1168},
      {offsetof(_SnsProperty, fbInfoText), 1296},   {offsetof(_SnsProperty, fbInfoLink), 1360},
      {offsetof(_SnsProperty, fbActionlinksText), 1424}, {offsetof(_SnsProperty, fbActionlinksUrl), 1552},
      {offsetof(_SnsProperty, snsMessage), 1680},   {offsetof(_SnsProperty, snsTag), 3088},
      {offsetof(SnsFriendInfo, fuid), 0},           {offsetof(SnsFriendInfo, name), 8},
      {offsetof(SnsFriendInfo, imageSource), 72},   {offsetof(SnsFriendInfo, sex), 200},
      {offsetof(SnsFriendInfo, screenName), 208},
  };
  for (const auto& f : fields) EXPECT_EQ(f.offset, f.expected);
}

TEST(SnsVersion, PrintsAsTwoTwoOne) {
  long v = OV_snsGetVersion();
  char text[64];
  // Takes the version as a byte at bit 24, a byte at bit 16 and the low 16 bits, so 0x02020001
  // prints as v2.2.1.
  std::snprintf(text, sizeof text, "SNS lib v%ld.%ld.%ld", (v >> 24) & 0xFF, (v >> 16) & 0xFF, v & 0xFFFF);
  EXPECT_STREQ(text, "SNS lib v2.2.1");
}

// Runs before any initialise, so it checks what each entry point returns with no global manager: 0
// for types the call handles and -1 for types it does not.
TEST_F(SnsTest, ResultsWithoutAManagerOrProvider) {
  _SnsProperty r = record();
  SnsFriendInfo info;
  // No global manager yet.
  const struct {
    const char* what;
    int32_t got, expected;
  } cases[] = {
      {"is connected", OV_snsIsConnected(0), 0},
      {"login", OV_snsLogin(1), 0},
      {"friend list", OV_snsRequestFriendList(0, 0), 0},
      {"friend list, unknown type", OV_snsRequestFriendList(2, 0), -1},
      {"friends", OV_snsGetNumOfFriends(1), 0},
      {"publish", OV_snsPublishFeed(1), 0},
      {"publish, unknown type", OV_snsPublishFeed(3), -1},
      {"like", OV_snsLikeFanPage(0, "t", "u"), 0},
      {"user info, no manager", OV_snsRequestUserInfoWithManager(0, nullptr), 0},
      {"user info, unknown type", OV_snsRequestUserInfoWithManager(7, nullptr), -1},
      {"publish to a friend, Twitter", OV_snsPublishFeedToFriendWithManager(1, 99, nullptr), -1},
      {"initialise, no manager given", OV_snsInitializeWithManager(0, recordEvent, "k", "s", nullptr), -17},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // These calls return nothing, so the test only shows they complete without a manager, while the
  // friend getter still fills its record with a fixed name.
  OV_snsSetProperty(0, 0, r);
  OV_snsLogout(0);
  OV_snsGetFriend(0, 0, &info);
  EXPECT_STREQ(info.name, "NO FRIEND");
  OV_snsGetFriend(0, 0, nullptr);  // nothing to fill: logged, no crash
  OV_snsUninitialize(1);           // no global manager: nothing

  // A manager with no provider set up answers the same.
  auto manager = SNSManager::create();
  EXPECT_EQ(OV_snsLoginWithManager(0, manager.get()), 0);
  EXPECT_EQ(OV_snsRequestFriendListWithManager(1, 0, manager.get()), 0);
  EXPECT_EQ(OV_snsRequestUserInfoWithManager(0, manager.get()), 0);
  EXPECT_EQ(OV_snsPublishFeedWithManager(0, manager.get()), 0);
  EXPECT_EQ(OV_snsPublishFeedToFriendWithManager(0, 5, manager.get()), 0);
  EXPECT_EQ(OV_snsIsConnectedWithManager(1, manager.get()), 0);
  // No callback was ever registered, so the event log must stay empty through everything above.
  EXPECT_EQ(events, "");
}

TEST_F(SnsTest, ProviderThatCannotBeMadeOrStarted) {
  // With no factory for type 1, initialise cannot make a provider, and the log names that cause.
  SNSManager::setProviderFactory(1, nullptr);
  {
    foundation::log::Capture capture;
    EXPECT_EQ(OV_snsInitialize(1, recordEvent, "k", "s"), -17);
    EXPECT_TRUE(capture.contains("cannot be made"));
  }
  EXPECT_EQ(OV_snsLogin(1), 0);  // nothing set up for it
  EXPECT_EQ(OV_snsIsConnected(1), 0);

  // A factory whose provider refuses to start its engine gives initialise the same result as a
  // provider that cannot be made.
  SNSManager::setProviderFactory(0, [](SNSManager& m) {
    auto made = std::make_shared<FakeProvider>(&m);
    made->engineStarts = false;
    lastMade[0] = made;
    return made;
  });
  EXPECT_EQ(OV_snsInitialize(0, recordEvent, "k", "s"), -17);
  ASSERT_TRUE(fake(0));  // it stays in its slot, without a callback
  EXPECT_EQ(fake(0)->_snsCB(), nullptr);
}

TEST_F(SnsTest, InitialiseSetsTheProviderUp) {
  EXPECT_EQ(OV_snsInitialize(2, recordEvent, "k", "s"), 0);  // makes the global manager only
  _SnsProperty r = record();
  r.orientation = 3;
  // Set type 2 stores only the orientation in the global manager, and the initialise that follows
  // reuses that manager.
  OV_snsSetProperty(0, 2, r);
  EXPECT_EQ(OV_snsInitialize(0, recordEvent, "k", "s"), 0);
  auto fb = fake(0);
  ASSERT_TRUE(fb);
  EXPECT_EQ(fb->engineName, "GAME");
  EXPECT_EQ(fb->_snsCB(), recordEvent);
  EXPECT_EQ(fb->manager()->FBPropertyValue().orientation, 3);  // the same manager as before
  EXPECT_TRUE(fb->view()->isHidden());
  EXPECT_EQ(fb->view()->frame().size, ui::Size(-100, -100));

  auto manager = SNSManager::create();
  EXPECT_EQ(OV_snsInitializeWithManager(1, recordEvent, "k", "s", manager.get()), 0);
  // A separate manager uses the type 1 factory too, and its engine starts under a different name
  // from type 0.
  EXPECT_EQ(fake(1)->engineName, "LUMO");

  // A second initialise replaces the provider; the first is let go.
  std::weak_ptr<FakeProvider> first = fb;
  // Dropping the test's own strong reference first leaves only the manager keeping the old
  // provider alive, so expiry proves the manager released it.
  fb.reset();
  EXPECT_EQ(OV_snsInitialize(0, recordEvent, "k", "s"), 0);
  EXPECT_TRUE(first.expired());
  OV_snsUninitializeWithManager(1, manager.get());
  // Uninitialising type 1 on that manager clears its view controller.
  EXPECT_FALSE(manager->TWmoduleViewController());
}

TEST_F(SnsTest, ProviderResultsPassThrough) {
  ASSERT_EQ(OV_snsInitialize(0, recordEvent, "k", "s"), 0);
  ASSERT_EQ(OV_snsInitialize(1, recordEvent, "k", "s"), 0);
  auto fb = fake(0), tw = fake(1);
  // Setting -17 and -9 shows that the wrapper returns the provider's own value rather than a fixed
  // one.
  fb->listResult = -17;
  tw->publishResult = -9;
  // The calls run in order as the array is built, so the trace strings checked below reflect
  // exactly the calls in this table.
  const struct {
    const char* what;
    int32_t got, expected;
  } cases[] = {
      {"all friends", OV_snsRequestFriendList(0, 0), -17},
      {"app users", OV_snsRequestFriendList(0, 1), -17},
      {"unknown kind", OV_snsRequestFriendList(0, 2), -1},
      {"followers, any kind", OV_snsRequestFriendList(1, 7), 0},
      {"tweet not started", OV_snsPublishFeed(1), -9},
      {"feed", OV_snsPublishFeed(0), 0},
      {"is connected", OV_snsIsConnected(0), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // Type 0 answers list kind 0 with showFriends and kind 1 with showAppUsers, and calls nothing
  // for kind 2; type 1 calls showFriends for any kind.
  EXPECT_EQ(fb->calls, "engine;friends;appUsers;publish 0;");
  EXPECT_EQ(tw->calls, "engine;friends;publish 0;");
  fb->connected = true;
  EXPECT_EQ(OV_snsIsConnected(0), 1);
  OV_snsLogout(1);
  EXPECT_EQ(OV_snsLikeFanPage(0, "Like Grulk Zodo", "http://like"), 0);
  EXPECT_EQ(OV_snsLikeFanPage(1, "x", "y"), 0);  // Facebook only
  EXPECT_EQ(fb->calls, "engine;friends;appUsers;publish 0;like Like Grulk Zodo http://like;");
  // The like on type 1 returned 0 but added nothing to its trace.
  EXPECT_EQ(tw->calls, "engine;friends;publish 0;logout;");
}

TEST_F(SnsTest, LoginByProvider) {
  ASSERT_EQ(OV_snsInitialize(0, recordEvent, "k", "s"), 0);
  ASSERT_EQ(OV_snsInitialize(1, recordEvent, "k", "s"), 0);
  auto fb = fake(0), tw = fake(1);
  // Twitter: the view is parked in the window first, in every case.
  tw->connected = true;
  EXPECT_EQ(OV_snsLogin(1), 0);
  EXPECT_EQ(tw->view()->superview(), ui::Window::shared().rootView().get());
  EXPECT_EQ(tw->view()->center(), ui::Point(-100, -100));
  EXPECT_EQ(tw->calls, "engine;");  // already logged in: nothing shown
  tw->connected = false;
  tw->loginResult = -17;  // Twitter reports no failure of its own
  EXPECT_EQ(OV_snsLogin(1), 0);
  EXPECT_EQ(tw->calls, "engine;login;");
  EXPECT_TRUE(tw->view()->isHidden());
  // Facebook: never put into the window; a dialog that cannot be made gives -17.
  EXPECT_EQ(OV_snsLogin(0), 0);
  EXPECT_FALSE(fb->view()->superview());
  fb->loginResult = -17;
  // Type 0 passes the provider's login result through. When connected it returns 0 without calling
  // login, which is why the trace shows only two logins.
  EXPECT_EQ(OV_snsLogin(0), -17);
  fb->connected = true;
  EXPECT_EQ(OV_snsLogin(0), 0);
  EXPECT_EQ(fb->calls, "engine;login;login;");
  // A type the wrapper does not know also returns 0 for login.
  EXPECT_EQ(OV_snsLogin(4), 0);
  // Uninitialising Twitter takes its view out of the window.
  OV_snsUninitialize(1);
  EXPECT_TRUE(ui::Window::shared().rootView()->subviews().empty());
}

TEST_F(SnsTest, PopupBlocksLoginAndPublishOnBothNetworks) {
  ASSERT_EQ(OV_snsInitialize(0, recordEvent, "k", "s"), 0);
  ASSERT_EQ(OV_snsInitialize(1, recordEvent, "k", "s"), 0);
  auto fb = fake(0), tw = fake(1);
  // A Facebook dialog appears: it sets the flag, then reports 11.
  fb->manager()->setIsSNSPopup(true);
  fb->requestSNSCB(POST_SNS_FACEBOOK_DIALOG_APPEAR);
  EXPECT_EQ(OV_snsLogin(1), 0);
  EXPECT_EQ(OV_snsLogin(0), 0);
  // While the manager's popup flag is set, login returns 0 without reaching either provider and
  // every publish returns -1; the traces below confirm that no login or publish got through.
  EXPECT_EQ(OV_snsPublishFeed(1), -1);
  EXPECT_EQ(OV_snsPublishFeed(0), -1);
  auto* manager = fb->manager();
  EXPECT_EQ(OV_snsPublishFeedToFriendWithManager(0, 42, manager), -1);
  // Lists, profile and like do not look at the flag here.
  EXPECT_EQ(OV_snsRequestFriendList(1, 0), 0);
  EXPECT_EQ(OV_snsRequestUserInfoWithManager(0, manager), 0);
  EXPECT_EQ(fb->calls, "engine;user;");
  EXPECT_EQ(tw->calls, "engine;friends;");
  manager->setIsSNSPopup(false);
  fb->requestSNSCB(POST_SNS_FACEBOOK_DIALOG_DISAPPEAR);
  // Once the flag is cleared, publishing to a friend returns 0 and login on type 1 reaches its
  // provider again.
  EXPECT_EQ(OV_snsPublishFeedToFriendWithManager(0, 42, manager), 0);
  EXPECT_EQ(OV_snsLogin(1), 0);
  EXPECT_EQ(tw->calls, "engine;friends;login;");
  // Only the two dialog events reach the callback, each with error 0 and an empty message.
  EXPECT_EQ(events, "11/0/;12/0/;");
}

TEST_F(SnsTest, EventsReachTheCallbackEvenWhenItTearsTheModuleDown) {
  ASSERT_EQ(OV_snsInitialize(1, recordEvent, "k", "s"), 0);
  auto tw = fake(1);
  tw->sendEvent(POST_SNS_TWITTER_FAIL, 401, "Unauthorized");
  tw->sendEvent(POST_SNS_TWITTER_SUCCESS_TWEET, 0, nullptr);
  // A null message reaches the callback as an empty text.
  EXPECT_EQ(events, "-2/401/Unauthorized;6/0/;");

  // Static so that the capture-less callback lambda can reach it.
  static bool tornDown;
  tornDown = false;
  tw->set_snsCB([](int32_t, int32_t, const char*) {
    OV_snsUninitialize(1);
    tornDown = true;
  });
  std::weak_ptr<FakeProvider> watch = tw;
  // With the test's reference gone, only the manager keeps the provider alive while its callback
  // uninitialises type 1. requestSNSCB therefore runs while its own provider is being released,
  // and the callback must still be reached.
  tw.reset();
  watch.lock()->requestSNSCB(POST_SNS_TWITTER_DIALOG_DISAPPEAR);
  EXPECT_TRUE(tornDown);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(OV_snsIsConnected(1), 0);
}

// The friend-search screens own a manager of their own and let it go from inside its callbacks.
TEST_F(SnsTest, AScreensManagerMayBeTakenDownAndLetGoFromItsOwnCallback) {
  // Static so that the capture-less callback can reach them; owned is the only strong reference to
  // the manager.
  static std::shared_ptr<SNSManager> owned;
  static int heard;
  owned = SNSManager::create();
  heard = 0;
  ASSERT_EQ(OV_snsInitializeWithManager(
                0,
                [](int32_t, int32_t, const char*) {
                  ++heard;
                  OV_snsUninitializeWithManager(0, owned.get());
                  owned.reset();  // the screen goes
                },
                "k", "s", owned.get()),
            0);
  std::weak_ptr<SNSManager> manager = owned;
  std::weak_ptr<FakeProvider> provider = fake(0);
  FakeProvider* raw = provider.lock().get();  // as the provider itself calls back: no outside hold
  raw->requestSNSCB(POST_SNS_FACEBOOK_CANCEL);
  EXPECT_EQ(heard, 1);
  // Both weak pointers expire, so the manager and its provider were freed from within a callback
  // the provider itself raised.
  EXPECT_TRUE(manager.expired());
  EXPECT_TRUE(provider.expired());
  EXPECT_EQ(OV_snsIsConnectedWithManager(0, nullptr), 0);
}

TEST_F(SnsTest, UninitialisingTheFirstProviderGivesTheGlobalManagerUp) {
  ASSERT_EQ(OV_snsInitialize(0, recordEvent, "k", "s"), 0);
  ASSERT_EQ(OV_snsInitialize(1, recordEvent, "k", "s"), 0);
  std::weak_ptr<FakeProvider> tw = fake(1);
  // Login on type 1 parks its view in the window's root, giving the later uninitialise a view to
  // take out.
  OV_snsLogin(1);  // its view goes into the window
  OV_snsUninitialize(0);
  OV_snsUninitialize(1);  // no manager any more: nothing
  EXPECT_EQ(OV_snsIsConnected(1), 0);
  // The Twitter provider went with the manager, and its view left the window.
  EXPECT_TRUE(tw.expired());
  EXPECT_TRUE(ui::Window::shared().rootView()->subviews().empty());
}

TEST_F(SnsTest, SetPropertyByType) {
  auto manager = SNSManager::create();
  ASSERT_EQ(OV_snsInitializeWithManager(0, recordEvent, "k", "s", manager.get()), 0);
  _SnsProperty r = record();
  r.hidden = 1;
  r.orientation = 2;
  r.ButtonX = 10;
  r.ButtonY = 20;
  std::strcpy(r.fbName, "Grulk");
  std::strcpy(r.snsMessage, "ignored for Facebook");
  std::strcpy(r.snsTag, "ignored");
  // Set type 0 copies hidden, orientation and both button coordinates. It rebuilds snsMessage and
  // snsTag from the record's post fields and ignores the texts given.
  OV_snsSetPropertyWithManager(0, 0, r, manager.get());
  _SnsProperty fb = manager->FBPropertyValue();
  EXPECT_EQ(fb.hidden, 1);
  EXPECT_EQ(fb.orientation, 2);
  EXPECT_EQ(fb.ButtonX, 10);
  EXPECT_EQ(fb.ButtonY, 20);
  EXPECT_STREQ(fb.fbName, "");  // the post fields are never stored
  // The name comes out with a leading space and every other post field empty, because the zeroed
  // record leaves them empty.
  EXPECT_STREQ(fb.snsMessage,
               "{\"name\":\" Grulk\", \"href\":\"\", \"caption\":\"\", \"description\":\"\", "
               "\"media\":[{\"type\":\"image\",\"src\":\"\",\"href\":\"\"}],"
               "\"properties\":{\"More info\":{\"text\":\"\",\"href\":\"\"}}}");
  EXPECT_STREQ(fb.snsTag, "[{\"text\": \"\", \"href\":\"\"}]");
  EXPECT_TRUE(fake(0)->view()->isHidden());

  // Each set type changes only its own fields.
  _SnsProperty other = record();
  other.orientation = 1;
  other.ButtonX = 7;
  // Set type 2 changes only orientation; hidden, the buttons and the built message all stay from
  // the earlier call.
  OV_snsSetPropertyWithManager(0, 2, other, manager.get());
  fb = manager->FBPropertyValue();
  EXPECT_EQ(fb.orientation, 1);
  EXPECT_EQ(fb.hidden, 1);
  EXPECT_EQ(fb.ButtonX, 10);
  EXPECT_NE(std::string(fb.snsMessage).find("\" Grulk\""), std::string::npos);
  // Set type 4 copies both button coordinates, so ButtonY takes the record's 0.
  OV_snsSetPropertyWithManager(0, 4, other, manager.get());
  EXPECT_EQ(manager->FBPropertyValue().ButtonX, 7);
  EXPECT_EQ(manager->FBPropertyValue().ButtonY, 0);
  OV_snsSetPropertyWithManager(0, 1, other, manager.get());  // hidden 0 shows the view again
  EXPECT_FALSE(fake(0)->view()->isHidden());
  OV_snsSetPropertyWithManager(0, 3, other, manager.get());  // an empty record still builds the texts
  EXPECT_NE(std::string(manager->FBPropertyValue().snsMessage).find("{\"name\":\" \", \"href\":\"\""),
            std::string::npos);

  // Unknown providers and set types change nothing.
  _SnsProperty before = manager->FBPropertyValue();
  // Set types 5 and -1 and provider type 2 leave the stored record identical byte for byte.
  OV_snsSetPropertyWithManager(0, 5, r, manager.get());
  OV_snsSetPropertyWithManager(0, -1, r, manager.get());
  OV_snsSetPropertyWithManager(2, 0, r, manager.get());
  _SnsProperty after = manager->FBPropertyValue();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // None of the Facebook-side calls touched the Twitter record.
  EXPECT_EQ(manager->TWPropertyValue().orientation, 0);
}

TEST_F(SnsTest, TwitterMessageIsCopiedAsItStands) {
  auto manager = SNSManager::create();
  _SnsProperty r = record();
  const char* korean = "\xEC\x95\x88\xEB\x85\x95 \"grulk\"";  // Korean greeting and a quoted word
  std::strcpy(r.snsMessage, korean);
  std::strcpy(r.snsTag, "not stored");
  // For type 1, set type 0 copies snsMessage byte for byte and does not store snsTag.
  OV_snsSetPropertyWithManager(1, 0, r, manager.get());
  _SnsProperty all = manager->TWPropertyValue();
  // Set type 3 replaces the message, so an empty record clears it and the earlier text returns
  // when the record is set again.
  OV_snsSetPropertyWithManager(1, 3, record(), manager.get());
  EXPECT_STREQ(manager->TWPropertyValue().snsMessage, "");
  OV_snsSetPropertyWithManager(1, 3, r, manager.get());
  EXPECT_STREQ(all.snsMessage, korean);
  // Comparing the whole field, not just up to its zero, shows the second copy matches the first in
  // every byte.
  EXPECT_EQ(std::memcmp(all.snsMessage, manager->TWPropertyValue().snsMessage, sizeof all.snsMessage), 0);
  EXPECT_STREQ(manager->TWPropertyValue().snsTag, "");

  // The stored texts are what the provider posts.
  ASSERT_EQ(OV_snsInitializeWithManager(1, recordEvent, "k", "s", manager.get()), 0);
  EXPECT_EQ(OV_snsPublishFeedWithManager(1, manager.get()), 0);
  // The text stored before the provider existed is what it posts, so the record outlives provider
  // creation.
  EXPECT_EQ(fake(1)->published, korean);
}

TEST_F(SnsTest, FacebookTextsStayWellFormedAndWithinTheirFields) {
  _SnsProperty r = record();
  std::strcpy(r.fbName, "Say \"hi\" \\ now");
  std::memset(r.fbDescription, 'd', sizeof r.fbDescription);  // no ending zero: read within the field
  std::memset(r.fbCaption, 'c', sizeof r.fbCaption - 1);
  // Three-byte characters fill the action-link text, so a cut must fall between characters.
  for (size_t i = 0; i + 3 < sizeof r.fbActionlinksText; i += 3) std::memcpy(r.fbActionlinksText + i, "\xEA\xB0\x80", 3);
  std::memset(r.fbActionlinksUrl, 'u', sizeof r.fbActionlinksUrl - 1);
  std::memset(r.fbInfoLink, 'i', sizeof r.fbInfoLink - 1);
  foundation::log::Capture capture;
  // From the offsets, caption is 128 bytes, info link 64 and action URL 128, so the fills of 127,
  // 63 and 127 bytes each fill their whole field.
  SnsFacebookTexts texts = snsBuildFacebookTexts(r);
  EXPECT_TRUE(capture.contains("shortened"));
  // The limits are the message and tag fields less their ending zero: 3088 minus 1680 is 1408
  // bytes, leaving 1407 usable, and 3344 minus 3088 is 256, leaving 255.
  EXPECT_LE(texts.attachment.size(), 1407u);
  EXPECT_LE(texts.actionLinks.size(), 255u);
  auto attachment = nlohmann::json::parse(texts.attachment, nullptr, false);
  ASSERT_FALSE(attachment.is_discarded()) << texts.attachment;
  // The quotes and backslash parse back unchanged, so the builder escapes them for JSON.
  EXPECT_EQ(attachment["name"], " Say \"hi\" \\ now");
  EXPECT_EQ(attachment["caption"], std::string(127, 'c'));  // only the description gave way
  EXPECT_EQ(attachment["properties"]["More info"]["href"], std::string(63, 'i'));
  auto links = nlohmann::json::parse(texts.actionLinks, nullptr, false);
  ASSERT_FALSE(links.is_discarded()) << texts.actionLinks;
  EXPECT_EQ(links[0]["href"], std::string(127, 'u'));
  // The text holds only three-byte characters, so a length divisible by three means no character
  // was split by the shortening.
  EXPECT_EQ(links[0]["text"].get<std::string>().size() % 3, 0u);
}

TEST_F(SnsTest, FriendGetter) {
  auto manager = SNSManager::create();
  ASSERT_EQ(OV_snsInitializeWithManager(0, recordEvent, "k", "s", manager.get()), 0);
  ASSERT_EQ(OV_snsInitializeWithManager(1, recordEvent, "k", "s", manager.get()), 0);
  auto read = [&](int32_t type, int32_t index) {
    SnsFriendInfo info;
    // Filling with 0x5A shows which fields the getter writes; the empty imageSource at an invalid
    // index proves that field is cleared.
    std::memset(&info, 0x5A, sizeof info);
    OV_snsGetFriendWithManager(type, index, &info, manager.get());
    return info;
  };
  EXPECT_STREQ(read(1, 0).name, "NO FRIEND");
  // The second name runs past its 64-byte field in two-byte characters.
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "\xC3\xA9";
  fake(0)->setList({{1001, "Ann"}, {1002, longName}});
  fake(1)->setList({{7, "tw"}});
  // The screen name is set directly on the stored friend, reached through the provider's Friends
  // list.
  fake(1)->Friends()[0]->setScreenName("grulk");

  const struct {
    int32_t type, index;
    int64_t fuid;
    const char* name;
  } cases[] = {
      {0, 0, 1001, "Ann"}, {0, 2, 0, "INVALID INDEX"}, {0, -1, 0, "INVALID INDEX"},
      {5, 0, 1001, "Ann"},  // any other type reads the Facebook list
      {1, 0, 7, "tw"},
  };
  for (const auto& c : cases) {
    SnsFriendInfo info = read(c.type, c.index);
    EXPECT_EQ(info.fuid, c.fuid) << c.type << " " << c.index;
    EXPECT_STREQ(info.name, c.name) << c.type << " " << c.index;
  }
  EXPECT_STREQ(read(0, 2).imageSource, "");
  EXPECT_STREQ(read(0, 0).imageSource, "http://pic/Ann");
  EXPECT_STREQ(read(1, 0).screenName, "grulk");
  SnsFriendInfo cut = read(0, 1);
  EXPECT_EQ(std::strlen(cut.name), 62u);  // 31 whole characters: 63 bytes would split one
  EXPECT_EQ(OV_snsGetNumOfFriendsWithManager(0, manager.get()), 2);
  EXPECT_EQ(OV_snsGetNumOfFriendsWithManager(1, manager.get()), 1);
  // A type with no list of its own counts 0, unlike the getter, which falls back to the Facebook
  // list for unknown types.
  EXPECT_EQ(OV_snsGetNumOfFriendsWithManager(3, manager.get()), 0);
}

// Writes a 4-pixel-high ARGB image whose width marks which file a lookup found. An ASSERT failing
// inside this void helper returns only from the helper, not from the test.
void writePng(const fs::path& path, int w) {
  fs::create_directories(path.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(s);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

TEST(SnsImage, ModuleBundleFirstThenTheApplicationBundle) {
  // Clears cached textures so that a name loaded by an earlier test cannot answer before the
  // lookup order is checked.
  engine::TextureCache::shared().removeAllTextures();
  testing_support::TempDataDir dirs(/*withBundle=*/true);
  writePng(dirs.bundle() / "snsResources" / "fb_close.png", 11);
  writePng(dirs.bundle() / "fb_close.png", 22);
  writePng(dirs.bundle() / "fb_icon.png", 33);
  auto width = [](const std::string& name) {
    auto image = SNSImage::imageNamed(name);
    return image ? image->size().width : -1;
  };
  // Width 11 shows the snsResources copy wins over the 22-wide one at the bundle root, and 33
  // shows the root is used when no module copy exists.
  EXPECT_EQ(width("fb_close.png"), 11);
  EXPECT_EQ(width("fb_icon.png"), 33);
  EXPECT_EQ(width("tw_load_portrait.png"), -1);
  // Empty names and paths that climb with '..' find nothing, even where the named file exists.
  EXPECT_EQ(width(""), -1);
  EXPECT_EQ(width(".."), -1);
  EXPECT_EQ(width("../fb_icon.png"), -1);
  // Cleared again so that textures from this temporary bundle do not serve later tests.
  engine::TextureCache::shared().removeAllTextures();
}

}  // namespace
