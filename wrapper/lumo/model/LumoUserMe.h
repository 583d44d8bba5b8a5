#pragma once
// The person logged in on this device: a user with the login state, the session key and device id
// every main request carries, the details only the owner sees, the owner's games, the owner's
// friends filed by whether they play the current game, and the friend requests sent and received.
// The manager makes the one instance at its start (unique id "0", not logged in).
//
// For plain callers it also keeps snapshots of its lists by kind, each under its own integer
// handle (two snapshots with the same users are still two handles), and counted look-ups of users.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"

namespace lumo {

class LumoGame;

// The requests the owner has sent (`request`) and received (`requested`).
class LumoFriendRequests {
 public:
  static std::shared_ptr<LumoFriendRequests> create() { return std::make_shared<LumoFriendRequests>(); }
  std::vector<std::shared_ptr<LumoUser>>& request() { return request_; }
  std::vector<std::shared_ptr<LumoUser>>& requested() { return requested_; }
  void reset() {
    request_.clear();
    requested_.clear();
  }

 private:
  std::vector<std::shared_ptr<LumoUser>> request_, requested_;
};

// The kinds of createUserList.
enum class LumoUserListKind : int32_t {
  AllFriends = 0,
  FriendsWithCurrentGame = 1,
  FriendsWithOtherGame = 2,
  RequestsSent = 3,
  RequestsReceived = 4,
  SearchedUsers = 5,
};

class LumoUserMe : public LumoUser {
 public:
  static constexpr uint32_t kNotFound = 2147483647;
  using UserList = std::vector<std::shared_ptr<LumoUser>>;

  // The manager's logged-in user; null without a manager.
  static std::shared_ptr<LumoUserMe> me();
  static std::shared_ptr<LumoUserMe> userWithUniqueId(const Text& uniqueId);

  bool isLogin() const { return login_; }
  void setLogin(bool l) { login_ = l; }
  const Text& sessionKey() const { return sessionKey_; }
  void setSessionKey(const Text& v) { sessionKey_ = v; }
  const Text& deviceId() const { return deviceId_; }
  void setDeviceId(const Text& v) { deviceId_ = v; }
  const Text& phonenumber() const { return phonenumber_; }
  void setPhonenumber(const Text& v) { phonenumber_ = v; }
  const Text& auth() const { return auth_; }
  void setAuth(const Text& v) { auth_ = v; }
  const Text& birthday() const { return birthday_; }
  void setBirthday(const Text& v) { birthday_ = v; }
  const Text& cash() const { return cash_; }
  void setCash(const Text& v) { cash_ = v; }
  const Text& market() const { return market_; }
  void setMarket(const Text& v) { market_ = v; }
  const Text& lastLoginUsername() const { return lastLoginUsername_; }
  void setLastLoginUsername(const Text& v) { lastLoginUsername_ = v; }
  const Text& lastLoginEmail() const { return lastLoginEmail_; }
  void setLastLoginEmail(const Text& v) { lastLoginEmail_ = v; }
  // A cash text that is there, not empty and not "NOT".
  bool isValidCash() const;
  // Clears the login (the birthday, blood, gender, thumbnails and last-login texts stay).
  void reset();

  // ---- games ----
  size_t numberOfGames() const;
  std::shared_ptr<LumoGame> gameAtIndex(uint32_t index) const;
  // Index -1 is the end; an index past the count gives null. A game the games registry lacks is
  // registered first; when I have an equal game already, that one is answered.
  std::shared_ptr<LumoGame> addGame(const std::shared_ptr<LumoGame>& game) { return addGame_atIndex(game, -1); }
  std::shared_ptr<LumoGame> addGame_atIndex(const std::shared_ptr<LumoGame>& game, int32_t index);
  // The registered game of the code (null when the registry has none).
  std::shared_ptr<LumoGame> addGameFromCode(const Text& code) { return addGameFromCode_atIndex(code, -1); }
  std::shared_ptr<LumoGame> addGameFromCode_atIndex(const Text& code, int32_t index);
  std::shared_ptr<LumoGame> findGame(const LumoGame* game) const;
  std::shared_ptr<LumoGame> findGameFromCode(const Text& code) const;
  // Every equal game goes; false without a game (or a code).
  bool removeGame(const LumoGame* game);
  bool removeGameFromCode(const Text& code);
  void removeAllGames();
  // The registry's merge of two logged-in records: when `other` has games, mine become its games
  // again, added by game code.
  void takeGamesOf(const LumoUserMe& other);

  // ---- friends ----
  // Index -1 is the end; an index past the count gives null (the user stays registered). The
  // registered record is what enters the lists and what is answered.
  std::shared_ptr<LumoUser> addFriend_hasPlayedCurrentGame(const std::shared_ptr<LumoUser>& user, bool played);
  std::shared_ptr<LumoUser> addFriend_atIndex_hasPlayedCurrentGame(const std::shared_ptr<LumoUser>& user, int32_t index,
                                                                   bool played);
  // The same at the end of the lists, telling whether the user was among the friends already (a
  // friend list being read asks for both, with one look-up).
  std::shared_ptr<LumoUser> addFriend_hasPlayedCurrentGame(const std::shared_ptr<LumoUser>& user, bool played,
                                                           bool& wasFriend);
  std::shared_ptr<LumoUser> addFriendFromUniqueId_hasPlayedCurrentGame(const Text& uniqueId, bool played);
  std::shared_ptr<LumoUser> addFriendFromUniqueId_atIndex_hasPlayedCurrentGame(const Text& uniqueId, int32_t index,
                                                                               bool played);
  std::shared_ptr<LumoUser> friendAtIndex(uint32_t index) const;
  size_t numberOfFriends() const;
  std::shared_ptr<LumoUser> findFriend(const LumoUser* user) const;
  std::shared_ptr<LumoUser> findFriendFromUniqueId(const Text& uniqueId) const;
  bool removeFriend(const LumoUser* user);
  bool removeFriendFromUniqueId(const Text& uniqueId);
  void removeAllFriends();
  void resetAllFriendsOnlineStatusToOffline();
  UserList allFriends() const;
  UserList friendsWithCurrentGame() const;
  UserList friendsWithOtherGame() const;
  uint32_t findFriendInCurrentGameFriends(const LumoUser* user) const;
  uint32_t findFriendInOtherGameFriends(const LumoUser* user) const;
  uint32_t findFriendInCurrentGameFriendsFromUniqueId(const Text& uniqueId) const;
  uint32_t findFriendInOtherGameFriendsFromUniqueId(const Text& uniqueId) const;
  // Files a friend in the game list the flag names: index 0 at its front, any other at its end.
  void refineGameFriendsWithUser_atIndex_hasPlayedCurrentGame(const std::shared_ptr<LumoUser>& user, int32_t index,
                                                              bool played);

  // ---- friend requests ----
  bool setFriendRequest(const std::optional<UserList>& list);
  bool setFriendRequested(const std::optional<UserList>& list);
  bool addFriendRequest(const std::shared_ptr<LumoUser>& user);
  bool removeFriendRequest(const LumoUser* user);
  std::shared_ptr<LumoUser> findFriendRequest(const LumoUser* user) const;
  bool addFriendRequested(const std::shared_ptr<LumoUser>& user);
  bool removeFriendRequested(const LumoUser* user);
  std::shared_ptr<LumoUser> findFriendRequested(const LumoUser* user) const;
  const std::shared_ptr<LumoFriendRequests>& friendRequests() const { return friendRequests_; }

  // ---- user lists and counted look-ups for plain callers ----
  // A snapshot of the kind's list under a new handle (never 0); 0 for an unknown kind.
  int32_t createUserList(int32_t kind);
  std::shared_ptr<LumoUser> userAt_inUserList(uint32_t index, int32_t handle) const;
  // The snapshot's count; -3 for no or an unknown handle.
  int32_t numberOfUsersInUserList(int32_t handle) const;
  // 0; -3 for no or an unknown handle.
  int32_t destroyUserList(int32_t handle);
  // The registered user of the id, held for the caller until releaseUser; null for a missing,
  // empty or unregistered id.
  LumoUser* queryUser(const Text& uniqueId);
  // 0; -3 for no user or one that holds no query.
  int32_t releaseUser(const LumoUser* user);
  size_t numberOfQueriedUsers() const;

  // The logged-in user's download also refreshes the Home tab's avatar.
  void avatarDecoded(const LumoAvatarDownload& download, const Picture& picture) override;

 protected:
  explicit LumoUserMe(const Text& uniqueId);

 private:
  friend class LumoUsers;
  // Adds the user's registered record to the friends (index -1: the end); `wasFriend`, when
  // given, tells whether it was among them before.
  std::shared_ptr<LumoUser> fileFriend(const std::shared_ptr<LumoUser>& user, int32_t index, bool played,
                                       bool* wasFriend);

  // The three friend lists (all friends, those who play the current game, those who play
  // others), with one index beside them, so that finding a user costs the same among ten friends
  // as among ten thousand. A user is found by the data model's equality (LumoUser::matches): the
  // same object, or an entry that is exactly a LumoUser with the same unique id. Such entries are
  // indexed by their id (a list never takes a second one of an id), any other entry by its
  // address. A change of any user's id since the index was built makes the next look-up build it
  // again from the lists, and so does every removal (which walks a list anyway).
  enum List : int { kAll = 0, kCurrentGame = 1, kOtherGame = 2 };
  class FriendLists {
   public:
    const UserList& users(List list) const { return lists_[list]; }
    size_t size(List list) const { return lists_[list].size(); }
    // The entry of the list the user matches, or null.
    LumoUser* find(List list, const LumoUser* user) const;
    // That entry's position, or kNotFound.
    uint32_t indexOf(List list, const LumoUser* user) const;
    // Files a record (not null): into the list of all friends at `index` (-1 the end)
    // when `intoAll` and it matches none there, then into the game list the flag names, at its
    // front for index 0 (the position it took in all friends, when it took one) and else at its
    // end, leaving the other game list. False, with nothing changed, for a position past the end
    // of all friends. A plain record's lists are found with one look-up of its id. `wasInAll`, when
    // given, tells whether it was among all friends before.
    bool file(const std::shared_ptr<LumoUser>& entry, int32_t index, bool played, bool intoAll,
              bool* wasInAll = nullptr);
    void eraseAt(List list, size_t at);
    // Removes every entry the user matches from all three lists.
    void eraseMatching(const LumoUser& user);
    void clear();

   private:
    struct Entries {
      LumoUser* in[3] = {};
    };
    bool fresh() const { return !stale_ && idChanges_ == LumoUser::idChanges(); }
    void rebuild() const;
    void index(List list, LumoUser* entry) const;
    // Inserts the entry and indexes it while the index is fresh: in `slot` (its id's entries)
    // when given, else by its kind.
    void insert(List list, size_t at, const std::shared_ptr<LumoUser>& entry, Entries* slot);

    UserList lists_[3];
    mutable LumoIdTable<LumoUser::Text, Entries> byId_;
    mutable std::unordered_map<const LumoUser*, Entries> others_;
    mutable uint64_t idChanges_ = 0;  // LumoUser::idChanges() when the index was built
    mutable bool stale_ = true;
  };

  void removeAllFriendsLocked();

  mutable utilities::Mutex mutex_;
  bool login_ = false;
  Text sessionKey_, deviceId_, phonenumber_, auth_, birthday_, cash_, market_, lastLoginUsername_, lastLoginEmail_;
  std::vector<std::shared_ptr<LumoGame>> games_;
  FriendLists friends_;
  std::shared_ptr<LumoFriendRequests> friendRequests_;
  std::map<int32_t, UserList> userLists_;
  int32_t nextUserList_ = 1;
  std::map<const LumoUser*, std::pair<std::shared_ptr<LumoUser>, int>> queried_;
};

}  // namespace lumo
