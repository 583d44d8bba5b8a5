/*
 * Keeps one shared record per member id, plus a separate ordered list of search hits.
 * LumoUsers::add either registers a record or folds a newer copy of the same id into the
 * registered one, field by field, and callers go on with the record it answers. mark stamps each
 * held record with the registry and the current LumoUser::idChanges() value, so holdsItself can
 * answer without a table lookup. LumoSearchUsers keeps two index-aligned vectors, keywords_ and
 * users_, which every method grows, shrinks or reorders together. Each class guards its
 * collections with its own mutex.
 */
#include "wrapper/lumo/model/LumoUsers.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoUserMe.h"

namespace lumo {

// ---------------------------------------------------------------- LumoUsers

std::shared_ptr<LumoUsers> LumoUsers::create() { return std::shared_ptr<LumoUsers>(new LumoUsers()); }

// Answers null when LumoManager::shared() has no manager, so callers must check the result before
// use.
std::shared_ptr<LumoUsers> LumoUsers::sharedUsers() {
  auto manager = LumoManager::shared();
  return manager ? manager->users() : nullptr;
}

// Every held record is unstamped before the table goes, so no record keeps a registeredIn_ that
// points at this registry.
LumoUsers::~LumoUsers() { removeAll(); }

// The stamp pairs the owner with the current LumoUser::idChanges() value. holdsItself accepts a
// record only while both still match, so any change in that value makes every earlier stamp stale
// at once without touching the records.
void LumoUsers::mark(LumoUser& user, bool held) {
  user.registeredIn_ = held ? this : nullptr;
  user.registeredAtIdChange_ = LumoUser::idChanges();
}

// Takes the lock so the stamp is not read while add or a removal is rewriting it under the same
// mutex.
bool LumoUsers::holdsItself(const LumoUser& user) const {
  MutexHold hold(mutex_);
  return user.registeredIn_ == this && user.registeredAtIdChange_ == LumoUser::idChanges();
}

namespace {

// One field of the merge: the new record's value when it has one, else the registered one's;
// both records leave with the same value. An equal value is left alone (every setter does nothing
// more with it), so merging a reply that changes nothing copies nothing.
template <class T, class Get, class Set>
void mergeField(LumoUser& registered, LumoUser& fresh, Get get, Set set, bool present) {
  // Example: registered username "ann" and fresh "anna" with present true gives the registered
  // record "anna". With a fresh record that has no username (present false), the fresh record is
  // set to "ann", so the caller's copy ends up complete too.
  LumoUser& from = present ? fresh : registered;
  LumoUser& to = present ? registered : fresh;
  const T& value = (from.*get)();
  if (value != (to.*get)()) (to.*set)(value);
}

// Compares typeid, so a subclass of LumoUserMe does not count; the friend and game merge below
// applies only to the exact type.
bool isExactlyMe(const LumoUser& u) { return typeid(u) == typeid(LumoUserMe); }

}  // namespace

std::shared_ptr<LumoUser> LumoUsers::add(const std::shared_ptr<LumoUser>& user) {
  // Null in, null out.
  if (!user) return nullptr;
  // Every non-member contact has the id "0": such records stay apart.
  if (!user->uniqueId() || *user->uniqueId() == kNonMemberUniqueId) return user;
  // The hold spans the whole merge, so no other thread sees a half-merged record or a second
  // registration of the same id.
  MutexHold hold(mutex_);
  // The registered record itself (a reply's record once added): nothing to merge.
  if (user->registeredIn_ == this && user->registeredAtIdChange_ == LumoUser::idChanges()) return user;
  // added is true only when the id had no slot yet; the new slot then gets this record and its
  // stamp.
  auto [slot, added] = users_.emplace(*user->uniqueId());
  if (added) {
    *slot = user;
    mark(*user, true);
    return user;
  }
  std::shared_ptr<LumoUser> registered = *slot;  // the slot may move while the records merge
  // Reaching here with the same object means its stamp was stale. It is answered without merging,
  // and its stamp is left as it was.
  if (registered == user) return registered;

  LumoUser& r = *registered;
  LumoUser& n = *user;
  using U = LumoUser;
  // Text fields count as present when the fresh optional holds a value, even an empty string.
  // Pictures count when non-null, and online when non-zero, so a fresh record with online 0 takes
  // the registered status rather than clearing it.
  mergeField<U::Text>(r, n, &U::username, &U::setUsername, n.username().has_value());
  mergeField<U::Text>(r, n, &U::email, &U::setEmail, n.email().has_value());
  mergeField<U::Text>(r, n, &U::comment, &U::setComment, n.comment().has_value());
  mergeField<U::Text>(r, n, &U::country, &U::setCountry, n.country().has_value());
  // A relationship of 0 is ignored by its setter: the fresh record takes the registered one's
  // directly in that case.
  if (n.relationship() != 0) r.setRelationship(n.relationship());
  else n.relationship_ = r.relationship();
  mergeField<U::Text>(r, n, &U::privAvatarUrl, &U::setPrivAvatarUrl, n.privAvatarUrl().has_value());
  mergeField<U::Picture>(r, n, &U::privAvatar, &U::setPrivAvatar, n.privAvatar() != nullptr);
  mergeField<U::Text>(r, n, &U::pubAvatarUrl, &U::setPubAvatarUrl, n.pubAvatarUrl().has_value());
  mergeField<U::Picture>(r, n, &U::pubAvatar, &U::setPubAvatar, n.pubAvatar() != nullptr);
  mergeField<int32_t>(r, n, &U::online, &U::setOnline, n.online() != 0);

  // Games are always taken over from the fresh record. Friends are rebuilt only when the fresh
  // record has at least one, so an empty fresh list leaves the registered friends as they were.
  if (isExactlyMe(r) && isExactlyMe(n)) {
    auto& rm = static_cast<LumoUserMe&>(r);
    auto& nm = static_cast<LumoUserMe&>(n);
    rm.takeGamesOf(nm);
    if (nm.numberOfFriends() > 0) {
      rm.removeAllFriends();
      // Copied once, outside the loop. Example: friends A and B with a current-game list of [B]
      // re-adds A with false and B with true, each found through LumoUser::matches.
      const auto current = nm.friendsWithCurrentGame();
      for (const auto& f : nm.allFriends()) {
        bool played = std::any_of(current.begin(), current.end(),
                                  [&](const std::shared_ptr<LumoUser>& c) { return LumoUser::matches(*f, *c); });
        rm.addFriendFromUniqueId_hasPlayedCurrentGame(f->uniqueId(), played);
      }
    }
  }
  // The answer is the registered record, not the argument; the fresh record stays unstamped and
  // out of the table.
  return registered;
}

// A record without an id finds nothing.
std::shared_ptr<LumoUser> LumoUsers::find(const LumoUser& user) const { return findFromUniqueId(user.uniqueId()); }

std::shared_ptr<LumoUser> LumoUsers::findFromUniqueId(const LumoUser::Text& uniqueId) const {
  if (!uniqueId) return nullptr;
  MutexHold hold(mutex_);
  // Null when no record holds the id.
  const auto* user = users_.find(*uniqueId);
  return user ? *user : nullptr;
}

size_t LumoUsers::count() const {
  MutexHold hold(mutex_);
  return users_.size();
}

bool LumoUsers::remove(const LumoUser* user) {
  if (!user) return false;
  // A null pointer answers false.
  return removeFromUniqueId(user->uniqueId());
}

// Answers false only when no id is given. A given id answers true whether or not a record was held
// under it, and a held record is unstamped before its slot is erased.
bool LumoUsers::removeFromUniqueId(const LumoUser::Text& uniqueId) {
  if (!uniqueId) return false;
  MutexHold hold(mutex_);
  if (auto* user = users_.find(*uniqueId)) {
    mark(**user, false);
    users_.erase(*uniqueId);
  }
  return true;
}

void LumoUsers::removeAll() {
  MutexHold hold(mutex_);
  // Each record is unstamped and the table emptied within one hold, so no lookup sees a
  // half-cleared registry.
  users_.forEach([&](const std::string&, std::shared_ptr<LumoUser>& user) { mark(*user, false); });
  users_.clear();
}

// The exact LumoUserMe type is spared by typeid, so a subclass record loses its pictures too; the
// avatar URL fields are left untouched.
int32_t LumoUsers::releaseAllCachedAvatarImage() {
  MutexHold hold(mutex_);
  users_.forEach([](const std::string&, std::shared_ptr<LumoUser>& user) {
    const LumoUser& record = *user;
    if (typeid(record) == typeid(LumoUserMe)) return;
    user->setPrivAvatar(nullptr);
    user->setPrivAvatarThumb(nullptr);
    user->setPubAvatar(nullptr);
    user->setPubAvatarThumb(nullptr);
  });
  return 0;
}

// ---------------------------------------------------------------- LumoSearchUsers

std::shared_ptr<LumoSearchUsers> LumoSearchUsers::create() {
  return std::shared_ptr<LumoSearchUsers>(new LumoSearchUsers());
}

LumoSearchUsers::~LumoSearchUsers() { reset(); }

// Duplicate keywords are allowed. Both vectors grow together, so index i of one always belongs to
// index i of the other.
bool LumoSearchUsers::add_user(const LumoUser::Text& keyword, const std::shared_ptr<LumoUser>& user) {
  if (!keyword || !user) return false;
  MutexHold hold(mutex_);
  keywords_.push_back(*keyword);
  users_.push_back(user);
  return true;
}

std::shared_ptr<LumoUser> LumoSearchUsers::userAtIndex(uint32_t index) const {
  MutexHold hold(mutex_);
  // An index out of range answers null.
  return index < users_.size() ? users_[index] : nullptr;
}

std::shared_ptr<LumoUser> LumoSearchUsers::find(const LumoUser::Text& keyword) const {
  if (!keyword) return nullptr;
  MutexHold hold(mutex_);
  auto it = std::find(keywords_.begin(), keywords_.end(), *keyword);
  // When a keyword was added twice, the first entry wins; the keyword's position is the user's
  // index.
  return it == keywords_.end() ? nullptr : users_[it - keywords_.begin()];
}

uint32_t LumoSearchUsers::count() const {
  MutexHold hold(mutex_);
  return static_cast<uint32_t>(users_.size());
}

// Erasing at the same index in both vectors keeps them aligned, and later entries shift down by
// one. Example: removing "b" from [a, b, c] leaves [a, c] and answers 1.
uint32_t LumoSearchUsers::remove(const LumoUser::Text& keyword) {
  if (!keyword) return kNotFound;
  MutexHold hold(mutex_);
  auto it = std::find(keywords_.begin(), keywords_.end(), *keyword);
  if (it == keywords_.end()) return kNotFound;
  const auto index = static_cast<uint32_t>(it - keywords_.begin());
  keywords_.erase(it);
  users_.erase(users_.begin() + index);
  return index;
}

void LumoSearchUsers::reset() {
  MutexHold hold(mutex_);
  keywords_.clear();
  users_.clear();
}

namespace {
// Case-insensitive order of two names (a missing name sorts as an empty one).
int compareNames(const LumoUser::Text& a, const LumoUser::Text& b) {
  // Compared byte by byte through std::tolower in the current C locale. A shared prefix orders the
  // shorter name first, so "ann" sorts before "Anna", and a missing name sorts before every other.
  const std::string x = a.value_or(""), y = b.value_or("");
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    int cx = std::tolower(static_cast<unsigned char>(x[i])), cy = std::tolower(static_cast<unsigned char>(y[i]));
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}
}  // namespace

// Trace: with names ["bob", "Alice"], at i = 1 the scan stops at to = 0 because "bob" > "Alice",
// and one rotate per vector moves Alice to the front. Because the scan steps past equal names,
// "Al" already ahead of "al" stays ahead.
void LumoSearchUsers::sortByUsername() {
  MutexHold hold(mutex_);
  // Insertion: each entry moves in front of the first earlier one whose name compares greater.
  for (size_t i = 1; i < users_.size(); ++i) {
    size_t to = 0;
    while (to < i && compareNames(users_[to]->username(), users_[i]->username()) <= 0) ++to;
    if (to == i) continue;
    // The same rotate on both vectors keeps each keyword beside its user.
    std::rotate(users_.begin() + to, users_.begin() + i, users_.begin() + i + 1);
    std::rotate(keywords_.begin() + to, keywords_.begin() + i, keywords_.begin() + i + 1);
  }
}

// Both getters answer copies taken under the lock, so callers can walk them while other threads
// change the list.
std::vector<std::string> LumoSearchUsers::keywords() const {
  MutexHold hold(mutex_);
  return keywords_;
}

std::vector<std::shared_ptr<LumoUser>> LumoSearchUsers::users() const {
  MutexHold hold(mutex_);
  return users_;
}

}  // namespace lumo
