#include "platform/engine/picture_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/foundation/log.h"

namespace engine {

namespace {

uint32_t be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const unsigned char* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const unsigned char* p) { return le16(p + 2) << 16 | le16(p); }

std::optional<PictureHeader> pngHeader(const unsigned char* d, size_t n) {
  // signature, then the first chunk must be IHDR: length, name, width, height
  if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return std::nullopt;
  return PictureHeader{"PNG", be32(d + 16), be32(d + 20)};
}

std::optional<PictureHeader> jpegHeader(const unsigned char* d, size_t n) {
  // Segments up to the first frame header (SOF0-SOF15 but DHT, JPG and DAC), which gives the size.
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return std::nullopt;
    const unsigned char marker = d[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame header
    const size_t length = be16(d + i + 2);
    if (length < 2) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > n || length < 7) return std::nullopt;
      return PictureHeader{"JPG", be16(d + i + 7), be16(d + i + 5)};
    }
    i += 2 + length;
  }
  return std::nullopt;
}

// Skips GIF data sub-blocks from `i`; the index after the terminator, or 0 when cut short.
size_t skipSubBlocks(const unsigned char* d, size_t n, size_t i) {
  while (i < n) {
    if (d[i] == 0) return i + 1;
    i += 1 + size_t(d[i]);
  }
  return 0;
}

std::optional<PictureHeader> gifHeader(const unsigned char* d, size_t n) {
  // The decoder makes each frame at its own size, so every frame's size counts, not only the
  // logical screen's.
  if (n < 13) return std::nullopt;
  PictureHeader h{"GIF", le16(d + 6), le16(d + 8)};
  size_t i = 13;
  if (d[10] & 0x80) i += 3u << ((d[10] & 0x07) + 1);
  bool frames = false;
  while (i < n) {
    const unsigned char block = d[i];
    if (block == 0x3B) break;  // trailer
    if (block == 0x21) {       // extension: label, then sub-blocks
      if (i + 2 > n || !(i = skipSubBlocks(d, n, i + 2))) break;
    } else if (block == 0x2C) {  // image descriptor
      if (i + 10 > n) break;
      const uint32_t w = le16(d + i + 5), hgt = le16(d + i + 7);
      h.width = std::max(h.width, w);
      h.height = std::max(h.height, hgt);
      frames = true;
      const unsigned char flags = d[i + 9];
      i += 10;
      if (flags & 0x80) i += 3u << ((flags & 0x07) + 1);
      if (i >= n || !(i = skipSubBlocks(d, n, i + 1))) break;  // code size, then the data
    } else {
      break;
    }
  }
  if (!frames) return std::nullopt;
  return h;
}

std::optional<PictureHeader> bmpHeader(const unsigned char* d, size_t n) {
  if (n < 26) return std::nullopt;
  if (le32(d + 14) == 12) return PictureHeader{"BMP", le16(d + 18), le16(d + 20)};  // OS/2 core header
  const int32_t w = int32_t(le32(d + 18)), h = int32_t(le32(d + 22));  // a negative height is top-down
  auto magnitude = [](int32_t v) { return v == INT32_MIN ? uint32_t(1u << 31) : uint32_t(v < 0 ? -v : v); };
  return PictureHeader{"BMP", magnitude(w), magnitude(h)};
}

}  // namespace

std::optional<PictureHeader> readPictureHeader(const unsigned char* data, size_t size) {
  if (!data) return std::nullopt;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return pngHeader(data, size);
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return jpegHeader(data, size);
  if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
    return gifHeader(data, size);
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return bmpHeader(data, size);
  return std::nullopt;
}

SDL_Surface* decodePicture(const void* data, size_t size, const char* what) {
  auto header = readPictureHeader(static_cast<const unsigned char*>(data), size);
  if (!header) {
    FLOG("%s is not a PNG, JPEG, GIF or BMP picture", what);
    return nullptr;
  }
  if (header->width == 0 || header->height == 0 || header->width > kMaxPictureSide ||
      header->height > kMaxPictureSide) {
    FLOG("%s is %u x %u pixels; pictures up to %u on a side are shown", what, header->width, header->height,
         kMaxPictureSide);
    return nullptr;
  }
  if (size > size_t(INT_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  // The decoder of the type the header was read as, not the library's own guess.
  SDL_Surface* surface = rw ? IMG_LoadTyped_RW(rw, 1, header->type) : nullptr;
  if (!surface) FLOG("%s cannot be decoded: %s", what, IMG_GetError());
  return surface;
}

}  // namespace engine
