#include "platform/engine/picture_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/foundation/log.h"

namespace engine {

namespace {

uint32_t be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const unsigned char* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const unsigned char* p) { return le16(p + 2) << 16 | le16(p); }

uint64_t pixelBytes(uint32_t w, uint32_t h) { return uint64_t(w) * h * 4; }

std::optional<PictureHeader> pngHeader(const unsigned char* d, size_t n) {
  // Chunks after the signature: length, name, data, check; IHDR first, then to IEND. The decoder
  // makes the picture at IHDR's size whatever follows, so IHDR gives the size.
  size_t i = 8;
  std::optional<PictureHeader> h;
  bool pixels = false;
  while (i + 12 <= n) {
    const uint64_t length = be32(d + i);
    const unsigned char* name = d + i + 4;
    if (length > n - i - 12) return std::nullopt;  // cut short
    if (!h) {
      if (std::memcmp(name, "IHDR", 4) != 0 || length < 13) return std::nullopt;
      h = PictureHeader{"PNG", be32(d + i + 8), be32(d + i + 12)};
      h->decodeBytes = pixelBytes(h->width, h->height);
    } else if (std::memcmp(name, "IHDR", 4) == 0) {
      return std::nullopt;
    } else if (std::memcmp(name, "IDAT", 4) == 0) {
      pixels = true;
    } else if (std::memcmp(name, "IEND", 4) == 0) {
      if (!pixels) return std::nullopt;
      return h;
    }
    i += 12 + size_t(length);
  }
  return std::nullopt;  // no IEND
}

// The most scans a JPEG may have. Encoders write about ten for a progressive picture (one a
// component for a sequential one), and each scan costs the decoder a pass over every block of the
// picture whatever its data holds, so a picture of thousands of empty scans costs minutes.
constexpr int kMostJpegScans = 100;

// Whether a frame marker is of an arithmetic-coded kind (SOF9 to SOF11, and SOF13 to SOF15 of the
// hierarchical kind). Arithmetic decoding is the slowest: each scan is a pass of the arithmetic
// decoder over every block, and a large picture of many scans kept a worker for seconds, sequential
// as well as progressive. Ordinary encoders write Huffman; such a picture is refused.
// Of the frame markers (no JPG or DAC among them), those are the ones of the fourth bit.
bool arithmeticCoded(unsigned char frameMarker) { return (frameMarker & 0x08) != 0; }

// `refused` is set when the walk stops at a kind of picture that is refused whatever its blocks.
std::optional<PictureHeader> jpegHeader(const unsigned char* d, size_t n, bool& refused) {
  // Segments and scans to EOI. The frame header (SOF0-SOF15 but DHT, JPG and DAC) gives the size
  // and the components; a picture read in several scans (progressive, or one component a scan)
  // keeps every component's coefficients (two bytes a sample, in whole 8 x 8 blocks) meanwhile.
  std::optional<PictureHeader> h;
  bool progressive = false;
  int scans = 0;
  uint64_t coefficients = 0;
  size_t i = 2;
  while (i + 2 <= n) {
    if (d[i] != 0xFF) return std::nullopt;
    const unsigned char marker = d[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD9) {  // EOI
      if (!h || scans == 0) return std::nullopt;
      if (progressive || scans > 1) h->decodeBytes += coefficients;
      return h;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      i += 2;
      continue;
    }
    if (i + 4 > n) return std::nullopt;
    const size_t length = be16(d + i + 2);
    if (length < 2 || length > n - i - 2) return std::nullopt;
    const unsigned char* s = d + i + 4;  // the segment's data
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (h || length < 8) return std::nullopt;  // a second frame header is refused by the decoder too
      if (arithmeticCoded(marker)) {
        refused = true;
        return std::nullopt;
      }
      const unsigned components = s[5];
      if (components == 0 || length < 8 + 3 * components) return std::nullopt;
      h = PictureHeader{"JPG", be16(s + 3), be16(s + 1)};
      h->decodeBytes = pixelBytes(h->width, h->height);
      progressive = marker == 0xC2 || marker == 0xC6;
      unsigned maxH = 1, maxV = 1;
      for (unsigned c = 0; c < components; ++c) {
        const unsigned sampling = s[6 + 3 * c + 1];
        if ((sampling >> 4) == 0 || (sampling & 15) == 0) return std::nullopt;
        maxH = std::max(maxH, sampling >> 4);
        maxV = std::max(maxV, sampling & 15u);
      }
      for (unsigned c = 0; c < components; ++c) {
        const unsigned sampling = s[6 + 3 * c + 1];
        // the component's blocks, over whole MCUs
        const uint64_t mcusWide = (uint64_t(h->width) + 8 * maxH - 1) / (8 * maxH);
        const uint64_t mcusHigh = (uint64_t(h->height) + 8 * maxV - 1) / (8 * maxV);
        coefficients += mcusWide * (sampling >> 4) * mcusHigh * (sampling & 15) * 64 * 2;
      }
    }
    i += 2 + length;
    if (marker == 0xDA) {  // start of scan: entropy-coded data up to the next marker
      if (!h || ++scans > kMostJpegScans) return std::nullopt;
      while (i + 1 < n && !(d[i] == 0xFF && d[i + 1] != 0x00 && !(d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7))) ++i;
      if (i + 1 >= n) return std::nullopt;
    }
  }
  return std::nullopt;  // no EOI
}

// Skips GIF data sub-blocks from `i`; the index after the terminator, or 0 when cut short.
size_t skipSubBlocks(const unsigned char* d, size_t n, size_t i) {
  while (i < n) {
    if (d[i] == 0) return i + 1;
    i += 1 + size_t(d[i]);
  }
  return 0;
}

// Reads a frame's LZW codes from `i` (the minimum code size, then the data's sub-blocks) the way
// the decoder reads them, making no pixels. The decoder follows a code's table entries back to a
// colour with no bound of its own, and a code past the table's next entry links entries into a
// loop it never leaves; so every code must name an entry the table has or the one it is adding,
// and the first code of the data or after a clear must be a colour. Clears before the first
// colour are skipped, as the decoder skips them. The codes widen with the table up to 12 bits.
// Codes that give more pixels than the frame holds are let be: the decoder stops at the frame's
// last pixel. The index after the data's terminator, or 0 when the codes or the sub-blocks are
// broken.
size_t walkImageData(const unsigned char* d, size_t n, size_t i) {
  if (i >= n || d[i] > 11) return 0;
  const unsigned minimumSize = d[i++];
  const unsigned clear = 1u << minimumSize, end = clear + 1;
  unsigned width = minimumSize + 1, widthLimit = 2 * clear, next = clear + 2;
  enum { Start, AfterClear, Coding, Ended } state = Start;
  uint32_t bits = 0;  // read but not yet taken: `held` of them, the first in the low bit
  unsigned held = 0;
  while (i < n) {
    const size_t length = d[i++];
    if (length == 0) return i;
    if (length > n - i) return 0;
    for (size_t k = 0; k < length && state != Ended; ++k) {
      bits |= uint32_t(d[i + k]) << held;
      held += 8;
      while (held >= width && state != Ended) {
        const unsigned code = bits & ((1u << width) - 1);
        bits >>= width;
        held -= width;
        if (state != Coding) {
          if (code == clear && state == Start) continue;
          if (code == end && state == AfterClear) {
            // what an encoder writes when its table fills on the frame's last code
            state = Ended;
            continue;
          }
          if (code >= clear) return 0;
          state = Coding;
        } else if (code == clear) {
          width = minimumSize + 1;
          widthLimit = 2 * clear;
          next = clear + 2;
          state = AfterClear;
        } else if (code == end) {
          state = Ended;
        } else if (code > next) {
          return 0;
        } else if (next < 4096) {
          if (++next >= widthLimit && widthLimit < 4096) {
            widthLimit *= 2;
            ++width;
          }
        }
      }
    }
    i += length;
  }
  return 0;  // cut short
}

std::optional<PictureHeader> gifHeader(const unsigned char* d, size_t n) {
  // Every block to the trailer. The decoder makes each frame at its own size, so every frame's
  // size counts, not only the logical screen's; and since the decoder skips bytes it does not
  // know while it looks for a frame, a block the walk does not know refuses the picture rather
  // than leave frames behind it unseen.
  if (n < 13) return std::nullopt;
  PictureHeader h{"GIF", le16(d + 6), le16(d + 8)};
  size_t i = 13;
  if (d[10] & 0x80) i += 3u << ((d[10] & 0x07) + 1);
  bool frames = false;
  while (i < n) {
    const unsigned char block = d[i];
    if (block == 0x3B) {  // trailer
      if (!frames) return std::nullopt;
      h.decodeBytes = pixelBytes(h.width, h.height);
      return h;
    }
    if (block == 0x21) {  // extension: label, then sub-blocks
      if (i + 2 > n || !(i = skipSubBlocks(d, n, i + 2))) return std::nullopt;
    } else if (block == 0x2C) {  // image descriptor
      if (i + 10 > n) return std::nullopt;
      const uint32_t w = le16(d + i + 5), hgt = le16(d + i + 7);
      if (w == 0 || hgt == 0) return std::nullopt;
      h.width = std::max(h.width, w);
      h.height = std::max(h.height, hgt);
      frames = true;
      const unsigned char flags = d[i + 9];
      i += 10;
      if (flags & 0x80) i += 3u << ((flags & 0x07) + 1);
      if (!(i = walkImageData(d, n, i))) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // no trailer
}

std::optional<PictureHeader> bmpHeader(const unsigned char* d, size_t n) {
  // The file header, the info header (of a size the decoder knows) and the pixels' offset inside
  // the file.
  if (n < 26) return std::nullopt;
  const uint32_t infoSize = le32(d + 14), pixelsAt = le32(d + 10);
  if (pixelsAt < 14 + infoSize || pixelsAt > n) return std::nullopt;
  PictureHeader h{"BMP"};
  if (infoSize == 12) {  // OS/2 core header
    h.width = le16(d + 18);
    h.height = le16(d + 20);
  } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 || infoSize == 108 ||
             infoSize == 124) {
    const int32_t w = int32_t(le32(d + 18)), hgt = int32_t(le32(d + 22));  // a negative height is top-down
    auto magnitude = [](int32_t v) { return v == INT32_MIN ? uint32_t(1u << 31) : uint32_t(v < 0 ? -v : v); };
    h.width = magnitude(w);
    h.height = magnitude(hgt);
  } else {
    return std::nullopt;
  }
  h.decodeBytes = pixelBytes(h.width, h.height);
  return h;
}

// While a picture is decoded on a thread, every allocation the decoder makes through SDL on that
// thread is counted against kMaxPictureBytes, and the one that would pass it fails: whatever a
// picture's blocks claim beyond what the walk saw, the decode cannot take more.
thread_local uint64_t* tDecodeBudget = nullptr;
SDL_malloc_func sMalloc;
SDL_calloc_func sCalloc;
SDL_realloc_func sRealloc;
SDL_free_func sFree;

bool take(size_t bytes) {
  if (!tDecodeBudget) return true;
  if (bytes > *tDecodeBudget) return false;
  *tDecodeBudget -= bytes;
  return true;
}
void* budgetMalloc(size_t size) { return take(size) ? sMalloc(size) : nullptr; }
void* budgetCalloc(size_t count, size_t size) {
  if (size && count > SIZE_MAX / size) return nullptr;
  return take(count * size) ? sCalloc(count, size) : nullptr;
}
void* budgetRealloc(void* p, size_t size) { return take(size) ? sRealloc(p, size) : nullptr; }
void budgetFree(void* p) { sFree(p); }


struct DecodeBudget {
  uint64_t left = kMaxPictureBytes;
  DecodeBudget() { tDecodeBudget = &left; }
  ~DecodeBudget() { tDecodeBudget = nullptr; }
};

enum class Signature { None, Png, Jpeg, Gif, Bmp };

Signature signatureOf(const unsigned char* d, size_t n) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!d) return Signature::None;
  if (n >= 8 && std::memcmp(d, kPng, 8) == 0) return Signature::Png;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Signature::Jpeg;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return Signature::Gif;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return Signature::Bmp;
  return Signature::None;
}

std::optional<PictureHeader> readHeader(const unsigned char* data, size_t size, bool& refused) {
  switch (signatureOf(data, size)) {
    case Signature::Png: return pngHeader(data, size);
    case Signature::Jpeg: return jpegHeader(data, size, refused);
    case Signature::Gif: return gifHeader(data, size);
    case Signature::Bmp: return bmpHeader(data, size);
    case Signature::None: break;
  }
  return std::nullopt;
}

}  // namespace

void preparePictureDecoding() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The library's own functions underneath, so memory taken before this is freed the same way.
    SDL_GetOriginalMemoryFunctions(&sMalloc, &sCalloc, &sRealloc, &sFree);
    SDL_SetMemoryFunctions(budgetMalloc, budgetCalloc, budgetRealloc, budgetFree);
    // The decoders' libraries are set up once here, not by two threads at once on first use.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  });
}

std::optional<PictureHeader> readPictureHeader(const unsigned char* data, size_t size) {
  bool refused = false;
  return readHeader(data, size, refused);
}

SDL_Surface* decodePicture(const void* data, size_t size, const char* what) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  bool refused = false;
  auto header = readHeader(bytes, size, refused);
  if (!header) {
    if (signatureOf(bytes, size) == Signature::None)
      FLOG("%s is not a PNG, JPEG, GIF or BMP picture", what);
    else if (refused)
      FLOG("%s is refused: an arithmetic-coded JPEG", what);
    else
      FLOG("%s is cut short or its blocks do not add up", what);
    return nullptr;
  }
  if (header->width == 0 || header->height == 0 || header->width > kMaxPictureSide ||
      header->height > kMaxPictureSide) {
    FLOG("%s is %u x %u pixels; pictures up to %u on a side are shown", what, header->width, header->height,
         kMaxPictureSide);
    return nullptr;
  }
  if (header->decodeBytes > kMaxPictureBytes) {
    FLOG("%s would take %llu MB to decode; pictures up to %llu MB are decoded", what,
         (unsigned long long)(header->decodeBytes >> 20), (unsigned long long)(kMaxPictureBytes >> 20));
    return nullptr;
  }
  if (size > size_t(INT_MAX)) return nullptr;
  preparePictureDecoding();
  SDL_Surface* surface = nullptr;
  {
    DecodeBudget budget;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The decoder of the type the walk read, not the library's own guess.
    surface = rw ? IMG_LoadTyped_RW(rw, 1, header->type) : nullptr;
  }
  if (!surface) {
    FLOG("%s cannot be decoded: %s", what, IMG_GetError());
    return nullptr;
  }
  if (surface->w <= 0 || surface->h <= 0 || uint32_t(surface->w) > header->width ||
      uint32_t(surface->h) > header->height) {
    FLOG("%s decoded at another size than its blocks give", what);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

SDL_Surface* fitPicture(SDL_Surface* surface, int maxSide) {
  if (!surface) return nullptr;
  const int w = surface->w, h = surface->h;
  if (maxSide < 1 || (w <= maxSide && h <= maxSide)) return surface;
  const SDL_PixelFormat* format = surface->format;
  // Source rows are read as ARGB one at a time, so that no full-size copy is made beside the
  // decoded picture: through the palette for 8-bit pictures (a colour key is transparent), through
  // SDL's converter for the others; other indexed pictures are converted whole first.
  uint32_t palette[256] = {};
  const bool indexed8 = format->palette && format->BitsPerPixel == 8;
  if (indexed8) {
    Uint32 key = 0;
    const bool keyed = SDL_GetColorKey(surface, &key) == 0;
    for (int i = 0; i < format->palette->ncolors && i < 256; ++i) {
      const SDL_Color c = format->palette->colors[i];
      palette[i] = (keyed && Uint32(i) == key) ? 0 : 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
  } else if (SDL_ISPIXELFORMAT_INDEXED(format->format)) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted ? fitPicture(converted, maxSide) : nullptr;
  }
  const double scale = double(maxSide) / std::max(w, h);
  const int tw = std::clamp(int(w * scale + 0.5), 1, maxSide), th = std::clamp(int(h * scale + 0.5), 1, maxSide);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
  std::vector<uint32_t> row(static_cast<size_t>(w) + 1);
  struct Sum {
    uint64_t a = 0, r = 0, g = 0, b = 0;
  };
  std::vector<Sum> sums(static_cast<size_t>(tw));
  bool ok = out != nullptr;
  SDL_LockSurface(surface);
  // Each target pixel is the mean of the source pixels it covers (a box of whole pixels), colours
  // weighted by their alpha so that transparent pixels leave no dark fringe.
  for (int ty = 0; ok && ty < th; ++ty) {
    const int y0 = int(int64_t(ty) * h / th), y1 = std::max(y0 + 1, int(int64_t(ty + 1) * h / th));
    std::fill(sums.begin(), sums.end(), Sum{});
    for (int y = y0; ok && y < y1; ++y) {
      const auto* src = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
      if (indexed8) {
        for (int x = 0; x < w; ++x) row[size_t(x)] = palette[src[x]];
      } else if (format->format == SDL_PIXELFORMAT_ARGB8888) {
        std::memcpy(row.data(), src, size_t(w) * 4);
      } else {
        ok = SDL_ConvertPixels(w, 1, format->format, src, surface->pitch, SDL_PIXELFORMAT_ARGB8888, row.data(),
                               w * 4) == 0;
        // a format without alpha reads as opaque
        if (ok && !format->Amask)
          for (int x = 0; x < w; ++x) row[size_t(x)] |= 0xFF000000u;
      }
      for (int tx = 0; ok && tx < tw; ++tx) {
        const int x0 = int(int64_t(tx) * w / tw), x1 = std::max(x0 + 1, int(int64_t(tx + 1) * w / tw));
        Sum& sum = sums[size_t(tx)];
        for (int x = x0; x < x1; ++x) {
          const uint32_t p = row[size_t(x)], pa = p >> 24;
          sum.a += pa;
          sum.r += ((p >> 16) & 0xFF) * pa;
          sum.g += ((p >> 8) & 0xFF) * pa;
          sum.b += (p & 0xFF) * pa;
        }
      }
    }
    if (!ok) break;
    auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + size_t(ty) * out->pitch);
    for (int tx = 0; tx < tw; ++tx) {
      const int x0 = int(int64_t(tx) * w / tw), x1 = std::max(x0 + 1, int(int64_t(tx + 1) * w / tw));
      const uint64_t count = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      const Sum& sum = sums[size_t(tx)];
      target[tx] = sum.a == 0 ? 0
                              : uint32_t((sum.a + count / 2) / count) << 24 | uint32_t((sum.r + sum.a / 2) / sum.a) << 16 |
                                    uint32_t((sum.g + sum.a / 2) / sum.a) << 8 | uint32_t((sum.b + sum.a / 2) / sum.a);
    }
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  if (!ok && out) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  return out;
}

}  // namespace engine
