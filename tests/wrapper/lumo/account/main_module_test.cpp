// The main module and the manager's login handling against the fake service: the lists asked for
// at login, the periodic updates and their events, the guards and time-outs of the client
// operations, error replies, the records the game's callback receives.
#include <gtest/gtest.h>

#include <array>

#include "wrapper/lumo/main/LumoMainRecords.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/digests.h"

using namespace lumo;
using lumo_testing::heard;
using lumofake::Fault;

namespace {

// One event as the callback saw it: its type and the uniqueUserId of each user in its record.
struct EventSeen {
  int32_t event;
  std::vector<int64_t> users;
};
// A function-local static shared by every test in the file; SetUp clears it.
std::vector<EventSeen>& events() {
  static std::vector<EventSeen> list;
  return list;
}
// A null data pointer leaves `users` empty; otherwise the first `count` entries of the record are
// copied.
void recordEvent(void*, int32_t event, void* data, void*) {
  EventSeen seen{event, {}};
  if (auto* record = static_cast<LumoUserListEventData*>(data))
    for (int32_t i = 0; i < record->count; ++i) seen.users.push_back(record->users[i].uniqueUserId);
  events().push_back(seen);
}

class MainModuleTest : public lumo_testing::ServiceModulesTest {
 protected:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    events().clear();
  }
  // Logs Bo in and waits for the lists and the first update that the login brings.
  lumofake::Account& loggedInBo() {
    auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
    mainModule();
    logIn("Bo", "secret");
    foundation::RunLoop::main().runUntil([&] { return fake_.service().requestsOfType("update").size() >= 1; }, 10);
    foundation::RunLoop::main().runFor(0.2);
    return *world().findUid(bo.uid);
  }
  // Sends one request through the module and waits for what the target and the game hear.
  std::pair<bool, std::shared_ptr<LumoResponse>> answer(
      const std::function<int32_t(LumoMain&, LumoReplyHandler)>& send) {
    // Counts heard results before sending, so exactly one new result is expected; `told` and
    // `reply` show whether the handler ran and what it received.
    bool told = false;
    std::shared_ptr<LumoResponse> reply;
    const size_t before = heard().size();
    EXPECT_EQ(send(*mainModule(), [&](const std::shared_ptr<LumoResponse>& r) {
                told = true;
                reply = r;
              }),
              0);
    EXPECT_TRUE(waitForResults(before + 1));
    return {told, reply};
  }
};

TEST_F(MainModuleTest, LoginAsksForTheListsAndTheUpdatesComeEveryThirtySeconds) {
  // The address book the user stored, sealed under the user's own key.
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  {
    // The blob is keyed with Bo's uid, encoded and base64'd into the world's stored data under
    // "addressbookData", which the login's download fetches and the cache opens with the same key.
    auto blob = utilities::AdditionalInformation::create(std::string("blob.conf"));
    blob->setKeyForKey(bo.uid);
    blob->setAttribute_value(std::string("alice"), std::string("Alice"));
    world().stored()[{bo.uid, "addressbookData"}] = *utilities::base64Encode(*blob->makeEncodedData());
  }
  auto& al = world().addAccount("Al", "al@grulk.com", "pw");
  auto& cy = world().addAccount("Cy", "cy@grulk.com", "pw");
  mainModule();
  // Only these two event types reach recordEvent.
  manager().registerEventCallbackEx_type_param(recordEvent, 0x1007, nullptr);
  manager().registerEventCallbackEx_type_param(recordEvent, 0x1009, nullptr);
  // Taken before the login, so the timer's 30 s can be measured from it.
  const double loginTime = clocks_.monotonic->now();
  logIn("Bo", "secret");
  // The login's requests go out together and may be answered in any order.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil(
      [&] {
        return fake_.service().requestsOfType("update").size() >= 1 &&
               fake_.service().requestsOfType("user_game_list").size() >= 1 &&
               fake_.service().requestsOfType("download_data").size() >= 1;
      },
      10));

  const auto lists = fake_.service().requestsOfType("friend_list");
  ASSERT_EQ(lists.size(), 1u);
  // One friend list for all friends, count -1, naming Bo's own uid.
  EXPECT_EQ(lists[0].field("friendtype"), std::optional<std::string>("all"));
  EXPECT_EQ(lists[0].field("count"), std::optional<std::string>("-1"));
  EXPECT_EQ(lists[0].field("opponentuid"), std::optional<std::string>(bo.uid));
  EXPECT_EQ(fake_.service().requestsOfType("user_game_list").size(), 1u);
  const auto downloads = fake_.service().requestsOfType("download_data");
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].field("dataid"), std::optional<std::string>("addressbookData"));
  // The cache opened the blob: its key is the user's id.
  EXPECT_TRUE(foundation::RunLoop::main().runUntil(
      [&] { return manager().contactsFriendCache()->getAttribute(std::string("alice")).has_value(); }, 5));
  EXPECT_EQ(manager().contactsFriendCache()->getAttribute(std::string("alice")),
            std::optional<std::string>("Alice"));
  EXPECT_TRUE(manager().isUpdateTimerRunning());

  // A friend added and a request received before the next tick.
  world().befriend(bo.uid, al.uid);
  world().findUid(bo.uid)->updates.emplace_back("friend_request", cy.uid);
  world().findUid(cy.uid)->requestsSent.insert(bo.uid);
  // One update came at once with the friend list; the timer's first comes 30 s after the login.
  const size_t updates = fake_.service().requestsOfType("update").size();
  EXPECT_EQ(updates, 1u);
  // Up to 29.5 s after the login no further update has gone out; the next then comes within 2 s.
  foundation::RunLoop::main().runFor(loginTime + 29.5 - clocks_.monotonic->now());
  EXPECT_EQ(fake_.service().requestsOfType("update").size(), updates);
  ASSERT_TRUE(foundation::RunLoop::main().runUntil(
      [&] { return fake_.service().requestsOfType("update").size() > updates; }, 2));
  // The timer's update gives two events: 0x1007 naming Al, then 0x1009 naming Cy.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return events().size() >= 2; }, 5));
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[0].event, 0x1007);
  EXPECT_EQ(events()[0].users, std::vector<int64_t>{std::stoll(al.uid)});
  EXPECT_EQ(events()[1].event, 0x1009);
  EXPECT_EQ(events()[1].users, std::vector<int64_t>{std::stoll(cy.uid)});
  EXPECT_EQ(manager().numberOfNewRequests(), 1);
  auto me = manager().me();
  ASSERT_TRUE(me->friendAtIndex(0));
  EXPECT_EQ(me->friendAtIndex(0)->uniqueId(), std::optional<std::string>(al.uid));
  EXPECT_EQ(me->friendRequests()->requested().size(), 1u);
  // The Friend tab shows its root: its overview was reloaded.
  EXPECT_GT(mainWindow_->friends->overview->reloads, 0);
}

TEST_F(MainModuleTest, ATemporaryAccountGetsNoListsAndNoUpdates) {
  ASSERT_EQ(account()->registerTempUser(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1002, 1));
  auto* temp =
      world().findLogin(*utilities::ApplicationSetting::processStore()->getAttribute("____lumoTempUserUsername"));
  ASSERT_TRUE(temp);
  temp->passwordDigest = utilities::getMD5("temporary");
  mainModule();
  logIn(temp->nickname, "temporary");
  // 31 s is past one 30 s interval, yet no list or update went out, and the window saw one login.
  foundation::RunLoop::main().runFor(31);
  EXPECT_EQ(fake_.service().requestsOfType("friend_list").size(), 0u);
  EXPECT_EQ(fake_.service().requestsOfType("update").size(), 0u);
  EXPECT_EQ(mainWindow_->logins, 1);
}

TEST_F(MainModuleTest, GuardsOfTheClientOperations) {
  mainModule();
  manager().me()->setUniqueId(std::string("7"));
  manager().me()->setDeviceId(std::string("8"));
  // Calls returning -3 below are refused by the session guard; those returning 0 go out without
  // one.
  manager().me()->setSessionKey(std::string(""));  // no session: the login guard refuses
  // `none` holds "x" in its first slot and nullopt in the rest; `empty` holds an empty string
  // first.
  const std::array<std::optional<std::string>, 5> none{std::string("x")};
  const std::array<std::optional<std::string>, 5> empty{std::string("")};
  const struct {
    const char* what;
    std::function<int32_t(LumoMain&)> call;
    int32_t result;
  } rows[] = {
      {"account info", [](LumoMain& m) { return m.requestAccountInfo({}, nullptr); }, -3},
      {"friend list", [](LumoMain& m) { return m.requestFriendList({}, "7", -1, 0, "all", nullptr); }, -3},
      {"download", [](LumoMain& m) { return m.requestDownloadData({}, "addressbookData", nullptr); }, -3},
      {"modify 8", [&](LumoMain& m) { return m.modifyAccountInfo({}, "8", empty, nullptr); }, -3},
      {"update", [](LumoMain& m) { return m.requestUpdate({}, nullptr); }, 0},
      {"status off", [](LumoMain& m) { return m.requestStatusChange({}, "off", nullptr); }, 0},
      {"avatar list", [](LumoMain& m) { return m.requestPublicAvatarList({}, nullptr); }, 0},
      {"news", [](LumoMain& m) { return m.requestLumoNews({}, nullptr); }, 0},
      {"feed", [](LumoMain& m) { return m.requestPortalRSS({}, nullptr); }, 0},
      {"featured", [](LumoMain& m) { return m.requestFeaturedInfo({}, "2026-12-14", nullptr); }, 0},
      {"featured without date", [](LumoMain& m) { return m.requestFeaturedInfo({}, "", nullptr); }, -3},
      {"featured games", [](LumoMain& m) { return m.requestFeaturedInfoGameList({}, "42", nullptr); }, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(row.call(*mainModule()), row.result) << row.what;

  // With a session, the operations' own arguments are checked.
  manager().me()->setSessionKey(std::string("k"));
  const struct {
    const char* what;
    std::function<int32_t(LumoMain&)> call;
    int32_t result;
  } own[] = {
      {"modify 8 with an empty value", [&](LumoMain& m) { return m.modifyAccountInfo({}, "8", empty, nullptr); }, 0},
      {"modify 1 with an empty value", [&](LumoMain& m) { return m.modifyAccountInfo({}, "1", empty, nullptr); }, -3},
      {"modify 1", [&](LumoMain& m) { return m.modifyAccountInfo({}, "1", none, nullptr); }, 0},
      {"action 0", [](LumoMain& m) { return m.requestFriendRequestAction({}, "9", 0, nullptr); }, -3},
      {"action 5", [](LumoMain& m) { return m.requestFriendRequestAction({}, "9", 5, nullptr); }, -3},
      {"action 4", [](LumoMain& m) { return m.requestFriendRequestAction({}, "9", 4, nullptr); }, 0},
      {"avatar by address without one", [](LumoMain& m) { return m.modifyPrivateAvatar({}, false, true, nullptr, "", nullptr); }, -3},
      {"friend list without a type", [](LumoMain& m) { return m.requestFriendList({}, "7", -1, 0, "", nullptr); }, -3},
  };
  for (const auto& row : own) EXPECT_EQ(row.call(*mainModule()), row.result) << row.what;
  // A game code of 0 refuses the call even with a session.
  manager().setGameCode(0);
  EXPECT_EQ(mainModule()->requestAccountInfo({}, nullptr), -3);
}

TEST_F(MainModuleTest, StatusOnWaitsThirtySecondsAndAnyOtherStatusTwoHeardByNobody) {
  loggedInBo();
  // The update timer is stopped so its requests add no connections to the count.
  manager().uninitializeTimerForUpdate();  // no ticks in between
  fake_.service().setFault("status_change", Fault::NoAnswer);
  const auto registry = LumoConnections::connectionManager();
  // Waits until no connection is open, so the count below measures only the status change.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return registry->count() == 0; }, 5));
  const size_t idle = registry->count();
  ASSERT_EQ(mainModule()->requestStatusChange({}, "off", nullptr), 0);
  EXPECT_EQ(registry->count(), idle + 1);
  foundation::RunLoop::main().runFor(1.9);
  EXPECT_EQ(registry->count(), idle + 1);
  // The "off" request is still open at 1.9 s and gone by 2.2 s, ending at 2 s.
  foundation::RunLoop::main().runFor(0.3);
  EXPECT_EQ(registry->count(), idle);  // ended at 2 s, its connection gone
  const size_t before = heard().size();
  bool told = false;
  ASSERT_EQ(mainModule()->requestStatusChange([&](const std::shared_ptr<LumoResponse>& r) { told = !r; }, "on",
                                              nullptr),
            0);
  // An "on" request waits 30 s: nothing is heard at 29.5 s, then within the next second the
  // handler gets a null response and the heard result has type 0 and result -20.
  foundation::RunLoop::main().runFor(29.5);
  EXPECT_EQ(heard().size(), before);
  ASSERT_TRUE(waitForResults(before + 1, 1));
  EXPECT_TRUE(told);
  EXPECT_EQ(heard().back().type, 0);
  EXPECT_EQ(heard().back().result, -20);
}

TEST_F(MainModuleTest, APrivateAvatarWaitsSixtySeconds) {
  loggedInBo();
  manager().uninitializeTimerForUpdate();  // no ticks in between
  fake_.service().setFault("private_avatar_modify", Fault::NoAnswer);
  bool told = false;
  const size_t before = heard().size();
  // Same pattern as the status change, but the unanswered avatar change is ended only after 60 s.
  ASSERT_EQ(mainModule()->modifyPrivateAvatar([&](const std::shared_ptr<LumoResponse>& r) { told = !r; }, false, true,
                                              nullptr, "http://pictures/me.png", nullptr),
            0);
  foundation::RunLoop::main().runFor(59.5);
  EXPECT_FALSE(told);
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return told; }, 1));
  ASSERT_TRUE(waitForResults(before + 1, 1));
  EXPECT_EQ(heard().back().result, -20);
}

TEST_F(MainModuleTest, AnErrorReplyReachesTheTargetAsNothingAndTheScreensErrorBox) {
  loggedInBo();
  fake_.service().setHandler("account_info", [](lumofake::Service&, const lumofake::Request&) {
    return lumofake::Reply::document(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<orvanelumo type=\"error\" ver=\"1.0.0\" lang=\"eng\">\n"
        "<errorcode>-901</errorcode>\n<errormsg>service stopped</errormsg>\n</orvanelumo>\n");
  });
  // The error document reaches the target as a null response; the game hears type 1 with result
  // -9, and the home screen shows the errormsg text and stops working.
  auto [told, reply] = answer([](LumoMain& m, LumoReplyHandler h) { return m.requestAccountInfo(h, nullptr); });
  EXPECT_TRUE(told);
  EXPECT_FALSE(reply);
  EXPECT_EQ(heard().back().type, 1);
  EXPECT_EQ(heard().back().result, -9);
  ASSERT_EQ(mainWindow_->home->errorTexts.size(), 1u);
  EXPECT_EQ(mainWindow_->home->errorTexts[0], "service stopped");
  EXPECT_FALSE(mainWindow_->home->working);
  // The Friend tab shows its root, which is no friend list screen: it is left alone.
  EXPECT_EQ(mainWindow_->friends->errorTexts.size(), 0u);
}

// The record that the extended result callback receives for friend requests and answers.
struct RecordSeen {
  // action and relationship start at -1 so a record that lacks them is visible.
  int32_t type = 0, relationship = -1, action = -1;
  int64_t user = 0;
};
RecordSeen& lastRecord() {
  static RecordSeen seen;
  return seen;
}
// The message pointer is read as the record matching `type`; the heard entry lets waitForResults
// count the call.
int32_t recordResult(void*, int32_t type, int32_t, const char** message, void*) {
  RecordSeen seen;
  seen.type = type;
  if (type == kMainFriendRequest) {
    auto* r = reinterpret_cast<const LumoFriendRequestResultData*>(message);
    seen.relationship = r->relationship;
    seen.user = r->user.uniqueUserId;
  } else if (type == kMainFriendRequestAction) {
    auto* r = reinterpret_cast<const LumoFriendActionResultData*>(message);
    seen.relationship = r->relationship;
    seen.action = r->action;
    seen.user = r->user.uniqueUserId;
  }
  lastRecord() = seen;
  heard().push_back({nullptr, type, 0, ""});
  return 0;
}

TEST_F(MainModuleTest, FriendRequestRecordsCarryTheRelationshipAfterTheReply) {
  loggedInBo();
  mainModule()->setCallbackEx(recordResult);
  const struct {
    const char* type;
    int code;
    const char* action;  // friend_request_action only
    int32_t relationship;
    // The request always asks for action 1; the recorded action follows the reply's own action
    // field, "hug" giving 0. For example, friend_request with code 300 gives relationship 5, and
    // friend_request_action "cancel" with 320 gives relationship 4 and action 3.
    int32_t actionCode;
  } rows[] = {
      {"friend_request", 300, nullptr, 5, -1},  {"friend_request", 100, nullptr, 3, -1},
      {"friend_request_action", 320, "cancel", 4, 3}, {"friend_request_action", 100, "accept", 5, 1},
      {"friend_request_action", 310, "accept", 1, 1}, {"friend_request_action", 100, "hug", 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.code));
    // `row` is captured by value because the handler outlives this loop pass.
    fake_.service().setHandler(row.type, [row](lumofake::Service&, const lumofake::Request&) {
      lumofake::Fields fields = {{"opponentuid", "4242"}};
      if (row.action) fields.emplace_back("action", row.action);
      return lumofake::Reply::document(lumofake::replyDocument(row.type, row.code, "OK|", fields));
    });
    const size_t before = heard().size();
    if (row.action) ASSERT_EQ(mainModule()->requestFriendRequestAction({}, "4242", 1, nullptr), 0);
    else ASSERT_EQ(mainModule()->requestFriendRequest({}, "4242", "search", nullptr), 0);
    ASSERT_TRUE(waitForResults(before + 1));
    EXPECT_EQ(lastRecord().relationship, row.relationship);
    EXPECT_EQ(lastRecord().action, row.actionCode);
    EXPECT_EQ(lastRecord().user, 4242);
  }
}

TEST_F(MainModuleTest, FriendScreensRepliesSetRelationships) {
  auto user = LumoUser::userWithUniqueId(std::string("77"));
  auto reply = std::make_shared<LumoMainResponseFriendRequest>();
  reply->succeeded(true);
  const struct {
    int code;
    bool answer;
    int32_t relationship;
  } rows[] = {{100, true, 3}, {300, false, 5}, {310, true, 3}};
  for (const auto& row : rows) {
    reply->setCode(row.code);
    EXPECT_EQ(mainModule()->friendRequestResult_user(reply, user), row.answer) << row.code;
    EXPECT_EQ(user->relationship(), row.relationship) << row.code;
  }
  // A user who is already a friend keeps that relationship after a 320 reply to a request.
  user->setRelationship(kRelationshipFriends);
  reply->setCode(320);
  EXPECT_FALSE(mainModule()->friendRequestResult_user(reply, user));
  EXPECT_EQ(user->relationship(), kRelationshipFriends);
  reply->setCode(320);
  // The cancel result for 320 returns false but sets the relationship to requested.
  EXPECT_FALSE(mainModule()->friendRequestActionCancelResult_user(reply, user));
  EXPECT_EQ(user->relationship(), kRelationshipRequested);
  reply->succeeded(false);
  EXPECT_FALSE(mainModule()->friendRequestActionDenyResult_user(reply, user));
}

TEST_F(MainModuleTest, AfterLogoutALateReplyReachesItsTargetButNotTheGame) {
  loggedInBo();
  // A trickling reply comes in long after the logout that follows.
  fake_.service().setFault("account_info", Fault::Trickle);
  bool told = false;
  ASSERT_EQ(mainModule()->requestAccountInfo([&](const std::shared_ptr<LumoResponse>&) { told = true; }, nullptr), 0);
  ASSERT_EQ(account()->logout(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1007, 1));
  const size_t before = heard().size();
  // The late reply still reaches its handler within 45 s, yet no result reaches the game.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return told; }, 45));
  foundation::RunLoop::main().runFor(0.1);
  EXPECT_EQ(heard().size(), before);
}

TEST_F(MainModuleTest, UserInteractionSlotsCopyExactlyTheGivenBytes) {
  const unsigned char bytes[] = {1, 2, 0, 4};
  // Type 2 is refused; type 0 keeps all four bytes, including the zero in the middle.
  EXPECT_EQ(mainModule()->setUserInteractionType_interaction_size(2, bytes, 4), -3);
  EXPECT_EQ(mainModule()->setUserInteractionType_interaction_size(0, bytes, 4), 0);
  ASSERT_TRUE(mainModule()->getUserInteraction(0));
  EXPECT_EQ(*mainModule()->getUserInteraction(0), (std::vector<uint8_t>{1, 2, 0, 4}));
  EXPECT_FALSE(mainModule()->getUserInteraction(1));
  // A null pointer with size 0 empties the slot.
  EXPECT_EQ(mainModule()->setUserInteractionType_interaction_size(0, nullptr, 0), 0);
  EXPECT_FALSE(mainModule()->getUserInteraction(0));
}

}  // namespace

namespace {

// An update reply built by hand: friends added, requests received, friends online.
std::shared_ptr<LumoMainResponseUpdate> updateReply(const std::vector<std::string>& added,
                                                    const std::vector<std::string>& active) {
  // Builds a succeeded reply: each added uid becomes an update entry named "user <uid>", and
  // `active` lists the uids reported online.
  auto reply = std::make_shared<LumoMainResponseUpdate>();
  reply->succeeded(true);
  auto list = std::make_shared<LumoUserUpdateList>();
  for (const auto& uid : added) {
    auto entry = LumoUserUpdate::userWithUniqueId(uid);
    entry->setUsername("user " + uid);
    list->push_back(entry);
  }
  reply->setAddedfriends(list);
  reply->setActivefriends(std::make_shared<std::vector<std::string>>(active));
  return reply;
}

TEST_F(MainModuleTest, UpdatesMergeFriendsInPlaceAndSpareAMovingTable) {
  mainModule();
  auto me = manager().me();
  // Friends 11 and 12 are added; of the online uids only 12 is a friend, and 99, not being one,
  // creates no user.
  manager().resultHandlerForUpdateInfo(updateReply({"11", "12"}, {"12", "99"}));
  ASSERT_EQ(me->numberOfFriends(), 2u);
  EXPECT_EQ(me->friendAtIndex(0)->uniqueId(), std::optional<std::string>("12"));  // the newest first
  EXPECT_EQ(me->friendAtIndex(0)->online(), kOnlineOn);
  EXPECT_EQ(me->friendAtIndex(1)->online(), kOnlineOff);
  EXPECT_FALSE(manager().users()->findFromUniqueId(std::string("99")));  // not a friend: untouched
  const int reloads = mainWindow_->friends->overview->reloads;
  EXPECT_GT(reloads, 0);

  // A friend added again is updated in place; a dragged overview is not reloaded.
  mainWindow_->friends->overview->dragging = true;
  auto again = updateReply({"11"}, {});
  (*again->addedfriends())[0]->setUsername(std::string("renamed"));
  // Friend 11 is updated in place, keeping two friends, and 12 goes offline since it is not in the
  // new online list.
  manager().resultHandlerForUpdateInfo(again);
  EXPECT_EQ(me->numberOfFriends(), 2u);
  EXPECT_EQ(me->findFriendFromUniqueId(std::string("11"))->username(), std::optional<std::string>("renamed"));
  EXPECT_EQ(me->findFriendFromUniqueId(std::string("12"))->online(), kOnlineOff);
  EXPECT_EQ(mainWindow_->friends->overview->reloads, reloads);

  // A reply that did not succeed changes nothing.
  auto failed = updateReply({"13"}, {});
  failed->succeeded(false);
  // A reply that did not succeed and a null reply both leave the two friends unchanged.
  manager().resultHandlerForUpdateInfo(failed);
  manager().resultHandlerForUpdateInfo(nullptr);
  EXPECT_EQ(me->numberOfFriends(), 2u);
}

}  // namespace
