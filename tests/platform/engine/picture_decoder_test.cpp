// Pictures from outside: the header's type and size, and the size limit checked before decoding.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/picture_decoder.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"

using namespace engine;

namespace {

enum class Format { PNG, JPG, BMP };

// The bytes of a w x h picture written by SDL's own encoders.
std::string encoded(int w, int h, Format format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
  SDL_RWops* rw = SDL_RWFromFP(tmpfile(), SDL_TRUE);
  switch (format) {
    case Format::PNG: IMG_SavePNG_RW(s, rw, 0); break;
    case Format::JPG: IMG_SaveJPG_RW(s, rw, 0, 90); break;
    case Format::BMP: SDL_SaveBMP_RW(s, rw, 0); break;
  }
  SDL_FreeSurface(s);
  std::string bytes(size_t(SDL_RWsize(rw)), '\0');
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  SDL_RWread(rw, bytes.data(), 1, bytes.size());
  SDL_RWclose(rw);
  return bytes;
}

std::string fixture(const char* name) {
  return *foundation::files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "engine" / name);
}

const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(PictureDecoder, HeadersGiveTheTypeAndSize) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* type;
    uint32_t width, height;
  } cases[] = {
      {"png", encoded(7, 5, Format::PNG), "PNG", 7, 5},
      {"jpeg", encoded(7, 5, Format::JPG), "JPG", 7, 5},
      {"bmp", encoded(7, 5, Format::BMP), "BMP", 7, 5},
      {"png of 12000 x 12000", fixture("picture_12000x12000.png"), "PNG", 12000, 12000},
      // a small logical screen does not hide a large frame
      {"gif with a wide frame", fixture("picture_gif_wide_frame.gif"), "GIF", 20000, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto header = readPictureHeader(bytesOf(c.bytes), c.bytes.size());
    ASSERT_TRUE(header);
    EXPECT_STREQ(header->type, c.type);
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
  }
  const std::string png = encoded(7, 5, Format::PNG);
  EXPECT_FALSE(readPictureHeader(bytesOf(png), 20));  // cut inside the header
  EXPECT_FALSE(readPictureHeader(nullptr, 0));
}

TEST(PictureDecoder, PicturesLargerThanTheScreenCanUseAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
    bool decoded;
    const char* logged;
  } cases[] = {
      {"4096 wide", encoded(4096, 1, Format::PNG), true, ""},
      {"4097 wide", encoded(4097, 1, Format::PNG), false, "4097 x 1 pixels"},
      {"png of 12000 x 12000", fixture("picture_12000x12000.png"), false, "12000 x 12000 pixels"},
      {"gif with a wide frame", fixture("picture_gif_wide_frame.gif"), false, "20000 x 16 pixels"},
      // a type whose header is not read is not decoded at all
      {"portable pixmap", "P6\n20000 20000\n255\n", false, "not a PNG, JPEG, GIF or BMP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    foundation::log::Capture log;
    SDL_Surface* s = decodePicture(c.bytes.data(), c.bytes.size(), "the test picture");
    EXPECT_EQ(s != nullptr, c.decoded);
    if (s) SDL_FreeSurface(s);
    if (*c.logged) {
      EXPECT_TRUE(log.contains(c.logged));
    }
  }
}

}  // namespace
