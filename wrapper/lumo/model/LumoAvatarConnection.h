#pragma once
// A plain GET of one user's avatar picture (public or private, full or thumbnail) whose delegate
// is the user: the user stores the picture by kind and size and fires account event 8. The main
// module's connection builds on it.
#include <cstdint>
#include <memory>

#include "wrapper/lumo/core/LumoConnection.h"

namespace lumo {

class LumoUser;

class LumoAvatarConnection : public LumoConnection {
 public:
  static constexpr uint32_t kTimeoutSeconds = 60;

  static std::shared_ptr<LumoAvatarConnection> connectionWithURL_param(std::optional<std::string> url, void* param);
  // Downloads the user's picture of that kind and size (size 0: the full picture, else the
  // thumbnail) from the user's address for it: the user is the delegate, the connection is in the
  // registry until the user leaves it. The picture is kept (and reported) as the public one when
  // `keepAsPublic` says so, by default when it came from the public address. Null when refused
  // (no address, no network).
  static std::shared_ptr<LumoAvatarConnection> downloadAvatar(const std::shared_ptr<LumoUser>& user, bool isPublic,
                                                              int32_t size, void* param,
                                                              std::optional<bool> keepAsPublic = std::nullopt);

  bool isPublic() const { return isPublic_; }
  void setPublic(bool p) { isPublic_ = p; }
  int32_t avatarSize() const { return avatarSize_; }
  void setAvatarSize(int32_t s) { avatarSize_ = s; }

 protected:
  explicit LumoAvatarConnection(void* param) : LumoConnection(param) {}

 private:
  bool isPublic_ = false;
  int32_t avatarSize_ = 0;
};

}  // namespace lumo
