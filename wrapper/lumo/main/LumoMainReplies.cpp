// The main replies' elements: the account fields of the account replies, the games of the game
// lists, the users of the friend, profile, request-list, search and update replies with the
// logged-in user's lists kept in step, the public-avatar catalogue, and the single fields of the
// news, feed, status and store replies. While it reads, the parser registers the records in the
// shared registries, so that the screens find both the response and the refreshed registries when
// the reply reaches them.
#include <memory>

#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoReplyParser.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoMainRecords.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/string_folding.h"

namespace lumo {
namespace {

using E = LumoElement;

// "Empty gives none": an empty text stores no value.
Text noneIfEmpty(const std::string& text) { return text.empty() ? Text() : Text(text); }

// Maps a status word from a search, profile or request reply to a relationship constant. Any other
// word, including a missing one, gives kRelationshipUnknown; for example "added" gives
// kRelationshipFriends. endStatus uses it for the search and profile replies.
int32_t relationshipOf(const std::string& status) {
  if (status == "none") return kRelationshipNone;
  if (status == "me") return kRelationshipMe;
  if (status == "request") return kRelationshipRequest;
  if (status == "requested") return kRelationshipRequested;
  if (status == "added") return kRelationshipFriends;
  return kRelationshipUnknown;
}

// Adds the user to the shared user registry and returns whatever the registry's add gives back.
// The result is null when there is no registry or no user. Only endFriendRequest looks at the
// result, and only as a yes/no, to drop a request that did not register.
std::shared_ptr<LumoUser> registered(const std::shared_ptr<LumoUser>& user) {
  auto users = LumoUsers::sharedUsers();
  return users && user ? users->add(user) : nullptr;
}

// The five game replies: `f` gets the response as the class that holds `games` and `game`.
template <class F>
bool withGameReply(LumoResponse& response, F&& f) {
  // The cast relies on each reply type being the class named here. game_list, user_game_list and
  // friend_profile replies all share LumoMainResponseGameList's `games`/`game` members. For any
  // other reply, nothing is called and false is returned, so callers can treat the element as not
  // belonging to a game.
  switch (response.type()) {
    case kMainFeaturedInfo: f(static_cast<LumoMainResponseFeaturedInfo&>(response)); return true;
    case kMainFeaturedInfoGameList: f(static_cast<LumoMainResponseFeaturedInfoGameList&>(response)); return true;
    case kMainGameList:
    case kMainUserGameList:
    case kMainUserProfile: f(static_cast<LumoMainResponseGameList&>(response)); return true;
    default: return false;
  }
}

// The five replies that read `friend` records.
template <class F>
bool withFriendReply(LumoResponse& response, F&& f) {
  // `f` is generic and is instantiated for all five classes. That is why the callers guard
  // class-specific members with `if constexpr (requires ...)` instead of testing the type again.
  switch (response.type()) {
    case kMainUserProfile: f(static_cast<LumoMainResponseUserProfile&>(response)); return true;
    case kMainFriendList: f(static_cast<LumoMainResponseFriendList&>(response)); return true;
    case kMainGameFriendList: f(static_cast<LumoMainResponseGameFriendList&>(response)); return true;
    case kMainFriendRequest: f(static_cast<LumoMainResponseFriendRequest&>(response)); return true;
    case kMainFriendRequestAction: f(static_cast<LumoMainResponseFriendRequestAction&>(response)); return true;
    default: return false;
  }
}

// The record that receives a user field in the six record replies; null outside a record. The
// response holds it.
LumoUser* userRecord(LumoResponse& response) {
  // In a profile reply, user fields go to the profile's own user until the `friends` list has been
  // started. After that they go to the friend being read, and they go nowhere once that friend has
  // been closed and its slot cleared. Replies not listed here have no user record, so endUserField
  // ignores their user fields.
  switch (response.type()) {
    case kMainFriendRequestList: return static_cast<LumoMainResponseFriendRequestList&>(response).request().get();
    case kMainFriendSearch: return static_cast<LumoMainResponseFriendSearch&>(response).registeredUser().get();
    case kMainUserProfile: {
      auto& r = static_cast<LumoMainResponseUserProfile&>(response);
      return (r.friends() ? r.friendUser() : r.user()).get();
    }
    case kMainFriendList: return static_cast<LumoMainResponseFriendList&>(response).friendUser().get();
    case kMainGameFriendList: return static_cast<LumoMainResponseGameFriendList&>(response).friendUser().get();
    case kMainUpdate: return static_cast<LumoMainResponseUpdate&>(response).friendupdate().get();
    default: return nullptr;
  }
}

// Main-module events 0x1007-0x1009 for one user: the extended callback gets a one-user record
// that lives for the call only.
void raiseUserEvent(int32_t event, const LumoUser& user) {
  // Nothing happens without a manager, a main module or a callback registered for this event. The
  // zero-initialized record leaves the message null and the reserved word 0. One user fits the
  // declared `users[1]`, so the stack record needs no extra room.
  auto manager = LumoManager::shared();
  LumoMainModule* main = manager ? manager->main() : nullptr;
  if (!main || !main->getLumoEventCallback(event)) return;
  LumoUserListEventData record{};
  record.count = 1;
  record.users[0].uniqueUserId = user.uniqueIdValue();
  main->fireEvent(event, &record);
}

// The logged-in user's own record. A reply that names it among the friends or requests is not
// followed into the user's own lists: a user is never its own friend (nor would the record let go
// of itself again).
bool isLoggedInUser(const std::shared_ptr<LumoUser>& user) {
  // Compares unique ids rather than record identity, so a separate record for the same user still
  // counts as the logged-in user. The result is false when nobody is logged in or the user is
  // null.
  auto me = LumoUserMe::me();
  return me && user && me->uniqueId() == user->uniqueId();
}

// Brings the logged-in user's friend and request lists in line with what a search or a profile
// says of a user.
void refineCachedListsWithStatus(const std::string& status, const std::shared_ptr<LumoUser>& user,
                                 const Text& friendtype) {
  // Trace for status "added" on a user not yet a friend: the user is marked offline, inserted at
  // the front of the friend list, flagged as having played the current game only for friendtype
  // "game_friends", and event 0x1007 fires. Each of the three lists is then brought into line with
  // the status independently, so one status can add to one list and remove from the others.
  auto me = LumoUserMe::me();
  if (!me || !user || isLoggedInUser(user)) return;
  if (status == "added") {
    if (!me->findFriend(user.get())) {
      user->setOnline(kOnlineOff);
      me->addFriend_atIndex_hasPlayedCurrentGame(user, 0, friendtype == "game_friends");
      raiseUserEvent(0x1007, *user);
    }
  } else {
    // Every status other than "added" sets the online state to unknown, even for a user who was
    // not a friend. Event 0x1008 fires only when a friend entry was actually removed.
    user->setOnline(kOnlineUnknown);
    if (auto found = me->findFriend(user.get())) {
      me->removeFriend(found.get());
      raiseUserEvent(0x1008, *user);
    }
  }
  // The outgoing-request list changes silently, unlike the requested list below, which raises
  // 0x1009 only when the user is newly added.
  if (status == "request") {
    if (!me->findFriendRequest(user.get())) me->addFriendRequest(user);
  } else if (auto found = me->findFriendRequest(user.get())) {
    me->removeFriendRequest(found.get());
  }
  if (status == "requested") {
    if (!me->findFriendRequested(user.get())) {
      me->addFriendRequested(user);
      raiseUserEvent(0x1009, *user);
    }
  } else if (auto found = me->findFriendRequested(user.get())) {
    me->removeFriendRequested(found.get());
  }
}


// The account fields that main replies set directly on their response.
bool endAccountField(LumoResponse& response, LumoElement element, const std::string& text) {
  // This is tried before anything else in didEndElement, so in these three replies an element such
  // as `uid`, `nickname`, `comment` or `privavatar` is stored on the response and never reaches a
  // user or game record. A `true` result ends the element; an element these replies do not list
  // falls through.
  switch (response.type()) {
    case kMainAccountInfo: {
      auto& r = static_cast<LumoMainResponseAccountInfo&>(response);
      switch (element) {
        case E::kUid: r.setUid(text); return true;
        case E::kEmail: r.setEmail(text); return true;
        case E::kNickname: r.setNickname(text); return true;
        case E::kPhonenumber: r.setPhonenumber(text); return true;
        case E::kCountry: r.setCountry(text); return true;
        case E::kCash: r.setCash(text); return true;
        case E::kBirthday: r.setBirthday(text); return true;
        case E::kAuth: r.setAuth(text); return true;
        case E::kGender: r.setGender(text); return true;
        case E::kBloodtype: r.setBloodtype(text); return true;
        case E::kComment: r.setComment(text); return true;
        default: return false;
      }
    }
    case kMainModifyPublicAvatar: {
      auto& r = static_cast<LumoMainResponseModifyPublicAvatar&>(response);
      if (element == E::kPubavatar) r.setPublicAvatarUrl(text);
      else if (element == E::kPrivavatar) r.setPrivateAvatarUrl(text);
      else return false;
      return true;
    }
    case kMainModifyPrivateAvatar: {
      auto& r = static_cast<LumoMainResponseModifyPrivateAvatar&>(response);
      if (element == E::kAvatartype) r.setAvatarType(text);
      else if (element == E::kPrivavatar) r.setAvatarUrl(text);
      else return false;
      return true;
    }
    default: return false;
  }
}

// The fields of the game being read.
bool endGameField(LumoResponse& response, LumoElement element, const std::string& text) {
  // For featured_info, `largelist`, `smalllist` and `gamelist` are stored on the response before
  // any game is looked up, so they apply even outside a `game`. A field arriving when no game is
  // open returns false, which lets didEndElement offer it to the user record instead.
  const int32_t type = response.type();
  const bool featured = type == kMainFeaturedInfo || type == kMainFeaturedInfoGameList;
  if (type == kMainFeaturedInfo) {
    auto& r = static_cast<LumoMainResponseFeaturedInfo&>(response);
    if (element == E::kLargelist) return r.setLargelist(text), true;
    if (element == E::kSmalllist) return r.setSmalllist(text), true;
    if (element == E::kGamelist) return r.setGamelist(text), true;
  }
  std::shared_ptr<LumoGame> game;
  if (!withGameReply(response, [&](auto& r) { game = r.game(); })) return false;
  if (!game) return false;  // a field outside its record writes to no record
  switch (element) {
    // Only featured_info_game_list turns an empty name into none. For example, an empty `gamename`
    // becomes none there but stays an empty string in a game_list reply.
    case E::kGamename: game->setGameName(type == kMainFeaturedInfoGameList ? noneIfEmpty(text) : Text(text)); return true;
    // In non-featured replies the image and tag fields are consumed (true) but not stored, so they
    // cannot fall through to a user record.
    case E::kLargeimageurl:
      if (featured) game->setLargeImageUrl(noneIfEmpty(text));
      return true;
    case E::kSmallimageurl:
      if (featured) game->setSmallImageUrl(noneIfEmpty(text));
      return true;
    case E::kTag:
      if (featured) game->setTags(noneIfEmpty(text));
      return true;
    case E::kIconimageurl: game->setIconImageUrl(noneIfEmpty(text)); return true;
    case E::kLinkurl: game->setLinkUrl(noneIfEmpty(text)); return true;
    // `linkmobile` fills the description address in every game reply. `descriptionurl` fills it
    // only outside the featured replies, so in those whichever of the two closes last wins.
    case E::kLinkmobile: game->setDescriptionUrl(noneIfEmpty(text)); return true;
    case E::kDescriptionurl:
      if (!featured) game->setDescriptionUrl(text);
      return true;
    case E::kPaid: game->setListOfPaid(noneIfEmpty(text)); return true;
    case E::kAllgame: game->setListOfAllGames(noneIfEmpty(text)); return true;
    case E::kPublisher: game->setPublisher(text); return true;
    default: return false;
  }
}

// The fields of the user record being read (uid, nickname, country, avatars, comment, gender,
// blood type).
bool endUserField(LumoResponse& response, LumoElement element, const std::string& text) {
  // The first switch limits this to the eight user fields. Anything else returns false, as does a
  // field with no open record (see userRecord).
  const int32_t type = response.type();
  switch (element) {
    case E::kUid:
    case E::kNickname:
    case E::kCountry:
    case E::kPubavatar:
    case E::kPrivavatar:
    case E::kComment:
    case E::kGender:
    case E::kBloodtype: break;
    default: return false;
  }
  auto user = userRecord(response);
  if (!user) return false;
  // The profile's own user is the one read before the `friends` list starts. Gender and blood type
  // are kept only for that user, not for its friends.
  const bool profileUser = type == kMainUserProfile && !static_cast<LumoMainResponseUserProfile&>(response).friends();
  switch (element) {
    case E::kUid:
      // Only search records take their id from a `uid` element, replacing the placeholder id they
      // were created with. The other records got their id from the `uid` attribute when they
      // started.
      if (type == kMainFriendSearch) user->setUniqueId(text);
      return true;
    case E::kNickname: user->setUsername(text); return true;
    case E::kCountry:
      if (type == kMainUserProfile || type == kMainFriendList || type == kMainGameFriendList) user->setCountry(text);
      return true;
    case E::kPubavatar: user->setPubAvatarUrl(text); return true;
    case E::kPrivavatar: user->setPrivAvatarUrl(text); return true;
    case E::kComment: user->setComment(text); return true;
    case E::kGender:
      if (profileUser) user->setGender(genderCodeOf(Text(text)));
      return true;
    case E::kBloodtype:
      // The profile's user holds the blood code ("A" 1, "B" 2, "O" 3, "AB" 4, else 0).
      if (profileUser) user->setBlood(bloodCodeOf(Text(text)));
      return true;
    default: return false;
  }
}

// Only profile, game_list and user_game_list replies register their games in the shared game
// registry; the featured replies leave their games unregistered. A user_game_list about the
// logged-in user also adds each game to that user's own games, in the reply's order.
void endGames(LumoResponse& response) {
  const int32_t type = response.type();
  if (type != kMainUserProfile && type != kMainGameList && type != kMainUserGameList) return;
  auto& r = static_cast<LumoMainResponseGameList&>(response);
  auto registry = LumoGames::sharedGames();
  if (!r.games() || !registry) return;
  std::shared_ptr<LumoUserMe> me;
  if (type == kMainUserGameList && isLoggedInUser(static_cast<LumoMainResponseUserGameList&>(response).user()))
    me = LumoUserMe::me();
  for (const auto& game : *r.games()) {
    registry->add(game);
    if (me) me->addGame(game);
  }
}

// A profile builds a fresh user record from the id without consulting the registry; it gets
// registered when the `friends` list ends. friend_list and user_game_list reuse the registered
// record, and keep their current user when the id is unknown.
void endOpponentUid(LumoResponse& response, const std::string& text) {
  switch (response.type()) {
    case kMainFriendRequest: static_cast<LumoMainResponseFriendRequest&>(response).setOpponentuid(text); break;
    case kMainFriendRequestAction:
      static_cast<LumoMainResponseFriendRequestAction&>(response).setOpponentuid(text);
      break;
    case kMainUserProfile:
      static_cast<LumoMainResponseUserProfile&>(response).setUser(LumoUser::userWithUniqueId(text));
      break;
    case kMainFriendList:
    case kMainUserGameList: {
      auto users = LumoUsers::sharedUsers();
      auto user = users ? users->findFromUniqueId(text) : nullptr;
      if (!user) break;  // the user the reply is about stays as it was
      if (response.type() == kMainFriendList) static_cast<LumoMainResponseFriendList&>(response).setUser(user);
      else static_cast<LumoMainResponseUserGameList&>(response).setUser(user);
      break;
    }
    default: break;
  }
}

// For an update, the type goes onto the `friendupdate` currently being read; outside one it is
// dropped.
void endFriendType(LumoResponse& response, const std::string& text) {
  switch (response.type()) {
    case kMainFriendList: static_cast<LumoMainResponseFriendList&>(response).setFriendtype(text); break;
    case kMainFriendRequest: static_cast<LumoMainResponseFriendRequest&>(response).setFriendtype(text); break;
    case kMainFriendRequestAction:
      static_cast<LumoMainResponseFriendRequestAction&>(response).setFriendtype(text);
      break;
    case kMainFriendSearch: static_cast<LumoMainResponseFriendSearch&>(response).setFriendtype(text); break;
    case kMainUserProfile: static_cast<LumoMainResponseUserProfile&>(response).setFriendtype(text); break;
    case kMainUpdate:
      if (auto update = static_cast<LumoMainResponseUpdate&>(response).friendupdate()) update->setFriendtype(text);
      break;
    default: break;
  }
}

// Every branch clears the friend slot once the friend closes, so fields that follow cannot write
// into a finished record. The `requires` guards make each generic lambda act only for the classes
// that have the members it uses.
void endFriend(LumoResponse& response) {
  const int32_t type = response.type();
  if (type == kMainUserProfile || type == kMainGameFriendList) {
    withFriendReply(response, [](auto& r) {
      if constexpr (requires { r.friends(); }) {
        if (auto user = r.friendUser()) {
          registered(user);
          if (r.friends()) r.friends()->push_back(user);
        }
        r.setFriendUser(nullptr);
      }
    });
    return;
  }
  // A friend list clears the friend type after each friend, so every friend is judged only by the
  // `friendtype` inside its own record.
  if (type == kMainFriendList) {
    auto& r = static_cast<LumoMainResponseFriendList&>(response);
    if (auto user = r.friendUser()) {
      registered(user);
      if (r.friends()) r.friends()->push_back(user);
      // (isLoggedInUser of both, with the logged-in user asked for once)
      auto me = LumoUserMe::me();
      // The friend is copied into the logged-in user's friends only when the list is about the
      // logged-in user and the friend is someone else. `wasFriend` reports whether the user was
      // already there, and only a new friend is marked offline.
      if (me && r.user() && me->uniqueId() == r.user()->uniqueId() && me->uniqueId() != user->uniqueId()) {
        bool wasFriend = false;
        me->addFriend_hasPlayedCurrentGame(user, r.friendtype() == "game_friends", wasFriend);
        if (!wasFriend) user->setOnline(kOnlineOff);
        user->setRelationship(kRelationshipFriends);
      }
    }
    r.setFriendtype(std::nullopt);
    r.setFriendUser(nullptr);
    return;
  }
  // A friend record inside a request or action reply means the other user is now a friend. It goes
  // to the front of the logged-in user's friends, marked offline if it was not one before. The
  // relationship is set to friends whether or not a logged-in user exists.
  if (type == kMainFriendRequest || type == kMainFriendRequestAction) {
    withFriendReply(response, [](auto& r) {
      if constexpr (requires { r.opponentuid(); }) {
        if (auto user = r.friendUser()) {
          registered(user);
          if (auto me = LumoUserMe::me(); me && !isLoggedInUser(user)) {
            if (!me->findFriend(user.get())) user->setOnline(kOnlineOff);
            me->addFriend_atIndex_hasPlayedCurrentGame(user, 0, r.friendtype() == "game_friends");
          }
          user->setRelationship(kRelationshipFriends);
        }
        r.setFriendtype(std::nullopt);
        r.setFriendUser(nullptr);
      }
    });
  }
}

// In a request list the relationship is "request" or "requested", and any other word gives
// unknown. A request that is also in the logged-in user's friends is dropped from the friends
// without an event. Search and profile replies also resynchronize the cached lists through
// refineCachedListsWithStatus.
void endStatus(LumoResponse& response, const std::string& text) {
  switch (response.type()) {
    case kMainFriendRequestList: {
      auto request = static_cast<LumoMainResponseFriendRequestList&>(response).request();
      if (!request) break;
      request->setRelationship(text == "request" ? kRelationshipRequest
                               : text == "requested" ? kRelationshipRequested
                                                     : kRelationshipUnknown);
      auto me = LumoUserMe::me();
      if (me && !isLoggedInUser(request) && me->findFriend(request.get())) me->removeFriend(request.get());
      break;
    }
    case kMainFriendSearch: {
      auto& r = static_cast<LumoMainResponseFriendSearch&>(response);
      if (!r.registeredUser()) break;
      r.registeredUser()->setRelationship(relationshipOf(text));
      refineCachedListsWithStatus(text, r.registeredUser(), r.friendtype());
      break;
    }
    case kMainUserProfile: {
      auto& r = static_cast<LumoMainResponseUserProfile&>(response);
      if (!r.user()) break;
      r.user()->setRelationship(relationshipOf(text));
      refineCachedListsWithStatus(text, r.user(), r.friendtype());
      break;
    }
    case kMainStatusChange: static_cast<LumoMainResponseStatusChange&>(response).setStatus(text); break;
    default: break;
  }
}

// A category of the reply whose twin the shared catalogue holds takes over the pictures of the
// avatars whose address has not changed; a changed address keeps the reply's address and no
// picture, so that the new picture is fetched.
void endCategory(LumoMainResponsePublicAvatarList& r) {
  // An avatar is matched in the cached category with `find`. Its picture is copied only when both
  // addresses compare equal: for example, the same address keeps the cached picture, while a
  // changed address leaves the picture empty. The category then joins the reply's catalogue, and
  // the slot is cleared for the next category.
  auto category = r.category();
  if (!category) return;
  auto shared = LumoPublicAvatars::publicAvatarManager();
  if (auto cached = shared ? shared->findCategory(category) : nullptr) {
    for (size_t i = 0; i < category->count(); ++i) {
      auto avatar = category->avatarAtIndex(i);
      auto old = avatar ? cached->find(avatar.get()) : nullptr;
      if (old && old->url() == avatar->url()) avatar->setImage(old->image());
    }
  }
  if (r.avatars()) r.avatars()->addCategory(category);
  r.setCategory(nullptr);
}

// Only a request that registered and whose status set request or requested goes into one of the
// two lists. Any other is dropped, and the slot is cleared either way.
void endFriendRequest(LumoMainResponseFriendRequestList& r) {
  auto request = r.request();
  if (request && registered(request) && r.requests()) {
    if (request->relationship() == kRelationshipRequest) r.requests()->request().push_back(request);
    else if (request->relationship() == kRelationshipRequested) r.requests()->requested().push_back(request);
  }
  r.setRequest(nullptr);
}

// The slot is cleared before anything else, so a later element cannot write into this update.
// `updatetype` must already have been read when `friendupdate` closes; an unknown or missing type
// discards the update.
void endFriendUpdate(LumoMainResponseUpdate& r) {
  auto update = r.friendupdate();
  r.setFriendupdate(nullptr);
  if (!update) return;
  // Each list is created on its first update and then extended, so the updates keep the reply's
  // order.
  auto append = [&](const std::shared_ptr<LumoUserUpdateList>& list, void (LumoMainResponseUpdate::*set)(
                                                                          std::shared_ptr<LumoUserUpdateList>)) {
    auto target = list ? list : std::make_shared<LumoUserUpdateList>();
    target->push_back(update);
    (r.*set)(target);
  };
  if (r.updatetype() == "friend_add") {
    append(r.addedfriends(), &LumoMainResponseUpdate::setAddedfriends);
  } else if (r.updatetype() == "friend_remove") {
    append(r.removedfriends(), &LumoMainResponseUpdate::setRemovedfriends);
  } else if (r.updatetype() == "friend_request") {
    append(r.requestedfriends(), &LumoMainResponseUpdate::setRequestedfriends);
    // The floating icon, when it is on screen, shows its new-item mark and blinks it.
    if (auto manager = LumoManager::shared()) {
      // Each `friend_request` update raises the manager's new-request count by one. For example,
      // three such updates in one reply add 3.
      manager->setNumberOfNewRequests(manager->numberOfNewRequests() + 1);
      manager->showIconNew();
    }
  }
}

// One instance serves every main reply type. Start tags create the containers and the record being
// read; end tags fill in fields and move each finished record into its container, clearing its
// slot.
class MainReplies : public LumoReplyFamily {
 public:
  void didStartElement(LumoReplyParser& parser, LumoElement element,
                       const foundation::XMLAttributes& attributes) override {
    LumoResponse& response = *parser.response();
    auto attribute = [&](const char* name) { return LumoReplyParser::attribute(attributes, name); };
    // Reads an integer attribute through the parser's integerValue; a missing attribute is passed
    // on as an empty text.
    auto count = [&](const char* name) { return LumoReplyParser::integerValue(attribute(name).value_or("")); };
    const int32_t type = response.type();
    switch (element) {
      // A new `games` element replaces any earlier list. Only the game-list class has a total
      // count, and only non-featured replies set it.
      case E::kGames:
        withGameReply(response, [&](auto& r) {
          r.setGames(std::make_shared<LumoGameList>());
          if constexpr (requires { r.setAll_games_count(0); }) {
            if (type != kMainFeaturedInfo && type != kMainFeaturedInfoGameList) r.setAll_games_count(count("count"));
          }
        });
        break;
      // A `game` that is still open when another starts is replaced without being added to the
      // list.
      case E::kGame:
        withGameReply(response, [&](auto& r) {
          auto game = LumoGame::game();
          game->setGameCode(attribute("gameindex"));
          r.setGame(game);
        });
        break;
      // The total counts come from attributes and are per type: friend_list carries two separate
      // counts, the other two replies one.
      case E::kFriends:
        if (type == kMainUserProfile) {
          auto& r = static_cast<LumoMainResponseUserProfile&>(response);
          r.setFriends(std::make_shared<LumoUserList>());
          r.setAll_friends_count(count("count"));
        } else if (type == kMainFriendList) {
          auto& r = static_cast<LumoMainResponseFriendList&>(response);
          r.setFriends(std::make_shared<LumoUserList>());
          r.setAll_game_friends_count(count("game_friends_count"));
          r.setAll_other_friends_count(count("other_friends_count"));
        } else if (type == kMainGameFriendList) {
          auto& r = static_cast<LumoMainResponseGameFriendList&>(response);
          r.setFriends(std::make_shared<LumoUserList>());
          r.setAll_friends_count(count("count"));
        }
        break;
      case E::kFriend:
        // The friend record is created from the `uid` attribute, which is why endUserField ignores
        // a later `uid` element for these replies.
        withFriendReply(response, [&](auto& r) { r.setFriendUser(LumoUser::userWithUniqueId(attribute("uid"))); });
        break;
      case E::kCategories:
        if (type == kMainPublicAvatarList)
          static_cast<LumoMainResponsePublicAvatarList&>(response).setAvatars(LumoPublicAvatars::create());
        break;
      case E::kCategory:
        if (type == kMainPublicAvatarList)
          static_cast<LumoMainResponsePublicAvatarList&>(response).setCategory(
              LumoPublicAvatarCategory::categoryWithName(attribute("name")));
        break;
      case E::kPubavatar:
        if (type == kMainPublicAvatarList)
          static_cast<LumoMainResponsePublicAvatarList&>(response).setAvatar(
              LumoPublicAvatar::avatarWithName(attribute("name")));
        break;
      case E::kFriendrequests:
        if (type == kMainFriendRequestList)
          static_cast<LumoMainResponseFriendRequestList&>(response).setRequests(LumoFriendRequests::create());
        break;
      case E::kFriendrequest:
        if (type == kMainFriendRequestList)
          static_cast<LumoMainResponseFriendRequestList&>(response).setRequest(
              LumoUser::userWithUniqueId(attribute("uid")));
        break;
      case E::kRegisteredusers:
        if (type == kMainFriendSearch)
          static_cast<LumoMainResponseFriendSearch&>(response).setRegisteredUsers(
              std::make_shared<LumoSearchedUsers>());
        break;
      case E::kRegistereduser:
        if (type == kMainFriendSearch) {
          auto& r = static_cast<LumoMainResponseFriendSearch&>(response);
          // A search record starts with the placeholder id, and its `uid` element replaces it
          // later. It is filed under its `keyword` attribute, and a later record with the same
          // keyword replaces it in the map.
          auto user = LumoUser::userWithUniqueId(std::string(kNonMemberUniqueId));
          r.setRegisteredUser(user);
          // Without a keyword the user is still read and registered, but found under none.
          auto keyword = attribute("keyword");
          if (keyword && r.registeredUsers()) (*r.registeredUsers())[*keyword] = user;
        }
        break;
      case E::kFriendupdate:
        if (type == kMainUpdate)
          static_cast<LumoMainResponseUpdate&>(response).setFriendupdate(
              LumoUserUpdate::userWithUniqueId(attribute("uid")));
        break;
      default: break;
    }
  }

  // Order of handling: account fields first, then the element-specific cases, then game fields,
  // then user fields. Only the cases that `break` fall through, which is `pubavatar` outside an
  // avatar list and `linkurl` outside the news reply.
  void didEndElement(LumoReplyParser& parser, LumoElement element) override {
    LumoResponse& response = *parser.response();
    const std::string& text = parser.text();
    const int32_t type = response.type();
    if (endAccountField(response, element, text)) return;
    switch (element) {
      case E::kGame:
        withGameReply(response, [](auto& r) {
          if (r.game() && r.games()) r.games()->push_back(r.game());
          r.setGame(nullptr);
        });
        return;
      case E::kGames: endGames(response); return;
      case E::kOpponentuid: endOpponentUid(response, text); return;
      case E::kFriendtype: endFriendType(response, text); return;
      case E::kFriend: endFriend(response); return;
      case E::kFriends:
        // The profile's user is registered when its `friends` list closes. A profile reply without
        // a `friends` element does not register it here.
        if (type == kMainUserProfile) registered(static_cast<LumoMainResponseUserProfile&>(response).user());
        return;
      case E::kStatus: endStatus(response, text); return;
      case E::kPubavatar:
        if (type == kMainPublicAvatarList) {
          auto& r = static_cast<LumoMainResponsePublicAvatarList&>(response);
          // The avatar's address is the element's text. An avatar outside any category gets its
          // address but is not kept anywhere.
          if (r.avatar()) {
            r.avatar()->setUrl(text);
            if (r.category()) r.category()->add(r.avatar());
          }
          r.setAvatar(nullptr);
          return;
        }
        break;
      case E::kCategory:
        if (type == kMainPublicAvatarList) endCategory(static_cast<LumoMainResponsePublicAvatarList&>(response));
        return;
      case E::kFriendrequest:
        if (type == kMainFriendRequestList) endFriendRequest(static_cast<LumoMainResponseFriendRequestList&>(response));
        return;
      case E::kFriendrequests:
        if (type == kMainFriendRequestList) {
          auto& r = static_cast<LumoMainResponseFriendRequestList&>(response);
          auto me = LumoUserMe::me();
          // The logged-in user's request and requested lists are replaced as a whole by the
          // reply's lists. Requests that are absent from the reply are therefore dropped.
          if (me && r.requests()) {
            me->setFriendRequest(r.requests()->request());
            me->setFriendRequested(r.requests()->requested());
          }
        }
        return;
      case E::kRegistereduser:
        if (type == kMainFriendSearch) {
          // The search record is registered when it closes, and its slot is cleared so the next
          // record's fields cannot reach it.
          auto& r = static_cast<LumoMainResponseFriendSearch&>(response);
          registered(r.registeredUser());
          r.setRegisteredUser(nullptr);
        }
        return;
      case E::kRequestfrom:
        if (type == kMainFriendSearch)
          static_cast<LumoMainResponseFriendSearch&>(response).setRequestFrom(noneIfEmpty(text));
        return;
      case E::kActivefriends:
        // The active friends arrive as one text separated by `|`, and foldStringWithCharacterSet
        // splits it into the list.
        if (type == kMainUpdate)
          static_cast<LumoMainResponseUpdate&>(response).setActivefriends(
              std::make_shared<std::vector<std::string>>(utilities::foldStringWithCharacterSet(text, "|")));
        return;
      case E::kUpdatetype:
        if (type == kMainUpdate) static_cast<LumoMainResponseUpdate&>(response).setUpdatetype(text);
        return;
      case E::kFriendupdate:
        if (type == kMainUpdate) endFriendUpdate(static_cast<LumoMainResponseUpdate&>(response));
        return;
      case E::kFeedurl:
        if (type == kMainPortalRSS) static_cast<LumoMainResponsePortalRSS&>(response).setFeedurl(text);
        return;
      case E::kNewsimageurl:
        if (type == kMainLumoNews) static_cast<LumoMainResponseLumoNews&>(response).setNewsimageurl(text);
        return;
      case E::kLinkurl:
        if (type == kMainLumoNews) {
          static_cast<LumoMainResponseLumoNews&>(response).setLinkUrl(text);
          return;
        }
        break;
      case E::kAction:
        if (type == kMainFriendRequestAction)
          static_cast<LumoMainResponseFriendRequestAction&>(response).setAction(text);
        return;
      case E::kDataid:
        if (type == kMainDownloadData) static_cast<LumoMainResponseDownloadData&>(response).setDataId(text);
        return;
      case E::kData:
        // The downloaded data is carried as base64 text and stored decoded.
        if (type == kMainDownloadData)
          static_cast<LumoMainResponseDownloadData&>(response).setData(utilities::dataFromBase64String(text));
        return;
      default: break;
    }
    if (endGameField(response, element, text)) return;
    endUserField(response, element, text);
  }
};

}  // namespace

// Exact comparison: "M" gives 1, "F" gives 2, and anything else, including none, gives 0.
int32_t genderCodeOf(const Text& gender) { return gender == "M" ? 1 : gender == "F" ? 2 : 0; }

// Exact comparison, so only the four upper-case words listed give a code; any other text or none
// gives 0.
int32_t bloodCodeOf(const Text& bloodtype) {
  if (bloodtype == "A") return 1;
  if (bloodtype == "B") return 2;
  if (bloodtype == "O") return 3;
  if (bloodtype == "AB") return 4;
  return 0;
}

// Must run before any main reply is parsed, since the parser finds its maker and this family
// through these names. The profile's reply is named "friend_profile". account_info_modify,
// friend_request_invite, friend_register_account and upload_data have no element handled here, so
// this family stores no fields for them.
void registerMainReplyTypes() {
  using P = LumoReplyParser;
  auto family = std::make_shared<MainReplies>();
  P::registerReplyType("account_info", P::makerOf<LumoMainResponseAccountInfo>(), family);
  P::registerReplyType("public_avatar_modify", P::makerOf<LumoMainResponseModifyPublicAvatar>(), family);
  P::registerReplyType("private_avatar_modify", P::makerOf<LumoMainResponseModifyPrivateAvatar>(), family);
  P::registerReplyType("account_info_modify", P::makerOf<LumoMainResponseAccountInfoModify>(), family);
  P::registerReplyType("featured_info", P::makerOf<LumoMainResponseFeaturedInfo>(), family);
  P::registerReplyType("featured_info_game_list", P::makerOf<LumoMainResponseFeaturedInfoGameList>(), family);
  P::registerReplyType("public_avatar_list", P::makerOf<LumoMainResponsePublicAvatarList>(), family);
  P::registerReplyType("portal_rss", P::makerOf<LumoMainResponsePortalRSS>(), family);
  P::registerReplyType("lumo_news", P::makerOf<LumoMainResponseLumoNews>(), family);
  P::registerReplyType("update", P::makerOf<LumoMainResponseUpdate>(), family);
  P::registerReplyType("status_change", P::makerOf<LumoMainResponseStatusChange>(), family);
  P::registerReplyType("friend_request", P::makerOf<LumoMainResponseFriendRequest>(), family);
  P::registerReplyType("friend_request_action", P::makerOf<LumoMainResponseFriendRequestAction>(), family);
  P::registerReplyType("friend_request_invite", P::makerOf<LumoMainResponseFriendRequestInvite>(), family);
  P::registerReplyType("friend_request_list", P::makerOf<LumoMainResponseFriendRequestList>(), family);
  P::registerReplyType("friend_search", P::makerOf<LumoMainResponseFriendSearch>(), family);
  P::registerReplyType("friend_register_account", P::makerOf<LumoMainResponseFriendRegisterAccount>(), family);
  P::registerReplyType("friend_profile", P::makerOf<LumoMainResponseUserProfile>(), family);
  P::registerReplyType("friend_list", P::makerOf<LumoMainResponseFriendList>(), family);
  P::registerReplyType("user_game_list", P::makerOf<LumoMainResponseUserGameList>(), family);
  P::registerReplyType("game_friend_list", P::makerOf<LumoMainResponseGameFriendList>(), family);
  P::registerReplyType("upload_data", P::makerOf<LumoMainResponseUploadData>(), family);
  P::registerReplyType("download_data", P::makerOf<LumoMainResponseDownloadData>(), family);
  P::registerReplyType("game_list", P::makerOf<LumoMainResponseGameList>(), family);
}

}  // namespace lumo
