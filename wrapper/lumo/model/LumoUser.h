#pragma once
// Every person the service client knows of: the people of friend lists, requests, search results,
// profiles and update replies. The shared registry (LumoUsers) keeps one record per unique id; a
// record built for one reply is merged into the registered one, and the setters of the often
// changing fields hand each change on to the registered record of the same id, so that a reply's
// temporary record still updates what every screen shows.
//
// The unique id "0" is every contact who is not a member: such records are never registered and
// never hand their changes on, so one contact's avatar or relationship cannot land on another's.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/value.h"
#include "wrapper/lumo/core/LumoConnection.h"

namespace ui {
class Image;
}

namespace lumo {

class LumoUsers;

// Relationship to the logged-in user.
enum : int32_t {
  kRelationshipUnknown = 0,
  kRelationshipNone = 1,
  kRelationshipMe = 2,
  kRelationshipRequest = 3,    // a request sent by the logged-in user
  kRelationshipRequested = 4,  // a request received from this user
  kRelationshipFriends = 5,
};
enum : int32_t { kOnlineUnknown = 0, kOnlineOff = 1, kOnlineOn = 2 };

// The service's texts behind the codes, as replies carry them (any other text gives 0):
// relationship status "none" 1, "me" 2, "request" 3, "requested" 4, "added" 5; gender "M" 1,
// "F" 2; blood type "A" 1, "B" 2, "O" 3, "AB" 4.
int32_t relationshipFromText(const std::optional<std::string>& text);
int32_t genderFromText(const std::optional<std::string>& text);
int32_t bloodFromText(const std::optional<std::string>& text);

// The plain record that account event 8 hands to the game's extended event callback.
struct LumoAvatarEventData {
  int32_t reserved;
  int64_t uniqueUserId;
  uint8_t isPublic;
  int32_t size;  // 0 the full picture, other values the thumbnail
};

// What an avatar download was for: the user's public or private picture, full (size 0) or the
// thumbnail, and the parameter the request was made with.
struct LumoAvatarDownload {
  bool isPublic = false;
  int32_t size = 0;
  void* param = nullptr;
};

class LumoUser : public std::enable_shared_from_this<LumoUser>, public LumoConnectionDelegate {
 public:
  using Text = std::optional<std::string>;
  using Picture = std::shared_ptr<ui::Image>;

  // `userWithUniqueId:` / `initWithUniqueId:`: null for a missing id.
  static std::shared_ptr<LumoUser> userWithUniqueId(const Text& uniqueId);
  virtual ~LumoUser();
  LumoUser(const LumoUser&) = delete;
  LumoUser& operator=(const LumoUser&) = delete;

  // Equal when `other` is exactly a LumoUser (never a derived record) with an equal unique id.
  bool isEqual(const LumoUser& other) const;
  // What every list search of the data model matches: the same object, or one `searched` equals.
  static bool matches(const LumoUser& searched, const LumoUser& element) {
    return &searched == &element || searched.isEqual(element);
  }

  const Text& uniqueId() const { return uniqueId_; }
  void setUniqueId(Text v) {
    uniqueId_ = std::move(v);
    idChanges_.fetch_add(1, std::memory_order_relaxed);
  }
  // How many times any user's unique id has been set since the start: indexes by id look here to
  // know that they must be built again.
  static uint64_t idChanges() { return idChanges_.load(std::memory_order_relaxed); }
  const Text& username() const { return username_; }
  void setUsername(Text v) { username_ = std::move(v); }
  const Text& email() const { return email_; }
  void setEmail(Text v) { email_ = std::move(v); }
  const Text& comment() const { return comment_; }
  void setComment(Text v) { comment_ = std::move(v); }
  const Text& country() const { return country_; }
  void setCountry(Text v) { country_ = std::move(v); }

  // These reach the registered record of the same id after a real change.
  int32_t relationship() const { return relationship_; }
  void setRelationship(int32_t v);  // 0 is ignored
  int32_t online() const { return online_; }
  void setOnline(int32_t v);
  int32_t blood() const { return blood_; }
  void setBlood(int32_t v);
  int32_t gender() const { return gender_; }
  void setGender(int32_t v);
  const Picture& privAvatar() const { return privAvatar_; }
  void setPrivAvatar(const Picture& v);
  const Picture& privAvatarThumb() const { return privAvatarThumb_; }
  void setPrivAvatarThumb(const Picture& v);
  const Picture& pubAvatar() const { return pubAvatar_; }
  void setPubAvatar(const Picture& v);
  const Picture& pubAvatarThumb() const { return pubAvatarThumb_; }
  void setPubAvatarThumb(const Picture& v);

  // A new address sets the thumbnail address (every "_s." becomes "_t50.") and drops the full
  // picture of that kind; the cached thumbnail stays. (Texts are taken by value: a reply's text
  // is copied once, straight into the record.)
  const Text& privAvatarUrl() const { return privAvatarUrl_; }
  void setPrivAvatarUrl(Text v);
  const Text& privAvatarThumbUrl() const { return thumbUrlFor(privAvatarThumbUrl_, privAvatarUrl_); }
  void setPrivAvatarThumbUrl(const Text& v) { privAvatarThumbUrl_ = ThumbUrl{v, false}; }
  const Text& pubAvatarUrl() const { return pubAvatarUrl_; }
  void setPubAvatarUrl(Text v);
  const Text& pubAvatarThumbUrl() const { return thumbUrlFor(pubAvatarThumbUrl_, pubAvatarUrl_); }
  void setPubAvatarThumbUrl(const Text& v) { pubAvatarThumbUrl_ = ThumbUrl{v, false}; }

  // The thumbnail address of an avatar address.
  static Text thumbnailUrlOf(const Text& url);

  // The end of an avatar download this user was registered on (LumoAvatarConnection; any other
  // connection is ignored): the picture is stored and event 8 fired unless the download failed,
  // then the user leaves the connection (the last delegate to leave drops it from the registry).
  void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) override;

  // An avatar download has ended: `bytes` are the reply's body, nullopt when the download failed
  // (then nothing is stored and no event fired). The bytes move to a background thread, decoded at
  // most ui::kSmallPictureSide on a side, and handed to avatarDecoded at a later run-loop turn
  // while the user lives. Bytes that are no picture are stored as no picture (the cached one goes)
  // and still fire account event 8.
  void avatarDownloadFinished(const LumoAvatarDownload& download, std::optional<std::string> bytes);
  // The decoded avatar of a download (null for bytes that are no picture): stored, then event 8.
  virtual void avatarDecoded(const LumoAvatarDownload& download, const Picture& picture);
  // Account event 8 through the account module's event slot (nothing without either).
  void eventAvatarImageDownloaded_size_param(bool isPublic, int32_t size, void* param);

  // The unique id read as a decimal number (its leading digits; 0 when there are none).
  int64_t uniqueIdValue() const;

 protected:
  explicit LumoUser(const Text& uniqueId);
  // Makes records with their shared count in one allocation (replies make thousands of them).
  template <class>
  friend struct RecordAllocator;
  // Stores the picture of the download's kind and size through its setter.
  void storeAvatar(const LumoAvatarDownload& download, const Picture& picture);

 private:
  friend class LumoUsers;  // the merge sets a fresh record's relationship directly
  // The registered record of this id when it is another object (and the id is not "0").
  std::shared_ptr<LumoUser> registeredTwin() const;

  // The registry that holds this very record (null for none) and idChanges() at that moment: the
  // registered record itself has no twin to look for, while no id has changed since.
  const LumoUsers* registeredIn_ = nullptr;
  uint64_t registeredAtIdChange_ = 0;

  static inline std::atomic<uint64_t> idChanges_{0};
  Text uniqueId_, username_, email_, comment_, country_;
  int32_t relationship_ = 0;
  // A thumbnail address is worked out from its avatar address when first asked for: a friend list
  // sets thousands of addresses whose thumbnails are never shown.
  struct ThumbUrl {
    Text text;
    bool pending = false;  // still to be worked out from the avatar address
  };
  static const Text& thumbUrlFor(ThumbUrl& thumb, const Text& url);
  Text privAvatarUrl_;
  mutable ThumbUrl privAvatarThumbUrl_;
  Picture privAvatar_, privAvatarThumb_;
  Text pubAvatarUrl_;
  mutable ThumbUrl pubAvatarThumbUrl_;
  Picture pubAvatar_, pubAvatarThumb_;
  int32_t online_ = 0, blood_ = 0, gender_ = 0;
};

// One user entry of an update reply, with the kind of friendship it names ("game_friends": a
// friend who plays the current game).
class LumoUserUpdate : public LumoUser {
 public:
  static std::shared_ptr<LumoUserUpdate> userWithUniqueId(const Text& uniqueId);
  const Text& friendtype() const { return friendtype_; }
  void setFriendtype(const Text& v) { friendtype_ = v; }

 protected:
  using LumoUser::LumoUser;
  template <class>
  friend struct RecordAllocator;

 private:
  Text friendtype_;
};

// The allocator of user records: a plain allocator that may call their protected constructors.
template <class T>
struct RecordAllocator {
  using value_type = T;
  RecordAllocator() = default;
  template <class U>
  RecordAllocator(const RecordAllocator<U>&) {}
  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const RecordAllocator<U>&) const { return true; }
};

// The id every non-member contact has.
inline constexpr const char* kNonMemberUniqueId = "0";

}  // namespace lumo
