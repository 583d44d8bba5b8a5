#pragma once
// The public avatars: named categories of named avatars, each with the address of its picture,
// the picture once downloaded and its 75 x 75 thumbnail. Avatars and categories are known by
// their names: a fresh object of the right name finds the registered one.
//
// Every operation of a category or a catalogue holds its recursive lock for its whole run; a
// catalogue's operation that reaches into a category takes the catalogue's lock first.
// The name forms of the catalogue's operations answer none, false or 0 for a missing or empty
// name and change nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace utilities {
class Mutex;
}  // namespace utilities

namespace ui {
class Image;
}

namespace lumo {

class LumoPublicAvatar {
 public:
  static constexpr float kThumbnailSide = 75;

  // `avatarWithName:` / `initWithName:`: null for no name or an empty one.
  static std::shared_ptr<LumoPublicAvatar> avatarWithName(const std::optional<std::string>& name);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::optional<std::string>& url() const { return url_; }
  // A changed address drops the picture and thumbnail, so they are downloaded again.
  void setUrl(std::optional<std::string> url);
  const std::shared_ptr<ui::Image>& image() const { return image_; }
  // Also makes the thumbnail (aspect-filled and cropped to 75 x 75); none clears both.
  void setImage(std::shared_ptr<ui::Image> image);
  const std::shared_ptr<ui::Image>& thumbnail() const { return thumbnail_; }
  bool isEqual(const LumoPublicAvatar* other) const { return other && other->name_ == name_; }

 private:
  explicit LumoPublicAvatar(std::string name) : name_(std::move(name)) {}
  std::string name_;
  std::optional<std::string> url_;
  std::shared_ptr<ui::Image> image_, thumbnail_;
};

class LumoPublicAvatarCategory {
 public:
  using Avatar = std::shared_ptr<LumoPublicAvatar>;
  // `categoryWithName:` / `initWithName:`: null for no name or an empty one.
  static std::shared_ptr<LumoPublicAvatarCategory> categoryWithName(const std::optional<std::string>& name);
  ~LumoPublicAvatarCategory();
  LumoPublicAvatarCategory(const LumoPublicAvatarCategory&) = delete;
  LumoPublicAvatarCategory& operator=(const LumoPublicAvatarCategory&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  bool isEqual(const LumoPublicAvatarCategory* other) const { return other && other->name_ == name_; }

  size_t count() const;
  Avatar avatarAtIndex(size_t index) const;
  // Appends a new avatar; for a registered one of that name, a new non-empty different address
  // replaces its address (and drops its picture), else a picture the new one brings replaces its
  // picture. The avatar now in the category; null for none.
  Avatar add(const Avatar& avatar);
  Avatar addFromName(const std::optional<std::string>& name);
  Avatar find(const LumoPublicAvatar* avatar) const;
  Avatar findFromName(const std::optional<std::string>& name) const;
  // Removes every avatar of that name; false for none.
  bool remove(const LumoPublicAvatar* avatar);
  bool removeFromName(const std::optional<std::string>& name);
  void removeAll();

 private:
  explicit LumoPublicAvatarCategory(std::string name);
  std::shared_ptr<utilities::Mutex> mutex_;
  std::string name_;
  std::vector<Avatar> avatars_;
};

class LumoPublicAvatars {
 public:
  using Avatar = std::shared_ptr<LumoPublicAvatar>;
  using Category = std::shared_ptr<LumoPublicAvatarCategory>;
  using Name = std::optional<std::string>;

  // The shared manager's catalogue, made on first use; null without a manager.
  static std::shared_ptr<LumoPublicAvatars> publicAvatarManager();
  static std::shared_ptr<LumoPublicAvatars> create();
  ~LumoPublicAvatars();
  LumoPublicAvatars(const LumoPublicAvatars&) = delete;
  LumoPublicAvatars& operator=(const LumoPublicAvatars&) = delete;

  // A registered category of that name comes back unchanged (the given one is not merged in);
  // otherwise the given one is appended with the avatars it holds.
  Category addCategory(const Category& category);
  Category addCategoryFromName(const Name& name);
  Avatar addAvatar_toCategory(const Avatar& avatar, const Category& category);
  Avatar addAvatar_toCategoryFromName(const Avatar& avatar, const Name& category);
  Avatar addAvatarFromName_toCategory(const Name& avatar, const Category& category);
  Avatar addAvatarFromName_toCategoryFromName(const Name& avatar, const Name& category);
  Category findCategory(const Category& category) const;
  Category findCategoryFromName(const Name& name) const;
  Avatar findAvatar_fromCategory(const Avatar& avatar, const Category& category) const;
  Avatar findAvatar_fromCategoryName(const Avatar& avatar, const Name& category) const;
  Avatar findAvatarFromName_fromCategory(const Name& avatar, const Category& category) const;
  Avatar findAvatarFromName_fromCategoryName(const Name& avatar, const Name& category) const;
  Avatar avatarAtIndex_category(size_t index, const Category& category) const;
  Avatar avatarAtIndex_categoryFromName(size_t index, const Name& category) const;
  size_t avatarCountFromCategory(const Category& category) const;
  size_t avatarCountFromCategoryName(const Name& category) const;
  // Removes every category of that name; true (false only for none).
  bool removeCategory(const Category& category);
  bool removeCategoryFromName(const Name& name);
  // False when the category is not registered.
  bool removeAvatar_fromCategory(const Avatar& avatar, const Category& category);
  bool removeAvatar_fromCategoryName(const Avatar& avatar, const Name& category);
  bool removeAvatarFromName_fromCategory(const Name& avatar, const Category& category);
  bool removeAvatarFromName_fromCategoryName(const Name& avatar, const Name& category);

  size_t categoryCount() const;
  size_t avatarCount() const;
  Category categoryAtIndex(size_t index) const;
  Avatar avatarAtIndex_categoryIndex(size_t index, size_t categoryIndex) const;
  void removeAll();

 private:
  LumoPublicAvatars();
  std::shared_ptr<utilities::Mutex> mutex_;
  std::vector<Category> categories_;
};

}  // namespace lumo
