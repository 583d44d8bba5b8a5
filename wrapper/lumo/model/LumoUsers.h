#pragma once
// The shared user registry (one record per unique id) and the results of a friend search. Each
// holds its own recursive lock around its collections.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "wrapper/lumo/model/LumoIdTable.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/utilities/mutex.h"

namespace lumo {

class LumoUsers {
 public:
  // `init`.
  static std::shared_ptr<LumoUsers> create();
  // The manager's registry; null without a manager.
  static std::shared_ptr<LumoUsers> sharedUsers();
  ~LumoUsers();

  // Registers the user, or merges it with the registered record of its id and answers that
  // record (callers go on with the answer). A non-member (id "0") is answered as it is, unregistered.
  std::shared_ptr<LumoUser> add(const std::shared_ptr<LumoUser>& user);
  std::shared_ptr<LumoUser> find(const LumoUser& user) const;
  std::shared_ptr<LumoUser> findFromUniqueId(const LumoUser::Text& uniqueId) const;
  size_t count() const;
  // True when this very record is the registered one of its id (a quick answer to find(user) ==
  // &user, which a record's setters ask).
  bool holdsItself(const LumoUser& user) const;
  bool remove(const LumoUser* user);
  bool removeFromUniqueId(const LumoUser::Text& uniqueId);
  void removeAll();
  // Drops the four cached pictures of every registered user but the logged-in user's record. 0.
  int32_t releaseAllCachedAvatarImage();

 private:
  LumoUsers() = default;
  mutable utilities::Mutex mutex_;
  // Marks the record as held here or no longer held (LumoUser::registeredIn_).
  void mark(LumoUser& user, bool held);

  // By the id each record had when it was registered.
  LumoIdTable<std::string, std::shared_ptr<LumoUser>> users_;
};

class LumoSearchUsers {
 public:
  static constexpr uint32_t kNotFound = 2147483647;

  static std::shared_ptr<LumoSearchUsers> create();
  ~LumoSearchUsers();

  // false (nothing added) when either is missing.
  bool add_user(const LumoUser::Text& keyword, const std::shared_ptr<LumoUser>& user);
  std::shared_ptr<LumoUser> userAtIndex(uint32_t index) const;
  std::shared_ptr<LumoUser> find(const LumoUser::Text& keyword) const;
  uint32_t count() const;
  // The former index of the first entry of the keyword; kNotFound when there is none.
  uint32_t remove(const LumoUser::Text& keyword);
  void reset();
  // Ascending by user name without regard to case; equal names keep their order.
  void sortByUsername();
  std::vector<std::string> keywords() const;
  std::vector<std::shared_ptr<LumoUser>> users() const;

 private:
  LumoSearchUsers() = default;
  mutable utilities::Mutex mutex_;
  std::vector<std::string> keywords_;
  std::vector<std::shared_ptr<LumoUser>> users_;
};

// The registries hold their lock for one operation with the utilities' scope hold.
using utilities::MutexHold;

}  // namespace lumo
