// Users, the user registry, search results and the logged-in user.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "platform/engine/texture.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/image.h"
#include "support/loopback_server.h"
#include "support/png_bytes.h"
#include "wrapper/lumo/core/LumoCallbackImpl.h"
#include "platform/ui/view_controller.h"
#include "wrapper/lumo/model/LumoAvatarConnection.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoTabScreens.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"

namespace {

using namespace lumo;

using testing_support::pngBytes;

// Encodes a filled 4x4 surface as PNG into a 4096-byte buffer and decodes that into an image.
// Tests compare these pictures by pointer, so each call stands for a distinct picture.
std::shared_ptr<ui::Image> picture() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xFF336699u);
  std::vector<uint8_t> bytes(4096);
  SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  IMG_SavePNG_RW(s, rw, 0);
  // The buffer is cut to the bytes actually written, read from the stream position before the
  // stream is closed.
  bytes.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return ui::Image::imageWithData(bytes);
}

// SetUp makes a manager, installs it as the shared one and takes the user registry from it.
// TearDown clears the shared manager, so each test starts with an empty registry.
class UsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = LumoManager::initWithOrientation(1);
    ASSERT_TRUE(manager_);
    LumoManager::setShared(manager_);
    users_ = LumoUsers::sharedUsers();
    ASSERT_TRUE(users_);
  }
  void TearDown() override { LumoManager::setShared(nullptr); }
  static std::shared_ptr<LumoUser> user(const char* id) { return LumoUser::userWithUniqueId(std::string(id)); }

  testing_support::TempDataDir dirs_;
  std::shared_ptr<LumoManager> manager_;
  std::shared_ptr<LumoUsers> users_;
};

// Adding a record whose id is already registered answers the registered record. Values are merged
// both ways: set fields of the new record win, and the result is copied back into the new record.
TEST_F(UsersTest, MergeTakesWhatTheNewRecordHasAndFillsWhatItLacks) {
  auto registered = user("42");
  registered->setUsername(std::string("alice"));
  registered->setEmail(std::string("old@example.com"));
  registered->setRelationship(kRelationshipFriends);
  registered->setOnline(kOnlineOn);
  registered->setPubAvatarUrl(std::string("http://a/p_s.png"));
  auto old = picture();
  registered->setPubAvatar(old);
  ASSERT_EQ(users_->add(registered), registered);

  auto fresh = user("42");
  fresh->setEmail(std::string("new@example.com"));
  fresh->setComment(std::string(""));  // an empty text is a value
  fresh->setCountry(std::string("KR"));
  auto answer = users_->add(fresh);
  EXPECT_EQ(answer, registered);
  EXPECT_EQ(users_->count(), 1u);

  struct Row {
    const char* field;
    LumoUser::Text registeredValue, freshValue, expected;
  };
  // Each row checks both records. The registered one keeps or takes the value, and the fresh one
  // ends with the same value because the merge copies back.
  const Row rows[] = {
      {"username (kept, copied back)", registered->username(), fresh->username(), "alice"},
      {"email (taken)", registered->email(), fresh->email(), "new@example.com"},
      {"comment (empty text taken)", registered->comment(), fresh->comment(), ""},
      {"country (taken)", registered->country(), fresh->country(), "KR"},
      {"public avatar address (kept)", registered->pubAvatarUrl(), fresh->pubAvatarUrl(), "http://a/p_s.png"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.registeredValue, r.expected) << r.field;
    EXPECT_EQ(r.freshValue, r.expected) << r.field;
  }
  // Relationship 0 and online 0 are "not known": the registered values stay and are copied back.
  EXPECT_EQ(registered->relationship(), kRelationshipFriends);
  EXPECT_EQ(fresh->relationship(), kRelationshipFriends);
  EXPECT_EQ(registered->online(), kOnlineOn);
  EXPECT_EQ(fresh->online(), kOnlineOn);
  EXPECT_EQ(fresh->pubAvatar(), old);
  // The thumbnail address follows its own record's address.
  EXPECT_EQ(fresh->pubAvatarThumbUrl(), "http://a/p_t50.png");

  // Nonzero relationship and online values in a later record do overwrite the registered ones.
  auto later = user("42");
  later->setRelationship(kRelationshipRequest);
  later->setOnline(kOnlineOff);
  users_->add(later);
  EXPECT_EQ(registered->relationship(), kRelationshipRequest);
  EXPECT_EQ(registered->online(), kOnlineOff);
}

TEST_F(UsersTest, SettersReachTheRegisteredRecordOnce) {
  auto registered = user("7");
  users_->add(registered);
  auto fresh = user("7");
  fresh->setRelationship(kRelationshipRequested);
  // The fresh record was never added, yet its setter reaches the registered record with the same
  // id.
  EXPECT_EQ(registered->relationship(), kRelationshipRequested);
  registered->setRelationship(kRelationshipFriends);
  fresh->setRelationship(kRelationshipRequested);  // unchanged here: nobody else hears of it
  EXPECT_EQ(registered->relationship(), kRelationshipFriends);
  fresh->setRelationship(0);  // ignored
  EXPECT_EQ(fresh->relationship(), kRelationshipRequested);

  auto face = picture();
  fresh->setPrivAvatarThumb(face);
  fresh->setGender(2);
  fresh->setBlood(4);
  EXPECT_EQ(registered->privAvatarThumb(), face);
  EXPECT_EQ(registered->gender(), 2);
  EXPECT_EQ(registered->blood(), 4);
  // Text setters are not forwarded, so the registered username stays unset.
  fresh->setUsername(std::string("text setters stay home"));
  EXPECT_FALSE(registered->username());
}

TEST_F(UsersTest, AvatarAddressesGiveThumbnailsAndDropTheFullPicture) {
  auto u = user("9");
  auto full = picture(), thumb = picture();
  u->setPubAvatar(full);
  u->setPubAvatarThumb(thumb);
  // Every "_s" segment is replaced by "_t50", which traces "x_s.dir/y_s.png" to
  // "x_t50.dir/y_t50.png". The new address drops the full picture but keeps the thumbnail.
  u->setPubAvatarUrl(std::string("http://a/x_s.dir/y_s.png"));
  EXPECT_EQ(u->pubAvatarThumbUrl(), "http://a/x_t50.dir/y_t50.png");
  EXPECT_FALSE(u->pubAvatar());
  EXPECT_EQ(u->pubAvatarThumb(), thumb);
  u->setPrivAvatarUrl(std::string("http://a/plain.png"));
  // An address without "_s" gives itself as the thumbnail address, and no address gives none.
  EXPECT_EQ(u->privAvatarThumbUrl(), "http://a/plain.png");
  u->setPrivAvatarUrl(std::nullopt);
  EXPECT_FALSE(u->privAvatarThumbUrl());
  // A thumbnail address set as it is holds until the avatar address changes.
  u->setPubAvatarUrl(std::string("http://a/z_s.png"));
  u->setPubAvatarThumbUrl(std::string("http://b/own.png"));
  // Setting the same avatar address again is no change, so the own thumbnail address survives. A
  // different address at 287 derives it anew.
  u->setPubAvatarUrl(std::string("http://a/z_s.png"));
  EXPECT_EQ(u->pubAvatarThumbUrl(), "http://b/own.png");
  u->setPubAvatarUrl(std::string("http://a/w_s.png"));
  EXPECT_EQ(u->pubAvatarThumbUrl(), "http://a/w_t50.png");
}

TEST_F(UsersTest, NonMembersStayApart) {
  // Every contact who is not a member has the id "0".
  auto first = user("0");
  auto second = user("0");
  // Records with id "0" are never registered: add answers the argument itself, the count stays 0,
  // and setters on one do not reach the other.
  EXPECT_EQ(users_->add(first), first);
  EXPECT_EQ(users_->add(second), second);
  EXPECT_EQ(users_->count(), 0u);
  auto face = picture();
  first->setPrivAvatar(face);
  first->setRelationship(kRelationshipRequest);
  EXPECT_FALSE(second->privAvatar());
  EXPECT_EQ(second->relationship(), 0);
  EXPECT_EQ(manager_->me()->relationship(), 0);  // the logged-in user starts with the id "0" too
}

TEST_F(UsersTest, EqualityIsOneWayForDerivedRecords) {
  auto plain = user("5");
  auto me = LumoUserMe::userWithUniqueId(std::string("5"));
  // Equality is checked from the derived side only. The logged-in record equals a plain one of its
  // id, but not the reverse, and matches accepts the pair.
  EXPECT_TRUE(me->isEqual(*plain));
  EXPECT_FALSE(plain->isEqual(*me));
  EXPECT_TRUE(LumoUser::matches(*me, *plain));
  EXPECT_FALSE(LumoUser::userWithUniqueId(std::nullopt));
}

TEST(UserCodesTest, TheServicesTextsBehindTheCodes) {
  struct Row {
    int32_t (*read)(const std::optional<std::string>&);
    std::optional<std::string> text;
    int32_t code;
  };
  // Unknown texts answer 0, the same as no text. That includes "friends", a lowercase gender and
  // an empty blood type, so matching is exact and case-sensitive.
  const Row rows[] = {
      {relationshipFromText, "none", 1},      {relationshipFromText, "me", 2},
      {relationshipFromText, "request", 3},   {relationshipFromText, "requested", 4},
      {relationshipFromText, "added", 5},     {relationshipFromText, "friends", 0},
      {relationshipFromText, std::nullopt, 0}, {genderFromText, "M", 1},
      {genderFromText, "F", 2},               {genderFromText, "m", 0},
      {bloodFromText, "A", 1},                {bloodFromText, "B", 2},
      {bloodFromText, "O", 3},                {bloodFromText, "AB", 4},
      {bloodFromText, "", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(r.read(r.text), r.code) << r.text.value_or("(none)");
}

TEST_F(UsersTest, SearchResultsSortStablyWithoutCase) {
  auto results = LumoSearchUsers::create();
  const char* names[] = {"bob", "Alice", "carl", "alice"};
  for (int i = 0; i < 4; ++i) {
    auto u = user(std::to_string(i + 1).c_str());
    u->setUsername(std::string(names[i]));
    EXPECT_TRUE(results->add_user("k" + std::to_string(i), u));
  }
  EXPECT_FALSE(results->add_user(std::nullopt, user("9")));
  // Case is ignored and the sort is stable. "Alice" (k1) and "alice" (k3) compare equal and keep
  // their insertion order, followed by "bob" (k0) and "carl" (k2).
  results->sortByUsername();
  EXPECT_EQ(results->keywords(), (std::vector<std::string>{"k1", "k3", "k0", "k2"}));
  EXPECT_EQ(*results->userAtIndex(1)->username(), "alice");
  EXPECT_FALSE(results->userAtIndex(4));
  EXPECT_EQ(results->remove(std::string("nobody")), LumoSearchUsers::kNotFound);
  // remove answers the index the key held after sorting: k0 was at index 2.
  EXPECT_EQ(results->remove(std::string("k0")), 2u);
  EXPECT_EQ(results->count(), 3u);
}

TEST_F(UsersTest, CachedPicturesGoExceptTheLoggedInUsers) {
  auto other = user("3");
  other->setPubAvatar(picture());
  users_->add(other);
  auto me = LumoUserMe::userWithUniqueId(std::string("4"));
  me->setPubAvatar(picture());
  users_->add(me);
  // Only the registered logged-in record keeps its picture; every other cached picture is dropped.
  EXPECT_EQ(users_->releaseAllCachedAvatarImage(), 0);
  EXPECT_FALSE(other->pubAvatar());
  EXPECT_TRUE(me->pubAvatar());
}

class LoggedInUserTest : public UsersTest {
 protected:
  // Registers the record first, so later adds of an equal record resolve to this object.
  std::shared_ptr<LumoUser> registeredFriend(const char* id) {
    auto u = user(id);
    users_->add(u);
    return u;
  }
};

TEST_F(LoggedInUserTest, FriendsAreFiledByTheirGame) {
  auto me = manager_->me();
  auto a = registeredFriend("100"), b = registeredFriend("200");
  EXPECT_EQ(me->addFriend_hasPlayedCurrentGame(a, true), a);
  // A fresh record of b's id: the registered record is what enters the lists.
  EXPECT_EQ(me->addFriend_atIndex_hasPlayedCurrentGame(user("200"), 0, true), b);
  EXPECT_EQ(me->allFriends(), (LumoUserMe::UserList{b, a}));
  EXPECT_EQ(me->friendsWithCurrentGame(), (LumoUserMe::UserList{b, a}));

  me->addFriend_hasPlayedCurrentGame(a, false);  // moves to the end of the other list
  EXPECT_EQ(me->friendsWithCurrentGame(), (LumoUserMe::UserList{b}));
  EXPECT_EQ(me->friendsWithOtherGame(), (LumoUserMe::UserList{a}));
  EXPECT_EQ(me->numberOfFriends(), 2u);
  // Index 9 is past the two listed friends, so the add fails.
  EXPECT_FALSE(me->addFriend_atIndex_hasPlayedCurrentGame(user("300"), 9, true));
  EXPECT_TRUE(users_->findFromUniqueId(std::string("300")));  // registered all the same
  // a is now first in the other-game list and absent from the current one.
  EXPECT_EQ(me->findFriendInOtherGameFriendsFromUniqueId(std::string("100")), 0u);
  EXPECT_EQ(me->findFriendInCurrentGameFriendsFromUniqueId(std::string("100")), LumoUserMe::kNotFound);

  a->setOnline(kOnlineOn);
  // A reset sets listed friends offline, and removing a friend sets it to unknown. An empty id
  // removes nothing.
  me->resetAllFriendsOnlineStatusToOffline();
  EXPECT_EQ(a->online(), kOnlineOff);
  EXPECT_TRUE(me->removeFriendFromUniqueId(std::string("100")));
  EXPECT_EQ(a->online(), kOnlineUnknown);
  EXPECT_EQ(me->allFriends(), (LumoUserMe::UserList{b}));
  EXPECT_TRUE(me->friendsWithOtherGame().empty());
  EXPECT_FALSE(me->removeFriendFromUniqueId(std::string("")));
}

// The friend lists are looked up through an index by id: it must answer what a walk along the
// lists with the data model's equality would, also after removals, for records of a derived class
// and for a record whose id changes while it is listed.
TEST_F(LoggedInUserTest, FriendLookUpsFollowTheEqualityOfRecords) {
  auto me = manager_->me();
  auto a = registeredFriend("100"), b = registeredFriend("200"), c = registeredFriend("300");
  // b goes to the other-game list, a and c to the current one. After b is removed, c is at index 1
  // behind a.
  for (const auto& f : {a, b, c}) me->addFriend_hasPlayedCurrentGame(f, f != b);
  EXPECT_TRUE(me->removeFriend(b.get()));
  EXPECT_EQ(me->findFriend(user("300").get()), c);
  EXPECT_FALSE(me->findFriend(user("200").get()));
  EXPECT_EQ(me->findFriendInCurrentGameFriendsFromUniqueId(std::string("300")), 1u);

  // A derived record is found as itself only; a plain record of its id does not match it.
  auto update = LumoUserUpdate::userWithUniqueId(std::string("400"));
  users_->add(update);
  me->addFriend_hasPlayedCurrentGame(update, false);
  EXPECT_EQ(me->findFriend(update.get()), update);
  EXPECT_FALSE(me->findFriend(user("400").get()));
  EXPECT_EQ(me->findFriendInOtherGameFriends(update.get()), 0u);

  // A listed record whose id is set anew is found by its new id, and no longer by the old one.
  a->setUniqueId(std::string("150"));
  EXPECT_EQ(me->findFriend(user("150").get()), a);
  EXPECT_FALSE(me->findFriend(user("100").get()));
  // Adding the renamed a again finds it by its new id, so nothing is duplicated: a, c and update
  // make 3.
  EXPECT_EQ(me->addFriend_hasPlayedCurrentGame(a, true), a);
  EXPECT_EQ(me->numberOfFriends(), 3u);
}

TEST_F(LoggedInUserTest, ResetClearsTheLoginAndKeepsTheOwnersDetails) {
  auto me = manager_->me();
  me->setLogin(true);
  me->setSessionKey(std::string("secret"));
  me->setBirthday(std::string("1988-07-14"));
  me->setLastLoginEmail(std::string("me@example.com"));
  me->setRelationship(kRelationshipMe);
  me->addFriend_hasPlayedCurrentGame(registeredFriend("100"), true);
  me->addFriendRequest(user("300"));
  me->createUserList(0);
  // reset clears the login, the session key (to an empty text), the relationship, friends,
  // requests and user lists. Birthday and last login email are kept.
  me->reset();
  EXPECT_FALSE(me->isLogin());
  EXPECT_EQ(me->sessionKey(), "");
  EXPECT_EQ(me->relationship(), kRelationshipNone);
  EXPECT_EQ(me->numberOfFriends(), 0u);
  EXPECT_TRUE(me->friendRequests()->request().empty());
  EXPECT_EQ(me->birthday(), "1988-07-14");
  EXPECT_EQ(me->lastLoginEmail(), "me@example.com");
  // A user-list handle asked for after the reset answers -3.
  EXPECT_EQ(me->numberOfUsersInUserList(1), -3);

  // Only a numeric text counts as valid cash. No text, an empty text and "NOT" are rejected.
  const std::pair<std::optional<std::string>, bool> cash[] = {
      {std::nullopt, false}, {"", false}, {"NOT", false}, {"100", true}};
  for (const auto& [text, valid] : cash) {
    me->setCash(text);
    EXPECT_EQ(me->isValidCash(), valid) << text.value_or("(none)");
  }
}

TEST_F(LoggedInUserTest, GamesAreTheRegisteredOnesAndAMergeOfTwoLoggedInRecordsCarriesThemOver) {
  auto me = manager_->me();
  auto game = [](const char* code) {
    auto g = LumoGame::game();
    g->setGameCode(std::string(code));
    return g;
  };
  // A game can be added by code only if the game registry already has that code.
  EXPECT_FALSE(me->addGameFromCode(std::string("1024")));  // the registry has no such game
  EXPECT_EQ(me->numberOfGames(), 0u);
  auto band = game("1024");
  EXPECT_EQ(me->addGame(band), band);
  // addGame registers the game object it is given.
  EXPECT_EQ(LumoGames::sharedGames()->findFromCode(std::string("1024")), band);
  EXPECT_EQ(me->addGame(game("1024")), band);  // I have an equal one
  // Index 5 is past the one listed game, so this add fails.
  EXPECT_FALSE(me->addGame_atIndex(game("7"), 5));
  EXPECT_EQ(me->addGameFromCode_atIndex(std::string("7"), 0)->gameCode(), "7");  // registered above
  EXPECT_EQ(me->gameAtIndex(0)->gameCode(), "7");
  EXPECT_EQ(me->findGameFromCode(std::string("1024")), band);
  EXPECT_TRUE(me->removeGameFromCode(std::string("7")));
  EXPECT_EQ(me->numberOfGames(), 1u);

  // Registering another logged-in record of the same id: its games and friends replace mine,
  // each by its registered object, friends filed by the game they play.
  me->setUniqueId(std::string("500"));
  users_->add(me);
  auto other = LumoUserMe::userWithUniqueId(std::string("500"));
  other->addGame(game("9"));
  auto a = registeredFriend("100"), b = registeredFriend("200");
  other->addFriend_hasPlayedCurrentGame(a, false);
  other->addFriend_hasPlayedCurrentGame(b, true);
  // The merge answers the registered record and replaces its games and friends with the other
  // record's, each resolved to its registered object.
  EXPECT_EQ(users_->add(other), me);
  ASSERT_EQ(me->numberOfGames(), 1u);
  EXPECT_EQ(me->gameAtIndex(0), LumoGames::sharedGames()->findFromCode(std::string("9")));
  EXPECT_EQ(me->allFriends(), (LumoUserMe::UserList{a, b}));
  EXPECT_EQ(me->friendsWithCurrentGame(), (LumoUserMe::UserList{b}));
  EXPECT_EQ(me->friendsWithOtherGame(), (LumoUserMe::UserList{a}));
}

TEST_F(LoggedInUserTest, UserListsHaveTheirOwnHandles) {
  auto me = manager_->me();
  auto a = registeredFriend("100");
  me->addFriend_hasPlayedCurrentGame(a, true);
  // Two snapshots with the same users: destroying one leaves the other.
  int32_t all = me->createUserList(0);
  int32_t current = me->createUserList(1);
  ASSERT_NE(all, 0);
  ASSERT_NE(current, 0);
  EXPECT_NE(all, current);
  // Destroying a handle answers 0 the first time and -3 afterwards; its count also answers -3.
  EXPECT_EQ(me->destroyUserList(all), 0);
  EXPECT_EQ(me->numberOfUsersInUserList(all), -3);
  EXPECT_EQ(me->numberOfUsersInUserList(current), 1);
  EXPECT_EQ(me->userAt_inUserList(0, current), a);
  EXPECT_FALSE(me->userAt_inUserList(1, current));
  EXPECT_EQ(me->destroyUserList(all), -3);
  // Kind 6 makes no list and answers handle 0.
  EXPECT_EQ(me->createUserList(6), 0);
  EXPECT_EQ(me->numberOfUsersInUserList(me->createUserList(5)), 0);  // no main module: no results

  EXPECT_FALSE(me->queryUser(std::string("999")));
  // queryUser hands out a pointer that stays alive until releaseUser. This holds even after the
  // registry, the test and the friend list drop theirs. A second release answers -3, and so does a
  // null.
  LumoUser* held = me->queryUser(std::string("100"));
  ASSERT_EQ(held, a.get());
  users_->removeAll();
  a.reset();
  me->removeAllFriends();
  EXPECT_EQ(held->uniqueId(), "100");  // still alive for the caller
  EXPECT_EQ(me->releaseUser(held), 0);
  EXPECT_EQ(me->releaseUser(held), -3);
  EXPECT_EQ(me->releaseUser(nullptr), -3);
}

// ---------------------------------------------------------------- avatar downloads

std::vector<LumoAvatarEventData> avatarEvents;
// These are globals because onAvatar is a plain callback with no captures. SetUp clears them
// before each test.
std::vector<void*> avatarParams;
// Only event type 8 is registered, so any other type fails the test. The data is copied so it can
// be read after the callback returns.
void onAvatar(void*, int32_t event, void* data, void* param) {
  ASSERT_EQ(event, 8);
  avatarEvents.push_back(*static_cast<LumoAvatarEventData*>(data));
  avatarParams.push_back(param);
}

// A UnifiedId module with fixed constructor arguments and nothing overridden.
class AccountModule : public LumoCallbackImpl {
 public:
  AccountModule() : LumoCallbackImpl(10, 0x1000, 9, 0) {}
};

class AvatarDownloadTest : public UsersTest {
 protected:
  // The base SetUp runs first so the manager exists. The module maker must be installed before
  // initializeUnifiedId builds the module. slotParam is static so its address outlives SetUp. The
  // routes serve two valid PNGs (40 and 20 wide), a body that is no picture, and a 404.
  void SetUp() override {
    UsersTest::SetUp();
    avatarEvents.clear();
    avatarParams.clear();
    foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
    LumoManager::setModuleMaker(LumoModuleKind::UnifiedId,
                                [](LumoManager&, int32_t) { return std::make_shared<AccountModule>(); });
    static int slotParam = 0;
    manager_->registerEventCallbackEx_type_param(onAvatar, 8, &slotParam);
    ASSERT_TRUE(manager_->initializeUnifiedId());
    server_.route("/pub_s.png", testing_support::ScriptedReply::text(pngBytes(40), 200, "image/png"));
    server_.route("/pub_t50.png", testing_support::ScriptedReply::text(pngBytes(20), 200, "image/png"));
    server_.route("/priv_s.png", testing_support::ScriptedReply::text("not a picture", 200, "image/png"));
    server_.route("/gone_s.png", testing_support::ScriptedReply::text("", 404));
  }
  // Pending run-loop work is dropped before the module maker, the reachability override and the
  // shared manager are undone.
  void TearDown() override {
    foundation::RunLoop::main().reset();
    LumoManager::setModuleMaker(LumoModuleKind::UnifiedId, nullptr);
    foundation::Reachability::setOverrideForTests(std::nullopt);
    UsersTest::TearDown();
  }
  // Waits until enough events have arrived and every connection has finished. It answers false if
  // the run loop gives up after 10.
  bool runUntil(size_t events) {
    return foundation::RunLoop::main().runUntil(
        [&] { return avatarEvents.size() >= events && lumo::LumoConnections::connectionManager()->count() == 0; }, 10);
  }
  testing_support::LoopbackServer server_;
};

TEST_F(AvatarDownloadTest, PicturesAreStoredByKindAndSizeAndEachFiresEvent8) {
  auto registered = user("9007199254740993");
  users_->add(registered);
  auto fresh = user("9007199254740993");
  fresh->setPubAvatarUrl(server_.url("/pub_s.png"));
  int param = 0;
  // Size 0 fetches the full address and size 1 the "_t50" address derived from it, so two
  // connections are open.
  ASSERT_TRUE(LumoAvatarConnection::downloadAvatar(fresh, true, 0, &param));
  ASSERT_TRUE(LumoAvatarConnection::downloadAvatar(fresh, true, 1, &param));
  EXPECT_EQ(lumo::LumoConnections::connectionManager()->count(), 2u);
  ASSERT_TRUE(runUntil(2));
  ASSERT_TRUE(fresh->pubAvatar());
  EXPECT_EQ(fresh->pubAvatar()->size().width, 40);
  ASSERT_TRUE(fresh->pubAvatarThumb());
  EXPECT_EQ(fresh->pubAvatarThumb()->size().width, 20);
  // The pictures land on the fresh record and reach the registered record of the same id.
  EXPECT_EQ(registered->pubAvatar(), fresh->pubAvatar());  // the registered record has it too
  ASSERT_EQ(avatarEvents.size(), 2u);
  for (const auto& e : avatarEvents) {
    EXPECT_EQ(e.uniqueUserId, 9007199254740993LL);
    EXPECT_EQ(e.isPublic, 1);
    EXPECT_EQ(e.reserved, 0);
  }
  // The two sizes sum to 1, one 0 and one 1, whichever finishes first.
  EXPECT_EQ(avatarEvents[0].size + avatarEvents[1].size, 1);  // one full, one thumbnail
  // The download's own parameter, not the slot's.
  EXPECT_EQ(avatarParams[0], &param);
}

TEST_F(AvatarDownloadTest, AFailedDownloadStoresNothingAndBytesThatAreNoPictureStillCount) {
  auto u = user("77");
  auto old = picture();
  u->setPrivAvatarUrl(server_.url("/gone_s.png"));
  u->setPrivAvatar(old);
  ASSERT_TRUE(LumoAvatarConnection::downloadAvatar(u, false, 0, nullptr));
  // The 404 download finishes without storing anything or firing an event, so the old picture
  // stays.
  EXPECT_TRUE(foundation::RunLoop::main().runUntil(
      [&] { return lumo::LumoConnections::connectionManager()->count() == 0; }, 10));
  EXPECT_EQ(u->privAvatar(), old);
  EXPECT_TRUE(avatarEvents.empty());

  // The service said this is the avatar now: the stored picture goes, and the game hears of it.
  u->setPrivAvatarUrl(server_.url("/priv_s.png"));
  u->setPrivAvatar(old);
  ASSERT_TRUE(LumoAvatarConnection::downloadAvatar(u, false, 0, nullptr));
  ASSERT_TRUE(runUntil(1));
  EXPECT_FALSE(u->privAvatar());
  EXPECT_EQ(avatarEvents[0].isPublic, 0);
  EXPECT_EQ(avatarEvents[0].uniqueUserId, 77);

  // A record with no avatar address starts no download and opens no connection.
  EXPECT_FALSE(LumoAvatarConnection::downloadAvatar(user("78"), true, 0, nullptr));  // no address
  EXPECT_EQ(lumo::LumoConnections::connectionManager()->count(), 0u);
}

// Records the last picture the front page was given.
class FrontPage : public ui::ViewController, public HomeFrontPageScreen {
 public:
  void setAvatar(const std::shared_ptr<ui::Image>& picture) override { shown = picture; }
  std::shared_ptr<ui::Image> shown;
};

// A minimal main module whose home top view controller is the test's page.
class MainWithHomeTab : public LumoMainModule {
 public:
  bool hasMainView() const override { return true; }
  bool initializeView() override { return true; }
  void changeTab(int32_t) override {}
  void show() override {}
  void close() override {}
  bool hidden() const override { return true; }
  std::shared_ptr<ui::ViewController> homeTopViewController() const override { return top; }
  std::shared_ptr<ui::ViewController> top;
};

TEST_F(AvatarDownloadTest, TheLoggedInUsersPrivateAvatarReachesTheFrontPage) {
  auto page = std::make_shared<FrontPage>();
  // The maker must be installed before initializeMain builds the main module.
  LumoManager::setModuleMaker(LumoModuleKind::Main, [page](LumoManager&, int32_t) {
    auto m = std::make_shared<MainWithHomeTab>();
    m->top = page;
    return m;
  });
  ASSERT_TRUE(manager_->initializeMain(1));
  auto me = manager_->me();
  // A thumbnail arrives: the front page shows the full picture the user has.
  auto full = picture();
  me->setPrivAvatar(full);
  // It is decoded off the main thread and stored at a later turn, at most 256 pixels wide
  // however large it was sent.
  const std::string png = pngBytes(1024);
  me->avatarDownloadFinished(LumoAvatarDownload{false, 1, nullptr}, png);
  EXPECT_FALSE(me->privAvatarThumb());
  EXPECT_TRUE(avatarEvents.empty());
  // The 1024-wide picture is stored at 256 wide only after a run-loop turn, together with the
  // event.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !avatarEvents.empty(); }, 10));
  EXPECT_EQ(page->shown, full);
  ASSERT_TRUE(me->privAvatarThumb());
  EXPECT_EQ(me->privAvatarThumb()->size().width, 256);
  EXPECT_EQ(me->privAvatarThumb()->size().height, 1);
  EXPECT_EQ(avatarEvents.size(), 1u);
  // A failed download refreshes nothing and tells nobody.
  page->shown.reset();
  // No bytes means a failed download.
  me->avatarDownloadFinished(LumoAvatarDownload{false, 0, nullptr}, std::nullopt);
  EXPECT_FALSE(page->shown);
  EXPECT_EQ(avatarEvents.size(), 1u);
  // The maker is removed so later tests do not get this page's module.
  LumoManager::setModuleMaker(LumoModuleKind::Main, nullptr);
}

}  // namespace
