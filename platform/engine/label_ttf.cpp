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

#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

namespace engine {
namespace {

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

// The fonts open, by file and size in quarter points. Never destroyed: views that go at exit (a
// controller's title cleared in its destructor) still measure text. A font that fails is
// remembered too, so that it is logged once.
std::map<std::string, std::map<int, TTF_Font*>, std::less<>>& openFonts() {
  static auto& fonts = *new std::map<std::string, std::map<int, TTF_Font*>, std::less<>>;
  return fonts;
}

// The fonts prepareFont has readied.
std::set<TTF_Font*>& preparedFonts() {
  static auto& prepared = *new std::set<TTF_Font*>;
  return prepared;
}

// Sizes are kept to a quarter of a point: the screens give a few texts sizes such as 11.5 and are
// laid out for them.
int quartersOf(float size) { return std::max(1, int(std::lround(size * 4))); }

}  // namespace

TTF_Font* LabelTTF::openFont(const std::string& fontName, float size) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    FLOG("cannot start the font library: %s", TTF_GetError());
    return nullptr;
  }
  const int quarters = quartersOf(size);
  const std::string& path = fontPath(fontName);
  auto& fonts = openFonts();
  auto sizes = fonts.find(path);
  if (sizes == fonts.end()) sizes = fonts.emplace(path, std::map<int, TTF_Font*>()).first;
  const auto it = sizes->second.find(quarters);
  if (it != sizes->second.end()) return it->second;
  TTF_Font* font = nullptr;
  if (const FontFile* file = fontFile(path)) {
    // The mapping outlives every font opened from it. At 18 dots an inch a point is a quarter of
    // a pixel: the size in quarter points is the size in pixels.
    SDL_RWops* in = SDL_RWFromConstMem(file->bytes, int(file->size));
    font = in ? TTF_OpenFontDPIRW(in, 1, quarters, 18, 18) : nullptr;
    // Light hinting keeps each letter's advance as the face gives it; full hinting rounds it to
    // the pixel grid and makes a line of small text some 5% wider than the layouts allow for.
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  }
  if (!font) FLOG("cannot open font %s: %s", path.c_str(), TTF_GetError());
  sizes->second.emplace(quarters, font);
  return font;
}

bool LabelTTF::isFontOpen(const std::string& fontName, float size) {
  const auto& fonts = openFonts();
  const auto sizes = fonts.find(fontPath(fontName));
  return sizes != fonts.end() && sizes->second.count(quartersOf(size)) > 0;
}

void LabelTTF::closeFont(const std::string& fontName, float size) {
  auto& fonts = openFonts();
  const auto sizes = fonts.find(fontPath(fontName));
  if (sizes == fonts.end()) return;
  const auto it = sizes->second.find(quartersOf(size));
  if (it == sizes->second.end()) return;
  if (it->second) {
    preparedFonts().erase(it->second);
    TTF_CloseFont(it->second);
  }
  sizes->second.erase(it);
}

bool LabelTTF::prepareFont(const std::string& fontName, float size) {
  TTF_Font* font = openFont(fontName, size);
  if (!font || !preparedFonts().insert(font).second) return false;
  static const char kSample[] =
      "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,:;!?'\"-_()/&@#%+*=<>[]";
  int w = 0, h = 0;
  TTF_SizeUTF8(font, kSample, &w, &h);
  if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, kSample, SDL_Color{255, 255, 255, 255})) SDL_FreeSurface(s);
  return true;
}

const std::string& LabelTTF::fontPath(const std::string& fontName) {
  // Asked for by every text drawn or measured: the folders are found once, and each name's answer
  // is remembered with them (neither the bundle nor the system's fonts change while the game
  // runs), so that a text costs a look-up by its name and no file is looked for once a frame.
  // Folders are found anew only when the environment names others (tests stand in a font folder
  // without a face to see what is drawn in its place); the answers for the others are kept.
  struct Folders {
    std::filesystem::path fonts;
    std::map<std::string, std::string, std::less<>> paths;  // a name -> its font file
  };
  static std::mutex lock;
  static auto& known = *new std::map<std::pair<std::string, std::string>, Folders>;
  static Folders* current = nullptr;
  static std::string bundleVariable, fontsVariable;  // the environment's values `current` is for
  std::lock_guard<std::mutex> hold(lock);
  const char* bundle = std::getenv("GRULKBAND_BUNDLE");
  const char* fonts = std::getenv("GRULKBAND_FONTS");
  if (!current || bundleVariable != (bundle ? bundle : "") || fontsVariable != (fonts ? fonts : "")) {
    bundleVariable = bundle ? bundle : "";
    fontsVariable = fonts ? fonts : "";
    Folders& folders = known[{bundleVariable, fontsVariable}];
    // The machine's font folder, unless GRULKBAND_FONTS names another one.
    folders.fonts = fontsVariable.empty() ? std::string("/usr/share/fonts") : fontsVariable;
    current = &folders;
  }
  auto it = current->paths.find(fontName);
  if (it == current->paths.end()) it = current->paths.emplace(fontName, findFontPath(fontName, current->fonts)).first;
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
