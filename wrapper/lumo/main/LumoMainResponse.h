#pragma once
// The main protocol's responses, one class per reply type, with the records the reply parser
// builds while it reads: a field named as "being read" holds the record under construction and is
// cleared when the record has gone into its list. Lists exist once their list element has been
// read (the update's three lists only when the reply held an update of their kind).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoProperty.h"
#include "wrapper/lumo/main/LumoMainRequest.h"

namespace lumo {

class LumoUser;
class LumoUserUpdate;
class LumoGame;
class LumoFriendRequests;
class LumoPublicAvatars;
class LumoPublicAvatarCategory;
class LumoPublicAvatar;

using LumoUserList = std::vector<std::shared_ptr<LumoUser>>;
using LumoGameList = std::vector<std::shared_ptr<LumoGame>>;
using LumoUserUpdateList = std::vector<std::shared_ptr<LumoUserUpdate>>;
// A searched keyword (address, account name, social id) and the user found for it.
using LumoSearchedUsers = std::map<std::string, std::shared_ptr<LumoUser>>;

class LumoMainResponse : public LumoResponse {
 protected:
  explicit LumoMainResponse(int32_t type) : LumoResponse(type) {}
};

#define LUMO_MAIN_RESPONSE(Class, code) \
 public:                                \
  Class() : LumoMainResponse(code) {}

// The logged-in user's account data, each text as the reply gave it.
class LumoMainResponseAccountInfo : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseAccountInfo, kMainAccountInfo)
  LUMO_PROPERTY(Text, uid, setUid)
  LUMO_PROPERTY(Text, email, setEmail)
  LUMO_PROPERTY(Text, nickname, setNickname)
  LUMO_PROPERTY(Text, phonenumber, setPhonenumber)
  LUMO_PROPERTY(Text, country, setCountry)
  LUMO_PROPERTY(Text, comment, setComment)
  LUMO_PROPERTY(Text, auth, setAuth)
  LUMO_PROPERTY(Text, cash, setCash)
  LUMO_PROPERTY(Text, birthday, setBirthday)
  LUMO_PROPERTY(Text, gender, setGender)
  // "A", "B", "O" or "AB" (the account screens map it to the blood code).
  LUMO_PROPERTY(Text, bloodtype, setBloodtype)
};

class LumoMainResponseModifyPublicAvatar : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseModifyPublicAvatar, kMainModifyPublicAvatar)
  LUMO_PROPERTY(Text, publicAvatarUrl, setPublicAvatarUrl)
  LUMO_PROPERTY(Text, privateAvatarUrl, setPrivateAvatarUrl)
};

class LumoMainResponseModifyPrivateAvatar : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseModifyPrivateAvatar, kMainModifyPrivateAvatar)
  LUMO_PROPERTY(Text, avatarType, setAvatarType)
  LUMO_PROPERTY(Text, avatarUrl, setAvatarUrl)
};

class LumoMainResponseAccountInfoModify : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseAccountInfoModify, kMainAccountInfoModify)
};

class LumoMainResponseFeaturedInfo : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseFeaturedInfo, kMainFeaturedInfo)
  LUMO_PROPERTY(Text, largelist, setLargelist)
  LUMO_PROPERTY(Text, smalllist, setSmalllist)
  LUMO_PROPERTY(Text, gamelist, setGamelist)
  LUMO_PROPERTY(std::shared_ptr<LumoGameList>, games, setGames)
  LUMO_PROPERTY(std::shared_ptr<LumoGame>, game, setGame)  // being read
};

class LumoMainResponseFeaturedInfoGameList : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseFeaturedInfoGameList, kMainFeaturedInfoGameList)
  LUMO_PROPERTY(std::shared_ptr<LumoGameList>, games, setGames)
  LUMO_PROPERTY(std::shared_ptr<LumoGame>, game, setGame)  // being read
};

class LumoMainResponsePublicAvatarList : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponsePublicAvatarList, kMainPublicAvatarList)
  // A catalogue of this reply's own (never the shared one).
  LUMO_PROPERTY(std::shared_ptr<LumoPublicAvatars>, avatars, setAvatars)
  LUMO_PROPERTY(std::shared_ptr<LumoPublicAvatarCategory>, category, setCategory)  // being read
  LUMO_PROPERTY(std::shared_ptr<LumoPublicAvatar>, avatar, setAvatar)              // being read
};

// `friendUser` is the field the protocol calls "friend" (a word C++ keeps for itself).
class LumoMainResponseFriendRequest : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseFriendRequest, kMainFriendRequest)
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, friendUser, setFriendUser)  // being read
  LUMO_PROPERTY(Text, friendtype, setFriendtype)                       // being read
  LUMO_PROPERTY(Text, opponentuid, setOpponentuid)
};

class LumoMainResponseFriendRequestAction : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseFriendRequestAction, kMainFriendRequestAction)
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, friendUser, setFriendUser)  // being read
  LUMO_PROPERTY(Text, friendtype, setFriendtype)                       // being read
  LUMO_PROPERTY(Text, opponentuid, setOpponentuid)
  LUMO_PROPERTY(Text, action, setAction)
};

class LumoMainResponseFriendRequestInvite : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseFriendRequestInvite, kMainFriendRequestInvite)
};

class LumoMainResponseFriendRequestList : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseFriendRequestList, kMainFriendRequestList)
  // The requests sent (`request`) and received (`requested`).
  LUMO_PROPERTY(std::shared_ptr<LumoFriendRequests>, requests, setRequests)
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, request, setRequest)  // being read
};

class LumoMainResponseFriendSearch : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseFriendSearch, kMainFriendSearch)
  LUMO_PROPERTY(Text, requestFrom, setRequestFrom)
  LUMO_PROPERTY(std::shared_ptr<LumoSearchedUsers>, registeredUsers, setRegisteredUsers)
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, registeredUser, setRegisteredUser)  // being read
  LUMO_PROPERTY(Text, friendtype, setFriendtype)                               // being read
};

class LumoMainResponseFriendRegisterAccount : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseFriendRegisterAccount, kMainFriendRegisterAccount)
};

// One page of games and their total.
class LumoMainResponseGameList : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseGameList, kMainGameList)
  LUMO_PROPERTY(std::shared_ptr<LumoGameList>, games, setGames)
  LUMO_PROPERTY(std::shared_ptr<LumoGame>, game, setGame)  // being read
  LUMO_PROPERTY(int32_t, all_games_count, setAll_games_count)

 protected:
  explicit LumoMainResponseGameList(int32_t type) : LumoMainResponse(type) {}
};

// A user's profile: the user, some of the user's friends and games, and their totals.
class LumoMainResponseUserProfile : public LumoMainResponseGameList {
 public:
  LumoMainResponseUserProfile() : LumoMainResponseGameList(kMainUserProfile) {}
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, user, setUser)
  LUMO_PROPERTY(std::shared_ptr<LumoUserList>, friends, setFriends)
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, friendUser, setFriendUser)  // being read
  LUMO_PROPERTY(int32_t, all_friends_count, setAll_friends_count)
  LUMO_PROPERTY(Text, friendtype, setFriendtype)  // being read
};

class LumoMainResponseFriendList : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseFriendList, kMainFriendList)
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, user, setUser)
  LUMO_PROPERTY(std::shared_ptr<LumoUserList>, friends, setFriends)
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, friendUser, setFriendUser)  // being read
  LUMO_PROPERTY(Text, friendtype, setFriendtype)                       // being read
  LUMO_PROPERTY(int32_t, all_game_friends_count, setAll_game_friends_count)
  LUMO_PROPERTY(int32_t, all_other_friends_count, setAll_other_friends_count)
};

class LumoMainResponseGameFriendList : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseGameFriendList, kMainGameFriendList)
  LUMO_PROPERTY(std::shared_ptr<LumoUserList>, friends, setFriends)
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, friendUser, setFriendUser)  // being read
  LUMO_PROPERTY(int32_t, all_friends_count, setAll_friends_count)
};

class LumoMainResponseUploadData : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseUploadData, kMainUploadData)
};

class LumoMainResponseDownloadData : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseDownloadData, kMainDownloadData)
  LUMO_PROPERTY(Text, dataId, setDataId)
  // The stored bytes; none when the text did not decode.
  LUMO_PROPERTY(std::optional<std::string>, data, setData)
};

class LumoMainResponseUserGameList : public LumoMainResponseGameList {
 public:
  LumoMainResponseUserGameList() : LumoMainResponseGameList(kMainUserGameList) {}
  LUMO_PROPERTY(std::shared_ptr<LumoUser>, user, setUser)
};

class LumoMainResponsePortalRSS : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponsePortalRSS, kMainPortalRSS)
  LUMO_PROPERTY(Text, feedurl, setFeedurl)
};

class LumoMainResponseLumoNews : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseLumoNews, kMainLumoNews)
  LUMO_PROPERTY(Text, newsimageurl, setNewsimageurl)
  LUMO_PROPERTY(Text, linkUrl, setLinkUrl)
};

class LumoMainResponseUpdate : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseUpdate, kMainUpdate)
  LUMO_PROPERTY(std::shared_ptr<LumoUserUpdateList>, addedfriends, setAddedfriends)
  LUMO_PROPERTY(std::shared_ptr<LumoUserUpdateList>, removedfriends, setRemovedfriends)
  LUMO_PROPERTY(std::shared_ptr<LumoUserUpdateList>, requestedfriends, setRequestedfriends)
  LUMO_PROPERTY(Text, updatetype, setUpdatetype)                             // being read
  LUMO_PROPERTY(std::shared_ptr<LumoUserUpdate>, friendupdate, setFriendupdate)  // being read
  // The unique ids of the friends online.
  LUMO_PROPERTY(std::shared_ptr<std::vector<std::string>>, activefriends, setActivefriends)
};

class LumoMainResponseStatusChange : public LumoMainResponse {
  LUMO_MAIN_RESPONSE(LumoMainResponseStatusChange, kMainStatusChange)
  LUMO_PROPERTY(Text, status, setStatus)
};

#undef LUMO_MAIN_RESPONSE

// The codes of the user records: gender "M" 1, "F" 2, anything else 0; blood type "A" 1, "B" 2,
// "O" 3, "AB" 4, anything else (or none) 0.
int32_t genderCodeOf(const Text& gender);
int32_t bloodCodeOf(const Text& bloodtype);

// Registers the 24 main reply types with the reply parser.
void registerMainReplyTypes();

}  // namespace lumo
