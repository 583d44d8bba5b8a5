// The public avatar catalogue: the category merge rules, thumbnails and the name forms.
#include <gtest/gtest.h>

#include "catalogue_test_kit.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"

using lumo::LumoPublicAvatar;
using lumo::LumoPublicAvatarCategory;
using lumo::LumoPublicAvatars;
using namespace lumo_test;

namespace {

// Adds no members of its own to WithManager; every test in this file runs on that base fixture.
class PublicAvatarsTest : public WithManager {};

// Builds a named avatar. The address is set before the picture because a new address drops any
// picture, as the thumbnail test shows. Setting it afterwards would erase the picture just given.
// A null image argument leaves the picture as avatarWithName made it.
std::shared_ptr<LumoPublicAvatar> avatar(const char* name, std::optional<std::string> url,
                                         std::shared_ptr<ui::Image> image = nullptr) {
  auto a = LumoPublicAvatar::avatarWithName(std::string(name));
  a->setUrl(std::move(url));
  if (image) a->setImage(image);
  return a;
}

// Each row registers avatar "A" in a fresh category, then adds a second "A" with other values. The
// add must answer the registered object, the count must stay 1, and the registered avatar's
// address and picture must end as the row says. For example, "X"+old merged with "Y"+fresh ends as
// "Y" with no picture.
TEST_F(PublicAvatarsTest, CategoryMergeRules) {
  auto old = picture(100, 50), fresh = picture(80, 80);
  struct Row {
    const char* what;
    std::optional<std::string> registeredUrl;
    std::shared_ptr<ui::Image> registeredImage;
    std::optional<std::string> newUrl;
    std::shared_ptr<ui::Image> newImage;
    std::optional<std::string> url;  // of the registered avatar afterwards
    std::shared_ptr<ui::Image> image;
  } rows[] = {
      {"same address keeps the picture", "X", old, "X", nullptr, "X", old},
      {"another address drops the picture", "X", old, "Y", nullptr, "Y", nullptr},
      {"another address does not take the new picture", "X", old, "Y", fresh, "Y", nullptr},
      {"no address brings its picture", std::nullopt, nullptr, std::nullopt, fresh, std::nullopt, fresh},
      {"an empty address brings its picture", "X", old, "", fresh, "X", fresh},
      {"same address brings its picture", "X", old, "X", fresh, "X", fresh},
      {"no address and no picture changes nothing", "X", old, std::nullopt, nullptr, "X", old},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A new category per row, so no row sees an avatar left over from another.
    auto category = LumoPublicAvatarCategory::categoryWithName(std::string("Heroes"));
    auto registered = avatar("A", row.registeredUrl, row.registeredImage);
    EXPECT_EQ(category->add(registered), registered);
    EXPECT_EQ(category->add(avatar("A", row.newUrl, row.newImage)), registered);
    EXPECT_EQ(category->count(), 1u);
    EXPECT_EQ(registered->url(), row.url);
    EXPECT_EQ(registered->image(), row.image);
    // The thumbnail must exist exactly when the picture does after every merge rule.
    EXPECT_EQ(bool(registered->thumbnail()), bool(row.image));
  }
}

TEST_F(PublicAvatarsTest, ThumbnailsAreSeventyFiveSquareAndFollowThePicture) {
  auto a = avatar("A", std::nullopt);
  // The 150x100 picture is scaled by 0.75 to fill the 75-pixel height, giving a width of 112.5.
  // The sides are then cropped to 75.
  a->setImage(picture(150, 100));
  ASSERT_TRUE(a->thumbnail());
  EXPECT_EQ(a->thumbnail()->size().width, 75);
  EXPECT_EQ(a->thumbnail()->size().height, 75);
  // aspect fill: the middle of a red|blue picture, cropped at the sides, is still red then blue
  auto t = a->thumbnail()->texture();
  // x=5 falls in the left part and x=70 in the right part of the 75-wide thumbnail; y=37 is its
  // middle row.
  EXPECT_EQ(t->pixelAt(5, 37).r, 255);
  EXPECT_EQ(t->pixelAt(70, 37).b, 255);
  a->setUrl(std::string("http://x/a.png"));  // a new address drops both
  EXPECT_FALSE(a->image());
  EXPECT_FALSE(a->thumbnail());
  // A picture followed by a null picture must leave no thumbnail, so clearing the picture also
  // clears the thumbnail.
  a->setImage(picture(75, 75));
  a->setImage(nullptr);
  EXPECT_FALSE(a->thumbnail());
}

TEST_F(PublicAvatarsTest, CatalogueOperations) {
  // The catalogue is a single object: a second call must answer the same pointer. It starts with
  // no categories, and an index past the end answers null instead of failing.
  auto catalogue = LumoPublicAvatars::publicAvatarManager();
  ASSERT_TRUE(catalogue);
  EXPECT_EQ(LumoPublicAvatars::publicAvatarManager(), catalogue);
  EXPECT_EQ(catalogue->avatarCount(), 0u);
  EXPECT_FALSE(catalogue->categoryAtIndex(0));

  // two new names: the category and an avatar without an address
  auto a = catalogue->addAvatarFromName_toCategoryFromName(std::string("A"), std::string("Heroes"));
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->url());
  EXPECT_EQ(catalogue->categoryCount(), 1u);
  EXPECT_EQ(catalogue->findAvatarFromName_fromCategoryName(std::string("A"), std::string("Heroes")), a);
  EXPECT_EQ(catalogue->avatarAtIndex_categoryIndex(0, 0), a);
  // Index 1 is one past the only avatar in category 0.
  EXPECT_FALSE(catalogue->avatarAtIndex_categoryIndex(1, 0));

  // an equal category comes back registered; the avatars it holds are not copied over
  auto other = LumoPublicAvatarCategory::categoryWithName(std::string("Heroes"));
  other->addFromName(std::string("B"));
  // A category equal by name is not stored: the registered "Heroes" is answered. The "B" held by
  // the argument is not copied, so the count stays 1.
  EXPECT_NE(catalogue->addCategory(other), other);
  EXPECT_EQ(catalogue->avatarCountFromCategoryName(std::string("Heroes")), 1u);
  EXPECT_EQ(catalogue->addCategory(other), catalogue->categoryAtIndex(0));
  // a new category comes in with its avatars
  auto villains = LumoPublicAvatarCategory::categoryWithName(std::string("Villains"));
  villains->addFromName(std::string("V1"));
  villains->addFromName(std::string("V2"));
  // An unknown category is stored as the object itself with its avatars, so the total is 1 + 2 =
  // 3.
  EXPECT_EQ(catalogue->addCategory(villains), villains);
  EXPECT_EQ(catalogue->avatarCount(), 3u);
  EXPECT_EQ(catalogue->categoryAtIndex(1), villains);
  EXPECT_FALSE(catalogue->categoryAtIndex(2));

  // removing from a category that is not registered changes nothing
  EXPECT_FALSE(catalogue->removeAvatarFromName_fromCategoryName(std::string("V1"), std::string("Nobody")));
  EXPECT_EQ(catalogue->avatarCount(), 3u);
  EXPECT_TRUE(catalogue->removeAvatarFromName_fromCategoryName(std::string("V1"), std::string("Villains")));
  // The test's pointer is the registered category, so it sees the removal: 2 - 1 = 1.
  EXPECT_EQ(catalogue->avatarCountFromCategory(villains), 1u);
  EXPECT_TRUE(catalogue->removeCategoryFromName(std::string("Villains")));
  EXPECT_EQ(catalogue->categoryCount(), 1u);

  // any name form with an empty or missing name answers none, false or 0 and changes nothing
  for (const std::optional<std::string>& bad : {std::optional<std::string>(""), std::optional<std::string>()}) {
    EXPECT_FALSE(LumoPublicAvatar::avatarWithName(bad));
    EXPECT_FALSE(LumoPublicAvatarCategory::categoryWithName(bad));
    EXPECT_FALSE(catalogue->addCategoryFromName(bad));
    EXPECT_FALSE(catalogue->addAvatarFromName_toCategoryFromName(bad, std::string("Heroes")));
    EXPECT_FALSE(catalogue->addAvatarFromName_toCategoryFromName(std::string("Z"), bad));
    EXPECT_FALSE(catalogue->findCategoryFromName(bad));
    EXPECT_EQ(catalogue->avatarCountFromCategoryName(bad), 0u);
    EXPECT_FALSE(catalogue->removeCategoryFromName(bad));
    EXPECT_FALSE(catalogue->removeAvatarFromName_fromCategoryName(bad, std::string("Heroes")));
    // Category 0 is still "Heroes" here, so its own name lookups are checked on a live category.
    EXPECT_FALSE(catalogue->categoryAtIndex(0)->findFromName(bad));
    EXPECT_FALSE(catalogue->categoryAtIndex(0)->removeFromName(bad));
  }
  // After the loop only "Heroes" with "A" remains, so none of the bad calls added or removed
  // anything.
  EXPECT_EQ(catalogue->categoryCount(), 1u);
  EXPECT_EQ(catalogue->avatarCount(), 1u);
  catalogue->removeAll();
  EXPECT_EQ(catalogue->categoryCount(), 0u);
  // With no shared manager the catalogue is no longer reachable.
  lumo::LumoManager::setShared(nullptr);
  EXPECT_FALSE(LumoPublicAvatars::publicAvatarManager());
}

}  // namespace
