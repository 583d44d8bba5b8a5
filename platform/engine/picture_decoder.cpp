#include "platform/engine/picture_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// after <cstdio>: the JPEG library's header needs size_t and FILE declared
#include <jpeglib.h>
#include <jerror.h>

#include "platform/foundation/log.h"

namespace engine {

namespace {

uint32_t be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const unsigned char* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const unsigned char* p) { return le16(p + 2) << 16 | le16(p); }

uint64_t pixelBytes(uint32_t w, uint32_t h) { return uint64_t(w) * h * 4; }

// While a picture is decoded on a thread, every allocation the decoders make on that thread (through
// SDL, and libpng's through its own memory functions) is counted against kMaxPictureBytes, and the
// one that would pass it fails; the JPEG library, which takes its memory from the C library, is
// held to what is left by its memory manager's limit. Whatever a picture's blocks claim beyond its
// header, the decode cannot take more.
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

// A picture the libraries read: its header, and the reason it is refused when it is.
struct LibraryReading {
  std::optional<PictureHeader> header;
  std::string refusal;  // why the library or its limits refused the picture; empty when read
};

void refuseTooLarge(LibraryReading& r) {
  char line[160];
  if (r.header->width == 0 || r.header->height == 0 || r.header->width > kMaxPictureSide ||
      r.header->height > kMaxPictureSide)
    std::snprintf(line, sizeof line, "%u x %u pixels; pictures up to %u on a side are shown", r.header->width,
                  r.header->height, kMaxPictureSide);
  else
    std::snprintf(line, sizeof line, "it would take %llu MB to decode; pictures up to %llu MB are decoded",
                  (unsigned long long)(r.header->decodeBytes >> 20), (unsigned long long)(kMaxPictureBytes >> 20));
  r.refusal = line;
}

bool tooLarge(const PictureHeader& h) {
  return h.width == 0 || h.height == 0 || h.width > kMaxPictureSide || h.height > kMaxPictureSide ||
         h.decodeBytes > kMaxPictureBytes;
}

// ---------------------------------------------------------------- PNG, through libpng

// Ancillary chunks libpng keeps at most, and the most bytes it may take for one: none is kept
// (below), and these hold should that change.
constexpr int kMostPngChunksKept = 16;
constexpr png_alloc_size_t kMostPngChunkBytes = 64 << 10;

struct PngJob {
  const unsigned char* data;
  size_t size, at = 0;
  bool decode;  // the pixels too, not the header alone
  std::string message;  // libpng's error
  PictureHeader header{"PNG"};
  SDL_Surface* surface = nullptr;
  std::vector<png_bytep> rows;
};

void pngRead(png_structp png, png_bytep out, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job->size - job->at) png_error(png, "it is cut short");
  std::memcpy(out, job->data + job->at, length);
  job->at += length;
}
// Back to pngRun, before libpng would print the message.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
  static_cast<PngJob*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}
png_voidp pngMalloc(png_structp, png_alloc_size_t size) { return take(size) ? std::malloc(size) : nullptr; }
void pngFree(png_structp, png_voidp p) { std::free(p); }

// The header, and for a decode the pixels, into a surface of the kind SDL_image made of a PNG (so
// that what the engine draws is the same): 16-bit samples cut to 8, small samples unpacked to a
// byte, grey expanded to 8 bits, grey with alpha turned RGBA; a palette with exactly one
// transparent entry (the others opaque) keeps its palette and makes that entry the colour key,
// other palettes with tRNS become RGBA; the tRNS colour of RGB is the colour key. Grey with a
// transparent value becomes RGBA too, that value clear and every other opaque: its grey and alpha
// bytes have no surface of their own (one of 16 bits without masks is taken for RGB565).
// Only plain locals between the jump's setting and a jump back; what outlives it is in `job`.
bool pngRun(png_structp png, png_infop info, PngJob& job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_cache_max(png, kMostPngChunksKept);
  png_set_chunk_malloc_max(png, kMostPngChunkBytes);
  // Every chunk but those the pixels need (IHDR, PLTE, tRNS, IDAT, IEND) is skipped unread, as
  // unknown chunks are: text (zTXt and iTXt would be inflated, up to megabytes each, before the
  // pixels), colour profiles (inflated too), suggested palettes, camera data. Nothing drawn uses
  // them: no transformation here reads gamma or colour space.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_read_fn(png, &job, pngRead);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
  job.header.width = width;
  job.header.height = height;
  job.header.decodeBytes = pixelBytes(width, height);
  if (!job.decode || tooLarge(job.header)) return true;

  png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_set_packing(png);
  if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand(png);
  int key = -1;
  png_color_16p transparent = nullptr;
  // png_set_expand above makes grey's transparent value an alpha channel (compared at full depth).
  const bool clearGrey = colourType == PNG_COLOR_TYPE_GRAY && png_get_valid(png, info, PNG_INFO_tRNS);
  if (!clearGrey && png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_bytep alphas = nullptr;
    int count = 0;
    png_get_tRNS(png, info, &alphas, &count, &transparent);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
      int clear = -1, i = 0;
      for (; i < count; ++i) {
        if (alphas[i] == 0 && clear < 0) clear = i;
        else if (alphas[i] != 255) break;
      }
      if (i == count) key = clear;
      else png_set_expand(png);
    } else {
      key = 0;
    }
  }
  if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA || clearGrey) png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
  const int channels = png_get_channels(png, info);
  Uint32 r = 0, g = 0, b = 0, a = 0;
  if (channels >= 3) {
    r = 0x000000FF;
    g = 0x0000FF00;
    b = 0x00FF0000;
    a = channels == 4 ? 0xFF000000 : 0;
  }
  job.surface = SDL_CreateRGBSurface(0, int(width), int(height), depth * channels, r, g, b, a);
  if (!job.surface) png_error(png, "no memory is left for its pixels");
  if (key != -1) {
    if (colourType != PNG_COLOR_TYPE_PALETTE && transparent)
      key = int(SDL_MapRGB(job.surface->format, Uint8(transparent->red), Uint8(transparent->green),
                           Uint8(transparent->blue)));
    SDL_SetColorKey(job.surface, SDL_TRUE, Uint32(key));
  }
  job.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    job.rows[y] = static_cast<png_bytep>(job.surface->pixels) + size_t(y) * size_t(job.surface->pitch);
  png_read_image(png, job.rows.data());
  // The chunks after the pixels to IEND, so that a picture cut short is refused as before.
  png_read_end(png, nullptr);
  if (SDL_Palette* palette = job.surface->format->palette) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    if (colourType == PNG_COLOR_TYPE_GRAY) {
      palette->ncolors = 256;
      for (int i = 0; i < 256; ++i) palette->colors[i] = SDL_Color{Uint8(i), Uint8(i), Uint8(i), 255};
    } else if (count > 0) {
      palette->ncolors = std::min(count, 256);
      for (int i = 0; i < palette->ncolors; ++i)
        palette->colors[i] = SDL_Color{colours[i].red, colours[i].green, colours[i].blue, palette->colors[i].a};
    }
  }
  return true;
}

// The size IHDR declares, read for the log line of a picture libpng refused for its size.
std::optional<std::pair<uint32_t, uint32_t>> pngDeclaredSize(const unsigned char* d, size_t n) {
  if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return std::nullopt;
  return std::pair{be32(d + 16), be32(d + 20)};
}

LibraryReading readPng(const unsigned char* d, size_t n, SDL_Surface** decoded) {
  LibraryReading r;
  PngJob job{d, n};
  job.decode = decoded != nullptr;
  png_structp png =
      png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning, nullptr, pngMalloc, pngFree);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool read = info && pngRun(png, info, job);
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  if (!read) {
    if (job.surface) SDL_FreeSurface(job.surface);
    const auto declared = pngDeclaredSize(d, n);
    if (declared && (declared->first > kMaxPictureSide || declared->second > kMaxPictureSide || !declared->first ||
                     !declared->second)) {
      r.header = PictureHeader{"PNG", declared->first, declared->second, pixelBytes(declared->first, declared->second)};
      refuseTooLarge(r);
    } else {
      r.refusal = job.message.empty() ? "libpng could not start" : job.message;
    }
    return r;
  }
  r.header = job.header;
  if (tooLarge(*r.header)) {
    refuseTooLarge(r);
    return r;
  }
  if (decoded) *decoded = job.surface;
  return r;
}

// ---------------------------------------------------------------- JPEG, through the JPEG library

// The most scans a JPEG may have, as the library's own tools bound them. Encoders write about ten
// for a progressive picture (one a component for a sequential one), and each scan costs the decoder
// a pass over every block of the picture whatever its data holds, so a picture of thousands of
// empty scans costs seconds.
constexpr int kMostJpegScans = 100;

struct JpegJob {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  jmp_buf jump;
  const unsigned char* data;
  size_t size;
  bool decode;
  std::string message;  // the library's error, or the limit the picture passed
  PictureHeader header{"JPG"};
  SDL_Surface* surface = nullptr;
};

[[noreturn]] void jpegStop(j_common_ptr cinfo) {
  auto* job = static_cast<JpegJob*>(cinfo->client_data);
  if (job->message.empty()) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    job->message = text;
  }
  std::longjmp(job->jump, 1);
}

// Warnings of corrupt data are let be, as they were: the library fills what is missing. But bytes
// between markers, which the library skips, may hide a whole other picture behind what a reader of
// the segments sees, and a file cut short was always refused.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level == -1 && (cinfo->err->msg_code == JWRN_EXTRANEOUS_DATA || cinfo->err->msg_code == JWRN_JPEG_EOF))
    jpegStop(cinfo);
}

void jpegProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMostJpegScans) {
    static_cast<JpegJob*>(cinfo->client_data)->message =
        "a JPEG of more than " + std::to_string(kMostJpegScans) + " scans";
    std::longjmp(static_cast<JpegJob*>(cinfo->client_data)->jump, 1);
  }
}

// What decoding takes at most: the decoded pixels and, for a picture read in several scans
// (progressive, or one component a scan), every component's coefficients held meanwhile (two
// bytes a sample, in whole blocks rounded to the component's sampling, as the library keeps them).
uint64_t jpegDecodeBytes(const jpeg_decompress_struct& c) {
  uint64_t bytes = pixelBytes(c.image_width, c.image_height);
  if (c.progressive_mode || c.comps_in_scan < c.num_components) {
    for (int i = 0; i < c.num_components; ++i) {
      const jpeg_component_info& k = c.comp_info[i];
      const uint64_t wide = (uint64_t(k.width_in_blocks) + k.h_samp_factor - 1) / k.h_samp_factor * k.h_samp_factor;
      const uint64_t high = (uint64_t(k.height_in_blocks) + k.v_samp_factor - 1) / k.v_samp_factor * k.v_samp_factor;
      bytes += wide * high * DCTSIZE2 * sizeof(JCOEF);
    }
  }
  return bytes;
}

// The header, and for a decode the pixels, into a surface of the kind SDL_image made of a JPEG:
// 24-bit RGB (grey expanded), or the four CMYK samples as they stand in a 32-bit pixel.
// Only plain locals between the jump's setting and a jump back; what outlives it is in `job`.
bool jpegRun(JpegJob& job) {
  if (setjmp(job.jump)) return false;
  jpeg_decompress_struct& c = job.cinfo;
  jpeg_create_decompress(&c);
  c.client_data = &job;
  c.mem->max_memory_to_use = long(tDecodeBudget ? *tDecodeBudget : kMaxPictureBytes);
  jpeg_mem_src(&c, job.data, static_cast<unsigned long>(job.size));
  jpeg_read_header(&c, TRUE);
  if (c.arith_code) {
    // Arithmetic decoding is the slowest: each scan is a pass of the arithmetic decoder over every
    // block, and a large picture of many scans kept a worker for seconds. Ordinary encoders write
    // Huffman.
    job.message = "an arithmetic-coded JPEG";
    return false;
  }
  job.header.width = c.image_width;
  job.header.height = c.image_height;
  job.header.decodeBytes = jpegDecodeBytes(c);
  if (!job.decode || tooLarge(job.header)) return true;

  c.quantize_colors = FALSE;
  c.out_color_space = c.num_components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_calc_output_dimensions(&c);
  if (c.num_components == 4)
    job.surface = SDL_CreateRGBSurface(0, int(c.output_width), int(c.output_height), 32, 0x00FF0000, 0x0000FF00,
                                       0x000000FF, 0xFF000000);
  else
    job.surface =
        SDL_CreateRGBSurface(0, int(c.output_width), int(c.output_height), 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
  if (!job.surface) {
    job.message = "no memory is left for its pixels";
    return false;
  }
  // What the library allocates is held to what the pixels left of the budget.
  c.mem->max_memory_to_use = long(tDecodeBudget ? *tDecodeBudget : kMaxPictureBytes);
  c.progress = &job.progress;
  jpeg_start_decompress(&c);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = static_cast<JSAMPROW>(job.surface->pixels) + size_t(c.output_scanline) * size_t(job.surface->pitch);
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  return true;
}

LibraryReading readJpeg(const unsigned char* d, size_t n, SDL_Surface** decoded) {
  LibraryReading r;
  auto job = std::make_unique<JpegJob>();
  job->data = d;
  job->size = n;
  job->decode = decoded != nullptr;
  job->cinfo.err = jpeg_std_error(&job->errors);
  job->errors.error_exit = jpegStop;
  job->errors.emit_message = jpegMessage;
  job->progress.progress_monitor = jpegProgress;
  const bool read = jpegRun(*job);
  jpeg_destroy_decompress(&job->cinfo);
  if (!read) {
    if (job->surface) SDL_FreeSurface(job->surface);
    r.refusal = job->message;
    return r;
  }
  r.header = job->header;
  if (tooLarge(*r.header)) {
    refuseTooLarge(r);
    return r;
  }
  if (decoded) *decoded = job->surface;
  return r;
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

std::optional<PictureHeader> readHeader(const unsigned char* data, size_t size) {
  switch (signatureOf(data, size)) {
    case Signature::Png: return readPng(data, size, nullptr).header;
    case Signature::Jpeg: return readJpeg(data, size, nullptr).header;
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
  return readHeader(data, size);
}

SDL_Surface* decodePicture(const void* data, size_t size, const char* what) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  const Signature kind = signatureOf(bytes, size);
  if (kind == Signature::None) {
    FLOG("%s is refused: not a PNG, JPEG, GIF or BMP picture", what);
    return nullptr;
  }
  preparePictureDecoding();
  if (kind == Signature::Png || kind == Signature::Jpeg) {
    // One reading by the format's own library, with its own limits.
    SDL_Surface* surface = nullptr;
    LibraryReading reading;
    {
      DecodeBudget budget;
      reading = kind == Signature::Png ? readPng(bytes, size, &surface) : readJpeg(bytes, size, &surface);
    }
    if (!surface) FLOG("%s is refused: %s", what, reading.refusal.c_str());
    return surface;
  }
  auto header = readHeader(bytes, size);
  if (!header) {
    FLOG("%s is refused: it is cut short or its blocks do not add up", what);
    return nullptr;
  }
  if (tooLarge(*header)) {
    LibraryReading r{header};
    refuseTooLarge(r);
    FLOG("%s is refused: %s", what, r.refusal.c_str());
    return nullptr;
  }
  if (size > size_t(INT_MAX)) return nullptr;
  SDL_Surface* surface = nullptr;
  {
    DecodeBudget budget;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The decoder of the type the walk read, not the library's own guess.
    surface = rw ? IMG_LoadTyped_RW(rw, 1, header->type) : nullptr;
  }
  if (!surface) {
    FLOG("%s is refused: it cannot be decoded: %s", what, IMG_GetError());
    return nullptr;
  }
  if (surface->w <= 0 || surface->h <= 0 || uint32_t(surface->w) > header->width ||
      uint32_t(surface->h) > header->height) {
    FLOG("%s is refused: it decoded at another size than its blocks give", what);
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
