#include <SDL2/SDL.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/engine/texture.h"
#include "platform/ui/image.h"

namespace {

// A picture of four coloured quadrants with a little noise, so that the quality changes the size.
std::shared_ptr<ui::Image> quadrants(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  const Uint32 colours[4] = {SDL_MapRGB(s->format, 220, 30, 30), SDL_MapRGB(s->format, 30, 200, 40),
                             SDL_MapRGB(s->format, 20, 40, 210), SDL_MapRGB(s->format, 240, 240, 240)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Uint32 c = colours[(y >= h / 2) * 2 + (x >= w / 2)];
      if ((x * 7 + y * 13) % 5 == 0) c ^= 0x00070707;
      static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = c;
    }
  return ui::Image::imageWithTexture(engine::Texture::createWithSurface(s));
}

}  // namespace

TEST(ImageJpeg, EncodesAPictureThatDecodesBackToIt) {
  auto image = quadrants(64, 48);
  ASSERT_TRUE(image);
  auto jpeg = image->jpegRepresentation(0.9);
  ASSERT_TRUE(jpeg);
  ASSERT_GT(jpeg->size(), 4u);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);  // a JPEG start-of-image marker

  auto back = ui::Image::imageWithData(*jpeg);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->texture()->pixelsWide(), 64);
  EXPECT_EQ(back->texture()->pixelsHigh(), 48);
  // The middle of each quadrant keeps its colour, within what the lossy coding moves it.
  for (auto [x, y] : {std::pair{16, 12}, {48, 12}, {16, 36}, {48, 36}}) {
    auto want = image->texture()->pixelAt(x, y), got = back->texture()->pixelAt(x, y);
    EXPECT_NEAR(got.r, want.r, 16) << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 16) << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 16) << x << "," << y;
  }
}

TEST(ImageJpeg, LowerQualityGivesFewerBytesAndPicturesWithoutPixelsGiveNone) {
  auto image = quadrants(96, 96);
  auto low = image->jpegRepresentation(0.1), high = image->jpegRepresentation(0.9),
       clamped = image->jpegRepresentation(7.0), best = image->jpegRepresentation(1.0);
  ASSERT_TRUE(low && high && clamped && best);
  EXPECT_LT(low->size(), high->size());
  EXPECT_EQ(*clamped, *best);
  EXPECT_FALSE(ui::Image(nullptr).jpegRepresentation(0.9));
}

TEST(ImageFromOutside, FilesAreWalkedLikeDownloadsAndSmallPicturesAreFitted) {
  // A cached download read back as a file: a frame of 0 x 0 hiding one of 65535 x 65535 is
  // refused before the decoder sees it.
  const std::string fixtures = GRULK_FIXTURES_DIR;
  EXPECT_FALSE(ui::Image::imageWithContentsOfFile(fixtures + "/engine/picture_gif_hidden_frame.gif"));
  ASSERT_TRUE(ui::Image::imageWithContentsOfFile(fixtures + "/pictures/seeds/seed.gif"));

  // An avatar sent at 1024 x 512 is kept at the side it is drawn at.
  auto jpeg = quadrants(1024, 512)->jpegRepresentation(0.5);
  ASSERT_TRUE(jpeg);
  auto fitted = ui::Image::imageWithData(*jpeg, ui::kSmallPictureSide);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->size().width, 256);
  EXPECT_EQ(fitted->size().height, 128);
}
