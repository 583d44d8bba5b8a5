#pragma once
// Pictures from outside the bundle (downloads, cached downloads, pictures inside data files). PNGs
// and JPEGs are read once, by libpng and the JPEG library, under the limits those libraries offer;
// GIFs and BMPs, whose decoder gives no such hold, have their whole structure walked first. Either
// way a picture too large for the screen, or one whose blocks do not add up, is refused before
// its pixels take memory.
#include <cstddef>
#include <cstdint>
#include <optional>

struct SDL_Surface;

namespace engine {

struct PictureHeader {
  const char* type;  // the decoder's name: "PNG", "JPG", "GIF" or "BMP"
  uint32_t width = 0, height = 0;  // pixels; for GIF the largest of the screen and every frame
  // What decoding takes at most: the decoded pixels and, for JPEG read in several scans, the
  // coefficients held between the scans.
  uint64_t decodeBytes = 0;
};

// The largest side a picture from outside may have: the screen cannot show more, and a decoded
// picture costs four bytes a pixel.
inline constexpr uint32_t kMaxPictureSide = 4096;
// The most memory decoding one picture may take: a picture of kMaxPictureSide on both sides at four
// bytes a pixel, and the decoder's own buffers beside it. Larger pictures are refused before
// decoding, and the decoder's allocations while it runs are held to it.
inline constexpr uint64_t kMaxPictureBytes = uint64_t(72) << 20;

// The type and size of a picture: for PNG and JPEG its header as its library reads it (IHDR; the
// segments up to the first scan), for GIF every block to the trailer, for BMP the headers and the
// pixel offset. Nullopt when the bytes are none of those types, the library cannot read the
// header, a walk is cut short, a block is unknown, a GIF frame has a side of 0 or LZW codes the
// decoder cannot follow, or a JPEG is arithmetic-coded (refused whatever its blocks: slow to
// decode, and ordinary encoders write Huffman) or has bytes between its markers (which the library
// skips, and which may hide another picture).
std::optional<PictureHeader> readPictureHeader(const unsigned char* data, size_t size);

// Decodes a PNG, JPEG, GIF or BMP picture: null, with a log line naming `what` and saying it is
// refused and why, for another type, a header or walk that fails, a side of 0 or larger than
// kMaxPictureSide, a decode that would take more than kMaxPictureBytes, a JPEG of more than 100
// scans, or bytes the decoder refuses. Text and other chunks of a PNG the pixels do not need are
// skipped unread. The surface is of the kind SDL_image makes of the type; the caller owns it.
// Safe to call from any thread, once preparePictureDecoding has run.
SDL_Surface* decodePicture(const void* data, size_t size, const char* what);

// Readies the decoders and the decoding limit; called on the main thread before pictures are
// decoded on other threads (decodePicture calls it too). Idempotent.
void preparePictureDecoding();

// A decoded picture made to fit `maxSide` on its longer side (aspect kept, each side at least one
// pixel), for pictures drawn small: a 32-bit ARGB copy (the surface is freed), or the surface
// itself when it already fits. Null for a null surface, or when the copy cannot be made (the
// surface is freed then too).
SDL_Surface* fitPicture(SDL_Surface* surface, int maxSide);

}  // namespace engine
