// The main replies read into their responses, the shared registries and the logged-in user's lists.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/texture.h"
#include "platform/ui/image.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoMainRecords.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/reply_test_kit.h"

using namespace lumo;
using lumo_testing::parseFixture;
using lumo_testing::parseReply;
using lumo_testing::ParsedReply;

namespace {

// A main module without a window: it only carries the event table.
class EventsOnlyMain : public LumoMainModule {
 public:
  // Reports no main view and a hidden state, while initializeView succeeds and the other overrides
  // do nothing, so initializeMain can build the module without opening a window.
  bool hasMainView() const override { return false; }
  bool initializeView() override { return true; }
  void changeTab(int32_t) override {}
  void show() override {}
  void close() override {}
  bool hidden() const override { return true; }
};

// Keeps every event that recordEvent receives, in arrival order, so a test can compare the whole
// sequence with one vector literal.
struct EventLog {
  std::vector<std::pair<int32_t, int64_t>> events;  // code, the record's one user id
};

// Registered in SetUp for three event codes: data is read as a LumoUserListEventData and param as
// the fixture's EventLog. A record with exactly one user logs that user's uniqueUserId. A null
// record, or a record with any other count, logs -1, so such an event fails the comparison instead
// of being dropped.
void recordEvent(void*, int32_t event, void* data, void* param) {
  auto* record = static_cast<LumoUserListEventData*>(data);
  static_cast<EventLog*>(param)->events.emplace_back(event, record && record->count == 1 ? record->users[0].uniqueUserId : -1);
}

// Each test starts from a manager made by initWithOrientation(0) and set as shared, a main module
// built by the events-only maker, and user 1001 marked logged in and added to the shared users.
class MainReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Called before any parse so that the parses in the tests can find the main reply types.
    registerMainReplyTypes();
    manager_ = LumoManager::initWithOrientation(0);
    ASSERT_TRUE(manager_);
    LumoManager::setShared(manager_);
    // The maker is installed before initializeMain(1), so the main module it makes is an
    // EventsOnlyMain. The lambda wraps it as a LumoCallbackImpl pointer.
    LumoManager::setModuleMaker(LumoModuleKind::Main, [](LumoManager&, int32_t) {
      return std::shared_ptr<LumoCallbackImpl>(std::make_shared<EventsOnlyMain>());
    });
    ASSERT_TRUE(manager_->initializeMain(1));
    // Only these three codes are routed to recordEvent, with log_ as the param. Any other event
    // the replies raise is not logged, so an empty log means none of these three fired.
    for (int32_t code : {0x1007, 0x1008, 0x1009})
      manager_->main()->setLumoEvent_callbackEx_param(code, recordEvent, &log_);
    me_ = LumoUserMe::me();
    ASSERT_TRUE(me_);
    // The id and login flag are set before the user is added to the shared registry. That is why
    // findFromUniqueId("1001") in the tests returns this same object.
    me_->setUniqueId(std::string("1001"));
    me_->setLogin(true);
    LumoUsers::sharedUsers()->add(me_);
  }
  void TearDown() override {
    // Both the maker and the shared manager are cleared so that the next test's SetUp installs its
    // own. manager_ is released with the fixture.
    LumoManager::setModuleMaker(LumoModuleKind::Main, nullptr);
    LumoManager::setShared(nullptr);
  }
  // Lists the users' ids in order. A user with no id shows as "?", so a missing id still fails the
  // vector comparison with a readable value.
  static std::vector<std::string> ids(const std::vector<std::shared_ptr<LumoUser>>& users) {
    std::vector<std::string> out;
    for (const auto& u : users) out.push_back(u->uniqueId().value_or("?"));
    return out;
  }

  std::shared_ptr<LumoManager> manager_;
  std::shared_ptr<LumoUserMe> me_;
  EventLog log_;
};

}  // namespace

// Each document carries only the type attribute and no body. Every one must still give a response
// whose type() is the matching code, so recognising a type never depends on the reply's contents.
TEST_F(MainReplyTest, EveryMainReplyTypeMakesItsResponse) {
  struct Row {
    const char* document;
    int32_t type;
  } rows[] = {
      {"<orvanelumo type=\"account_info\"/>", kMainAccountInfo},
      {"<orvanelumo type=\"public_avatar_modify\"/>", kMainModifyPublicAvatar},
      {"<orvanelumo type=\"private_avatar_modify\"/>", kMainModifyPrivateAvatar},
      {"<orvanelumo type=\"account_info_modify\"/>", kMainAccountInfoModify},
      {"<orvanelumo type=\"featured_info\"/>", kMainFeaturedInfo},
      {"<orvanelumo type=\"featured_info_game_list\"/>", kMainFeaturedInfoGameList},
      {"<orvanelumo type=\"public_avatar_list\"/>", kMainPublicAvatarList},
      {"<orvanelumo type=\"friend_request\"/>", kMainFriendRequest},
      {"<orvanelumo type=\"friend_request_action\"/>", kMainFriendRequestAction},
      {"<orvanelumo type=\"friend_request_invite\"/>", kMainFriendRequestInvite},
      {"<orvanelumo type=\"friend_request_list\"/>", kMainFriendRequestList},
      {"<orvanelumo type=\"friend_search\"/>", kMainFriendSearch},
      {"<orvanelumo type=\"friend_register_account\"/>", kMainFriendRegisterAccount},
      {"<orvanelumo type=\"friend_profile\"/>", kMainUserProfile},
      {"<orvanelumo type=\"friend_list\"/>", kMainFriendList},
      {"<orvanelumo type=\"game_friend_list\"/>", kMainGameFriendList},
      {"<orvanelumo type=\"upload_data\"/>", kMainUploadData},
      {"<orvanelumo type=\"download_data\"/>", kMainDownloadData},
      {"<orvanelumo type=\"user_game_list\"/>", kMainUserGameList},
      {"<orvanelumo type=\"game_list\"/>", kMainGameList},
      {"<orvanelumo type=\"portal_rss\"/>", kMainPortalRSS},
      {"<orvanelumo type=\"lumo_news\"/>", kMainLumoNews},
      {"<orvanelumo type=\"update\"/>", kMainUpdate},
      {"<orvanelumo type=\"status_change\"/>", kMainStatusChange},
  };
  for (const auto& row : rows) {
    auto parsed = parseReply(row.document);
    ASSERT_TRUE(parsed.response) << row.document;
    EXPECT_EQ(parsed.response->type(), row.type) << row.document;
  }
  // The profile answers as a game list too, with its own code.
  auto profile = parseReply("<orvanelumo type=\"friend_profile\"/>").as<LumoMainResponseGameList>();
  // A failed cast to LumoMainResponseGameList would leave profile null here.
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->type(), kMainUserProfile);
}

TEST_F(MainReplyTest, FriendListOfTheLoggedInUser) {
  // 2002 is made a friend and set online before the parse, so the test can show that the reply
  // keeps an existing friend's state. It must stay kOnlineOn while the new friend 2001 starts
  // offline.
  auto already = LumoUser::userWithUniqueId(std::string("2002"));
  already->setOnline(kOnlineOn);
  me_->addFriend_hasPlayedCurrentGame(already, false);
  // The fixture names opponent 1001, so its friends are applied to me_. It holds one game friend
  // and one other friend, which are the two counts checked below.
  auto list = parseFixture("friend_list.xml").as<LumoMainResponseFriendList>();
  ASSERT_TRUE(list && list->friends());
  // The list's user is the registry entry for 1001, that is me_ as added in SetUp.
  EXPECT_EQ(list->user(), LumoUsers::sharedUsers()->findFromUniqueId(std::string("1001")));
  EXPECT_EQ(list->all_game_friends_count(), 1);
  EXPECT_EQ(list->all_other_friends_count(), 1);
  // The new friend 2001 comes before the already known 2002 in the reply's list.
  EXPECT_EQ(ids(*list->friends()), (std::vector<std::string>{"2001", "2002"}));
  auto ana = LumoUsers::sharedUsers()->findFromUniqueId(std::string("2001"));
  ASSERT_TRUE(ana);
  EXPECT_EQ(ana->username(), "Ana");
  EXPECT_EQ(ana->country(), "KR");
  EXPECT_EQ(ana->relationship(), kRelationshipFriends);
  EXPECT_EQ(ana->online(), kOnlineOff);  // new friends start offline
  EXPECT_EQ(LumoUsers::sharedUsers()->findFromUniqueId(std::string("2002"))->online(), kOnlineOn);
  // 2001 lands at index 0 of the current-game friends. 2002 is found only among the other-game
  // friends, and kNotFound is the miss value of these index lookups.
  EXPECT_EQ(me_->findFriendInCurrentGameFriendsFromUniqueId(std::string("2001")), 0u);
  EXPECT_NE(me_->findFriendInOtherGameFriendsFromUniqueId(std::string("2002")), LumoUserMe::kNotFound);
  // friendUser and friendtype stay empty for a full list reply.
  EXPECT_FALSE(list->friendUser());
  EXPECT_FALSE(list->friendtype());
}

// A long friend list read on a worker and applied over many turns makes the same lists and records
// as one read in a single call; the registry fills turn by turn.
TEST_F(MainReplyTest, AFriendListAppliedOverSeveralTurnsMakesTheSameModel) {
  // The reply holds 400 friends with ids 5000 to 5399. The first 300 are game friends and the last
  // 100 other friends, matching the counts in the friends attribute. Each comment holds an escaped
  // ampersand, so the two parsing paths are also compared on entity decoding.
  std::string reply =
      "<orvanelumo type=\"friend_list\"><result>100</result><resultmsg>OK|</resultmsg>"
      "<opponentuid>1001</opponentuid><friends game_friends_count=\"300\" other_friends_count=\"100\">";
  for (int i = 0; i < 400; ++i)
    reply += "<friend uid=\"" + std::to_string(5000 + i) + "\"><nickname>N" + std::to_string(i) +
             "</nickname><country>KR</country><comment>c &amp; " + std::to_string(i) + "</comment><friendtype>" +
             (i < 300 ? "game_friends" : "other_friends") + "</friendtype></friend>";
  reply += "</friends></orvanelumo>";
  // Reduces a parse to one line of counts, then one line per friend with id, nickname, country,
  // comment and relationship number. A failed cast or a missing list gives an empty vector, which
  // cannot equal a good snapshot. For 400 friends this makes 401 lines.
  auto snapshot = [](const ParsedReply& parsed) {
    std::vector<std::string> out;
    auto list = parsed.as<LumoMainResponseFriendList>();
    if (!list || !list->friends()) return out;
    out.push_back(std::to_string(list->all_game_friends_count()) + " " + std::to_string(list->all_other_friends_count()));
    for (const auto& u : *list->friends())
      out.push_back(u->uniqueId().value_or("?") + " " + u->username().value_or("?") + " " + u->country().value_or("?") +
                    " " + u->comment().value_or("?") + " " + std::to_string(int(u->relationship())));
    return out;
  };
  int turns = 0;
  bool partWay = false;
  // parseReplyInTurns counts the turns it takes into turns. Each run of the hook overwrites
  // partWay with whether friend 5000 is already registered while 5399 is not yet.
  const auto inTurns = lumo_testing::parseReplyInTurns(reply, turns, [&] {
    partWay = LumoUsers::sharedUsers()->findFromUniqueId(std::string("5000")) &&
              !LumoUsers::sharedUsers()->findFromUniqueId(std::string("5399"));
  });
  EXPECT_GT(turns, 10);
  EXPECT_TRUE(partWay);
  ASSERT_TRUE(inTurns.wellFormed);
  // The count is taken before the same reply is parsed again in one call. The later check shows
  // that reading the same 400 ids a second time leaves me_ with 400 friends and no duplicates.
  const auto friendsInTurns = me_->numberOfFriends();
  const auto inOneCall = parseReply(reply);
  EXPECT_EQ(snapshot(inTurns), snapshot(inOneCall));
  EXPECT_EQ(snapshot(inTurns).size(), 401u);
  EXPECT_EQ(friendsInTurns, 400u);
  EXPECT_EQ(me_->numberOfFriends(), 400u);
}

TEST_F(MainReplyTest, FriendListOfAnotherUserLeavesTheLoggedInUsersFriends) {
  // Registers a second user whose id only begins with 1001. The reply's opponent is then changed
  // to 9999, which no registered user has.
  LumoUsers::sharedUsers()->add(LumoUser::userWithUniqueId(std::string("1001-other")));
  std::string reply = lumo_testing::replyFixture("friend_list.xml");
  // 31 is the length of "<opponentuid>1001</opponentuid>" (13 + 4 + 14), so only that element is
  // replaced.
  reply.replace(reply.find("<opponentuid>1001</opponentuid>"), 31, "<opponentuid>9999</opponentuid>");
  auto list = parseReply(reply).as<LumoMainResponseFriendList>();
  ASSERT_TRUE(list && list->friends());
  EXPECT_EQ(list->friends()->size(), 2u);
  EXPECT_FALSE(list->user());  // nobody registered under that id
  // The friends of another user are still registered in the shared users, but none is added to
  // me_'s lists.
  EXPECT_EQ(me_->numberOfFriends(), 0u);
  EXPECT_TRUE(LumoUsers::sharedUsers()->findFromUniqueId(std::string("2001")));
}

TEST_F(MainReplyTest, ProfileFieldsGoToTheUserThenToItsFriends) {
  auto profile = parseFixture("friend_profile.xml").as<LumoMainResponseUserProfile>();
  ASSERT_TRUE(profile && profile->user());
  const auto& cid = *profile->user();
  EXPECT_EQ(cid.uniqueId(), "3003");
  EXPECT_EQ(cid.username(), "Cid");  // the nickname before the opponent id reached no record
  EXPECT_EQ(cid.country(), "FR");
  EXPECT_EQ(cid.gender(), 1);
  EXPECT_EQ(cid.blood(), 4);
  EXPECT_EQ(cid.comment(), "bass");
  EXPECT_EQ(cid.relationship(), kRelationshipFriends);
  EXPECT_EQ(profile->all_friends_count(), 12);
  ASSERT_TRUE(profile->friends() && profile->friends()->size() == 1);
  const auto& dee = *(*profile->friends())[0];
  EXPECT_EQ(dee.username(), "Dee");
  EXPECT_EQ(dee.country(), "DE");
  EXPECT_EQ(dee.gender(), 0);  // a gender inside the friends list changes nothing
  EXPECT_EQ(profile->all_games_count(), 7);
  ASSERT_TRUE(profile->games() && profile->games()->size() == 1);
  // The profile's game is registered in the shared games by its code, unlike the featured games
  // checked later.
  EXPECT_TRUE(LumoGames::sharedGames()->findFromCode(std::string("42")));
  EXPECT_TRUE(LumoUsers::sharedUsers()->findFromUniqueId(std::string("3003")));
  // "added" for a user who was not a friend: at the front of the friend list, event 0x1007 once
  ASSERT_EQ(me_->numberOfFriends(), 1u);
  EXPECT_EQ(me_->friendAtIndex(0)->uniqueId(), "3003");
  EXPECT_EQ(log_.events, (std::vector<std::pair<int32_t, int64_t>>{{0x1007, 3003}}));
}

TEST_F(MainReplyTest, SearchStatusesKeepTheLoggedInUsersListsInStep) {
  // Gus (4003) starts as a friend and Fay (4002) as requested before the fixture is read. The log
  // then shows 0x1007 for the new friend 4001 and 0x1008 for 4003, who is no longer a friend
  // afterwards.
  auto gus = LumoUser::userWithUniqueId(std::string("4003"));
  me_->addFriend_hasPlayedCurrentGame(gus, false);
  auto fay = LumoUser::userWithUniqueId(std::string("4002"));
  me_->addFriendRequested(fay);  // already asked: no new event 0x1009
  auto search = parseFixture("friend_search.xml").as<LumoMainResponseFriendSearch>();
  ASSERT_TRUE(search && search->registeredUsers());
  EXPECT_EQ(search->requestFrom(), "lumosearch");
  ASSERT_EQ(search->registeredUsers()->size(), 2u);  // the third has no keyword
  // Registered users are keyed by the keyword each was found under, whether an email or a
  // nickname.
  EXPECT_EQ(search->registeredUsers()->at("eve@grulk.com")->uniqueId(), "4001");
  EXPECT_EQ(search->registeredUsers()->at("Fay")->relationship(), kRelationshipRequested);
  EXPECT_TRUE(LumoUsers::sharedUsers()->findFromUniqueId(std::string("4003")));
  EXPECT_TRUE(me_->findFriendFromUniqueId(std::string("4001")));
  EXPECT_FALSE(me_->findFriendFromUniqueId(std::string("4003")));
  EXPECT_EQ(log_.events, (std::vector<std::pair<int32_t, int64_t>>{{0x1007, 4001}, {0x1008, 4003}}));
  // The friend found by the search lands at index 0 of the current-game friends.
  EXPECT_EQ(me_->findFriendInCurrentGameFriendsFromUniqueId(std::string("4001")), 0u);
}

TEST_F(MainReplyTest, RequestListReplacesTheLoggedInUsersRequests) {
  // Hal (5001) starts as a friend. The fixture lists him among the requests, and afterwards he is
  // only a pending request.
  auto hal = LumoUser::userWithUniqueId(std::string("5001"));
  me_->addFriend_hasPlayedCurrentGame(hal, false);
  auto list = parseFixture("friend_request_list.xml").as<LumoMainResponseFriendRequestList>();
  ASSERT_TRUE(list && list->requests());
  EXPECT_EQ(ids(list->requests()->request()), (std::vector<std::string>{"5001"}));
  EXPECT_EQ(ids(list->requests()->requested()), (std::vector<std::string>{"5002"}));
  EXPECT_TRUE(me_->findFriendRequest(hal.get()));
  EXPECT_FALSE(me_->findFriend(hal.get()));  // a pending request is no friend
  // 5003 is registered in the shared users even though neither list checked here names it.
  EXPECT_TRUE(LumoUsers::sharedUsers()->findFromUniqueId(std::string("5003")));
}

TEST_F(MainReplyTest, UpdatesByKind) {
  // One fixture fills several kinds of update. The removed friends and friendupdate are absent
  // from it and stay empty.
  auto update = parseFixture("update.xml").as<LumoMainResponseUpdate>();
  ASSERT_TRUE(update);
  ASSERT_TRUE(update->activefriends());
  EXPECT_EQ(*update->activefriends(), (std::vector<std::string>{"2001", "2002", "2003"}));
  ASSERT_TRUE(update->addedfriends());
  ASSERT_EQ(update->addedfriends()->size(), 2u);
  EXPECT_EQ((*update->addedfriends())[0]->friendtype(), "game_friends");
  EXPECT_EQ((*update->addedfriends())[1]->username(), "Lee");
  EXPECT_FALSE(update->removedfriends());
  ASSERT_TRUE(update->requestedfriends());
  EXPECT_EQ(update->requestedfriends()->size(), 1u);
  // The one requested friend also raises the manager's count of new requests to 1.
  EXPECT_EQ(manager_->numberOfNewRequests(), 1);
  EXPECT_FALSE(update->friendupdate());
}

TEST_F(MainReplyTest, GameFieldsOfTheCatalogueReplies) {
  // The featured reply's own largelist and gamelist strings are kept exactly as sent.
  auto featured = parseFixture("featured_info.xml").as<LumoMainResponseFeaturedInfo>();
  ASSERT_TRUE(featured && featured->games() && featured->games()->size() == 1);
  EXPECT_EQ(featured->largelist(), "1|2");
  EXPECT_EQ(featured->gamelist(), "1|2|3");
  const auto& one = *(*featured->games())[0];
  EXPECT_EQ(one.gameCode(), "1");
  EXPECT_EQ(one.gameName(), "");  // an empty name stays in the featured list
  EXPECT_EQ(one.smallImageUrl(), std::nullopt);
  EXPECT_EQ(one.iconImageUrl(), std::nullopt);
  EXPECT_EQ(one.tags(), "new");
  EXPECT_EQ(one.descriptionUrl(), "http://a.example/1/m");
  EXPECT_EQ(one.listOfAllGames(), std::nullopt);
  EXPECT_FALSE(LumoGames::sharedGames()->findFromCode(std::string("1")));  // featured games are not registered

  auto list = parseFixture("featured_info_game_list.xml").as<LumoMainResponseFeaturedInfoGameList>();
  ASSERT_TRUE(list && list->games() && list->games()->size() == 1);
  // The same empty name that stays "" in featured_info comes back as std::nullopt in this list.
  EXPECT_EQ((*list->games())[0]->gameName(), std::nullopt);  // empty gives none here

  auto games = parseFixture("game_list.xml").as<LumoMainResponseGameList>();
  ASSERT_TRUE(games && games->games() && games->games()->size() == 2);
  EXPECT_EQ(games->all_games_count(), 31);
  EXPECT_EQ((*games->games())[0]->descriptionUrl(), "http://a.example/42/d");  // the later element wins
  // A second game whose description is empty keeps "" rather than none.
  EXPECT_EQ((*games->games())[1]->descriptionUrl(), "");
  EXPECT_TRUE(LumoGames::sharedGames()->findFromCode(std::string("43")));

  // The user game list gives me_ the fixture's two games.
  auto mine = parseFixture("user_game_list.xml").as<LumoMainResponseUserGameList>();
  ASSERT_TRUE(mine && mine->user());
  EXPECT_EQ(me_->numberOfGames(), 2u);
}

// A category already cached hands its pictures to the avatars whose address is unchanged; an
// avatar whose address changed keeps the reply's address and waits for its new picture.
TEST_F(MainReplyTest, PublicAvatarListReusesPicturesOnlyForUnchangedAddresses) {
  // An 8x8 surface gives a real picture object. The checks compare the picture pointer an avatar
  // holds, not pixels.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  auto picture = ui::Image::imageWithTexture(engine::Texture::createWithSurface(surface));
  ASSERT_TRUE(picture);
  auto shared = LumoPublicAvatars::publicAvatarManager();
  // The shared manager's animals category is given cat and dog, with addresses ending in _s.png
  // and the picture. The reply then keeps cat's address but gives dog a _v2 address.
  auto cached = shared->addCategoryFromName(std::string("animals"));
  for (const char* name : {"cat", "dog"}) {
    auto avatar = LumoPublicAvatar::avatarWithName(std::string(name));
    avatar->setUrl(std::string("http://a.example/") + name + "_s.png");
    avatar->setImage(picture);
    cached->add(avatar);
  }
  auto list = parseFixture("public_avatar_list.xml").as<LumoMainResponsePublicAvatarList>();
  ASSERT_TRUE(list && list->avatars());
  auto animals = list->avatars()->findCategoryFromName(std::string("animals"));
  ASSERT_TRUE(animals);
  EXPECT_NE(animals, cached);  // the reply's own catalogue
  auto cat = animals->findFromName(std::string("cat"));
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->url(), "http://a.example/cat_s.png");
  EXPECT_EQ(cat->image(), picture);
  auto dog = animals->findFromName(std::string("dog"));
  ASSERT_TRUE(dog);
  EXPECT_EQ(dog->url(), "http://a.example/dog_v2_s.png");
  EXPECT_FALSE(dog->image());
  EXPECT_TRUE(list->avatars()->findCategoryFromName(std::string("robots")));
  // A category that appears only in the reply stays out of the shared manager.
  EXPECT_FALSE(shared->findCategoryFromName(std::string("robots")));
  EXPECT_FALSE(list->category());
  EXPECT_FALSE(list->avatar());
}

TEST_F(MainReplyTest, AccountAndSingleFields) {
  auto info = parseFixture("account_info.xml").as<LumoMainResponseAccountInfo>();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->uid(), "1001");
  EXPECT_EQ(info->phonenumber(), "555");
  EXPECT_EQ(info->gender(), "M");
  EXPECT_EQ(info->bloodtype(), "O");
  // bloodCodeOf maps the reply's "O" to 3.
  EXPECT_EQ(bloodCodeOf(info->bloodtype()), 3);
  auto data = parseFixture("download_data.xml").as<LumoMainResponseDownloadData>();
  ASSERT_TRUE(data);
  // The download reply's data comes back as the fixture's text.
  EXPECT_EQ(data->dataId(), "addressbookData");
  EXPECT_EQ(data->data(), "grulk save 1");
  auto request = parseFixture("friend_request_action.xml").as<LumoMainResponseFriendRequestAction>();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->opponentuid(), "7001");
  EXPECT_EQ(request->action(), "accept");
  EXPECT_FALSE(request->friendUser());
  // After the accepted request, me_ holds one friend whose relationship is kRelationshipFriends.
  ASSERT_EQ(me_->numberOfFriends(), 1u);
  EXPECT_EQ(me_->friendAtIndex(0)->relationship(), kRelationshipFriends);
  // Single-field replies are built inline. Each accessor returns its element's text unchanged.
  auto news = parseReply("<orvanelumo type=\"lumo_news\"><newsimageurl>i</newsimageurl><linkurl>l</linkurl></orvanelumo>")
                  .as<LumoMainResponseLumoNews>();
  EXPECT_EQ(news->newsimageurl(), "i");
  EXPECT_EQ(news->linkUrl(), "l");
  EXPECT_EQ(parseReply("<orvanelumo type=\"portal_rss\"><feedurl>f</feedurl></orvanelumo>")
                .as<LumoMainResponsePortalRSS>()->feedurl(), "f");
  EXPECT_EQ(parseReply("<orvanelumo type=\"status_change\"><status>on</status></orvanelumo>")
                .as<LumoMainResponseStatusChange>()->status(), "on");
  // The avatar type and address of a private avatar reply are read from avatartype and privavatar.
  auto modify = parseReply("<orvanelumo type=\"private_avatar_modify\"><avatartype>image</avatartype>"
                           "<privavatar>p</privavatar></orvanelumo>").as<LumoMainResponseModifyPrivateAvatar>();
  EXPECT_EQ(modify->avatarType(), "image");
  EXPECT_EQ(modify->avatarUrl(), "p");
}

// A reply that names the logged-in user among the new friends does not make it its own friend.
TEST_F(MainReplyTest, TheLoggedInUserIsNeverItsOwnFriend) {
  // Both replies name 1001, the logged-in user: first as the action reply's only friend, then in
  // the list fixture after its 2002 id is rewritten. 10 is the length of uid="2002". Only 2001
  // becomes a friend, and no event is logged.
  parseReply("<orvanelumo type=\"friend_request_action\"><friend uid=\"1001\"><nickname>me</nickname>"
             "<friendtype>game_friends</friendtype></friend></orvanelumo>");
  std::string list = lumo_testing::replyFixture("friend_list.xml");
  list.replace(list.find("uid=\"2002\""), 10, "uid=\"1001\"");
  parseReply(list);
  ASSERT_EQ(me_->numberOfFriends(), 1u);
  EXPECT_EQ(me_->friendAtIndex(0)->uniqueId(), "2001");
  EXPECT_TRUE(log_.events.empty());
}
