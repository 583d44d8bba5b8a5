// Bitmap font descriptions (".fnt" text) and the layout of a label in one.
#include "fuzz/fuzz_support.h"
#include "platform/engine/label_bmfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto font = engine::BMFontConfiguration::parse(std::string(fuzz::text(data, size)));
  if (!font) return 0;
  for (const auto& [id, glyph] : font->glyphs) font->kerning(id, id);
  return 0;
}
