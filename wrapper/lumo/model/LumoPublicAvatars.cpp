/*
 * Holds the catalogue of public avatars: named avatars in named categories, each avatar with an
 * address, a picture and a thumbnail derived from the picture. Categories and the catalogue are
 * plain lists searched one by one with isEqual, each under its own mutex; catalogue methods keep
 * their lock while calling into a category, so the catalogue lock is taken before the category
 * lock. Every name form builds a temporary avatar or category from the name and runs the object
 * form, so what comes back is the registered object. Removals move entries into a local vector
 * declared before the lock, so objects are released after unlocking.
 */
#include "wrapper/lumo/model/LumoPublicAvatars.h"

#include <algorithm>

#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/image_extras.h"
#include "wrapper/utilities/mutex.h"

namespace lumo {

namespace {

// Both none and an empty name are refused.
bool usable(const std::optional<std::string>& name) { return name && !name->empty(); }

}  // namespace

// ---- LumoPublicAvatar

std::shared_ptr<LumoPublicAvatar> LumoPublicAvatar::avatarWithName(const std::optional<std::string>& name) {
  // No object for an unusable name, so every name form returns null, 0 or false for it.
  if (!usable(name)) return nullptr;
  return std::shared_ptr<LumoPublicAvatar>(new LumoPublicAvatar(*name));
}

void LumoPublicAvatar::setUrl(std::optional<std::string> url) {
  // Equal addresses, none over none included, keep the picture.
  if (url == url_) return;
  url_ = std::move(url);
  setImage(nullptr);
}

void LumoPublicAvatar::setImage(std::shared_ptr<ui::Image> image) {
  image_ = std::move(image);
  // The thumbnail is remade from each new picture as a kThumbnailSide square, scaled and cropped;
  // a null picture clears both.
  thumbnail_ = image_ ? utilities::imageByScalingAndCroppingForSize(image_, kThumbnailSide, kThumbnailSide) : nullptr;
}

// ---- LumoPublicAvatarCategory

std::shared_ptr<LumoPublicAvatarCategory> LumoPublicAvatarCategory::categoryWithName(
    const std::optional<std::string>& name) {
  if (!usable(name)) return nullptr;
  return std::shared_ptr<LumoPublicAvatarCategory>(new LumoPublicAvatarCategory(*name));
}

LumoPublicAvatarCategory::LumoPublicAvatarCategory(std::string name)
    : mutex_(utilities::Mutex::create()), name_(std::move(name)) {}

// removeAll releases the avatars after the category's lock is let go.
LumoPublicAvatarCategory::~LumoPublicAvatarCategory() { removeAll(); }

size_t LumoPublicAvatarCategory::count() const {
  utilities::MutexHold hold(*mutex_);
  return avatars_.size();
}

LumoPublicAvatarCategory::Avatar LumoPublicAvatarCategory::avatarAtIndex(size_t index) const {
  utilities::MutexHold hold(*mutex_);
  // An index past the end gives null.
  return index < avatars_.size() ? avatars_[index] : nullptr;
}

LumoPublicAvatarCategory::Avatar LumoPublicAvatarCategory::add(const Avatar& avatar) {
  if (!avatar) return nullptr;
  utilities::MutexHold hold(*mutex_);
  // find takes the same mutex again inside this hold.
  Avatar registered = find(avatar.get());
  if (!registered) {
    avatars_.push_back(avatar);
    return avatar;
  }
  // The same object: nothing to merge.
  if (registered == avatar) return registered;
  const auto& url = avatar->url();
  // A differing non-empty address wins over the picture: setUrl drops the registered picture and
  // the given avatar's picture is not taken. E.g. registered "u1" with picture P, given "u2" with
  // picture Q: the result has "u2" and no picture.
  if (url && !url->empty() && url != registered->url()) {
    registered->setUrl(url);  // the picture goes with the old address; none is taken over
  } else if (avatar->image()) {
    registered->setImage(avatar->image());
  }
  // For a known avatar the registered object comes back, not the given one.
  return registered;
}

LumoPublicAvatarCategory::Avatar LumoPublicAvatarCategory::addFromName(const std::optional<std::string>& name) {
  return usable(name) ? add(LumoPublicAvatar::avatarWithName(name)) : nullptr;
}

LumoPublicAvatarCategory::Avatar LumoPublicAvatarCategory::find(const LumoPublicAvatar* avatar) const {
  if (!avatar) return nullptr;
  utilities::MutexHold hold(*mutex_);
  // The first equal avatar in list order wins.
  for (const auto& a : avatars_)
    if (a->isEqual(avatar)) return a;
  return nullptr;
}

LumoPublicAvatarCategory::Avatar LumoPublicAvatarCategory::findFromName(const std::optional<std::string>& name) const {
  // The temporary avatar is only compared, never stored.
  return usable(name) ? find(LumoPublicAvatar::avatarWithName(name).get()) : nullptr;
}

bool LumoPublicAvatarCategory::remove(const LumoPublicAvatar* avatar) {
  if (!avatar) return false;
  std::vector<Avatar> dropped;
  utilities::MutexHold hold(*mutex_);
  // Every equal entry goes, duplicates included.
  for (auto it = avatars_.begin(); it != avatars_.end();) {
    if ((*it)->isEqual(avatar)) {
      dropped.push_back(std::move(*it));
      it = avatars_.erase(it);
    } else {
      ++it;
    }
  }
  // True for any avatar, whether or not one was removed.
  return true;
}

bool LumoPublicAvatarCategory::removeFromName(const std::optional<std::string>& name) {
  return usable(name) ? remove(LumoPublicAvatar::avatarWithName(name).get()) : false;
}

void LumoPublicAvatarCategory::removeAll() {
  std::vector<Avatar> dropped;
  utilities::MutexHold hold(*mutex_);
  // `dropped` was declared before the hold, so the avatars are released after unlocking.
  dropped.swap(avatars_);
}

// ---- LumoPublicAvatars

LumoPublicAvatars::LumoPublicAvatars() : mutex_(utilities::Mutex::create()) {}
LumoPublicAvatars::~LumoPublicAvatars() { removeAll(); }

std::shared_ptr<LumoPublicAvatars> LumoPublicAvatars::create() {
  return std::shared_ptr<LumoPublicAvatars>(new LumoPublicAvatars());
}

std::shared_ptr<LumoPublicAvatars> LumoPublicAvatars::publicAvatarManager() {
  auto manager = LumoManager::shared();
  if (!manager) return nullptr;
  // Made on first use and kept by the shared manager.
  if (!manager->publicAvatars) manager->publicAvatars = create();
  return manager->publicAvatars;
}

LumoPublicAvatars::Category LumoPublicAvatars::findCategory(const Category& category) const {
  if (!category) return nullptr;
  utilities::MutexHold hold(*mutex_);
  for (const auto& c : categories_)
    if (c->isEqual(category.get())) return c;
  return nullptr;
}

LumoPublicAvatars::Category LumoPublicAvatars::addCategory(const Category& category) {
  if (!category) return nullptr;
  utilities::MutexHold hold(*mutex_);
  // An equal category already listed is returned, and the given one is not stored.
  if (Category registered = findCategory(category)) return registered;
  categories_.push_back(category);
  return category;
}

LumoPublicAvatars::Avatar LumoPublicAvatars::addAvatar_toCategory(const Avatar& avatar, const Category& category) {
  if (!avatar || !category) return nullptr;
  utilities::MutexHold hold(*mutex_);
  // addCategory stores an unknown category, so adding an avatar to a category that isn't listed
  // creates it; e.g. adding to a new category "x" stores that category object and puts the avatar
  // in it.
  return addCategory(category)->add(avatar);
}

LumoPublicAvatars::Avatar LumoPublicAvatars::findAvatar_fromCategory(const Avatar& avatar,
                                                                     const Category& category) const {
  if (!avatar || !category) return nullptr;
  utilities::MutexHold hold(*mutex_);
  Category registered = findCategory(category);
  // An unknown category finds nothing; unlike adding, looking up never creates it.
  return registered ? registered->find(avatar.get()) : nullptr;
}

LumoPublicAvatars::Avatar LumoPublicAvatars::avatarAtIndex_category(size_t index, const Category& category) const {
  if (!category) return nullptr;
  utilities::MutexHold hold(*mutex_);
  Category registered = findCategory(category);
  // Null for an unknown category or an index past its end.
  return registered ? registered->avatarAtIndex(index) : nullptr;
}

size_t LumoPublicAvatars::avatarCountFromCategory(const Category& category) const {
  if (!category) return 0;
  utilities::MutexHold hold(*mutex_);
  Category registered = findCategory(category);
  return registered ? registered->count() : 0;
}

bool LumoPublicAvatars::removeCategory(const Category& category) {
  if (!category) return false;
  std::vector<Category> dropped;
  utilities::MutexHold hold(*mutex_);
  for (auto it = categories_.begin(); it != categories_.end();) {
    // Every equal category goes, with the avatars it holds unless they are held elsewhere.
    if ((*it)->isEqual(category.get())) {
      dropped.push_back(std::move(*it));
      it = categories_.erase(it);
    } else {
      ++it;
    }
  }
  // True for any category, whether or not one was removed.
  return true;
}

bool LumoPublicAvatars::removeAvatar_fromCategory(const Avatar& avatar, const Category& category) {
  if (!avatar || !category) return false;
  utilities::MutexHold hold(*mutex_);
  Category registered = findCategory(category);
  // False for an unknown category; otherwise the category's own answer, true.
  return registered ? registered->remove(avatar.get()) : false;
}

// The name forms: a temporary object of the name, then the object form.

namespace {
LumoPublicAvatars::Avatar avatarNamed(const LumoPublicAvatars::Name& name) {
  return LumoPublicAvatar::avatarWithName(name);
}
LumoPublicAvatars::Category categoryNamed(const LumoPublicAvatars::Name& name) {
  return LumoPublicAvatarCategory::categoryWithName(name);
}
}  // namespace

LumoPublicAvatars::Category LumoPublicAvatars::addCategoryFromName(const Name& name) {
  // Each name form checks its names before building any temporary object.
  return usable(name) ? addCategory(categoryNamed(name)) : nullptr;
}
LumoPublicAvatars::Avatar LumoPublicAvatars::addAvatar_toCategoryFromName(const Avatar& avatar, const Name& category) {
  return usable(category) ? addAvatar_toCategory(avatar, categoryNamed(category)) : nullptr;
}
LumoPublicAvatars::Avatar LumoPublicAvatars::addAvatarFromName_toCategory(const Name& avatar, const Category& category) {
  return usable(avatar) ? addAvatar_toCategory(avatarNamed(avatar), category) : nullptr;
}
LumoPublicAvatars::Avatar LumoPublicAvatars::addAvatarFromName_toCategoryFromName(const Name& avatar,
                                                                                  const Name& category) {
  // Both names must be usable, else nothing is built and null comes back.
  return usable(avatar) && usable(category) ? addAvatar_toCategory(avatarNamed(avatar), categoryNamed(category))
                                            : nullptr;
}
LumoPublicAvatars::Category LumoPublicAvatars::findCategoryFromName(const Name& name) const {
  // The temporary category is only compared; the listed one is returned.
  return usable(name) ? findCategory(categoryNamed(name)) : nullptr;
}
LumoPublicAvatars::Avatar LumoPublicAvatars::findAvatar_fromCategoryName(const Avatar& avatar,
                                                                         const Name& category) const {
  return usable(category) ? findAvatar_fromCategory(avatar, categoryNamed(category)) : nullptr;
}
LumoPublicAvatars::Avatar LumoPublicAvatars::findAvatarFromName_fromCategory(const Name& avatar,
                                                                             const Category& category) const {
  return usable(avatar) ? findAvatar_fromCategory(avatarNamed(avatar), category) : nullptr;
}
LumoPublicAvatars::Avatar LumoPublicAvatars::findAvatarFromName_fromCategoryName(const Name& avatar,
                                                                                 const Name& category) const {
  return usable(avatar) && usable(category) ? findAvatar_fromCategory(avatarNamed(avatar), categoryNamed(category))
                                            : nullptr;
}
LumoPublicAvatars::Avatar LumoPublicAvatars::avatarAtIndex_categoryFromName(size_t index, const Name& category) const {
  return usable(category) ? avatarAtIndex_category(index, categoryNamed(category)) : nullptr;
}
size_t LumoPublicAvatars::avatarCountFromCategoryName(const Name& category) const {
  // 0 for an unusable name, as for an unknown category.
  return usable(category) ? avatarCountFromCategory(categoryNamed(category)) : 0;
}
bool LumoPublicAvatars::removeCategoryFromName(const Name& name) {
  return usable(name) ? removeCategory(categoryNamed(name)) : false;
}
bool LumoPublicAvatars::removeAvatar_fromCategoryName(const Avatar& avatar, const Name& category) {
  return usable(category) ? removeAvatar_fromCategory(avatar, categoryNamed(category)) : false;
}
bool LumoPublicAvatars::removeAvatarFromName_fromCategory(const Name& avatar, const Category& category) {
  return usable(avatar) ? removeAvatar_fromCategory(avatarNamed(avatar), category) : false;
}
bool LumoPublicAvatars::removeAvatarFromName_fromCategoryName(const Name& avatar, const Name& category) {
  return usable(avatar) && usable(category)
             ? removeAvatar_fromCategory(avatarNamed(avatar), categoryNamed(category))
             : false;
}

// ---- the whole catalogue

size_t LumoPublicAvatars::categoryCount() const {
  utilities::MutexHold hold(*mutex_);
  return categories_.size();
}

size_t LumoPublicAvatars::avatarCount() const {
  utilities::MutexHold hold(*mutex_);
  size_t n = 0;
  // Each category's count takes that category's lock inside this one.
  for (const auto& c : categories_) n += c->count();
  return n;
}

LumoPublicAvatars::Category LumoPublicAvatars::categoryAtIndex(size_t index) const {
  utilities::MutexHold hold(*mutex_);
  return index < categories_.size() ? categories_[index] : nullptr;
}

LumoPublicAvatars::Avatar LumoPublicAvatars::avatarAtIndex_categoryIndex(size_t index, size_t categoryIndex) const {
  utilities::MutexHold hold(*mutex_);
  // categoryAtIndex takes this mutex again within the hold; e.g. categoryIndex 1 and index 0 give
  // the first avatar of the second category, or null when either is past the end.
  Category c = categoryAtIndex(categoryIndex);
  return c ? c->avatarAtIndex(index) : nullptr;
}

void LumoPublicAvatars::removeAll() {
  std::vector<Category> dropped;
  utilities::MutexHold hold(*mutex_);
  // The categories, and any avatars held only by them, are released after unlocking.
  dropped.swap(categories_);
}

}  // namespace lumo
