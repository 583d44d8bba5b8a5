/*
 * Turns the service's status texts into codes, builds user records, and keeps a reply's temporary
 * record and the registered record of the same id in step. Each change-detecting setter stores the
 * value and then repeats the call on the registered twin. The registered record finds no twin of
 * its own, so the chain stops after one hop. An avatar download's end is handled in order: the
 * connection delegate takes the bytes, they are decoded in the background, the result is stored
 * through the setter of its kind and size, and account event 8 is fired through the shared
 * manager.
 */
#include "wrapper/lumo/model/LumoUser.h"

#include <cstdlib>
#include <typeinfo>

#include "platform/ui/image.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoAvatarConnection.h"
#include "wrapper/lumo/model/LumoUsers.h"

namespace lumo {

namespace {

// One row of a lookup table: a service text and the code it stands for.
struct CodeText {
  const char* text;
  int32_t code;
};

// Scans the rows in order and returns the first exact, case-sensitive match: "AB" gives 4, while
// "ab", an unknown text or a missing one gives 0.
template <size_t N>
int32_t codeOf(const CodeText (&table)[N], const std::optional<std::string>& text) {
  if (!text) return 0;
  for (const CodeText& row : table)
    if (*text == row.text) return row.code;
  return 0;
}

constexpr CodeText kRelationships[] = {{"none", kRelationshipNone},
                                       {"me", kRelationshipMe},
                                       {"request", kRelationshipRequest},
                                       {"requested", kRelationshipRequested},
                                       {"added", kRelationshipFriends}};
constexpr CodeText kGenders[] = {{"M", 1}, {"F", 2}};
constexpr CodeText kBloodTypes[] = {{"A", 1}, {"B", 2}, {"O", 3}, {"AB", 4}};

}  // namespace

int32_t relationshipFromText(const std::optional<std::string>& text) { return codeOf(kRelationships, text); }
int32_t genderFromText(const std::optional<std::string>& text) { return codeOf(kGenders, text); }
int32_t bloodFromText(const std::optional<std::string>& text) { return codeOf(kBloodTypes, text); }

// Goes through RecordAllocator so allocate_shared can reach the protected constructor. Only a
// missing id is refused; an empty string still makes a record.
std::shared_ptr<LumoUser> LumoUser::userWithUniqueId(const Text& uniqueId) {
  if (!uniqueId) return nullptr;
  return std::allocate_shared<LumoUser>(RecordAllocator<LumoUser>(), uniqueId);
}

LumoUser::LumoUser(const Text& uniqueId) : uniqueId_(uniqueId) {}
LumoUser::~LumoUser() = default;

bool LumoUser::isEqual(const LumoUser& other) const {
  // Only the argument's dynamic type is checked, so a LumoUserUpdate argument never equals
  // anything, even with the same id.
  return typeid(other) == typeid(LumoUser) && uniqueId_ == other.uniqueId_;
}

// strtoll reads leading decimal digits: "123abc" gives 123, "abc" gives 0, and a value past the
// int64 range is clamped.
int64_t LumoUser::uniqueIdValue() const { return uniqueId_ ? std::strtoll(uniqueId_->c_str(), nullptr, 10) : 0; }

// A null result ends the setters' hand-on. This happens for the non-member id, when there is no
// registry, and when this very object is the registered one. Without that, a twin would keep
// calling itself.
std::shared_ptr<LumoUser> LumoUser::registeredTwin() const {
  if (!uniqueId_ || *uniqueId_ == kNonMemberUniqueId) return nullptr;
  auto users = LumoUsers::sharedUsers();
  if (!users || users->holdsItself(*this)) return nullptr;
  auto twin = users->find(*this);
  return twin.get() == this ? nullptr : twin;
}

void LumoUser::setRelationship(int32_t v) {
  // 0 is skipped so that a reply without a status cannot wipe a known relationship. The equality
  // check keeps an unchanged value from travelling to the twin.
  if (v == 0 || v == relationship_) return;
  relationship_ = v;
  if (auto twin = registeredTwin()) twin->setRelationship(v);
}

void LumoUser::setOnline(int32_t v) {
  if (v == online_) return;
  online_ = v;
  if (auto twin = registeredTwin()) twin->setOnline(v);
}

void LumoUser::setBlood(int32_t v) {
  if (v == blood_) return;
  blood_ = v;
  if (auto twin = registeredTwin()) twin->setBlood(v);
}

void LumoUser::setGender(int32_t v) {
  if (v == gender_) return;
  gender_ = v;
  if (auto twin = registeredTwin()) twin->setGender(v);
}

// The four picture setters: the same picture object (or none for none) changes nothing.
#define LUMO_PICTURE_SETTER(setter, field)         \
  void LumoUser::setter(const Picture& v) {        \
    if (v == field) return;                        \
    field = v;                                     \
    if (auto twin = registeredTwin()) twin->setter(v); \
  }
LUMO_PICTURE_SETTER(setPrivAvatar, privAvatar_)
LUMO_PICTURE_SETTER(setPrivAvatarThumb, privAvatarThumb_)
LUMO_PICTURE_SETTER(setPubAvatar, pubAvatar_)
LUMO_PICTURE_SETTER(setPubAvatarThumb, pubAvatarThumb_)
#undef LUMO_PICTURE_SETTER

LumoUser::Text LumoUser::thumbnailUrlOf(const Text& url) {
  if (!url) return std::nullopt;
  const std::string& s = *url;
  std::string out;
  out.reserve(s.size() + 8);
  size_t from = 0;
  // The search resumes past the three matched characters, so each occurrence is replaced once:
  // "x_s._s.png" becomes "x_t50._t50.png". A URL without "_s." comes back unchanged.
  for (size_t at; (at = s.find("_s.", from)) != std::string::npos; from = at + 3) {
    out.append(s, from, at - from);
    out += "_t50.";
  }
  out.append(s, from, std::string::npos);
  return out;
}

const LumoUser::Text& LumoUser::thumbUrlFor(ThumbUrl& thumb, const Text& url) {
  // The address is derived once and cached. Setting a new avatar address marks it pending again,
  // while an explicitly set thumbnail address clears pending and is kept.
  if (thumb.pending) {
    thumb.text = thumbnailUrlOf(url);
    thumb.pending = false;
  }
  return thumb.text;
}

void LumoUser::setPrivAvatarUrl(Text v) {
  if (v == privAvatarUrl_) return;  // also both missing
  privAvatarThumbUrl_ = ThumbUrl{std::nullopt, true};
  privAvatarUrl_ = std::move(v);
  // Goes through the setter so the dropped picture also reaches the twin.
  setPrivAvatar(nullptr);
}

void LumoUser::setPubAvatarUrl(Text v) {
  if (v == pubAvatarUrl_) return;
  pubAvatarThumbUrl_ = ThumbUrl{std::nullopt, true};
  pubAvatarUrl_ = std::move(v);
  setPubAvatar(nullptr);
}

void LumoUser::storeAvatar(const LumoAvatarDownload& download, const Picture& picture) {
  // Size 0 is the full picture; any other size is the thumbnail.
  if (download.isPublic) {
    if (download.size == 0) setPubAvatar(picture);
    else setPubAvatarThumb(picture);
  } else {
    if (download.size == 0) setPrivAvatar(picture);
    else setPrivAvatarThumb(picture);
  }
}

void LumoUser::avatarDownloadFinished(const LumoAvatarDownload& download, std::optional<std::string> bytes) {
  if (!bytes) return;
  // A weak reference lets the user be destroyed during decoding; the callback then does nothing.
  std::weak_ptr<LumoUser> self = weak_from_this();
  ui::Image::imageWithDataInBackground(std::move(*bytes), ui::kSmallPictureSide,
                                       [self, download](std::shared_ptr<ui::Image> picture) {
                                         if (auto user = self.lock()) user->avatarDecoded(download, picture);
                                       });
}

void LumoUser::avatarDecoded(const LumoAvatarDownload& download, const Picture& picture) {
  // Bytes that are no picture replace the stored one all the same: the service said this is the
  // user's avatar now.
  storeAvatar(download, picture);
  eventAvatarImageDownloaded_size_param(download.isPublic, download.size, download.param);
}

void LumoUser::responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) {
  auto* avatar = dynamic_cast<LumoAvatarConnection*>(&connection);
  if (!avatar) return;
  // The connection holds this user as a delegate: keep it alive until it has left.
  auto self = shared_from_this();
  std::optional<std::string> bytes;
  // A successful download with no data becomes an empty string, so it is decoded and fires the
  // event rather than counting as a failure.
  if (!error) bytes = connection.takeData(*this).value_or(std::string());
  avatarDownloadFinished(LumoAvatarDownload{avatar->isPublic(), avatar->avatarSize(), avatar->param()},
                         std::move(bytes));
  if (connection.removeDelegate(this) == 0) {
    if (auto registry = LumoConnections::connectionManager()) registry->remove(&connection);
  }
}

void LumoUser::eventAvatarImageDownloaded_size_param(bool isPublic, int32_t size, void* param) {
  auto manager = LumoManager::shared();
  if (!manager) return;
  // The record lives on the stack, so the pointer handed to the event is valid only for the
  // duration of that call.
  LumoAvatarEventData record{};
  record.reserved = 0;
  record.uniqueUserId = uniqueIdValue();
  record.isPublic = isPublic ? 1 : 0;
  record.size = size;
  manager->fireAccountEvent_record_param(8, &record, param);
}

std::shared_ptr<LumoUserUpdate> LumoUserUpdate::userWithUniqueId(const Text& uniqueId) {
  if (!uniqueId) return nullptr;
  return std::allocate_shared<LumoUserUpdate>(RecordAllocator<LumoUserUpdate>(), uniqueId);
}

}  // namespace lumo
