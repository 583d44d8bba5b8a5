// Main exchanges against the fake's own state: two players find each other, ask, accept, read
// their lists and updates, change their accounts and keep data, through the real requests,
// connections and reply parser.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include "platform/engine/texture.h"
#include "platform/ui/image.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoMainRequest.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/reply_test_kit.h"
#include "wrapper/lumo/service_flow_kit.h"

using namespace lumo;

namespace {

// Every test starts from one game "1024", one avatar category "animals" and two accounts, Grulk
// and Bo, both online with a session key. Only Grulk holds the game. The shared user list holds a
// LumoUserMe that carries Grulk's uid and is logged in, so replies about Grulk are applied to that
// local player.
class MainServiceTest : public lumo_testing::ServiceFlowTest {
 protected:
  void SetUp() override {
    ServiceFlowTest::SetUp();
    registerMainReplyTypes();
    world().addGame({"1024", "Grulk Band"});
    world().addAvatarCategory({"animals", {{"cat", "http://a.example/cat_s.png"}}});
    auto& grulk = world().addAccount("Grulk", "grulk@grulk.com", "secret");
    auto& bo = world().addAccount("Bo", "bo@grulk.com", "bo-secret");
    grulk.games = {"1024"};
    // The key is built from the uid, so uid "7" gives "sk-7". as() copies it into every request it
    // makes, so such a request carries the same key the fake stores on the account.
    for (auto* a : {&grulk, &bo}) {
      a->sessionKey = "sk-" + a->uid;
      a->online = true;
    }
    grulk_ = grulk.uid;
    bo_ = bo.uid;
    // Later checks such as findFriendFromUniqueId on me() work only because this user has Grulk's
    // uid and is logged in.
    auto me = LumoUserMe::me();
    me->setUniqueId(grulk_);
    me->setLogin(true);
    LumoUsers::sharedUsers()->add(me);
  }

  // A request of the main family with the identity of the player `uid`.
  template <class R>
  std::shared_ptr<R> as(const std::string& uid) {
    // The uid must name an account in world(), because `a` is dereferenced without a check.
    auto r = std::make_shared<R>();
    const auto* a = world().findUid(uid);
    // Exactly one identity scheme is chosen, tested in order: game code with seq ids, then game
    // index, then a plain uid and did. A request type with a setGameCode setter takes the first
    // branch even if it also has setUid. A type with none of the three setters gets no identity.
    if constexpr (requires { r->setGameCode(Text()); }) {
      r->setGameCode(std::string("1024"));
      r->setSeqUserId(a->uid);
      r->setSeqDeviceId(a->did);
    } else if constexpr (requires { r->setGameindex(Text()); }) {
      r->setGameindex(std::string("1024"));
      r->setUid(a->uid);
      r->setDid(a->did);
    } else if constexpr (requires { r->setUid(Text()); }) {
      r->setUid(a->uid);
      r->setDid(a->did);
    }
    // The session key and app id are set only where the request type has those setters. The game
    // and identity branches above do not affect them.
    if constexpr (requires { r->setSessionKey(Text()); }) r->setSessionKey(a->sessionKey);
    if constexpr (requires { r->setAppId(Text()); }) r->setAppId(std::string("org.example.grulkband"));
    return r;
  }

  template <class Response>
  std::shared_ptr<Response> send(const std::shared_ptr<LumoMainRequest>& request) {
    // The command and version come from the request's own type, so every type sent here needs an
    // entry in commandAndVersionFor.
    auto cv = LumoMainRequest::commandAndVersionFor(request->type());
    // A reply of another class turns into a null pointer. The EXPECT below reports it but still
    // returns null, so callers check with ASSERT before they read any field.
    auto response = std::dynamic_pointer_cast<Response>(exchange(request, cv->first, cv->second));
    EXPECT_TRUE(response) << "no response of the expected class";
    return response;
  }

  // The uids of the two accounts, filled in by SetUp.
  std::string grulk_, bo_;
};

}  // namespace

TEST_F(MainServiceTest, TwoPlayersBecomeFriends) {
  auto search = as<LumoMainRequestFriendSearch>(grulk_);
  search->setRequestfrom(std::string("lumosearch"));
  search->setKeyword(std::string("bo@grulk.com"));
  auto found = send<LumoMainResponseFriendSearch>(search);
  ASSERT_TRUE(found && found->registeredUsers() && found->registeredUsers()->count("bo@grulk.com"));
  EXPECT_EQ(found->registeredUsers()->at("bo@grulk.com")->uniqueId(), bo_);
  // Before any request is sent, the search reports no relationship between the two players.
  EXPECT_EQ(found->registeredUsers()->at("bo@grulk.com")->relationship(), kRelationshipNone);

  auto ask = as<LumoMainRequestFriendRequest>(grulk_);
  ask->setOpponentuid(bo_);
  ask->setRequestfrom(std::string("lumosearch"));
  // The response body is not needed here; success is read from the result code of the last
  // exchange, which is 0 on success and -1 when the request is refused (see the final test).
  send<LumoMainResponseFriendRequest>(ask);
  EXPECT_EQ(lastResult(), 0);

  // Bo sees the request and accepts it.
  auto bosUpdate = send<LumoMainResponseUpdate>([&] {
    auto u = as<LumoMainRequestUpdate>(bo_);
    u->setLastupdatedate(std::string("2026-12-14 09:00:00"));
    return u;
  }());
  ASSERT_TRUE(bosUpdate && bosUpdate->requestedfriends());
  EXPECT_EQ((*bosUpdate->requestedfriends())[0]->uniqueId(), grulk_);
  auto accept = as<LumoMainRequestFriendRequestAction>(bo_);
  accept->setOpponentuid(grulk_);
  accept->setAction(std::string("accept"));
  auto accepted = send<LumoMainResponseFriendRequestAction>(accept);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->action(), "accept");

  // Grulk's update and friend list now hold Bo.
  auto update = as<LumoMainRequestUpdate>(grulk_);
  update->setLastupdatedate(std::string("2026-12-14 09:00:00"));
  auto mine = send<LumoMainResponseUpdate>(update);
  ASSERT_TRUE(mine && mine->addedfriends());
  EXPECT_EQ((*mine->addedfriends())[0]->uniqueId(), bo_);
  ASSERT_TRUE(mine->activefriends());
  // Once Bo has accepted, Bo is the only entry in Grulk's active friends.
  EXPECT_EQ(*mine->activefriends(), std::vector<std::string>{bo_});

  auto friends = as<LumoMainRequestFriendList>(grulk_);
  // The opponent is Grulk himself, so the list asked for is Grulk's own.
  friends->setOpponentuid(grulk_);
  friends->setFriendType(std::string("all"));
  friends->setCount(20);
  auto list = send<LumoMainResponseFriendList>(friends);
  ASSERT_TRUE(list && list->friends());
  ASSERT_EQ(list->friends()->size(), 1u);
  EXPECT_EQ((*list->friends())[0]->username(), "Bo");
  // The friend-list reply is also applied to the local LumoUserMe, which now finds Bo by uid.
  EXPECT_TRUE(LumoUserMe::me()->findFriendFromUniqueId(bo_));

  auto profile = as<LumoMainRequestUserProfile>(grulk_);
  profile->setOpponentuid(bo_);
  profile->setFriendscount(5);
  auto bo = send<LumoMainResponseUserProfile>(profile);
  ASSERT_TRUE(bo && bo->user() && bo->friends());
  EXPECT_EQ(bo->user()->relationship(), kRelationshipFriends);
  // Bo's only friend is Grulk, so Bo's total friend count is 1.
  EXPECT_EQ(bo->all_friends_count(), 1);

  auto requests = send<LumoMainResponseFriendRequestList>(as<LumoMainRequestFriendRequestList>(grulk_));
  ASSERT_TRUE(requests && requests->requests());
  // Bo's acceptance removed the pending request, so Grulk's request list comes back empty.
  EXPECT_TRUE(requests->requests()->request().empty());
}

TEST_F(MainServiceTest, AccountChangesGamesAvatarsAndStoredData) {
  auto modify = as<LumoMainRequestAccountInfoModify>(grulk_);
  modify->setModifyType(std::string("8"));
  modify->setModifyValue1(std::string("Drums & bass"));
  send<LumoMainResponseAccountInfoModify>(modify);
  // The change is checked twice: by the result code here and by reading the account back below.
  EXPECT_EQ(lastResult(), 0);
  auto info = send<LumoMainResponseAccountInfo>(as<LumoMainRequestAccountInfo>(grulk_));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->comment(), "Drums & bass");

  auto games = as<LumoMainRequestGameList>(grulk_);
  games->setGameitems(std::string("1024"));
  auto catalogue = send<LumoMainResponseGameList>(games);
  // The item list names only "1024", the one game the world has, so exactly one entry is expected.
  ASSERT_TRUE(catalogue && catalogue->games() && catalogue->games()->size() == 1);
  EXPECT_EQ((*catalogue->games())[0]->gameName(), "Grulk Band");

  auto avatars = send<LumoMainResponsePublicAvatarList>(as<LumoMainRequestPublicAvatarList>(grulk_));
  ASSERT_TRUE(avatars && avatars->avatars());
  EXPECT_TRUE(avatars->avatars()->findCategoryFromName(std::string("animals")));

  // A picture as the private avatar: the fake checks the payload against its digest.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 40, 40));
  auto photo = as<LumoMainRequestModifyPrivateAvatar>(grulk_);
  photo->setBinaryData(true);
  photo->setPrivateAvatar(true);
  photo->setImage(ui::Image::imageWithTexture(engine::Texture::createWithSurface(surface)));
  auto changed = send<LumoMainResponseModifyPrivateAvatar>(photo);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->avatarType(), "image");
  // The URL in the reply must match what the fake stored as the account's private avatar after the
  // upload.
  EXPECT_EQ(changed->avatarUrl(), world().findUid(grulk_)->privavatar);

  auto upload = as<LumoMainRequestUploadData>(grulk_);
  upload->setDataId(std::string("addressbookData"));
  // 100 bytes of 0x7f are stored under one data id; downloading the same id must return them byte
  // for byte.
  upload->setData(std::string(100, '\x7f'));
  send<LumoMainResponseUploadData>(upload);
  EXPECT_EQ(lastResult(), 0);
  auto download = as<LumoMainRequestDownloadData>(grulk_);
  download->setDataId(std::string("addressbookData"));
  auto stored = send<LumoMainResponseDownloadData>(download);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->data(), std::string(100, '\x7f'));

  // Without the session a main request is refused.
  auto stranger = as<LumoMainRequestAccountInfo>(grulk_);
  stranger->setSessionKey(std::string("made-up"));
  // Asking for the base LumoResponse lets any reply class through, so only the result code is
  // judged.
  send<LumoResponse>(stranger);
  EXPECT_EQ(lastResult(), -1);
}

// Each main reply fixture, served by the fake at its command's address, reaches the module as the
// response its root type names.
TEST_F(MainServiceTest, FixtureRepliesReachTheModule) {
  // Each row pairs a reply fixture with an empty request whose command selects the address, and
  // with the type its reply must have.
  struct Row {
    const char* fixture;
    std::shared_ptr<LumoMainRequest> request;  // only its command matters: the fixture answers it
    int32_t type;
  } rows[] = {
      {"friend_list.xml", std::make_shared<LumoMainRequestFriendList>(), kMainFriendList},
      {"friend_profile.xml", std::make_shared<LumoMainRequestUserProfile>(), kMainUserProfile},
      {"friend_search.xml", std::make_shared<LumoMainRequestFriendSearch>(), kMainFriendSearch},
      {"friend_request_list.xml", std::make_shared<LumoMainRequestFriendRequestList>(), kMainFriendRequestList},
      {"update.xml", std::make_shared<LumoMainRequestUpdate>(), kMainUpdate},
      {"public_avatar_list.xml", std::make_shared<LumoMainRequestPublicAvatarList>(), kMainPublicAvatarList},
      {"featured_info.xml", std::make_shared<LumoMainRequestFeaturedInfo>(), kMainFeaturedInfo},
      {"game_list.xml", std::make_shared<LumoMainRequestGameList>(), kMainGameList},
      {"account_info.xml", std::make_shared<LumoMainRequestAccountInfo>(), kMainAccountInfo},
      {"download_data.xml", std::make_shared<LumoMainRequestDownloadData>(), kMainDownloadData},
  };
  for (const auto& row : rows) {
    const std::string bytes = lumo_testing::replyFixture(row.fixture);
    // The command is looked up from the expected type rather than from the request object, so it
    // matches the path handler installed below.
    const auto command = LumoMainRequest::commandAndVersionFor(row.type)->first;
    // The requests are sent without their fields, so no handler by type takes them: the page of
    // the command's address answers.
    fake_.service().setPathHandler("/lumo/func/" + command, [bytes](lumofake::Service&, const lumofake::Request&) {
      return lumofake::Reply::document(bytes);
    });
    // The version is fixed at "1.0.0" here because the fixture, not the version, decides the
    // reply.
    auto response = exchange(row.request, command, "1.0.0");
    ASSERT_TRUE(response) << row.fixture;
    // The response type comes from the fixture's root element, so a fixture parsed as the wrong
    // response fails this check.
    EXPECT_EQ(response->type(), row.type) << row.fixture;
    EXPECT_EQ(lastResult(), 0) << row.fixture;
  }
}
