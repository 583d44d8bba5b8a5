/*
 * Builds the request documents of the main protocol. A table indexed by type code minus 0x2000
 * supplies each request's type string, command file and version. Each subclass's getRequestString
 * first checks its required fields, then joins ordered element lines with operator+ (usually the
 * four identity lines plus its own) and hands them to renderDocument. A missing required field
 * yields an empty string instead of a document. The private avatar and upload requests transform
 * their bytes into Base64 before rendering.
 */
#include "wrapper/lumo/main/LumoMainRequest.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/ui/image.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/digests.h"

namespace lumo {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// One row per main type code. A row's position in kMainTypes must match its code's offset from
// kMainAccountInfo, so inserting or reordering rows shifts every later lookup.
struct MainType {
  const char* typeString;
  const char* command;
  const char* version;
};

// By type code from 0x2000.
constexpr MainType kMainTypes[] = {
    {"account_info", "account.func", "1.0.1"},
    {"public_avatar_modify", "account.func", "1.0.0"},
    {"private_avatar_modify", "account.func", "1.0.0"},
    {"account_info_modify", "account.func", "1.0.1"},
    {"featured_info", "moregames.func", "1.0.2"},
    {"featured_info_game_list", "moregames.func", "1.0.0"},
    {"public_avatar_list", "auth.func", "1.0.0"},
    {"friend_request", "friend.func", "1.0.0"},
    {"friend_request_action", "friend.func", "1.0.0"},
    {"friend_request_invite", "friend.func", "1.0.0"},
    {"friend_request_list", "friend.func", "1.0.0"},
    {"friend_search", "friend.func", "1.0.0"},
    {"friend_register_account", "friend.func", "1.0.0"},
    {"friend_profile", "friend.func", "1.0.0"},
    {"friend_list", "friend.func", "1.0.0"},
    {"game_friend_list", "friend.func", "1.0.0"},
    {"upload_data", "datasave.func", "1.0.0"},
    {"download_data", "datasave.func", "1.0.0"},
    {"user_game_list", "game.func", "1.0.1"},
    {"game_list", "game.func", "1.0.1"},
    {"portal_rss", "news.func", "1.0.0"},
    {"lumo_news", "news.func", "1.0.0"},
    {"update", "update.func", "1.0.0"},
    {"status_change", "update.func", "1.0.0"},
};

// Maps a code to its row by offset: 0x200D gives index 13, the "friend_profile" row. Codes below
// 0x2000 or above 0x2017 give null, so the array is never indexed out of range.
const MainType* mainType(int32_t type) {
  if (type < kMainAccountInfo || type > kMainStatusChange) return nullptr;
  return &kMainTypes[type - kMainAccountInfo];
}

// True when each field holds a value; stops at the first unset one. Callers run it before
// rendering because the render steps dereference each Text with *. An empty list gives true.
bool allSet(std::initializer_list<const Text*> fields) {
  for (const Text* f : fields)
    if (!*f) return false;
  return true;
}

// The four identity elements, in their order.
Lines identity(const Text& gameindex, const Text& uid, const Text& did, const Text& sessionKey) {
  // Dereferences all four, so it is called only after allSet has confirmed them. Both identity
  // naming schemes of the header feed these same four element names.
  return {{"gameindex", *gameindex}, {"uid", *uid}, {"did", *did}, {"sessionkey", *sessionKey}};
}

// Takes the left list by value and appends the right, keeping order left then right. Chaining a +
// b + c thus yields a's lines, then b's, then c's.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Signed base-10 text: -3 becomes "-3" and 40 becomes "40". Counters go through here and are
// written whatever their value.
std::string decimal(int32_t n) { return std::to_string(n); }

}  // namespace

// Nullopt for codes outside the table; otherwise the row's type string, e.g. 0x2017 gives
// "status_change".
std::optional<std::string> LumoMainRequest::typeStringFor(int32_t type) {
  const MainType* t = mainType(type);
  return t ? std::optional<std::string>(t->typeString) : std::nullopt;
}

// Same lookup as typeStringFor, returning command and version together, e.g. 0x2004 gives
// "moregames.func" and "1.0.2".
std::optional<std::pair<std::string, std::string>> LumoMainRequest::commandAndVersionFor(int32_t type) {
  const MainType* t = mainType(type);
  if (!t) return std::nullopt;
  return std::pair<std::string, std::string>(t->command, t->version);
}

std::optional<std::string> LumoMainRequest::getRequestHeaderString() const {
  // The request's own code picks the type string; an out-of-range code passes nullopt on to
  // headerFor.
  return headerFor(typeStringFor(type()), HeaderForm::WithRequestKey);
}

std::string LumoMainRequestAccountInfo::getRequestString() const {
  if (!allSet({&gameCode(), &seqUserId(), &seqDeviceId(), &sessionKey(), &appId()})) return "";
  // The identity comes from the account-area names gameCode, seqUserId and seqDeviceId; appid
  // follows the four identity lines.
  return renderDocument(identity(gameCode(), seqUserId(), seqDeviceId(), sessionKey()) + Lines{{"appid", *appId()}});
}

std::string LumoMainRequestModifyPublicAvatar::getRequestString() const {
  if (!allSet({&gameCode(), &seqUserId(), &seqDeviceId(), &sessionKey(), &url()})) return "";
  // Same shape as account_info, with the address under pubavatar in place of appid.
  return renderDocument(identity(gameCode(), seqUserId(), seqDeviceId(), sessionKey()) + Lines{{"pubavatar", *url()}});
}

std::optional<std::string> LumoMainRequestModifyPrivateAvatar::payload() const {
  // The flag alone selects the source: with isBinaryData set the url is ignored even if present,
  // and without it the image is ignored. A missing image, a failed JPEG encoding or an empty
  // result all give nullopt.
  std::optional<std::string> bytes;
  if (isBinaryData()) {
    if (image()) {
      if (auto jpeg = image()->jpegRepresentation(0.9)) bytes = std::string(jpeg->begin(), jpeg->end());
    }
  } else if (url()) {
    bytes = *url();
  }
  if (!bytes || bytes->empty()) return std::nullopt;
  return bytes;
}

std::string LumoMainRequestModifyPrivateAvatar::getRequestString() const {
  if (!allSet({&gameCode(), &seqUserId(), &seqDeviceId(), &sessionKey()})) return "";
  // Missing bytes or a failed Base64 encoding end in an empty string rather than a partial avatar
  // document.
  const auto bytes = payload();
  if (!bytes) return "";
  const auto base64 = utilities::base64Encode(*bytes);
  if (!base64) return "";
  // An address gives "url" whatever isPrivateAvatar says; a picture gives "image" when
  // isPrivateAvatar is set and "public" otherwise.
  const char* avatarType = !isBinaryData() ? "url" : isPrivateAvatar() ? "image" : "public";
  // Both forms are Base64-encoded, the address included, while avatarhash is the MD5 of the raw
  // bytes, not of the Base64 text.
  return renderDocument(
      identity(gameCode(), seqUserId(), seqDeviceId(), sessionKey()) +
      Lines{{"avatartype", avatarType}, {"avatar", *base64}, {"avatarhash", utilities::getMD5(*bytes)}});
}

LumoMainRequestAccountInfoModify::LumoMainRequestAccountInfoModify() : LumoMainRequest(kMainAccountInfoModify) {
  // All five slots start filled, so a caller that sets only modifyType and modifyValue1 still
  // sends "NOT" in slots 2 to 5.
  setModifyValue1("NOT");
  setModifyValue2("NOT");
  setModifyValue3("NOT");
  setModifyValue4("NOT");
  setModifyValue5("NOT");
}

std::string LumoMainRequestAccountInfoModify::getRequestString() const {
  // Only modifyType and modifyValue1 are required; slots 2 to 5 may be unset.
  if (!allSet({&gameCode(), &seqUserId(), &seqDeviceId(), &sessionKey(), &modifyType(), &modifyValue1()})) return "";
  // A value a caller cleared is sent empty; every caller passes "NOT" for a slot it does not use.
  return renderDocument(identity(gameCode(), seqUserId(), seqDeviceId(), sessionKey()) +
                        Lines{{"modifytype", *modifyType()},
                              {"modifyvalue1", *modifyValue1()},
                              {"modifyvalue2", modifyValue2().value_or("")},
                              {"modifyvalue3", modifyValue3().value_or("")},
                              {"modifyvalue4", modifyValue4().value_or("")},
                              {"modifyvalue5", modifyValue5().value_or("")}});
}

std::string LumoMainRequestFeaturedInfo::getRequestString() const {
  if (!allSet({&lastupdatedate(), &appId()})) return "";
  // Carries no identity; lastupdatedate precedes appid.
  return renderDocument({{"lastupdatedate", *lastupdatedate()}, {"appid", *appId()}});
}

std::string LumoMainRequestFeaturedInfoGameList::getRequestString() const {
  if (!allSet({&gameItem(), &appId()})) return "";
  // The element order, appid then gameitem, differs from the check order; only the rendering order
  // reaches the document.
  return renderDocument({{"appid", *appId()}, {"gameitem", *gameItem()}});
}

std::string LumoMainRequestPublicAvatarList::getRequestString() const {
  // This request and the two below carry only appid and no identity.
  if (!appId()) return "";
  return renderDocument({{"appid", *appId()}});
}

std::string LumoMainRequestPortalRSS::getRequestString() const {
  if (!appId()) return "";
  return renderDocument({{"appid", *appId()}});
}

std::string LumoMainRequestLumoNews::getRequestString() const {
  if (!appId()) return "";
  return renderDocument({{"appid", *appId()}});
}

std::string LumoMainRequestUpdate::getRequestString() const {
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &lastupdatedate(), &appId()})) return "";
  // Identity lines first, then lastupdatedate and appid.
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"lastupdatedate", *lastupdatedate()}, {"appid", *appId()}});
}

std::string LumoMainRequestStatusChange::getRequestString() const {
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &status()})) return "";
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) + Lines{{"status", *status()}});
}

std::string LumoMainRequestFriendRequest::getRequestString() const {
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &opponentuid(), &requestfrom()})) return "";
  // Both extra fields are required and follow the identity in this order.
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"opponentuid", *opponentuid()}, {"requestfrom", *requestfrom()}});
}

std::string LumoMainRequestFriendRequestAction::getRequestString() const {
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &opponentuid(), &action()})) return "";
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"opponentuid", *opponentuid()}, {"action", *action()}});
}

std::string LumoMainRequestFriendRequestInvite::getRequestString() const {
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &email(), &appId()})) return "";
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"email", *email()}, {"appid", *appId()}});
}

std::string LumoMainRequestFriendRequestList::getRequestString() const {
  // The four identity lines are the whole body.
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey()})) return "";
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()));
}

std::string LumoMainRequestFriendSearch::getRequestString() const {
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &requestfrom(), &keyword()})) return "";
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"requestfrom", *requestfrom()}, {"keyword", *keyword()}});
}

std::string LumoMainRequestFriendRegisterAccount::getRequestString() const {
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &requestfrom(), &account()})) return "";
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"requestfrom", *requestfrom()}, {"account", *account()}});
}

std::string LumoMainRequestUserProfile::getRequestString() const {
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &opponentuid()})) return "";
  // The two counters are never checked and are always written, as decimal text after opponentuid.
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"opponentuid", *opponentuid()},
                              {"gamescount", decimal(gamescount())},
                              {"friendscount", decimal(friendscount())}});
}

std::string LumoMainRequestFriendList::getRequestString() const {
  // friendtype is required while count and offset are not; the counters sit between opponentuid
  // and friendtype.
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &opponentuid(), &friendType()})) return "";
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"opponentuid", *opponentuid()},
                              {"count", decimal(count())},
                              {"offset", decimal(offset())},
                              {"friendtype", *friendType()}});
}

std::string LumoMainRequestGameFriendList::getRequestString() const {
  if (!allSet({&gameindex(), &uid(), &did(), &sessionKey(), &gameitem()})) return "";
  // Here gameitem comes after the two counters.
  return renderDocument(identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"count", decimal(count())}, {"offset", decimal(offset())}, {"gameitem", *gameitem()}});
}

std::string LumoMainRequestUploadData::getRequestString() const {
  // data must be present, but an empty string passes. If Base64 encoding fails, the document is
  // still rendered with an empty data element, whereas the private avatar request returns nothing
  // in that case.
  if (!allSet({&appId(), &uid(), &did(), &sessionKey(), &dataId()}) || !data()) return "";
  return renderDocument({{"appid", *appId()},
                         {"uid", *uid()},
                         {"did", *did()},
                         {"sessionkey", *sessionKey()},
                         {"dataid", *dataId()},
                         {"data", utilities::base64Encode(*data()).value_or("")}});
}

std::string LumoMainRequestDownloadData::getRequestString() const {
  // The same fields as upload, in the same order, without data.
  if (!allSet({&appId(), &uid(), &did(), &sessionKey(), &dataId()})) return "";
  return renderDocument(
      {{"appid", *appId()}, {"uid", *uid()}, {"did", *did()}, {"sessionkey", *sessionKey()}, {"dataid", *dataId()}});
}

std::string LumoMainRequestUserGameList::getRequestString() const {
  if (!allSet({&appId(), &gameindex(), &uid(), &did(), &sessionKey(), &opponentuid()})) return "";
  // appid leads, ahead of the identity lines, and the counters come last, after opponentuid.
  return renderDocument(Lines{{"appid", *appId()}} + identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"opponentuid", *opponentuid()},
                              {"count", decimal(count())},
                              {"offset", decimal(offset())}});
}

std::string LumoMainRequestGameList::getRequestString() const {
  if (!allSet({&appId(), &gameindex(), &uid(), &did(), &sessionKey(), &gameitems()})) return "";
  // appid leads here too, and gameitems is the only element after the identity.
  return renderDocument(Lines{{"appid", *appId()}} + identity(gameindex(), uid(), did(), sessionKey()) +
                        Lines{{"gameitems", *gameitems()}});
}

}  // namespace lumo
