#pragma once
// Pictures from outside the bundle (downloads, pictures inside data files): the header is read
// first, so a picture too large for the screen is refused before any memory is spent on it.
#include <cstddef>
#include <cstdint>
#include <optional>

struct SDL_Surface;

namespace engine {

struct PictureHeader {
  const char* type;  // the decoder's name: "PNG", "JPG", "GIF" or "BMP"
  uint32_t width = 0, height = 0;  // pixels; for GIF the largest of the screen and every frame
};

// The largest side a picture from outside may have: the screen cannot show more, and a decoded
// picture costs four bytes a pixel.
inline constexpr uint32_t kMaxPictureSide = 4096;

// The type and size a picture's header gives; nullopt when the bytes are none of those types or
// the header is cut short.
std::optional<PictureHeader> readPictureHeader(const unsigned char* data, size_t size);

// Decodes a PNG, JPEG, GIF or BMP picture after checking its header: null (with a log line naming
// `what`) for another type, a cut header, a side of 0 or larger than kMaxPictureSide, or bytes the
// decoder refuses. The caller owns the surface.
SDL_Surface* decodePicture(const void* data, size_t size, const char* what);

}  // namespace engine
