/*
 * Checks the main request classes by rendering each one, fully filled, to its request document and
 * comparing it with golden text. The golden rows run one per type code, in code order. full<R>()
 * sets the version from commandAndVersionFor, the language "eng" and every field through the fill
 * overload for R. The required-field test then unsets or empties one field at a time on that same
 * full request. The payload test round-trips a real picture through the private avatar request and
 * decodes it back.
 */
#include <SDL2/SDL.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/engine/texture.h"
#include "platform/ui/image.h"
#include "wrapper/lumo/main/LumoMainRequest.h"
#include "wrapper/lumo/request_test_kit.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/digests.h"

using namespace lumo;

namespace {

// Provides document(), which the golden rows call with a type name, a version and the body lines
// that follow the envelope.
class MainRequestTest : public lumo_testing::FixedEnvelopeTest {};

// The four lines that fillIds produces, in the order they render. Most rows expect them first in
// the body.
const char* const kIds[] = {"<gameindex>42</gameindex>", "<uid>1001</uid>", "<did>2002</did>",
                            "<sessionkey>sk-1</sessionkey>"};
const std::string kAppIdLine = "<appid>org.example.grulkband</appid>";

// Returns the before lines, then the four id lines, then the after lines. For example, ids({a},
// {kAppIdLine}) gives the app id line, gameindex, uid, did, sessionkey and then a, which is the
// order user_game_list and game_list render.
std::vector<std::string> ids(std::vector<std::string> after = {}, std::vector<std::string> before = {}) {
  before.insert(before.end(), std::begin(kIds), std::end(kIds));
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

// Account requests take the same values through other setters. The golden rows show the game code
// rendering as gameindex, the user as uid and the device as did, which is why the account rows
// also use ids().
template <class R>
void fillAccountIds(R& r) {
  r.setGameCode("42");
  r.setSeqUserId("1001");
  r.setSeqDeviceId("2002");
  r.setSessionKey("sk-1");
}
template <class R>
void fillIds(R& r) {
  r.setGameindex("42");
  r.setUid("1001");
  r.setDid("2002");
  r.setSessionKey("sk-1");
}

// Every request with all its fields set.
void fill(LumoMainRequestAccountInfo& r) { fillAccountIds(r), r.setAppId("org.example.grulkband"); }
// The comma operator only orders the two calls, one after the other as two statements would.
void fill(LumoMainRequestModifyPublicAvatar& r) { fillAccountIds(r), r.setUrl("http://a.example/pub_s.png"); }
void fill(LumoMainRequestModifyPrivateAvatar& r) { fillAccountIds(r), r.setUrl("http://a.example/me_s.png"); }
void fill(LumoMainRequestAccountInfoModify& r) {
  fillAccountIds(r);
  // Only the type and value1 are set. Values 2 to 5 keep their initial NOT, which the golden row
  // shows.
  r.setModifyType("10");
  r.setModifyValue1("F");
}
void fill(LumoMainRequestFeaturedInfo& r) {
  r.setLastupdatedate("2026-12-01 00:00:00");
  r.setAppId("org.example.grulkband");
}
// The game item is set before the app id, but the golden row renders the app id first, so the line
// order follows the class and not the order of the calls.
void fill(LumoMainRequestFeaturedInfoGameList& r) {
  r.setGameItem("7|8");
  r.setAppId("org.example.grulkband");
}
template <class R>
void fillAppId(R& r) {
  r.setAppId("org.example.grulkband");
}
void fill(LumoMainRequestPublicAvatarList& r) { fillAppId(r); }
void fill(LumoMainRequestPortalRSS& r) { fillAppId(r); }
void fill(LumoMainRequestLumoNews& r) { fillAppId(r); }
// The golden row expects the ids, then the date, then the app id, here the same as the call order.
void fill(LumoMainRequestUpdate& r) {
  fillIds(r);
  r.setLastupdatedate("2026-12-14 08:59:30");
  fillAppId(r);
}
void fill(LumoMainRequestStatusChange& r) { fillIds(r), r.setStatus("on"); }
void fill(LumoMainRequestFriendRequest& r) {
  fillIds(r);
  r.setOpponentuid("3003");
  r.setRequestfrom("lumosearch");
}
void fill(LumoMainRequestFriendRequestAction& r) {
  fillIds(r);
  r.setOpponentuid("3003");
  r.setAction("accept");
}
void fill(LumoMainRequestFriendRequestInvite& r) {
  fillIds(r);
  r.setEmail("friend@grulk.com");
  fillAppId(r);
}
void fill(LumoMainRequestFriendRequestList& r) { fillIds(r); }
void fill(LumoMainRequestFriendSearch& r) {
  fillIds(r);
  r.setRequestfrom("lumosearch");
  // The keyword holds & and <, which the golden row expects escaped as &amp; and &lt;.
  r.setKeyword("Bo&b<");
}
void fill(LumoMainRequestFriendRegisterAccount& r) {
  fillIds(r);
  r.setRequestfrom("twitter");
  r.setAccount("@grulk");
}
// The profile row also renders gamescount and friendscount as 0, neither of which is set here.
void fill(LumoMainRequestUserProfile& r) { fillIds(r), r.setOpponentuid("3003"); }
void fill(LumoMainRequestFriendList& r) {
  fillIds(r);
  r.setOpponentuid("1001");
  r.setCount(20);
  r.setOffset(0);
  r.setFriendType("all");
}
void fill(LumoMainRequestGameFriendList& r) {
  fillIds(r);
  r.setGameitem("42");
  r.setCount(10);
  // A negative offset is accepted and renders as -1. For this class the count and offset render
  // before gameitem.
  r.setOffset(-1);
}
// Upload and download take uid, did and the session key but no gameindex, so their rows and
// required fields do not use ids() or IDS.
void fill(LumoMainRequestUploadData& r) {
  fillAppId(r);
  r.setUid("1001");
  r.setDid("2002");
  r.setSessionKey("sk-1");
  r.setDataId("addressbookData");
  std::string bytes;
  // Bytes 0 to 48, a zero byte among them. The 49 bytes make 68 Base64 characters, 64 on the first
  // line and 4 after the CRLF, as in the golden uploadData.
  for (int i = 0; i < 49; ++i) bytes += char(i);
  r.setData(bytes);
}
void fill(LumoMainRequestDownloadData& r) {
  fillAppId(r);
  r.setUid("1001");
  r.setDid("2002");
  r.setSessionKey("sk-1");
  r.setDataId("addressbookData");
}
void fill(LumoMainRequestUserGameList& r) {
  fillAppId(r);
  fillIds(r);
  // The app id is set first here, and it also renders before the ids through ids(after,
  // {kAppIdLine}).
  r.setOpponentuid("3003");
  r.setCount(5);
  r.setOffset(10);
}
void fill(LumoMainRequestGameList& r) {
  fillAppId(r);
  fillIds(r);
  r.setGameitems("1|2|3");
}

// Builds a request of type R with the version from its command table, or empty if the type has
// none, and the language "eng", then fills every field. Each test gets a new object, so changes to
// one request do not carry over.
template <class R>
std::shared_ptr<R> full() {
  auto r = std::make_shared<R>();
  auto cv = LumoMainRequest::commandAndVersionFor(r->type());
  r->setVersion(cv ? cv->second : "");
  r->setLanguage("eng");
  fill(*r);
  return r;
}

}  // namespace

// One row per main request type, in type-code order, with the request key fixed.
TEST_F(MainRequestTest, GoldenDocuments) {
  // The upload row's expected data line: the Base64 of the 49 bytes from fill, broken after 64
  // characters with CRLF.
  const std::string uploadData =
      "<data>AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\r\nMA==</data>";
  // Each row is a filled request, the command its type should map to, and the full document it
  // should render.
  struct Row {
    std::shared_ptr<LumoMainRequest> request;
    const char* command;
    std::string expected;
  } rows[] = {
      {full<LumoMainRequestAccountInfo>(), "account.func", document("account_info", "1.0.1", ids({kAppIdLine}))},
      {full<LumoMainRequestModifyPublicAvatar>(), "account.func",
       document("public_avatar_modify", "1.0.0", ids({"<pubavatar>http://a.example/pub_s.png</pubavatar>"}))},
      {full<LumoMainRequestModifyPrivateAvatar>(), "account.func",
       document("private_avatar_modify", "1.0.0",
                ids({"<avatartype>url</avatartype>", "<avatar>aHR0cDovL2EuZXhhbXBsZS9tZV9zLnBuZw==</avatar>",
                     "<avatarhash>1941c560acda6a6447937079c4d908e0</avatarhash>"}))},
      {full<LumoMainRequestAccountInfoModify>(), "account.func",
       document("account_info_modify", "1.0.1",
                ids({"<modifytype>10</modifytype>", "<modifyvalue1>F</modifyvalue1>", "<modifyvalue2>NOT</modifyvalue2>",
                     "<modifyvalue3>NOT</modifyvalue3>", "<modifyvalue4>NOT</modifyvalue4>",
                     "<modifyvalue5>NOT</modifyvalue5>"}))},
      {full<LumoMainRequestFeaturedInfo>(), "moregames.func",
       document("featured_info", "1.0.2", {"<lastupdatedate>2026-12-01 00:00:00</lastupdatedate>", kAppIdLine})},
      {full<LumoMainRequestFeaturedInfoGameList>(), "moregames.func",
       document("featured_info_game_list", "1.0.0", {kAppIdLine, "<gameitem>7|8</gameitem>"})},
      {full<LumoMainRequestPublicAvatarList>(), "auth.func", document("public_avatar_list", "1.0.0", {kAppIdLine})},
      {full<LumoMainRequestFriendRequest>(), "friend.func",
       document("friend_request", "1.0.0",
                ids({"<opponentuid>3003</opponentuid>", "<requestfrom>lumosearch</requestfrom>"}))},
      {full<LumoMainRequestFriendRequestAction>(), "friend.func",
       document("friend_request_action", "1.0.0", ids({"<opponentuid>3003</opponentuid>", "<action>accept</action>"}))},
      {full<LumoMainRequestFriendRequestInvite>(), "friend.func",
       document("friend_request_invite", "1.0.0", ids({"<email>friend@grulk.com</email>", kAppIdLine}))},
      {full<LumoMainRequestFriendRequestList>(), "friend.func", document("friend_request_list", "1.0.0", ids())},
      {full<LumoMainRequestFriendSearch>(), "friend.func",
       document("friend_search", "1.0.0",
                ids({"<requestfrom>lumosearch</requestfrom>", "<keyword>Bo&amp;b&lt;</keyword>"}))},
      {full<LumoMainRequestFriendRegisterAccount>(), "friend.func",
       document("friend_register_account", "1.0.0",
                ids({"<requestfrom>twitter</requestfrom>", "<account>@grulk</account>"}))},
      {full<LumoMainRequestUserProfile>(), "friend.func",
       document("friend_profile", "1.0.0",
                ids({"<opponentuid>3003</opponentuid>", "<gamescount>0</gamescount>", "<friendscount>0</friendscount>"}))},
      {full<LumoMainRequestFriendList>(), "friend.func",
       document("friend_list", "1.0.0",
                ids({"<opponentuid>1001</opponentuid>", "<count>20</count>", "<offset>0</offset>",
                     "<friendtype>all</friendtype>"}))},
      {full<LumoMainRequestGameFriendList>(), "friend.func",
       document("game_friend_list", "1.0.0",
                ids({"<count>10</count>", "<offset>-1</offset>", "<gameitem>42</gameitem>"}))},
      {full<LumoMainRequestUploadData>(), "datasave.func",
       document("upload_data", "1.0.0",
                {kAppIdLine, "<uid>1001</uid>", "<did>2002</did>", "<sessionkey>sk-1</sessionkey>",
                 "<dataid>addressbookData</dataid>", uploadData})},
      {full<LumoMainRequestDownloadData>(), "datasave.func",
       document("download_data", "1.0.0",
                {kAppIdLine, "<uid>1001</uid>", "<did>2002</did>", "<sessionkey>sk-1</sessionkey>",
                 "<dataid>addressbookData</dataid>"})},
      {full<LumoMainRequestUserGameList>(), "game.func",
       document("user_game_list", "1.0.1",
                ids({"<opponentuid>3003</opponentuid>", "<count>5</count>", "<offset>10</offset>"}, {kAppIdLine}))},
      {full<LumoMainRequestGameList>(), "game.func",
       document("game_list", "1.0.1", ids({"<gameitems>1|2|3</gameitems>"}, {kAppIdLine}))},
      {full<LumoMainRequestPortalRSS>(), "news.func", document("portal_rss", "1.0.0", {kAppIdLine})},
      {full<LumoMainRequestLumoNews>(), "news.func", document("lumo_news", "1.0.0", {kAppIdLine})},
      {full<LumoMainRequestUpdate>(), "update.func",
       document("update", "1.0.0", ids({"<lastupdatedate>2026-12-14 08:59:30</lastupdatedate>", kAppIdLine}))},
      {full<LumoMainRequestStatusChange>(), "update.func", document("status_change", "1.0.0", ids({"<status>on</status>"}))},
  };
  // The rows are in type-code order, so type starts at the first main code and goes up by one per
  // row. The final check shows that every code up to kMainStatusChange has a row.
  int32_t type = kMainAccountInfo;
  for (const auto& row : rows) {
    EXPECT_EQ(row.request->type(), type);
    EXPECT_EQ(LumoMainRequest::commandAndVersionFor(type)->first, row.command);
    // The expected document is streamed on failure so that the golden text is visible beside the
    // actual one.
    EXPECT_EQ(row.request->getRequestString(), row.expected) << row.expected;
    ++type;
  }
  EXPECT_EQ(type, kMainStatusChange + 1);
  // Neither of these two codes has a type string.
  EXPECT_EQ(LumoMainRequest::typeStringFor(0x1FFF), std::nullopt);
  EXPECT_EQ(LumoMainRequest::typeStringFor(0x2018), std::nullopt);
}

// Each required field, left unset, leaves the request without a document (posted with an empty
// body); set to an empty text it renders.
TEST_F(MainRequestTest, RequiredFields) {
// Builds a case labelled "Class.setter" whose maker applies a Text value to that one setter of a
// full request and returns it as a LumoRequest. expectRequiredFields then tries it unset and
// empty.
#define REQUIRED(Class, setter)                                                 \
  lumo_testing::RequiredField {                                                 \
    #Class "." #setter, [](const Text& v) {                                     \
      auto r = full<Class>();                                                   \
      r->setter(v);                                                             \
      return std::shared_ptr<LumoRequest>(r);                                   \
    }                                                                           \
  }
// The four id setters of the account requests.
#define ACCOUNT_IDS(Class) \
  REQUIRED(Class, setGameCode), REQUIRED(Class, setSeqUserId), REQUIRED(Class, setSeqDeviceId), REQUIRED(Class, setSessionKey)
// The four id setters of the other requests.
#define IDS(Class) \
  REQUIRED(Class, setGameindex), REQUIRED(Class, setUid), REQUIRED(Class, setDid), REQUIRED(Class, setSessionKey)
  // The private avatar request lists only its ids. Its address is not listed because an empty
  // address gives no document, which PrivateAvatarPayloads checks.
  const std::vector<lumo_testing::RequiredField> rows = {
      ACCOUNT_IDS(LumoMainRequestAccountInfo),
      REQUIRED(LumoMainRequestAccountInfo, setAppId),
      ACCOUNT_IDS(LumoMainRequestModifyPublicAvatar),
      REQUIRED(LumoMainRequestModifyPublicAvatar, setUrl),
      ACCOUNT_IDS(LumoMainRequestModifyPrivateAvatar),
      ACCOUNT_IDS(LumoMainRequestAccountInfoModify),
      REQUIRED(LumoMainRequestAccountInfoModify, setModifyType),
      REQUIRED(LumoMainRequestAccountInfoModify, setModifyValue1),
      REQUIRED(LumoMainRequestFeaturedInfo, setLastupdatedate),
      REQUIRED(LumoMainRequestFeaturedInfo, setAppId),
      REQUIRED(LumoMainRequestFeaturedInfoGameList, setGameItem),
      REQUIRED(LumoMainRequestFeaturedInfoGameList, setAppId),
      REQUIRED(LumoMainRequestPublicAvatarList, setAppId),
      IDS(LumoMainRequestFriendRequest),
      REQUIRED(LumoMainRequestFriendRequest, setOpponentuid),
      REQUIRED(LumoMainRequestFriendRequest, setRequestfrom),
      IDS(LumoMainRequestFriendRequestAction),
      REQUIRED(LumoMainRequestFriendRequestAction, setOpponentuid),
      REQUIRED(LumoMainRequestFriendRequestAction, setAction),
      IDS(LumoMainRequestFriendRequestInvite),
      REQUIRED(LumoMainRequestFriendRequestInvite, setEmail),
      REQUIRED(LumoMainRequestFriendRequestInvite, setAppId),
      IDS(LumoMainRequestFriendRequestList),
      IDS(LumoMainRequestFriendSearch),
      REQUIRED(LumoMainRequestFriendSearch, setRequestfrom),
      REQUIRED(LumoMainRequestFriendSearch, setKeyword),
      IDS(LumoMainRequestFriendRegisterAccount),
      REQUIRED(LumoMainRequestFriendRegisterAccount, setRequestfrom),
      REQUIRED(LumoMainRequestFriendRegisterAccount, setAccount),
      IDS(LumoMainRequestUserProfile),
      REQUIRED(LumoMainRequestUserProfile, setOpponentuid),
      IDS(LumoMainRequestFriendList),
      REQUIRED(LumoMainRequestFriendList, setOpponentuid),
      REQUIRED(LumoMainRequestFriendList, setFriendType),
      IDS(LumoMainRequestGameFriendList),
      REQUIRED(LumoMainRequestGameFriendList, setGameitem),
      REQUIRED(LumoMainRequestUploadData, setAppId),
      REQUIRED(LumoMainRequestUploadData, setUid),
      REQUIRED(LumoMainRequestUploadData, setDid),
      REQUIRED(LumoMainRequestUploadData, setSessionKey),
      REQUIRED(LumoMainRequestUploadData, setDataId),
      REQUIRED(LumoMainRequestUploadData, setData),
      REQUIRED(LumoMainRequestDownloadData, setAppId),
      REQUIRED(LumoMainRequestDownloadData, setUid),
      REQUIRED(LumoMainRequestDownloadData, setDid),
      REQUIRED(LumoMainRequestDownloadData, setSessionKey),
      REQUIRED(LumoMainRequestDownloadData, setDataId),
      REQUIRED(LumoMainRequestUserGameList, setAppId),
      IDS(LumoMainRequestUserGameList),
      REQUIRED(LumoMainRequestUserGameList, setOpponentuid),
      REQUIRED(LumoMainRequestGameList, setAppId),
      IDS(LumoMainRequestGameList),
      REQUIRED(LumoMainRequestGameList, setGameitems),
      REQUIRED(LumoMainRequestPortalRSS, setAppId),
      REQUIRED(LumoMainRequestLumoNews, setAppId),
      IDS(LumoMainRequestUpdate),
      REQUIRED(LumoMainRequestUpdate, setLastupdatedate),
      REQUIRED(LumoMainRequestUpdate, setAppId),
      IDS(LumoMainRequestStatusChange),
      REQUIRED(LumoMainRequestStatusChange, setStatus),
  };
#undef IDS
#undef ACCOUNT_IDS
#undef REQUIRED
  // Runs every row against the rule stated above the test.
  lumo_testing::expectRequiredFields(rows);
}

TEST_F(MainRequestTest, PrivateAvatarPayloads) {
  // A picture travels as JPEG at quality 0.9, Base64 in 64-character lines, with its MD5.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
  // A solid colour, so the check of the centre pixel at 20,15 does not depend on edges. A
  // tolerance of 8 per channel allows for the lossy JPEG.
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 30, 120, 200));
  auto picture = ui::Image::imageWithTexture(engine::Texture::createWithSurface(s));
  auto request = full<LumoMainRequestModifyPrivateAvatar>();
  // Binary data, the private flag and a picture together make the request send the image, rendered
  // as avatartype image.
  request->setBinaryData(true);
  request->setPrivateAvatar(true);
  request->setImage(picture);
  const std::string doc = request->getRequestString();
  ASSERT_NE(doc, "");
  EXPECT_NE(doc.find("<avatartype>image</avatartype>"), std::string::npos);
  // 8 is the length of "<avatar>", so open points at the first Base64 character.
  const size_t open = doc.find("<avatar>") + 8, close = doc.find("</avatar>");
  const std::string base64 = doc.substr(open, close - open);
  size_t lineStart = 0;
  // Every line that ends in CRLF must be exactly 64 characters. After the loop, lineStart is the
  // start of the last line, which may be shorter but not longer.
  for (size_t crlf; (crlf = base64.find("\r\n", lineStart)) != std::string::npos; lineStart = crlf + 2)
    EXPECT_EQ(crlf - lineStart, 64u);
  EXPECT_LE(base64.size() - lineStart, 64u);
  const auto payload = utilities::dataFromBase64String(base64);
  ASSERT_TRUE(payload);
  // The decoded Base64 equals the bytes the request reports as its payload, and the hash line
  // below is the MD5 of those same bytes.
  EXPECT_EQ(*payload, *request->payload());
  EXPECT_NE(doc.find("<avatarhash>" + utilities::getMD5(*payload) + "</avatarhash>"), std::string::npos);
  // Decoding the payload as an image must give back the 40x30 size.
  auto back = ui::Image::imageWithData(foundation::Data(payload->begin(), payload->end()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size().width, 40);
  EXPECT_EQ(back->size().height, 30);
  auto px = back->texture()->pixelAt(20, 15);
  EXPECT_NEAR(px.r, 30, 8);
  EXPECT_NEAR(px.g, 120, 8);
  EXPECT_NEAR(px.b, 200, 8);

  // With the picture still set, clearing the private flag makes avatartype public.
  request->setPrivateAvatar(false);
  EXPECT_NE(request->getRequestString().find("<avatartype>public</avatartype>"), std::string::npos);

  // No picture, or an empty address, gives no document.
  request->setImage(nullptr);
  EXPECT_EQ(request->getRequestString(), "");
  // A fresh request set by address shows that an empty address and no address both give no
  // document.
  auto byUrl = full<LumoMainRequestModifyPrivateAvatar>();
  byUrl->setUrl("");
  EXPECT_EQ(byUrl->getRequestString(), "");
  byUrl->setUrl(std::nullopt);
  EXPECT_EQ(byUrl->getRequestString(), "");
}

TEST_F(MainRequestTest, ModifyValuesStartAsNot) {
  // A default-built request holds NOT in its modify values until they are set, which is why the
  // golden row shows NOT for values 2 to 5. The type starts unset, and the required-field list
  // includes it.
  LumoMainRequestAccountInfoModify request;
  EXPECT_EQ(request.modifyValue1(), "NOT");
  EXPECT_EQ(request.modifyValue5(), "NOT");
  EXPECT_EQ(request.modifyType(), std::nullopt);
}
