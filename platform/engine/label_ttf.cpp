#include "platform/engine/label_ttf.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

namespace engine {
namespace {

const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

bool hasWord(const std::string& name, const char* word) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Each font file, mapped into memory once and kept: every new size of a face is opened from it, not
// from the disk, and only the pages a face reads are ever loaded (a window that lays out its first
// texts opens several sizes in one frame).
struct FontFile {
  const void* bytes = nullptr;
  size_t size = 0;
};
std::optional<FontFile> mapFontFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  void* mapped = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < INT_MAX)
    mapped = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return std::nullopt;
  return FontFile{mapped, size_t(st.st_size)};
}
const FontFile* fontFile(const std::string& path) {
  static auto& files = *new std::map<std::string, std::optional<FontFile>>;
  auto it = files.find(path);
  if (it == files.end()) it = files.emplace(path, mapFontFile(path)).first;
  return it->second ? &*it->second : nullptr;
}

}  // namespace

namespace {

std::string findFontPath(const std::string& fontName) {
  if (foundation::files::isSafeFileName(fontName)) {
    bool hasExtension = hasWord(fontName, ".ttf") || hasWord(fontName, ".otf");
    if (auto p = foundation::paths::resource(hasExtension ? fontName : fontName + ".ttf")) return p->string();
    std::string system = kDejaVuFolder + (hasExtension ? fontName : fontName + ".ttf");
    if (isFile(system)) return system;
  }
  bool bold = hasWord(fontName, "bold");
  bool slanted = hasWord(fontName, "italic") || hasWord(fontName, "oblique");
  std::string face = bold && slanted ? "DejaVuSans-BoldOblique.ttf"
                     : bold          ? "DejaVuSans-Bold.ttf"
                     : slanted       ? "DejaVuSans-Oblique.ttf"
                                     : "DejaVuSans.ttf";
  if (!isFile(kDejaVuFolder + face)) face = "DejaVuSans.ttf";
  return kDejaVuFolder + face;
}

}  // namespace

TTF_Font* LabelTTF::openFont(const std::string& fontName, float size) {
  // Never destroyed: views that go at exit (a controller's title cleared in its destructor) still
  // measure text. A font that fails is remembered too, so that it is logged once.
  static auto& fonts = *new std::map<std::pair<std::string, int>, TTF_Font*>;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    FLOG("cannot start the font library: %s", TTF_GetError());
    return nullptr;
  }
  const int px = std::max(1, int(std::lround(size)));
  auto key = std::make_pair(fontPath(fontName), px);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  TTF_Font* font = nullptr;
  if (const FontFile* file = fontFile(key.first)) {
    // The mapping outlives every font opened from it.
    SDL_RWops* in = SDL_RWFromConstMem(file->bytes, int(file->size));
    font = in ? TTF_OpenFontRW(in, 1, px) : nullptr;
  }
  if (!font) FLOG("cannot open font %s: %s", key.first.c_str(), TTF_GetError());
  fonts.emplace(std::move(key), font);
  return font;
}

bool LabelTTF::prepareFont(const std::string& fontName, float size) {
  static auto& prepared = *new std::set<TTF_Font*>;
  TTF_Font* font = openFont(fontName, size);
  if (!font || !prepared.insert(font).second) return false;
  static const char kSample[] =
      "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,:;!?'\"-_()/&@#%+*=<>[]";
  int w = 0, h = 0;
  TTF_SizeUTF8(font, kSample, &w, &h);
  if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, kSample, SDL_Color{255, 255, 255, 255})) SDL_FreeSurface(s);
  return true;
}

std::string LabelTTF::fontPath(const std::string& fontName) {
  // Asked for by every text drawn or measured: the answer is remembered per bundle folder and name
  // (neither the bundle nor the system's fonts change while the game runs), so that a label does
  // not look for its font file on the disk once a frame.
  static std::mutex lock;
  static auto& found = *new std::map<std::pair<std::string, std::string>, std::string>;
  std::pair<std::string, std::string> key{foundation::paths::bundleDir().string(), fontName};
  std::lock_guard<std::mutex> hold(lock);
  auto it = found.find(key);
  if (it == found.end()) it = found.emplace(std::move(key), findFontPath(fontName)).first;
  return it->second;
}

std::shared_ptr<LabelTTF> LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
  return create(text, fontName, fontSize, Size(), TextAlignment::Center);
}

std::shared_ptr<LabelTTF> LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                                           Size dimensions, TextAlignment alignment) {
  auto label = std::make_shared<LabelTTF>();
  label->text_ = text;
  label->fontName_ = fontName;
  label->fontSize_ = fontSize;
  label->dimensions_ = dimensions;
  label->alignment_ = alignment;
  label->render();
  return label;
}

void LabelTTF::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  render();
}

Size LabelTTF::measure(const std::string& text, const std::string& fontName, float fontSize) {
  TTF_Font* font = openFont(fontName, fontSize);
  if (!font || text.empty()) return Size();
  int w = 0, h = 0;
  TTF_SizeUTF8(font, text.c_str(), &w, &h);
  return Size(float(w), float(h));
}

void LabelTTF::render() {
  TTF_Font* font = openFont(fontName_, fontSize_);
  std::shared_ptr<Texture> texture;
  if (font && !text_.empty()) {
    const SDL_Color white{255, 255, 255, 255};
    bool wrapped = dimensions_.width > 0 || text_.find('\n') != std::string::npos;
    SDL_Surface* s = nullptr;
    if (wrapped) {
      TTF_SetFontWrappedAlign(font, alignment_ == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                    : alignment_ == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                         : TTF_WRAPPED_ALIGN_CENTER);
      s = TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), white, Uint32(std::max(0.0f, dimensions_.width)));
    } else {
      s = TTF_RenderUTF8_Blended(font, text_.c_str(), white);
    }
    if (!s) FLOG("cannot draw text: %s", TTF_GetError());
    texture = Texture::createWithSurface(s, "");
  }
  if (!texture) {
    setDisplayFrame(SpriteFrame::create(nullptr, Rect(), false, Point(), Size()));
    setContentSize(dimensions_.width > 0 ? dimensions_ : Size());
    return;
  }
  Size textSize = texture->contentSize();
  Size box = dimensions_.width > 0 && dimensions_.height > 0 ? dimensions_ : textSize;
  // Inside a fixed box the text keeps its alignment across and sits at the top.
  float x = alignment_ == TextAlignment::Left    ? 0
            : alignment_ == TextAlignment::Right ? box.width - textSize.width
                                                 : (box.width - textSize.width) / 2;
  float y = box.height - textSize.height;
  Point offset(x - (box.width - textSize.width) / 2, y - (box.height - textSize.height) / 2);
  setDisplayFrame(SpriteFrame::create(texture, Rect(Point(), textSize), false, offset, box));
}

}  // namespace engine
