#pragma once
// The main protocol's 24 requests: the user's account and avatars, the game catalogue, public
// avatars, news, friends, periodic updates and small server-side stores. Each renders its document
// inside the shared envelope (declaration, the main header with type, ver, lang and reqkey, its
// element lines in order, the closing root element), or nothing when a required field is unset;
// an empty text counts as set. Counters are written in signed decimal and are never required.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoProperty.h"

namespace ui {
class Image;
}

namespace lumo {

// The main type codes; the responses carry the same codes.
enum LumoMainType : int32_t {
  kMainAccountInfo = 0x2000,
  kMainModifyPublicAvatar = 0x2001,
  kMainModifyPrivateAvatar = 0x2002,
  kMainAccountInfoModify = 0x2003,
  kMainFeaturedInfo = 0x2004,
  kMainFeaturedInfoGameList = 0x2005,
  kMainPublicAvatarList = 0x2006,
  kMainFriendRequest = 0x2007,
  kMainFriendRequestAction = 0x2008,
  kMainFriendRequestInvite = 0x2009,
  kMainFriendRequestList = 0x200A,
  kMainFriendSearch = 0x200B,
  kMainFriendRegisterAccount = 0x200C,
  kMainUserProfile = 0x200D,
  kMainFriendList = 0x200E,
  kMainGameFriendList = 0x200F,
  kMainUploadData = 0x2010,
  kMainDownloadData = 0x2011,
  kMainUserGameList = 0x2012,
  kMainGameList = 0x2013,
  kMainPortalRSS = 0x2014,
  kMainLumoNews = 0x2015,
  kMainUpdate = 0x2016,
  kMainStatusChange = 0x2017,
};

class LumoMainRequest : public LumoRequest {
 public:
  // The type string of a main type code ("account_info" ... "status_change"); none outside
  // 0x2000-0x2017.
  static std::optional<std::string> typeStringFor(int32_t type);
  // The command file and protocol version a request of that code is sent with ("friend.func",
  // "1.0.0"); none outside 0x2000-0x2017.
  static std::optional<std::pair<std::string, std::string>> commandAndVersionFor(int32_t type);
  // The main header: type, ver, lang and a fresh reqkey; none for a type without a type string.
  std::optional<std::string> getRequestHeaderString() const override;

 protected:
  explicit LumoMainRequest(int32_t type) : LumoRequest(type) {}
};

// The identity of the logged-in user, as the account-area requests name it...
#define LUMO_ACCOUNT_IDENTITY                           \
  LUMO_PROPERTY(Text, gameCode, setGameCode)            \
  LUMO_PROPERTY(Text, seqUserId, setSeqUserId)          \
  LUMO_PROPERTY(Text, seqDeviceId, setSeqDeviceId)      \
  LUMO_PROPERTY(Text, sessionKey, setSessionKey)
// ... and as the others do. Both fill the elements gameindex, uid, did and sessionkey.
#define LUMO_IDENTITY                                   \
  LUMO_PROPERTY(Text, gameindex, setGameindex)          \
  LUMO_PROPERTY(Text, uid, setUid)                      \
  LUMO_PROPERTY(Text, did, setDid)                      \
  LUMO_PROPERTY(Text, sessionKey, setSessionKey)

#define LUMO_MAIN_REQUEST(Class, code) \
 public:                               \
  Class() : LumoMainRequest(code) {}   \
  std::string getRequestString() const override;

class LumoMainRequestAccountInfo : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestAccountInfo, kMainAccountInfo)
  LUMO_ACCOUNT_IDENTITY
  LUMO_PROPERTY(Text, appId, setAppId)
};

class LumoMainRequestModifyPublicAvatar : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestModifyPublicAvatar, kMainModifyPublicAvatar)
  LUMO_ACCOUNT_IDENTITY
  LUMO_PROPERTY(Text, url, setUrl)
};

// A new private avatar: a picture sent as JPEG at quality 0.9 (`binaryData` YES; "image" for the
// private avatar, "public" otherwise), or an address (`binaryData` NO; "url").
class LumoMainRequestModifyPrivateAvatar : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestModifyPrivateAvatar, kMainModifyPrivateAvatar)
  LUMO_ACCOUNT_IDENTITY
  bool isBinaryData() const { return binaryData_; }
  void setBinaryData(bool flag) { binaryData_ = flag; }
  bool isPrivateAvatar() const { return privateAvatar_; }
  void setPrivateAvatar(bool flag) { privateAvatar_ = flag; }
  LUMO_PROPERTY(std::shared_ptr<ui::Image>, image, setImage)
  LUMO_PROPERTY(Text, url, setUrl)
  // The bytes the request sends (the JPEG of the picture, or the address); none when they cannot
  // be made or are empty.
  std::optional<std::string> payload() const;

 private:
  bool binaryData_ = false, privateAvatar_ = false;
};

class LumoMainRequestAccountInfoModify : public LumoMainRequest {
 public:
  LumoMainRequestAccountInfoModify();
  std::string getRequestString() const override;
  LUMO_ACCOUNT_IDENTITY
  LUMO_PROPERTY(Text, modifyType, setModifyType)
  // Values 1 to 5 start as "NOT", the value of a slot that the modification does not use.
  LUMO_PROPERTY(Text, modifyValue1, setModifyValue1)
  LUMO_PROPERTY(Text, modifyValue2, setModifyValue2)
  LUMO_PROPERTY(Text, modifyValue3, setModifyValue3)
  LUMO_PROPERTY(Text, modifyValue4, setModifyValue4)
  LUMO_PROPERTY(Text, modifyValue5, setModifyValue5)
};

class LumoMainRequestFeaturedInfo : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestFeaturedInfo, kMainFeaturedInfo)
  LUMO_PROPERTY(Text, lastupdatedate, setLastupdatedate)
  LUMO_PROPERTY(Text, appId, setAppId)
};

class LumoMainRequestFeaturedInfoGameList : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestFeaturedInfoGameList, kMainFeaturedInfoGameList)
  LUMO_PROPERTY(Text, gameItem, setGameItem)
  LUMO_PROPERTY(Text, appId, setAppId)
};

class LumoMainRequestPublicAvatarList : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestPublicAvatarList, kMainPublicAvatarList)
  LUMO_PROPERTY(Text, appId, setAppId)
};

class LumoMainRequestPortalRSS : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestPortalRSS, kMainPortalRSS)
  LUMO_PROPERTY(Text, appId, setAppId)
};

class LumoMainRequestLumoNews : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestLumoNews, kMainLumoNews)
  LUMO_PROPERTY(Text, appId, setAppId)
};

class LumoMainRequestUpdate : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestUpdate, kMainUpdate)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, lastupdatedate, setLastupdatedate)
  LUMO_PROPERTY(Text, appId, setAppId)
};

class LumoMainRequestStatusChange : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestStatusChange, kMainStatusChange)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, status, setStatus)
};

class LumoMainRequestFriendRequest : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestFriendRequest, kMainFriendRequest)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, opponentuid, setOpponentuid)
  LUMO_PROPERTY(Text, requestfrom, setRequestfrom)
};

class LumoMainRequestFriendRequestAction : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestFriendRequestAction, kMainFriendRequestAction)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, opponentuid, setOpponentuid)
  LUMO_PROPERTY(Text, action, setAction)
};

class LumoMainRequestFriendRequestInvite : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestFriendRequestInvite, kMainFriendRequestInvite)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, email, setEmail)
  LUMO_PROPERTY(Text, appId, setAppId)
};

class LumoMainRequestFriendRequestList : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestFriendRequestList, kMainFriendRequestList)
  LUMO_IDENTITY
};

class LumoMainRequestFriendSearch : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestFriendSearch, kMainFriendSearch)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, requestfrom, setRequestfrom)
  LUMO_PROPERTY(Text, keyword, setKeyword)
};

class LumoMainRequestFriendRegisterAccount : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestFriendRegisterAccount, kMainFriendRegisterAccount)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, requestfrom, setRequestfrom)
  LUMO_PROPERTY(Text, account, setAccount)
};

// Its type string is "friend_profile".
class LumoMainRequestUserProfile : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestUserProfile, kMainUserProfile)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, opponentuid, setOpponentuid)
  LUMO_PROPERTY(int32_t, gamescount, setGamescount)
  LUMO_PROPERTY(int32_t, friendscount, setFriendscount)
};

class LumoMainRequestFriendList : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestFriendList, kMainFriendList)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, opponentuid, setOpponentuid)
  LUMO_PROPERTY(int32_t, count, setCount)
  LUMO_PROPERTY(int32_t, offset, setOffset)
  LUMO_PROPERTY(Text, friendType, setFriendType)
};

class LumoMainRequestUserGameList : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestUserGameList, kMainUserGameList)
  LUMO_PROPERTY(Text, appId, setAppId)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, opponentuid, setOpponentuid)
  LUMO_PROPERTY(int32_t, count, setCount)
  LUMO_PROPERTY(int32_t, offset, setOffset)
};

class LumoMainRequestGameFriendList : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestGameFriendList, kMainGameFriendList)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, gameitem, setGameitem)
  LUMO_PROPERTY(int32_t, count, setCount)
  LUMO_PROPERTY(int32_t, offset, setOffset)
};

// The stores carry no gameindex.
class LumoMainRequestUploadData : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestUploadData, kMainUploadData)
  LUMO_PROPERTY(Text, appId, setAppId)
  LUMO_PROPERTY(Text, uid, setUid)
  LUMO_PROPERTY(Text, did, setDid)
  LUMO_PROPERTY(Text, sessionKey, setSessionKey)
  LUMO_PROPERTY(Text, dataId, setDataId)
  // The bytes to store; sent as Base64.
  LUMO_PROPERTY(std::optional<std::string>, data, setData)
};

class LumoMainRequestDownloadData : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestDownloadData, kMainDownloadData)
  LUMO_PROPERTY(Text, appId, setAppId)
  LUMO_PROPERTY(Text, uid, setUid)
  LUMO_PROPERTY(Text, did, setDid)
  LUMO_PROPERTY(Text, sessionKey, setSessionKey)
  LUMO_PROPERTY(Text, dataId, setDataId)
};

class LumoMainRequestGameList : public LumoMainRequest {
  LUMO_MAIN_REQUEST(LumoMainRequestGameList, kMainGameList)
  LUMO_PROPERTY(Text, appId, setAppId)
  LUMO_IDENTITY
  LUMO_PROPERTY(Text, gameitems, setGameitems)
};

#undef LUMO_MAIN_REQUEST
#undef LUMO_IDENTITY
#undef LUMO_ACCOUNT_IDENTITY

}  // namespace lumo
