/*
 * Holds the logged-in user's own state on top of the plain user data: login texts, a games list,
 * three friend lists with a look-up index, friend requests, and numbered snapshots and counted
 * holds for plain callers. Every list is guarded by mutex_. The public methods take it themselves,
 * while FriendLists and removeAllFriendsLocked take no lock, and each caller here holds mutex_
 * around them. Games and friends enter through the registries: addGame registers a game the
 * registry lacks, and fileFriend passes the user through the users registry before filing it. The
 * friends index is rebuilt lazily, at the next look-up after an erase marks it stale or after
 * LumoUser::idChanges() has moved.
 */
#include "wrapper/lumo/model/LumoUserMe.h"

#include <algorithm>
#include <typeinfo>

#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/model/LumoUserScreens.h"

namespace lumo {

std::shared_ptr<LumoUserMe> LumoUserMe::me() {
  auto manager = LumoManager::shared();
  return manager ? manager->me() : nullptr;
}

// A null id gives null. The record is built with new because the constructor is protected, which
// std::make_shared could not reach.
std::shared_ptr<LumoUserMe> LumoUserMe::userWithUniqueId(const Text& uniqueId) {
  if (!uniqueId) return nullptr;
  return std::shared_ptr<LumoUserMe>(new LumoUserMe(uniqueId));
}

// friendRequests_ is made here, so every method below uses it without a null check.
LumoUserMe::LumoUserMe(const Text& uniqueId) : LumoUser(uniqueId), friendRequests_(LumoFriendRequests::create()) {}

// For example, a null text, "" or "NOT" gives false, and "120" gives true.
bool LumoUserMe::isValidCash() const { return cash_ && !cash_->empty() && *cash_ != "NOT"; }

// The whole clearing runs under one hold of mutex_, which is why friends go through
// removeAllFriendsLocked rather than removeAllFriends. nextUserList_ is not reset, so handles made
// after a reset never repeat earlier ones.
void LumoUserMe::reset() {
  MutexHold hold(mutex_);
  login_ = false;
  // These become empty texts, so isValidCash answers false after a reset.
  for (Text* t : {&sessionKey_, &deviceId_, &phonenumber_, &auth_, &cash_, &market_}) *t = std::string();
  setUniqueId(std::string());
  setUsername(std::string());
  setEmail(std::string());
  setComment(std::string());
  setCountry(std::string());
  setRelationship(kRelationshipNone);
  setPrivAvatarUrl(std::string());
  setPrivAvatar(nullptr);
  setPubAvatarUrl(std::string());
  setPubAvatar(nullptr);
  setOnline(kOnlineUnknown);
  games_.clear();
  removeAllFriendsLocked();
  friendRequests_->reset();
  userLists_.clear();
}

// ---------------------------------------------------------------- games

size_t LumoUserMe::numberOfGames() const {
  MutexHold hold(mutex_);
  return games_.size();
}

// An index at or past the count gives null rather than failing.
std::shared_ptr<LumoGame> LumoUserMe::gameAtIndex(uint32_t index) const {
  MutexHold hold(mutex_);
  return index < games_.size() ? games_[index] : nullptr;
}

void LumoUserMe::removeAllGames() {
  MutexHold hold(mutex_);
  games_.clear();
}

namespace {
// Identity is checked first, and only a different object is asked for equality.
bool sameGame(const LumoGame& searched, const LumoGame& element) {
  return &searched == &element || searched.isEqual(&element);
}
}  // namespace

// A linear walk under the lock: the first equal game in list order is answered.
std::shared_ptr<LumoGame> LumoUserMe::findGame(const LumoGame* game) const {
  if (!game) return nullptr;
  MutexHold hold(mutex_);
  for (const auto& g : games_)
    if (sameGame(*game, *g)) return g;
  return nullptr;
}

// A throw-away game carrying only the code is searched for, so what counts as equal is left to
// LumoGame::isEqual.
std::shared_ptr<LumoGame> LumoUserMe::findGameFromCode(const Text& code) const {
  if (!code || code->empty()) return nullptr;
  auto probe = LumoGame::game();
  probe->setGameCode(code);
  return findGame(probe.get());
}

// The steps run in order: register, look for my equal game, then insert. Registration happens
// before the index is checked, so a rejected index still leaves the game registered. With 3 games,
// index -1 or 3 appends, and 4 gives null. Index -2 casts to a huge unsigned value, which also
// gives null.
std::shared_ptr<LumoGame> LumoUserMe::addGame_atIndex(const std::shared_ptr<LumoGame>& game, int32_t index) {
  if (!game) return nullptr;
  auto registry = LumoGames::sharedGames();
  // When the registry already knows the code, nothing is registered, and the caller's object, not
  // the registry's record, is what enters my list.
  if (registry && !registry->findFromCode(game->gameCode())) registry->add(game);
  if (auto mine = findGame(game.get())) return mine;
  MutexHold hold(mutex_);
  const auto at = index == -1 ? static_cast<uint32_t>(games_.size()) : static_cast<uint32_t>(index);
  if (at > games_.size()) return nullptr;
  games_.insert(games_.begin() + at, game);
  return game;
}

// Only a game the registry already holds can enter, and the registry's record is the one inserted.
// The index rules are those of addGame_atIndex.
std::shared_ptr<LumoGame> LumoUserMe::addGameFromCode_atIndex(const Text& code, int32_t index) {
  auto registry = LumoGames::sharedGames();
  auto registered = registry ? registry->findFromCode(code) : nullptr;
  if (!registered) return nullptr;
  if (auto mine = findGame(registered.get())) return mine;
  MutexHold hold(mutex_);
  const auto at = index == -1 ? static_cast<uint32_t>(games_.size()) : static_cast<uint32_t>(index);
  if (at > games_.size()) return nullptr;
  games_.insert(games_.begin() + at, registered);
  return registered;
}

// Removes every equal game in one pass. The answer is true whenever a game is given, even if none
// was listed.
bool LumoUserMe::removeGame(const LumoGame* game) {
  if (!game) return false;
  MutexHold hold(mutex_);
  games_.erase(std::remove_if(games_.begin(), games_.end(),
                              [&](const std::shared_ptr<LumoGame>& g) { return sameGame(*game, *g); }),
               games_.end());
  return true;
}

bool LumoUserMe::removeGameFromCode(const Text& code) {
  if (!code || code->empty()) return false;
  auto probe = LumoGame::game();
  probe->setGameCode(code);
  return removeGame(probe.get());
}

// My list is left untouched when the other has no games.
void LumoUserMe::takeGamesOf(const LumoUserMe& other) {
  if (&other == this || other.numberOfGames() == 0) return;
  std::vector<std::shared_ptr<LumoGame>> games;
  {
    MutexHold hold(other.mutex_);
    // The other's list is copied under its own lock, and that lock is released before mine is
    // taken, so the two mutexes are never held together.
    games = other.games_;
  }
  removeAllGames();
  // Added again by code: my list holds the registered games.
  for (const auto& g : games) addGameFromCode(g->gameCode());
}

// ---------------------------------------------------------------- friends

namespace {
// This compares exact dynamic types: a subclass such as LumoUserMe is not plain, and is indexed by
// its address.
bool isPlainUser(const LumoUser& u) { return typeid(u) == typeid(LumoUser); }
}  // namespace

// Indexes one entry while the index is fresh. Other entries are keyed by address, and plain
// entries by id, where the first one listed wins.
void LumoUserMe::FriendLists::index(List list, LumoUser* entry) const {
  if (!isPlainUser(*entry)) {
    others_[entry].in[list] = entry;
    return;
  }
  LumoUser*& slot = byId_.emplace(entry->uniqueId()).first->in[list];
  // A second plain entry of one id in a list can only come from an id changed after it was
  // listed: the first in list order is the one found, as a walk along the list would find it.
  if (slot) stale_ = true;
  else slot = entry;
}

// Walks the lists in the order all, current game, other game. For each id and list, the first
// plain entry keeps the slot, which is what a walk along that list would find. idChanges_ is
// recorded so that fresh() holds until some user's id changes.
void LumoUserMe::FriendLists::rebuild() const {
  byId_.clear();
  others_.clear();
  stale_ = false;
  idChanges_ = LumoUser::idChanges();
  byId_.reserve(lists_[kAll].size());
  for (List list : {kAll, kCurrentGame, kOtherGame})
    for (const auto& u : lists_[list]) {
      if (!isPlainUser(*u)) others_[u.get()].in[list] = u.get();
      else if (LumoUser*& slot = byId_.emplace(u->uniqueId()).first->in[list]; !slot) slot = u.get();
    }
}

// A non-plain user is first looked up by address. If it is not filed there in this list, its id is
// tried, so it can still match a plain entry of the same id.
LumoUser* LumoUserMe::FriendLists::find(List list, const LumoUser* user) const {
  if (!user) return nullptr;
  if (!fresh()) rebuild();
  if (!isPlainUser(*user)) {
    auto it = others_.find(user);
    if (it != others_.end() && it->second.in[list]) return it->second.in[list];
  }
  const Entries* entries = byId_.find(user->uniqueId());
  return entries ? entries->in[list] : nullptr;
}

// find gives the entry, then a linear walk gives its position. For example, an entry third in the
// list answers 2.
uint32_t LumoUserMe::FriendLists::indexOf(List list, const LumoUser* user) const {
  const LumoUser* entry = find(list, user);
  if (!entry) return kNotFound;
  const UserList& users = lists_[list];
  for (size_t i = 0; i < users.size(); ++i)
    if (users[i].get() == entry) return static_cast<uint32_t>(i);
  return kNotFound;
}

// The caller keeps `at` within 0 and the list's size.
void LumoUserMe::FriendLists::insert(List list, size_t at, const std::shared_ptr<LumoUser>& entry, Entries* slot) {
  lists_[list].insert(lists_[list].begin() + static_cast<std::ptrdiff_t>(at), entry);
  // A stale index is built from the lists at the next look-up, this entry included.
  if (!fresh()) return;
  if (!slot) return index(list, entry.get());
  // As index() does, with the entries of the record's id at hand.
  if (slot->in[list]) stale_ = true;
  else slot->in[list] = entry.get();
}

// With 5 friends, index -1 appends at 5, and the game list then takes the entry at its end. Index
// 0 puts it at the front of both. Index 7 gives false before any list changes. With intoAll false,
// the index is never checked against all friends, and only 0 versus any other value matters.
bool LumoUserMe::FriendLists::file(const std::shared_ptr<LumoUser>& entry, int32_t index, bool played,
                                   bool intoAll, bool* wasInAll) {
  LumoUser* const user = entry.get();
  if (!fresh()) rebuild();
  // A plain record is found in each list through the entries of its own id, and is indexed there
  // wherever it enters: one look-up serves the whole filing.
  Entries* slot = isPlainUser(*user) ? byId_.emplace(user->uniqueId()).first : nullptr;
  Entries found;
  // Copied before any insert, so `found` and wasInAll describe the lists before this filing.
  if (slot) found = *slot;
  else
    for (List list : {kAll, kCurrentGame, kOtherGame}) found.in[list] = find(list, user);
  if (wasInAll) *wasInAll = found.in[kAll] != nullptr;
  if (intoAll && !found.in[kAll]) {
    const auto at = index == -1 ? static_cast<uint32_t>(size(kAll)) : static_cast<uint32_t>(index);
    if (at > size(kAll)) return false;
    insert(kAll, at, entry, slot);
    index = static_cast<int32_t>(at);
  }
  const List target = played ? kCurrentGame : kOtherGame;
  const List other = played ? kOtherGame : kCurrentGame;
  // Its place in the other list is looked for only when it is there (rarely: a friend whose game
  // changed).
  if (LumoUser* listed = found.in[other]) {
    UserList& users = lists_[other];
    const auto at = std::find_if(users.begin(), users.end(), [&](const auto& u) { return u.get() == listed; });
    eraseAt(other, static_cast<size_t>(at - users.begin()));
  }
  if (found.in[target]) return true;
  // `index` here is the position taken in all friends, or the caller's value when nothing entered
  // there.
  insert(target, index == 0 ? 0 : size(target), entry, slot);
  return true;
}

// Rather than unindexing one entry, the whole index is marked stale.
void LumoUserMe::FriendLists::eraseAt(List list, size_t at) {
  lists_[list].erase(lists_[list].begin() + static_cast<std::ptrdiff_t>(at));
  stale_ = true;
}

// The index is marked stale only when a list actually lost an entry.
void LumoUserMe::FriendLists::eraseMatching(const LumoUser& user) {
  for (UserList& users : lists_) {
    const auto end = std::remove_if(users.begin(), users.end(),
                                    [&](const std::shared_ptr<LumoUser>& e) { return LumoUser::matches(user, *e); });
    if (end == users.end()) continue;
    users.erase(end, users.end());
    stale_ = true;
  }
}

// Empty lists and an empty index agree, so the index counts as fresh without a rebuild.
void LumoUserMe::FriendLists::clear() {
  for (UserList& users : lists_) users.clear();
  byId_.clear();
  others_.clear();
  stale_ = false;
  idChanges_ = LumoUser::idChanges();
}

std::shared_ptr<LumoUser> LumoUserMe::addFriend_hasPlayedCurrentGame(const std::shared_ptr<LumoUser>& user,
                                                                     bool played) {
  return addFriend_atIndex_hasPlayedCurrentGame(user, -1, played);
}

std::shared_ptr<LumoUser> LumoUserMe::addFriendFromUniqueId_hasPlayedCurrentGame(const Text& uniqueId, bool played) {
  return addFriendFromUniqueId_atIndex_hasPlayedCurrentGame(uniqueId, -1, played);
}

namespace {
// The registered record of a user, or the user itself when there is no registry.
std::shared_ptr<LumoUser> registered(const std::shared_ptr<LumoUser>& user) {
  auto users = LumoUsers::sharedUsers();
  return users ? users->add(user) : user;
}
}  // namespace

std::shared_ptr<LumoUser> LumoUserMe::addFriend_atIndex_hasPlayedCurrentGame(const std::shared_ptr<LumoUser>& user,
                                                                             int32_t index, bool played) {
  return fileFriend(user, index, played, nullptr);
}

std::shared_ptr<LumoUser> LumoUserMe::addFriend_hasPlayedCurrentGame(const std::shared_ptr<LumoUser>& user,
                                                                     bool played, bool& wasFriend) {
  wasFriend = false;
  return fileFriend(user, -1, played, &wasFriend);
}

// The registry is asked before mutex_ is taken, so it never runs under my lock.
std::shared_ptr<LumoUser> LumoUserMe::fileFriend(const std::shared_ptr<LumoUser>& user, int32_t index, bool played,
                                                 bool* wasFriend) {
  if (!user) return nullptr;
  std::shared_ptr<LumoUser> entry = registered(user);
  if (!entry) return nullptr;
  MutexHold hold(mutex_);
  return friends_.file(entry, index, played, true, wasFriend) ? entry : nullptr;
}

std::shared_ptr<LumoUser> LumoUserMe::addFriendFromUniqueId_atIndex_hasPlayedCurrentGame(const Text& uniqueId,
                                                                                         int32_t index, bool played) {
  auto users = LumoUsers::sharedUsers();
  auto entry = users ? users->findFromUniqueId(uniqueId) : nullptr;
  if (!entry) return nullptr;
  return addFriend_atIndex_hasPlayedCurrentGame(entry, index, played);
}

// Nothing passes through the registry and intoAll is false, so a user missing from all friends can
// still enter a game list. file cannot fail in this mode.
void LumoUserMe::refineGameFriendsWithUser_atIndex_hasPlayedCurrentGame(const std::shared_ptr<LumoUser>& user,
                                                                        int32_t index, bool played) {
  if (!user) return;
  MutexHold hold(mutex_);
  friends_.file(user, index, played, false);
}

std::shared_ptr<LumoUser> LumoUserMe::friendAtIndex(uint32_t index) const {
  MutexHold hold(mutex_);
  return index < friends_.size(kAll) ? friends_.users(kAll)[index] : nullptr;
}

size_t LumoUserMe::numberOfFriends() const {
  MutexHold hold(mutex_);
  return friends_.size(kAll);
}

std::shared_ptr<LumoUser> LumoUserMe::findFriend(const LumoUser* user) const {
  MutexHold hold(mutex_);
  LumoUser* entry = friends_.find(kAll, user);
  // The entry is owned by a shared_ptr in the list, so shared_from_this gives a further owner of
  // the same record.
  return entry ? entry->shared_from_this() : nullptr;
}

std::shared_ptr<LumoUser> LumoUserMe::findFriendFromUniqueId(const Text& uniqueId) const {
  if (!uniqueId || uniqueId->empty()) return nullptr;
  // A probe record carrying the id is matched against the lists by id.
  auto probe = LumoUser::userWithUniqueId(uniqueId);
  return findFriend(probe.get());
}

bool LumoUserMe::removeFriend(const LumoUser* user) {
  if (!user) return false;
  MutexHold hold(mutex_);
  // The online state of the friend leaving: unknown (this reaches the registered record).
  if (auto entry = findFriend(user)) entry->setOnline(kOnlineUnknown);
  else const_cast<LumoUser*>(user)->setOnline(kOnlineUnknown);
  // Removes every matching entry from all three lists. The answer is true whenever a user is
  // given.
  friends_.eraseMatching(*user);
  return true;
}

bool LumoUserMe::removeFriendFromUniqueId(const Text& uniqueId) {
  if (!uniqueId || uniqueId->empty()) return false;
  auto probe = LumoUser::userWithUniqueId(uniqueId);
  return removeFriend(probe.get());
}

// The caller holds mutex_. Each friend is marked unknown before the lists are cleared.
void LumoUserMe::removeAllFriendsLocked() {
  for (const auto& f : friends_.users(kAll)) f->setOnline(kOnlineUnknown);
  friends_.clear();
}

void LumoUserMe::removeAllFriends() {
  MutexHold hold(mutex_);
  removeAllFriendsLocked();
}

void LumoUserMe::resetAllFriendsOnlineStatusToOffline() {
  // allFriends copies the list under the lock, and the states are then set without mutex_ held.
  for (const auto& f : allFriends()) f->setOnline(kOnlineOff);
}

LumoUserMe::UserList LumoUserMe::allFriends() const {
  MutexHold hold(mutex_);
  // A copy is answered, so callers may walk it without the lock.
  return friends_.users(kAll);
}

LumoUserMe::UserList LumoUserMe::friendsWithCurrentGame() const {
  MutexHold hold(mutex_);
  return friends_.users(kCurrentGame);
}

LumoUserMe::UserList LumoUserMe::friendsWithOtherGame() const {
  MutexHold hold(mutex_);
  return friends_.users(kOtherGame);
}

uint32_t LumoUserMe::findFriendInCurrentGameFriends(const LumoUser* user) const {
  MutexHold hold(mutex_);
  // Gives kNotFound for a null user or one not in the current-game list.
  return friends_.indexOf(kCurrentGame, user);
}

uint32_t LumoUserMe::findFriendInOtherGameFriends(const LumoUser* user) const {
  MutexHold hold(mutex_);
  return friends_.indexOf(kOtherGame, user);
}

uint32_t LumoUserMe::findFriendInCurrentGameFriendsFromUniqueId(const Text& uniqueId) const {
  if (!uniqueId || uniqueId->empty()) return kNotFound;
  auto probe = LumoUser::userWithUniqueId(uniqueId);
  return findFriendInCurrentGameFriends(probe.get());
}

uint32_t LumoUserMe::findFriendInOtherGameFriendsFromUniqueId(const Text& uniqueId) const {
  if (!uniqueId || uniqueId->empty()) return kNotFound;
  auto probe = LumoUser::userWithUniqueId(uniqueId);
  return findFriendInOtherGameFriends(probe.get());
}

// ---------------------------------------------------------------- friend requests

bool LumoUserMe::setFriendRequest(const std::optional<UserList>& list) {
  // An absent list gives false and changes nothing. A present list, even an empty one, replaces
  // the sent requests whole.
  if (!list) return false;
  MutexHold hold(mutex_);
  friendRequests_->request() = *list;
  return true;
}

bool LumoUserMe::setFriendRequested(const std::optional<UserList>& list) {
  if (!list) return false;
  MutexHold hold(mutex_);
  friendRequests_->requested() = *list;
  return true;
}

namespace {
// There is no duplicate check, so adding one user twice lists it twice.
bool addTo(LumoUserMe::UserList& list, const std::shared_ptr<LumoUser>& user) {
  if (!user) return false;
  list.push_back(user);
  return true;
}
// Removes every match. The answer is true whenever a user is given, even if none was listed.
bool removeFrom(LumoUserMe::UserList& list, const LumoUser* user) {
  if (!user) return false;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const std::shared_ptr<LumoUser>& e) { return LumoUser::matches(*user, *e); }),
             list.end());
  return true;
}
// The first match in list order is answered.
std::shared_ptr<LumoUser> findIn(const LumoUserMe::UserList& list, const LumoUser* user) {
  if (!user) return nullptr;
  for (const auto& e : list)
    if (LumoUser::matches(*user, *e)) return e;
  return nullptr;
}
}  // namespace

bool LumoUserMe::addFriendRequest(const std::shared_ptr<LumoUser>& user) {
  MutexHold hold(mutex_);
  return addTo(friendRequests_->request(), user);
}
bool LumoUserMe::removeFriendRequest(const LumoUser* user) {
  MutexHold hold(mutex_);
  return removeFrom(friendRequests_->request(), user);
}
std::shared_ptr<LumoUser> LumoUserMe::findFriendRequest(const LumoUser* user) const {
  MutexHold hold(mutex_);
  return findIn(friendRequests_->request(), user);
}
bool LumoUserMe::addFriendRequested(const std::shared_ptr<LumoUser>& user) {
  MutexHold hold(mutex_);
  return addTo(friendRequests_->requested(), user);
}
bool LumoUserMe::removeFriendRequested(const LumoUser* user) {
  MutexHold hold(mutex_);
  return removeFrom(friendRequests_->requested(), user);
}
std::shared_ptr<LumoUser> LumoUserMe::findFriendRequested(const LumoUser* user) const {
  MutexHold hold(mutex_);
  return findIn(friendRequests_->requested(), user);
}

// ---------------------------------------------------------------- user lists, counted look-ups

int32_t LumoUserMe::createUserList(int32_t kind) {
  // The snapshot is a copy taken now, and later changes to the source list never reach it. The
  // friend kinds lock inside their accessors, and the searched users come from the main module
  // without mutex_ held. With no manager, main module or searched list, SearchedUsers still gets a
  // handle, for an empty snapshot.
  UserList snapshot;
  switch (static_cast<LumoUserListKind>(kind)) {
    case LumoUserListKind::AllFriends: snapshot = allFriends(); break;
    case LumoUserListKind::FriendsWithCurrentGame: snapshot = friendsWithCurrentGame(); break;
    case LumoUserListKind::FriendsWithOtherGame: snapshot = friendsWithOtherGame(); break;
    case LumoUserListKind::RequestsSent: {
      MutexHold hold(mutex_);
      snapshot = friendRequests_->request();
      break;
    }
    case LumoUserListKind::RequestsReceived: {
      MutexHold hold(mutex_);
      snapshot = friendRequests_->requested();
      break;
    }
    case LumoUserListKind::SearchedUsers: {
      auto manager = LumoManager::shared();
      LumoMainModule* mainModule = manager ? manager->main() : nullptr;
      auto searched = mainModule ? mainModule->searchedUsers() : nullptr;
      if (searched) snapshot = searched->users();
      break;
    }
    // Kinds outside 0 to 5 give 0 and use up no handle number.
    default: return 0;
  }
  MutexHold hold(mutex_);
  // Each snapshot has its own handle, even when another holds the same users: destroying one
  // never takes another with it.
  const int32_t handle = nextUserList_++;
  userLists_.emplace(handle, std::move(snapshot));
  // Handles count up from 1: the first call gives 1 and the next 2, and a destroyed handle is
  // never handed out again.
  return handle;
}

std::shared_ptr<LumoUser> LumoUserMe::userAt_inUserList(uint32_t index, int32_t handle) const {
  MutexHold hold(mutex_);
  auto it = userLists_.find(handle);
  // Gives null for an unknown handle or an index at or past the snapshot's count.
  if (it == userLists_.end() || index >= it->second.size()) return nullptr;
  return it->second[index];
}

int32_t LumoUserMe::numberOfUsersInUserList(int32_t handle) const {
  MutexHold hold(mutex_);
  auto it = userLists_.find(handle);
  return it == userLists_.end() ? -3 : static_cast<int32_t>(it->second.size());
}

int32_t LumoUserMe::destroyUserList(int32_t handle) {
  MutexHold hold(mutex_);
  // erase answers the number of snapshots removed, so an unknown handle gives -3.
  return userLists_.erase(handle) ? 0 : -3;
}

// The shared_ptr kept in queried_ keeps the user alive while any query holds it, and the raw
// pointer answered relies on that. For example, two queries and one release still hold the user,
// and the second release drops it.
LumoUser* LumoUserMe::queryUser(const Text& uniqueId) {
  if (!uniqueId || uniqueId->empty()) return nullptr;
  auto users = LumoUsers::sharedUsers();
  auto user = users ? users->findFromUniqueId(uniqueId) : nullptr;
  if (!user) return nullptr;
  MutexHold hold(mutex_);
  // The first query of a user creates its entry with a count of 0, which the next line raises to
  // 1.
  auto& held = queried_[user.get()];
  held.first = user;
  ++held.second;
  return user.get();
}

int32_t LumoUserMe::releaseUser(const LumoUser* user) {
  if (!user) return -3;
  MutexHold hold(mutex_);
  auto it = queried_.find(user);
  if (it == queried_.end()) return -3;
  // When the count reaches 0, the entry and its shared_ptr are dropped.
  if (--it->second.second == 0) queried_.erase(it);
  return 0;
}

size_t LumoUserMe::numberOfQueriedUsers() const {
  MutexHold hold(mutex_);
  return queried_.size();
}

// ---------------------------------------------------------------- avatar downloads

void LumoUserMe::avatarDecoded(const LumoAvatarDownload& download, const Picture& picture) {
  // The picture is stored first, so privAvatar() and pubAvatar() below answer the new one. Without
  // a manager, a main module or a top screen, the casts give null, and only the store and the
  // event happen.
  storeAvatar(download, picture);
  // The Home tab's top screen shows the full picture, whichever size arrived.
  auto manager = LumoManager::shared();
  LumoMainModule* mainModule = manager ? manager->main() : nullptr;
  auto top = mainModule ? mainModule->homeTopViewController() : nullptr;
  if (!download.isPublic) {
    if (auto* front = dynamic_cast<HomeFrontPageScreen*>(top.get())) front->setAvatar(privAvatar());
    else if (auto* info = dynamic_cast<GamerInfoScreen*>(top.get())) info->reloadPrivateAvatarContent(privAvatar());
  } else if (auto* info = dynamic_cast<GamerInfoScreen*>(top.get())) {
    info->reloadPublicAvatarContent(pubAvatar());
  }
  // The event fires for every download, whichever screen is on top.
  eventAvatarImageDownloaded_size_param(download.isPublic, download.size, download.param);
}

}  // namespace lumo
