// Pictures from outside: their reading by their own libraries or the walk of their structure,
// their type and size, the limits checked before and while decoding, what they decode to, and
// fitting a picture to the size it is drawn at.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/picture_decoder.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"

// after <cstdio>: the JPEG library's header needs size_t and FILE declared
#include <jpeglib.h>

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

// A JPEG's segments without meaningful pixels: SOI, a frame header of the given marker, size and
// components (1 x 1 sampling), `scans` scans of two data bytes, EOI.
std::string jpegOutline(unsigned char sof, int w, int h, int components, int scans) {
  std::string j = "\xFF\xD8";
  j += '\xFF';
  j += char(sof);
  const int length = 8 + 3 * components;
  j += {char(length >> 8), char(length & 0xFF), 8, char(h >> 8), char(h & 0xFF), char(w >> 8), char(w & 0xFF),
        char(components)};
  for (int c = 0; c < components; ++c) j += {char(c + 1), 0x11, 0};
  for (int s = 0; s < scans; ++s) j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) + "\x12\x34";
  return j + "\xFF\xD9";
}

// A GIF of one 2 x 2 frame with four colours (minimum code size 2: colours 0-3, clear 4, end 5,
// the table's first entry 6) whose data holds these codes, each {code, width in bits}.
std::string gifOfCodes(std::initializer_list<std::pair<unsigned, unsigned>> codes) {
  std::string data;
  uint32_t bits = 0;
  unsigned held = 0;
  for (auto [code, width] : codes) {
    bits |= code << held;
    for (held += width; held >= 8; held -= 8, bits >>= 8) data += char(bits & 0xFF);
  }
  if (held) data += char(bits);
  std::string gif("GIF89a\x02\x00\x02\x00\x81\x00\x00", 13);
  gif += std::string("\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF", 12);  // black, white, red, blue
  gif += std::string(",\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02", 11);
  return gif + char(data.size()) + data + std::string("\x00;", 2);
}

// A libpng writer that appends what it writes to `out`.
png_structp pngWriterInto(std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_set_write_fn(
      png, &out, [](png_structp p, png_bytep d, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(d), n);
      },
      nullptr);
  return png;
}

// A PNG of `w` x `h` written by libpng: colour type, bit depth and interlacing as given, samples
// varied across the picture, a palette of 16 colours for palette pictures, and `alphas` as its tRNS
// (palette alphas, or one sample value for a transparent grey or RGB colour); with `ancillary`, a
// gamma, a background colour and a compressed text too.
std::string pngOf(int w, int h, int colourType, int depth, bool interlaced, std::vector<png_byte> alphas = {},
                  bool ancillary = false) {
  std::string out;
  png_structp png = pngWriterInto(out);
  png_infop info = png_create_info_struct(png);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 5)};
    png_set_PLTE(png, info, colours, std::min(16, 1 << depth));
  }
  if (!alphas.empty()) {
    png_color_16 colour{0, png_uint_16(alphas[0]), png_uint_16(alphas[0]), png_uint_16(alphas[0]),
                        png_uint_16(alphas[0])};
    if (colourType == PNG_COLOR_TYPE_PALETTE)
      png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    else
      png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  if (ancillary) {
    png_set_gAMA(png, info, 1 / 2.2);
    png_color_16 background{0, 10, 20, 30, 10};
    png_set_bKGD(png, info, &background);
    char key[] = "Comment", text[] = "a comment the pixels do not need";
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_zTXt;
    comment.key = key;
    comment.text = text;
    png_set_text(png, info, &comment, 1);
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const size_t rowBytes = (size_t(w) * channels * depth + 7) / 8;
  std::vector<png_byte> row(rowBytes);
  const int most = colourType == PNG_COLOR_TYPE_PALETTE ? std::min(16, 1 << depth) : 1 << depth;
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass)
    for (int y = 0; y < h; ++y) {
      // whole bytes of varied values; sub-byte samples are packed from them as they stand
      for (size_t i = 0; i < rowBytes; ++i) row[i] = png_byte((i * 37 + size_t(y) * 11) % 256);
      if (colourType == PNG_COLOR_TYPE_PALETTE && depth == 8)
        for (size_t i = 0; i < rowBytes; ++i) row[i] = png_byte(row[i] % most);
      png_write_row(png, row.data());
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A grey PNG of `w` x `h` samples of `depth` bits, each sample(x, y), with `transparent` as its
// transparent value.
template <typename Sample>
std::string greyPngOf(int w, int h, int depth, png_uint_16 transparent, Sample sample) {
  std::string out;
  png_structp png = pngWriterInto(out);
  png_infop info = png_create_info_struct(png);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_16 colour{0, 0, 0, 0, transparent};
  png_set_tRNS(png, info, nullptr, 0, &colour);
  png_write_info(png, info);
  std::vector<png_byte> row((size_t(w) * depth + 7) / 8);
  for (int y = 0; y < h; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < w; ++x) {
      const unsigned v = sample(x, y);
      if (depth == 16) {
        row[2 * size_t(x)] = png_byte(v >> 8);
        row[2 * size_t(x) + 1] = png_byte(v);
      } else {
        const size_t bit = size_t(x) * depth;  // samples fill each byte from its high bits
        row[bit / 8] |= png_byte(v << (8 - depth - bit % 8));
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A JPEG of `w` x `h` written by the JPEG library from varied samples: grey, RGB or CMYK
// (`components` 1, 3 or 4), progressive or baseline.
std::string jpegOf(int w, int h, int components, bool progressive) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(w) * components);
  while (c.next_scanline < c.image_height) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = JSAMPLE((i * 7 + c.next_scanline * 3) % 256);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  free(buffer);
  return out;
}

// Whether two surfaces are the same picture the same way: format, size, pixels, colour key and
// palette.
void expectSameSurface(SDL_Surface* ours, SDL_Surface* theirs) {
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(SDL_GetPixelFormatName(ours->format->format), std::string(SDL_GetPixelFormatName(theirs->format->format)));
  ASSERT_EQ(ours->format->format, theirs->format->format);
  ASSERT_EQ(ours->w, theirs->w);
  ASSERT_EQ(ours->h, theirs->h);
  int wrongRows = 0;
  const size_t rowBytes = size_t(ours->w) * ours->format->BytesPerPixel;
  for (int y = 0; y < ours->h; ++y)
    wrongRows += std::memcmp(static_cast<const uint8_t*>(ours->pixels) + size_t(y) * ours->pitch,
                             static_cast<const uint8_t*>(theirs->pixels) + size_t(y) * theirs->pitch, rowBytes) != 0;
  EXPECT_EQ(wrongRows, 0);
  Uint32 ourKey = 0, theirKey = 0;
  EXPECT_EQ(SDL_GetColorKey(ours, &ourKey), SDL_GetColorKey(theirs, &theirKey));
  EXPECT_EQ(ourKey, theirKey);
  SDL_BlendMode ourBlend, theirBlend;
  SDL_GetSurfaceBlendMode(ours, &ourBlend);
  SDL_GetSurfaceBlendMode(theirs, &theirBlend);
  EXPECT_EQ(ourBlend, theirBlend);
  if (ours->format->palette && theirs->format->palette) {
    ASSERT_EQ(ours->format->palette->ncolors, theirs->format->palette->ncolors);
    EXPECT_EQ(std::memcmp(ours->format->palette->colors, theirs->format->palette->colors,
                          sizeof(SDL_Color) * size_t(ours->format->palette->ncolors)),
              0);
  }
}

struct NamedPicture {
  const char* name;
  std::string bytes;
};

// Each picture is refused by the walk, and by decoding with only `logged` said of it.
void expectRefused(const char* logged, const std::vector<NamedPicture>& pictures) {
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.name);
    EXPECT_FALSE(readPictureHeader(bytesOf(p.bytes), p.bytes.size()));
    foundation::log::Capture log;
    EXPECT_EQ(decodePicture(p.bytes.data(), p.bytes.size(), "the test picture"), nullptr);
    EXPECT_TRUE(log.contains(logged)) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

// Pixel (x, y) of the 80 x 80 GIFs of noise: the first row one colour, the others scattered, so
// that their codes repeat the entry being added and fill the table.
int noiseAt(int x, int y) { return y == 0 ? 0 : (x * x * 31 + y * 17 + x * y * 7 + (x ^ y) * 3) & 0xFF; }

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
  EXPECT_FALSE(readPictureHeader(nullptr, 0));
}

TEST(PictureDecoder, WalksThatDoNotReachTheEndAreRefused) {
  const std::string gif = fixture("picture_gif_wide_frame.gif"), bmp = encoded(7, 5, Format::BMP);
  std::string gifUnknownBlock = gif;
  gifUnknownBlock.insert(gifUnknownBlock.size() - 1, "X");
  std::string bmpPixelsOutside = bmp;
  bmpPixelsOutside[10] = char(0xFF);
  bmpPixelsOutside[11] = char(0xFF);
  expectRefused("is refused: it is cut short or its blocks do not add up", {
      {"gif without trailer", gif.substr(0, gif.size() - 1)},
      {"gif with a block the walk does not know", gifUnknownBlock},
      // a frame of 0 x 0 whose data holds a frame of 65535 x 65535 the decoder would reach
      {"gif with a zero-sized frame", fixture("picture_gif_hidden_frame.gif")},
      // a 512 x 2 frame whose codes name entries past the table's next one: they link two entries
      // into a loop, which the decoder followed past the end of its memory
      {"gif whose codes loop the table", fixture("picture_gif_code_loop.gif")},
      {"bmp whose pixels start past its end", bmpPixelsOutside},
  });
}

// PNGs and JPEGs are read once, by their own libraries, to their end: what a library cannot read
// is refused with its reason. The header alone reads for a picture cut after it.
TEST(PictureDecoder, PicturesTheirLibraryCannotReadAreRefused) {
  const std::string png = encoded(7, 5, Format::PNG), jpeg = encoded(7, 5, Format::JPG);
  struct Case {
    const char* name;
    std::string bytes;
    bool header;
    const char* logged;
  } cases[] = {
      {"png cut inside the header", png.substr(0, 20), false, "is refused: it is cut short"},
      {"png without IEND", png.substr(0, png.size() - 12), true, "is refused: it is cut short"},
      {"png with a chunk longer than the file", png.substr(0, png.size() - 20), true, "is refused: it is cut short"},
      {"jpeg without EOI", jpeg.substr(0, jpeg.size() - 2), true, "is refused: Premature end of JPEG file"},
      {"jpeg cut inside a segment", jpeg.substr(0, 30), false, "is refused: Premature end of JPEG file"},
      {"jpeg with no scan", jpegOutline(0xC0, 8, 8, 1, 0), false, "is refused: Invalid JPEG file structure: missing SOS marker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readPictureHeader(bytesOf(c.bytes), c.bytes.size()).has_value(), c.header);
    foundation::log::Capture log;
    EXPECT_EQ(decodePicture(c.bytes.data(), c.bytes.size(), "the test picture"), nullptr);
    EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

// Arithmetic-coded JPEGs, sequential or progressive: each scan is a slow pass of the arithmetic
// decoder over all the blocks, and ordinary encoders write Huffman.
TEST(PictureDecoder, ArithmeticCodedJpegsAreRefused) {
  expectRefused("the test picture is refused: an arithmetic-coded JPEG", {
      {"sequential of 3000 x 3000 and 100 scans (SOF9)", jpegOutline(0xC9, 3000, 3000, 1, 100)},
      {"progressive of 3000 x 3000 and 100 scans (SOF10)", jpegOutline(0xCA, 3000, 3000, 1, 100)},
      {"sequential of an encoder", fixture("picture_jpeg_sequential_arithmetic.jpg")},
      {"progressive of an encoder", fixture("picture_jpeg_progressive_arithmetic.jpg")},
  });
  // the arithmetic-coded processes the JPEG library does not decode at all
  expectRefused("the test picture is refused: Unsupported JPEG process", {
      {"lossless (SOF11)", jpegOutline(0xCB, 16, 16, 1, 1)},
      {"hierarchical sequential (SOF13)", jpegOutline(0xCD, 16, 16, 1, 1)},
      {"hierarchical progressive (SOF14)", jpegOutline(0xCE, 16, 16, 1, 1)},
      {"hierarchical lossless (SOF15)", jpegOutline(0xCF, 16, 16, 1, 1)},
  });
}

// A stuffed byte (FF 00) after the start, whose next two bytes a reader of segments took for a
// length covering an arithmetic-coded picture, then a baseline picture as a decoy: the library
// skips bytes between markers and would decode the hidden picture. Such bytes refuse the picture.
TEST(PictureDecoder, PicturesHiddenBetweenMarkersAreRefused) {
  expectRefused("the test picture is refused: Corrupt JPEG data: 4 extraneous bytes before marker", {
      {"arithmetic-coded picture of an encoder", fixture("picture_jpeg_hidden_arithmetic.jpg")},
      {"arithmetic-coded frame of 4096 x 4096 and three components",
       fixture("picture_jpeg_hidden_arithmetic_4096.jpg")},
  });
  // junk between two segments of an ordinary picture
  std::string between = *foundation::files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "pictures/seeds/seed.jpg");
  between.insert(2 + 18, "junk");  // after the 18 bytes of the JFIF segment
  expectRefused("4 extraneous bytes before marker 0xdb", {{"junk between two segments", between}});
}

// A progressive grey picture of 1024 x 1024 whose scans hold nothing: each still costs the decoder a
// pass over every block. The decode stops after the most scans the library's tools let through.
TEST(PictureDecoder, JpegsOfTooManyScansAreStopped) {
  const std::string many = fixture("picture_jpeg_1000_scans.jpg");
  // the same picture cut to its first `scans` scans (its segments take 106 bytes, each scan 12)
  auto cut = [&](int scans) { return many.substr(0, size_t(106 + 12 * scans)) + "\xFF\xD9"; };
  struct Case {
    const char* name;
    std::string bytes;
    bool decoded;
  } cases[] = {
      {"1000 scans", many, false},
      {"101 scans", cut(101), false},
      {"100 scans", cut(100), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    foundation::log::Capture log;
    SDL_Surface* s = decodePicture(c.bytes.data(), c.bytes.size(), "the test picture");
    EXPECT_EQ(s != nullptr, c.decoded);
    if (s) {
      EXPECT_EQ(s->w, 1024);
      SDL_FreeSurface(s);
    } else {
      EXPECT_TRUE(log.contains("the test picture is refused: a JPEG of more than 100 scans"));
    }
  }
}

// Text chunks are skipped unread, not inflated: twenty compressed chunks (zTXt and iTXt) of 4 MiB of
// text each before the pixels of a 16 x 16 picture, more than the decoding limit, whose pixels
// decode as they stand.
TEST(PictureDecoder, PngTextChunksAreNotInflated) {
  const std::string png = fixture("picture_png_text_chunks.png");
  foundation::log::Capture log;
  SDL_Surface* s = decodePicture(png.data(), png.size(), "the test picture");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 16);
  EXPECT_EQ(s->h, 16);
  EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_RGB24);
  const auto* p = static_cast<const uint8_t*>(s->pixels) + 15 * s->pitch + 15 * 3;
  EXPECT_EQ(p[0], 200);
  EXPECT_EQ(p[1], 40);
  EXPECT_EQ(p[2], 40);
  SDL_FreeSurface(s);
  EXPECT_TRUE(log.lines().empty());
}

TEST(PictureDecoder, JpegsReadInSeveralScansCountTheirCoefficients) {
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t decodeBytes;
  } cases[] = {
      {"baseline, one scan", jpegOutline(0xC0, 4096, 4096, 1, 1), uint64_t(4096) * 4096 * 4},
      {"progressive", jpegOutline(0xC2, 4096, 4096, 3, 2), uint64_t(4096) * 4096 * (4 + 3 * 2)},
      {"baseline, a scan a component", jpegOutline(0xC0, 100, 100, 3, 3), 100 * 100 * 4 + 3 * 104 * 104 * 2},
      {"progressive, the most scans", jpegOutline(0xC2, 64, 64, 1, 100), 64 * 64 * 4 + 64 * 64 * 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto header = readPictureHeader(bytesOf(c.bytes), c.bytes.size());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->decodeBytes, c.decodeBytes);
  }
  foundation::log::Capture log;
  const std::string progressive = jpegOutline(0xC2, 4096, 4096, 3, 2);
  EXPECT_EQ(decodePicture(progressive.data(), progressive.size(), "the test picture"), nullptr);
  EXPECT_TRUE(log.contains("would take 160 MB to decode"));

  // An ordinary progressive picture (Huffman-coded, ten scans) of an encoder decodes.
  const std::string ordinary = fixture("picture_jpeg_progressive.jpg");
  SDL_Surface* s = decodePicture(ordinary.data(), ordinary.size(), "the test picture");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 48);
  EXPECT_EQ(s->h, 32);
  SDL_FreeSurface(s);
}

TEST(PictureDecoder, GifCodesAreWalkedAsTheDecoderReadsThem) {
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
  } cases[] = {
      // 0, then 6 (the entry being added: 0 0), then 1, after which the codes are 4 bits wide
      {"a clear, colours and the end", gifOfCodes({{4, 3}, {0, 3}, {6, 3}, {1, 3}, {5, 4}}), true},
      {"no clear", gifOfCodes({{0, 3}, {6, 3}, {1, 3}, {5, 4}}), true},
      {"clears before the first colour", gifOfCodes({{4, 3}, {4, 3}, {0, 3}, {6, 3}, {1, 3}, {5, 4}}), true},
      {"colours, then a clear and the end", gifOfCodes({{4, 3}, {0, 3}, {6, 3}, {1, 3}, {4, 4}, {5, 3}}), true},
      {"the end code first", gifOfCodes({{5, 3}}), false},
      {"a code past the entry being added", gifOfCodes({{4, 3}, {0, 3}, {7, 3}, {1, 3}, {5, 4}}), false},
      {"a clear, then a code that is no colour", gifOfCodes({{4, 3}, {0, 3}, {4, 3}, {6, 3}, {5, 3}}), false},
      {"a clear, then another", gifOfCodes({{4, 3}, {0, 3}, {4, 3}, {4, 3}, {1, 3}, {5, 3}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readPictureHeader(bytesOf(c.bytes), c.bytes.size()).has_value(), c.accepted);
    foundation::log::Capture log;
    SDL_Surface* s = decodePicture(c.bytes.data(), c.bytes.size(), "the test picture");
    EXPECT_EQ(s != nullptr, c.accepted);
    if (s) SDL_FreeSurface(s);
  }

  // Noise: codes of every width up to 12 bits, a clear when the table is full; and a picture of
  // two frames whose first is interlaced and goes on with a full table and no clear.
  for (const char* name : {"picture_gif_noise.gif", "picture_gif_interlaced_full_table.gif"}) {
    SCOPED_TRACE(name);
    const std::string gif = fixture(name);
    SDL_Surface* s = decodePicture(gif.data(), gif.size(), "the test picture");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 80);
    ASSERT_EQ(s->h, 80);
    ASSERT_EQ(s->format->BitsPerPixel, 8);
    int wrong = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) wrong += static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x] != noiseAt(x, y);
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(s);
  }
}

TEST(PictureDecoder, PicturesLargerThanTheScreenCanUseAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
    bool decoded;
    const char* logged;
  } cases[] = {
      {"4096 wide", encoded(4096, 1, Format::PNG), true, ""},
      // the largest picture still decodes within the decoding limit
      {"4096 x 4096", encoded(4096, 4096, Format::PNG), true, ""},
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

// PNGs and JPEGs decode to the same surfaces as SDL_image made of them, which the engine drew
// before: every PNG colour type and depth, interlaced or not, with tRNS of every kind but grey's
// (below); grey, RGB and CMYK JPEGs, baseline and progressive.
TEST(PictureDecoder, PicturesDecodeAsSdlImageDecodedThem) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"grey 1 bit", pngOf(13, 7, PNG_COLOR_TYPE_GRAY, 1, false)},
      {"grey 2 bits", pngOf(13, 7, PNG_COLOR_TYPE_GRAY, 2, false)},
      {"grey 4 bits", pngOf(13, 7, PNG_COLOR_TYPE_GRAY, 4, false)},
      {"grey 8 bits", pngOf(13, 7, PNG_COLOR_TYPE_GRAY, 8, false)},
      {"grey 16 bits", pngOf(13, 7, PNG_COLOR_TYPE_GRAY, 16, false)},
      {"grey and alpha", pngOf(13, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false)},
      {"grey and alpha 16 bits", pngOf(13, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false)},
      {"RGB", pngOf(13, 7, PNG_COLOR_TYPE_RGB, 8, false)},
      {"RGB 16 bits", pngOf(13, 7, PNG_COLOR_TYPE_RGB, 16, false)},
      {"RGB with a transparent colour", pngOf(13, 7, PNG_COLOR_TYPE_RGB, 8, false, {37})},
      {"RGBA", pngOf(13, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, false)},
      {"RGBA with gamma, background and text", pngOf(13, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, true)},
      {"palette with gamma, background and text", pngOf(13, 7, PNG_COLOR_TYPE_PALETTE, 4, false, {0}, true)},
      {"RGBA 16 bits", pngOf(13, 7, PNG_COLOR_TYPE_RGB_ALPHA, 16, false)},
      {"RGBA interlaced", pngOf(13, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, true)},
      {"grey 2 bits interlaced", pngOf(13, 7, PNG_COLOR_TYPE_GRAY, 2, true)},
      {"palette 1 bit", pngOf(13, 7, PNG_COLOR_TYPE_PALETTE, 1, false)},
      {"palette 4 bits", pngOf(13, 7, PNG_COLOR_TYPE_PALETTE, 4, false)},
      {"palette 8 bits interlaced", pngOf(13, 7, PNG_COLOR_TYPE_PALETTE, 8, true)},
      {"palette, one transparent entry", pngOf(13, 7, PNG_COLOR_TYPE_PALETTE, 4, false, {255, 255, 0, 255})},
      {"palette, two transparent entries", pngOf(13, 7, PNG_COLOR_TYPE_PALETTE, 4, false, {0, 255, 0})},
      {"palette, a translucent entry", pngOf(13, 7, PNG_COLOR_TYPE_PALETTE, 4, false, {255, 128})},
      {"jpeg grey", jpegOf(13, 7, 1, false)},
      {"jpeg RGB", jpegOf(33, 17, 3, false)},
      {"jpeg RGB progressive", jpegOf(33, 17, 3, true)},
      {"jpeg CMYK", jpegOf(13, 7, 4, false)},
      {"jpeg of SDL_image's encoder", encoded(7, 5, Format::JPG)},
      {"jpeg progressive of an encoder", fixture("picture_jpeg_progressive.jpg")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Surface* ours = decodePicture(c.bytes.data(), c.bytes.size(), "the test picture");
    SDL_RWops* rw = SDL_RWFromConstMem(c.bytes.data(), int(c.bytes.size()));
    SDL_Surface* theirs = IMG_LoadTyped_RW(rw, 1, c.bytes[0] == char(0xFF) ? "JPG" : "PNG");
    expectSameSurface(ours, theirs);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
  }
}

// Grey with a transparent value decodes to RGBA at every depth: the grey in red, green and blue
// (widened to 8 bits, or its high byte at 16), clear where the sample is the transparent value
// (at 16 bits, all 16 of them) and opaque elsewhere.
TEST(PictureDecoder, GreyWithATransparentValueDecodesToRGBA) {
  const struct Case {
    int depth;
    unsigned transparent;
  } cases[] = {{1, 1}, {2, 1}, {4, 5}, {8, 37}, {16, 0x1234}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " bits");
    const unsigned most = (1u << c.depth) - 1;
    // Each row steps from the transparent value (at x = 6) by its own amount: at 16 bits the first
    // row's neighbours differ from it in the low byte alone.
    const auto sample = [&](int x, int y) { return (c.transparent + unsigned((x - 6) * (y + 1))) & most; };
    const std::string bytes = greyPngOf(13, 7, c.depth, png_uint_16(c.transparent), sample);
    SDL_Surface* s = decodePicture(bytes.data(), bytes.size(), "the test picture");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->BytesPerPixel, 4);
    EXPECT_NE(s->format->Amask, 0u);
    EXPECT_FALSE(SDL_HasColorKey(s));
    int wrong = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        Uint32 pixel;
        std::memcpy(&pixel, static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * 4, 4);
        Uint8 r, g, b, a;
        SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
        const unsigned v = sample(x, y), grey = c.depth == 16 ? v >> 8 : v * 255 / most;
        const unsigned alpha = v == c.transparent ? 0 : 255;
        if ((r != grey || g != grey || b != grey || a != alpha) && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " of " << v << " is " << int(r) << "," << int(g) << ","
                        << int(b) << "," << int(a) << ", not " << grey << " with alpha " << alpha;
      }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(s);
  }
}

TEST(PictureDecoder, FittingKeepsTheAspectAndAveragesThePixels) {
  struct Case {
    const char* name;
    int w, h, maxSide;
    int fitW, fitH;
  } cases[] = {
      {"square", 4096, 4096, 256, 256, 256},
      {"wide", 300, 100, 256, 256, 85},
      {"a line", 4096, 1, 256, 256, 1},
      {"already small", 50, 40, 256, 50, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 40, 40));
    SDL_Surface* fitted = fitPicture(s, c.maxSide);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->w, c.fitW);
    EXPECT_EQ(fitted->h, c.fitH);
    if (fitted != s) {
      const uint32_t p = static_cast<const uint32_t*>(fitted->pixels)[0];
      EXPECT_EQ(p, 0xFFC82828u);
    }
    SDL_FreeSurface(fitted);
  }
  // half opaque red, half fully transparent black: the mean keeps the red and halves the alpha
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  static_cast<uint32_t*>(s->pixels)[0] = 0xFFFF0000u;
  static_cast<uint32_t*>(s->pixels)[1] = 0x00000000u;
  SDL_Surface* fitted = fitPicture(s, 1);
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(static_cast<const uint32_t*>(fitted->pixels)[0], 0x80FF0000u);
  SDL_FreeSurface(fitted);

  // an 8-bit picture (as GIFs decode): read through its palette, its colour key transparent
  SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 512, 2, 8, SDL_PIXELFORMAT_INDEX8);
  const SDL_Color colours[2] = {{0, 0, 0, 255}, {200, 40, 40, 255}};
  SDL_SetPaletteColors(indexed->format->palette, colours, 0, 2);
  SDL_SetColorKey(indexed, SDL_TRUE, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 512; ++x) static_cast<uint8_t*>(indexed->pixels)[y * indexed->pitch + x] = x >= 256;
  fitted = fitPicture(indexed, 256);
  ASSERT_NE(fitted, nullptr);
  ASSERT_EQ(fitted->w, 256);
  ASSERT_EQ(fitted->h, 1);
  EXPECT_EQ(static_cast<const uint32_t*>(fitted->pixels)[0], 0u);
  EXPECT_EQ(static_cast<const uint32_t*>(fitted->pixels)[255], 0xFFC82828u);
  SDL_FreeSurface(fitted);
}

}  // namespace
