#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/texture.h"
#include "platform/foundation/notifications.h"
#include "platform/host/host.h"
#include "platform/ui/image.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/image/LumoImage.h"

namespace {

namespace fs = std::filesystem;

// A w x h PNG: the width tells the tests which file was read.
void writePng(const fs::path& path, int w, int h) {
  fs::create_directories(path.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(s);
  SDL_FillRect(s, nullptr, 0xFF336699u);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

class LumoImageTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::TextureCache::shared().removeAllTextures(); }
  void TearDown() override { engine::TextureCache::shared().removeAllTextures(); }
  fs::path service() const { return dirs.bundle() / "lumoResources"; }
  static float widthOf(const std::string& name) {
    auto image = lumo::LumoImage::imageNamed(name);
    return image ? image->size().width : -1;
  }
  testing_support::TempDataDir dirs{/*withBundle=*/true};
};

TEST_F(LumoImageTest, ServiceBundleFirstThenTheApplicationBundle) {
  writePng(service() / "icon.png", 11, 4);
  writePng(dirs.bundle() / "icon.png", 22, 4);
  writePng(dirs.bundle() / "only_app.png", 33, 4);
  writePng(service() / "ab.png", 44, 4);
  writePng(service() / "plain", 55, 4);
  writePng(dirs.path() / "icon.png", 66, 4);  // beside the bundle
  const struct {
    const char* name;
    float width;  // -1: none
  } cases[] = {
      {"icon.png", 11},      // both have it: the service's
      {"only_app.png", 33},  // the service bundle lacks it
      {"a.b.png", 44},       // pieces before the type are joined without separators
      {"..a...b..png", 44},  // empty pieces are dropped
      {"plain", 55},         // one piece: a resource without a type
      {"missing.png", -1},
      {"...", -1},
      {"../icon.png", -1},  // never outside the bundles
      {"lumoResources/icon.png", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(widthOf(c.name), c.width) << c.name;
  EXPECT_FALSE(lumo::LumoImage::imageNamed(std::nullopt));
  EXPECT_FALSE(lumo::LumoImage::imageNamed(std::string()));
}

TEST_F(LumoImageTest, WithoutTheServiceBundleTheApplicationsPicture) {
  writePng(dirs.bundle() / "icon.png", 22, 4);
  ASSERT_FALSE(fs::exists(service()));
  EXPECT_EQ(widthOf("icon.png"), 22);
}

// The service's pictures are decoded once a run (its windows ask for the same ones with every view
// they build); a memory warning lets them go, and the next view reads the file again.
TEST_F(LumoImageTest, ServicePicturesAreDecodedOnceUntilAMemoryWarningAndABrokenOneIsNone) {
  writePng(service() / "fresh.png", 11, 4);
  EXPECT_EQ(widthOf("fresh.png"), 11);
  writePng(service() / "fresh.png", 12, 4);
  EXPECT_EQ(widthOf("fresh.png"), 11);
  foundation::NotificationCenter::defaultCenter().post(host::UIApplicationDidReceiveMemoryWarningNotification);
  EXPECT_EQ(widthOf("fresh.png"), 12);
  dirs.writeBundle("lumoResources/broken.png", "not a picture");
  writePng(dirs.bundle() / "broken.png", 22, 4);
  EXPECT_EQ(widthOf("broken.png"), -1);
}

}  // namespace
