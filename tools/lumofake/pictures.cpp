/*
 * Builds the bytes the fake service serves for pictures and news. pngPicture lays out raw RGB
 * rows, deflates them with zlib's compress and wraps them in IHDR, IDAT and IEND chunks through
 * chunk, which frames each chunk with its big-endian length and a CRC-32. newsFeed puts an RSS
 * document together by concatenation, escaping the title and links. Neither keeps state between
 * calls, so equal arguments give equal bytes, grain included.
 */
#include "tools/lumofake/pictures.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/text.h"

namespace lumofake {

namespace {

// Writes v most significant byte first, as PNG stores lengths, sizes and checksums; 13 gives 00 00
// 00 0D.
void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

// The CRC covers the four type letters and the data but not the length, which is why body is put
// together before the checksum is taken.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string pngPicture(int width, int height, uint32_t rgb, bool grain) {
  // Sizes below 1 are raised to 1, so the header and the row loop never see zero.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  const uint8_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // Halves the distance to 255: 28 becomes 28 + 227/2 = 141, and 255 stays 255.
  auto lighter = [](uint8_t c) { return uint8_t(c + (255 - c) / 2); };
  std::vector<uint8_t> raw;
  // Each row is one filter byte plus three bytes a pixel, so 320 x 88 takes 88 x 961 = 84568 bytes
  // before compression.
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  // The noise restarts from the same seed on every call, so a grained picture made with the same
  // arguments comes out the same, byte for byte.
  uint32_t noise = 0x9E3779B9u;
  auto grained = [&](uint8_t c) {
    if (!grain) return c;
    // A linear congruential step; its top six bits give 0 to 63, which becomes an offset of -32 to
    // 31 and is clamped to a byte.
    noise = noise * 1664525u + 1013904223u;
    return uint8_t(std::clamp(int(c) + int(noise >> 26) - 32, 0, 255));
  };
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    // Rows from height/3 up to, but not including, 2*height/3 form the band: for height 88, rows
    // 29 to 57.
    const bool band = y >= height / 3 && y < 2 * height / 3;
    for (int x = 0; x < width; ++x) {
      raw.push_back(grained(band ? lighter(r) : r));
      raw.push_back(grained(band ? lighter(g) : g));
      raw.push_back(grained(band ? lighter(b) : b));
    }
  }
  // compressBound leaves room for the worst case, and compress writes the real size back into
  // packedSize, which then trims the buffer.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), uLong(raw.size()));
  packed.resize(packedSize);

  std::string out = "\x89PNG\r\n\x1a\n";
  // Thirteen header bytes: width, height, bit depth 8, colour type 2 (RGB), then zero for
  // compression, filter and interlace.
  std::string header;
  put32(header, uint32_t(width));
  put32(header, uint32_t(height));
  header += char(8);  // bit depth
  header += char(2);  // RGB
  header += std::string(3, '\0');
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

std::string newsFeed(const std::string& title, int items, const std::string& linkBase) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>\n";
  out += "<title>" + foundation::markupEscaped(title) + "</title>\n";
  out += "<link>" + foundation::markupEscaped(linkBase) + "</link>\n";
  // A count of 0 or less leaves the channel with no items.
  for (int i = 1; i <= items; ++i) {
    const std::string n = std::to_string(i);
    out += "<item><title>News " + n + "</title><link>" + foundation::markupEscaped(linkBase + "/" + n) +
           "</link><description>The news of day " + n + ".</description></item>\n";
  }
  out += "</channel></rss>\n";
  return out;
}

}  // namespace lumofake
