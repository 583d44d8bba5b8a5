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
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

namespace engine {
namespace {

// The machine's font folder; GRULKBAND_FONTS names another one (tests stand in a folder without a
// face to see what is drawn in its place). Read at each call, like the program's other folders.
std::filesystem::path systemFontsDir() {
  if (const char* f = std::getenv("GRULKBAND_FONTS"); f && *f) return f;
  return "/usr/share/fonts";
}

std::string lowered(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name;
}

bool hasWord(const std::string& name, const char* word) { return lowered(name).find(word) != std::string::npos; }

bool startsWithWord(const std::string& name, const char* word) { return lowered(name).rfind(word, 0) == 0; }

bool isFile(const std::filesystem::path& path) {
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

// The texts are laid out for Helvetica's widths (Helvetica, Helvetica Neue and the system font),
// which Liberation Sans shares (its Arial widths are Helvetica's), and Georgia is drawn in Liberation
// Serif. When those faces are missing, or for any other name, the DejaVu faces that are always
// there stand in (wider: a fixed frame cuts a long text sooner). Bold and italic or oblique names
// keep their style.
enum class Family { Sans, Serif };

std::string dejaVuFace(const std::filesystem::path& fonts, Family family, bool bold, bool slanted) {
  const std::filesystem::path folder = fonts / "truetype/dejavu";
  std::string face = family == Family::Serif ? (bold && slanted ? "DejaVuSerif-BoldItalic"
                                                : bold          ? "DejaVuSerif-Bold"
                                                : slanted       ? "DejaVuSerif-Italic"
                                                                : "DejaVuSerif")
                                             : (bold && slanted ? "DejaVuSans-BoldOblique"
                                                : bold          ? "DejaVuSans-Bold"
                                                : slanted       ? "DejaVuSans-Oblique"
                                                                : "DejaVuSans");
  if (!isFile(folder / (face + ".ttf"))) face = family == Family::Serif ? "DejaVuSerif" : "DejaVuSans";
  return (folder / (face + ".ttf")).string();
}

std::string metricFace(const std::filesystem::path& fonts, Family family, bool bold, bool slanted) {
  const std::string face = std::string(family == Family::Serif ? "LiberationSerif-" : "LiberationSans-") +
                           (bold && slanted ? "BoldItalic" : bold ? "Bold" : slanted ? "Italic" : "Regular") + ".ttf";
  // The package's current version, then its first one.
  for (const char* folder : {"truetype/liberation2", "truetype/liberation"})
    if (isFile(fonts / folder / face)) return (fonts / folder / face).string();
  return dejaVuFace(fonts, family, bold, slanted);
}

std::string findFontPath(const std::string& fontName, const std::filesystem::path& fonts) {
  if (foundation::files::isSafeFileName(fontName)) {
    bool hasExtension = hasWord(fontName, ".ttf") || hasWord(fontName, ".otf");
    if (auto p = foundation::paths::resource(hasExtension ? fontName : fontName + ".ttf")) return p->string();
    std::string system = (fonts / "truetype/dejavu" / (hasExtension ? fontName : fontName + ".ttf")).string();
    if (isFile(system)) return system;
  }
  const bool bold = hasWord(fontName, "bold");
  const bool slanted = hasWord(fontName, "italic") || hasWord(fontName, "oblique");
  if (startsWithWord(fontName, "helvetica")) return metricFace(fonts, Family::Sans, bold, slanted);
  if (startsWithWord(fontName, "georgia")) return metricFace(fonts, Family::Serif, bold, slanted);
  return dejaVuFace(fonts, Family::Sans, bold, slanted);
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
  // Sizes are kept to a quarter of a point: the screens give a few texts sizes such as 11.5 and
  // are laid out for them.
  const int quarters = std::max(1, int(std::lround(size * 4)));
  auto key = std::make_pair(fontPath(fontName), quarters);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  TTF_Font* font = nullptr;
  if (const FontFile* file = fontFile(key.first)) {
    // The mapping outlives every font opened from it. At 18 dots an inch a point is a quarter of
    // a pixel: the size in quarter points is the size in pixels.
    SDL_RWops* in = SDL_RWFromConstMem(file->bytes, int(file->size));
    font = in ? TTF_OpenFontDPIRW(in, 1, quarters, 18, 18) : nullptr;
    // Light hinting keeps each letter's advance as the face gives it; full hinting rounds it to
    // the pixel grid and makes a line of small text some 5% wider than the layouts allow for.
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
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
  // Asked for by every text drawn or measured: the answer is remembered per bundle folder, font
  // folder and name (neither the bundle nor the system's fonts change while the game runs), so
  // that a label does not look for its font file on the disk once a frame.
  static std::mutex lock;
  static auto& found = *new std::map<std::tuple<std::string, std::string, std::string>, std::string>;
  const std::filesystem::path fonts = systemFontsDir();
  std::tuple<std::string, std::string, std::string> key{foundation::paths::bundleDir().string(), fonts.string(),
                                                        fontName};
  std::lock_guard<std::mutex> hold(lock);
  auto it = found.find(key);
  if (it == found.end()) it = found.emplace(std::move(key), findFontPath(fontName, fonts)).first;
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
