// bundlegen: writes the stand-in application bundle.
//   bundlegen --out DIR --resources DIR --fonts DIR
// The output folder is emptied first, so that a name dropped from the tables cannot linger.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/foundation/files.h"
#include "platform/foundation/plist.h"
#include "tools/bundlegen/catalog.h"
#include "tools/bundlegen/songs.h"

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace bundlegen {
namespace {

// Formats a rectangle in the nested-brace text the sheet lists use: rect(3, 0, 40, 20) gives
// "{{3,0},{40,20}}", and size(40, 20) below gives "{40,20}".
std::string rect(int x, int y, int w, int h) {
  return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) + "}}";
}
std::string size(int w, int h) { return "{" + std::to_string(w) + "," + std::to_string(h) + "}"; }

// One picture to be packed. The caller owns `surface` and frees it after reading back the x and y
// that pack fills in.
struct Placed {
  SDL_Surface* surface;
  int x = 0, y = 0;
};

// Shelf packing, tallest first, into rows of at most `maxWidth` pixels with 2 pixels between.
std::pair<int, int> pack(std::vector<Placed*> items, int maxWidth) {
  // `items` is a copy of the caller's pointer list, so sorting it leaves the caller's vector, and
  // with it the frame order, unchanged. stable_sort keeps pictures of equal height in their given
  // order, so the layout is the same on every run.
  std::stable_sort(items.begin(), items.end(), [](Placed* a, Placed* b) { return a->surface->h > b->surface->h; });
  int x = 0, y = 0, rowH = 0, width = 0;
  for (Placed* p : items) {
    // A new row starts only when the current row already holds something, so a picture wider than
    // maxWidth still gets a row of its own. Example: with maxWidth 10 and two 6x5 pictures, the
    // first goes to (0,0) and x becomes 8; the second overflows (8 + 6 > 10) and goes to (0,7).
    if (x > 0 && x + p->surface->w > maxWidth) x = 0, y += rowH + 2, rowH = 0;
    p->x = x, p->y = y;
    x += p->surface->w + 2;
    rowH = std::max(rowH, p->surface->h);
    // x - 2 drops the gap after the last picture, so in the example the width is 6 and the
    // returned height is 7 + 5 = 12.
    width = std::max(width, x - 2);
  }
  return {width, y + rowH};
}

// Packs the pictures into one atlas; `atlasName` is written beside the caller's list.
SDL_Surface* makeAtlas(std::vector<Placed>& placed, int maxWidth) {
  // Pointers into `placed` let pack write each position straight into the caller's entries.
  std::vector<Placed*> ptrs;
  for (auto& p : placed) ptrs.push_back(&p);
  auto [w, h] = pack(ptrs, maxWidth);
  // An empty list packs to 0 x 0; the 1-pixel minimum still gives a surface to save.
  SDL_Surface* atlas = newSurface(std::max(w, 1), std::max(h, 1));
  for (auto& p : placed) copyInto(atlas, p.surface, p.x, p.y);
  return atlas;
}

// Draws every frame and packs them into one PNG atlas, then writes the frame list beside it, keyed
// by frame name. Each frame is unrotated and untrimmed, so its source rectangle is the whole
// frame.
bool writeSheet(Painter& painter, const Sheet& sheet, const fs::path& out) {
  std::vector<Placed> placed;
  for (const Art& a : sheet.frames) placed.push_back({painter.draw(a)});
  int widest = 0;
  for (auto& p : placed) {
    if (!p.surface) return false;
    widest = std::max(widest, p.surface->w);
  }
  // Each row is at least 1024 pixels wide and never narrower than the widest frame, so every frame
  // fits in a row.
  SDL_Surface* atlas = makeAtlas(placed, std::max(1024, widest));
  // "x.plist" gives "x.png"; the list names the atlas by this bare file name.
  std::string png = sheet.file.substr(0, sheet.file.rfind('.')) + ".png";
  Dictionary frames;
  for (size_t i = 0; i < placed.size(); ++i) {
    int w = placed[i].surface->w, h = placed[i].surface->h;
    frames[sheet.frames[i].name] = Dictionary{{"frame", rect(placed[i].x, placed[i].y, w, h)},
                                              {"offset", std::string("{0,0}")},
                                              {"rotated", false},
                                              {"sourceColorRect", rect(0, 0, w, h)},
                                              {"sourceSize", size(w, h)}};
    // Each frame surface is freed once its position and size are recorded; the atlas already holds
    // a copy of its pixels.
    SDL_FreeSurface(placed[i].surface);
  }
  Dictionary list{{"frames", frames},
                  {"metadata", Dictionary{{"format", 2}, {"textureFileName", png}, {"size", size(atlas->w, atlas->h)}}}};
  // The PNG is written first; if that fails, the list is not written.
  bool ok = savePng(atlas, out / png) && foundation::plist::writeFile(out / sheet.file, list, foundation::plist::kBundleListBounds);
  SDL_FreeSurface(atlas);
  return ok;
}

// Renders each character of f.chars in the font's colour from the bold face and packs the glyphs
// into an atlas 256 pixels wide. It then writes a bitmap-font text description with info, common,
// page, chars and kernings lines.
bool writeFont(Painter& painter, const BitmapFont& f, const fs::path& out) {
  TTF_Font* font = painter.font("DejaVuSans-Bold.ttf", f.size);
  if (!font) return false;
  std::vector<Placed> placed;
  std::vector<int> advances;
  // Characters are read as unsigned char, so bytes above 127 become ids 128 to 255 rather than
  // negative ids.
  for (unsigned char ch : f.chars) {
    int minx, maxx, miny, maxy, adv = 0;
    // adv starts at 0, so a glyph whose metrics cannot be read gets an advance of 0.
    TTF_GlyphMetrics32(font, ch, &minx, &maxx, &miny, &maxy, &adv);
    SDL_Surface* g = TTF_RenderGlyph32_Blended(font, ch, SDL_Color{f.r, f.g, f.b, 255});
    if (!g) return false;
    placed.push_back({g});
    advances.push_back(adv);
  }
  SDL_Surface* atlas = makeAtlas(placed, 256);
  std::string face = f.file.substr(0, f.file.rfind('.')), png = face + ".png";
  char line[256];
  std::string text;
  std::snprintf(line, sizeof line,
                "info face=\"%s\" size=%d bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                "padding=0,0,0,0 spacing=2,2\n",
                face.c_str(), f.size);
  text += line;
  std::snprintf(line, sizeof line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                TTF_FontHeight(font), TTF_FontAscent(font), atlas->w, atlas->h);
  text += line;
  text += "page id=0 file=\"" + png + "\"\n";
  text += "chars count=" + std::to_string(placed.size()) + "\n";
  // placed, advances and f.chars share one order, because pack sorted only its own pointer copy;
  // index i names the same character in all three.
  for (size_t i = 0; i < placed.size(); ++i) {
    std::snprintf(line, sizeof line,
                  "char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15\n",
                  int(static_cast<unsigned char>(f.chars[i])), placed[i].x, placed[i].y, placed[i].surface->w,
                  placed[i].surface->h, advances[i]);
    text += line;
    SDL_FreeSurface(placed[i].surface);
  }
  text += "kernings count=0\n";
  bool ok = savePng(atlas, out / png) && foundation::files::writeAtomically(out / f.file, text);
  SDL_FreeSurface(atlas);
  return ok;
}

// The row count rounds up: 10 cells in 4 columns need 3 rows. Every cell has a 1-pixel gap before
// it, and one more pixel closes the right and bottom edges, so 4 columns of 30-pixel cells make 4
// * 31 + 1 = 125 pixels.
bool writeCellSheet(Painter& painter, const CellSheet& c, const fs::path& out) {
  int rows = (c.cells + c.columns - 1) / c.columns;
  SDL_Surface* sheet = newSurface(c.columns * (c.cellW + 1) + 1, rows * (c.cellH + 1) + 1);
  bool ok = sheet != nullptr;
  for (int n = 0; ok && n < c.cells; ++n) {
    // Each cell is a Box picture whose name is the cell's number, as CellSheet describes.
    SDL_Surface* cell = painter.draw({std::to_string(n), c.cellW, c.cellH, Shape::Box});
    ok = cell != nullptr;
    if (ok) copyInto(sheet, cell, (n % c.columns) * (c.cellW + 1) + 1, (n / c.columns) * (c.cellH + 1) + 1);
    // The loop stops at the first cell that fails to draw, and the sheet is then not saved.
    SDL_FreeSurface(cell);
  }
  ok = ok && savePng(sheet, out / c.file);
  SDL_FreeSurface(sheet);
  return ok;
}

// Compresses `in` in a single Z_FINISH call at level 9. Window bits of 15 + 16 make zlib write a
// gzip header and trailer instead of a zlib one. The output buffer is sized from deflateBound so
// that one call has room. Returns nullopt if setup or compression fails.
std::optional<std::string> gzip(const std::string& in) {
  z_stream zs{};
  if (deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::string out(deflateBound(&zs, uLong(in.size())) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = uInt(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// EVP_EncodeBlock writes 4 characters for every started group of 3 bytes, plus a NUL. So 5 input
// bytes need 4 * 2 + 1 = 9 bytes, and the result is cut to the returned length of 8, which drops
// the NUL.
std::string base64(const std::string& in) {
  std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
  out.resize(size_t(std::max(n, 0)));
  return out;
}

// Writes a particle-emitter list built from the definition. Variances and finish colours are
// derived from it: speed 100 gives a speedVariance of 30, and a red of 1.0 fades to 0.6 as alpha
// reaches 0.
bool writeParticle(Painter& painter, const ParticleDef& p, const fs::path& out) {
  Dictionary d{
      {"maxParticles", p.maxParticles}, {"duration", double(p.duration)}, {"emitterType", 0},
      {"angle", 90.0}, {"angleVariance", 180.0}, {"speed", double(p.speed)}, {"speedVariance", p.speed * 0.3},
      {"gravityx", 0.0}, {"gravityy", double(p.gravityY)}, {"radialAcceleration", 0.0},
      {"radialAccelVariance", 0.0}, {"tangentialAcceleration", 0.0}, {"tangentialAccelVariance", 0.0},
      {"maxRadius", 0.0}, {"maxRadiusVariance", 0.0}, {"minRadius", 0.0}, {"rotatePerSecond", 0.0},
      {"rotatePerSecondVariance", 0.0}, {"sourcePositionx", double(p.sourceX)},
      {"sourcePositiony", double(p.sourceY)}, {"sourcePositionVariancex", 6.0}, {"sourcePositionVariancey", 6.0},
      {"particleLifespan", double(p.lifespan)}, {"particleLifespanVariance", p.lifespan * 0.25},
      {"startParticleSize", double(p.startSize)}, {"startParticleSizeVariance", 4.0},
      {"finishParticleSize", double(p.finishSize)}, {"finishParticleSizeVariance", 2.0}, {"rotationStart", 0.0},
      {"rotationStartVariance", 0.0}, {"rotationEnd", 0.0}, {"rotationEndVariance", 0.0},
      {"startColorRed", double(p.r)}, {"startColorGreen", double(p.g)}, {"startColorBlue", double(p.b)},
      {"startColorAlpha", 1.0}, {"startColorVarianceRed", 0.1}, {"startColorVarianceGreen", 0.1},
      {"startColorVarianceBlue", 0.1}, {"startColorVarianceAlpha", 0.0}, {"finishColorRed", p.r * 0.6},
      {"finishColorGreen", p.g * 0.6}, {"finishColorBlue", p.b * 0.6}, {"finishColorAlpha", 0.0},
      {"finishColorVarianceRed", 0.0}, {"finishColorVarianceGreen", 0.0}, {"finishColorVarianceBlue", 0.0},
      {"finishColorVarianceAlpha", 0.0}, {"blendFuncSource", 770}, {"blendFuncDestination", 1},
      {"textureFileName", p.texture}};
  if (p.embedded) {
    // The texture travels in the file: base64 text of the gzip-compressed PNG bytes.
    fs::path tmp = out / (".embed-" + p.texture);
    SDL_Surface* s = painter.draw({p.texture, 32, 32, Shape::Dot});
    bool saved = s && savePng(s, tmp);
    SDL_FreeSurface(s);
    auto bytes = saved ? foundation::files::read(tmp) : std::nullopt;
    std::error_code ec;
    fs::remove(tmp, ec);
    auto packed = bytes ? gzip(*bytes) : std::nullopt;
    if (!packed) return false;
    d["textureImageData"] = base64(*packed);
  }
  // Without embedding, the list only names the texture file; this function does not write that
  // file.
  return foundation::plist::writeFile(out / p.file, d, foundation::plist::kBundleListBounds);
}

// Runs the jobs on a few threads; false when any of them failed.
bool runJobs(const std::vector<std::function<bool()>>& jobs) {
  // Workers take the next index from a shared atomic counter, so each job runs once and faster
  // threads take more jobs. A failed job does not stop the others.
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  // hardware_concurrency may report 0; the clamp keeps the worker count between 1 and 4.
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t)
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < jobs.size();)
        if (!jobs[i]()) ok = false;
    });
  for (auto& t : threads) t.join();
  return ok;
}

// Makes one job for each effect and each catalog music file, and two for each song: its full music
// and an 8-beat preview. The jobs hold references into `c`, so the catalog must outlive them.
std::vector<std::function<bool()>> soundJobs(const Catalog& c, const fs::path& out) {
  std::vector<std::function<bool()>> jobs;
  for (const auto& e : c.effects) jobs.push_back([&e, out] { return writeSound(out / e.name, synthEffect(e)); });
  for (const auto& m : c.music)
    jobs.push_back([&m, out] { return writeSound(out / m.file, synthMusic(m.bpm, m.seconds, m.rootHz, 1)); });
  for (size_t i = 0; i < c.songs.size(); ++i) {
    const SongDef& s = c.songs[i];
    // Song seeds start at 2 while the catalog's music uses seed 1, so each song's melody differs
    // from the others and from that music.
    unsigned seed = unsigned(i + 2);
    jobs.push_back([&s, out, seed] { return writeSound(out / s.title, synthMusic(s.bpm, musicSeconds(s), s.rootHz, seed)); });
    jobs.push_back([&s, out, seed] {
      // The preview lasts 8 beats (4 s at 120 bpm) and is an octave higher, since its root is
      // rootHz * 2.
      return writeSound(out / (s.base + "_sample.mp3"), synthMusic(s.bpm, 8 * 60.0 / s.bpm, s.rootHz * 2, seed));
    });
  }
  return jobs;
}

// Copies `from` into `to`, keeping relative paths and skipping files named README.md or starting
// with a dot. The first error stops the walk and is reported once.
bool copyResources(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    fs::path rel = fs::relative(it->path(), from, ec);
    if (it->is_directory()) fs::create_directories(to / rel, ec);
    else if (it->path().filename() != "README.md" && !it->path().filename().string().starts_with("."))
      fs::copy_file(it->path(), to / rel, fs::copy_options::overwrite_existing, ec);
    if (ec) break;
  }
  if (ec) std::fprintf(stderr, "bundlegen: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
  return !ec;
}

int run(const fs::path& out, const fs::path& resources, const fs::path& fonts) {
  auto started = std::chrono::steady_clock::now();
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::create_directories(out, ec);
  // Any failure while emptying or creating these folders ends the run with status 1 before
  // anything is written.
  for (const char* sub : {"lumoResources", "snsResources"}) fs::create_directories(out / sub, ec);
  if (ec) {
    std::fprintf(stderr, "bundlegen: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  const Catalog& c = catalog();
  // The sounds take the longest: they run on other threads while the pictures are drawn here.
  auto jobs = soundJobs(c, out);
  bool soundsOk = true;
  // soundsOk is written only by this thread and read only after the join, so no lock is needed.
  std::thread sounds([&] { soundsOk = runJobs(jobs); });

  // A failed copy is recorded, but drawing goes on, and each `ok &=` below does the same, so every
  // item is attempted in one run.
  bool ok = copyResources(resources, out);
  Painter painter(fonts);
  if (!painter.ready()) {
    std::fprintf(stderr, "bundlegen: cannot open the fonts in %s\n", fonts.c_str());
    ok = false;
  } else {
    for (const auto& s : c.sheets) ok &= writeSheet(painter, s, out);
    for (const auto& a : c.images) {
      SDL_Surface* s = painter.draw(a);
      ok &= s && savePng(s, out / a.name);
      SDL_FreeSurface(s);
    }
    for (const auto& cs : c.cellSheets) ok &= writeCellSheet(painter, cs, out);
    for (const auto& f : c.fonts) ok &= writeFont(painter, f, out);
    for (const auto& p : c.particles) ok &= writeParticle(painter, p, out);
  }
  // writeSongs does not use the painter, so it runs even when the fonts could not be opened.
  ok &= writeSongs(c, out);
  // The join comes before soundsOk is read and before the permission pass, so no sound file is
  // still being written.
  sounds.join();
  ok &= soundsOk;
  // The files were written owner-only, as the program keeps its own files; a bundle is read by
  // whoever runs the game.
  for (const auto& entry : fs::recursive_directory_iterator(out, ec))
    if (entry.is_regular_file(ec)) fs::permissions(entry.path(), fs::perms(0644), ec);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!ok) {
    std::fprintf(stderr, "bundlegen: writing the bundle in %s failed\n", out.c_str());
    return 1;
  }
  // Files are counted only on success, and the count includes the copied resources.
  size_t files = 0;
  for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    files += it->is_regular_file();
  std::printf("bundlegen: %zu files in %s (%.1f s)\n", files, out.c_str(), secs);
  return 0;
}

}  // namespace
}  // namespace bundlegen

// Options are read in flag and value pairs: an unknown flag skips its value, and a trailing flag
// with no value is ignored. --fonts defaults to the system DejaVu folder.
int main(int argc, char** argv) {
  fs::path out, resources, fonts = "/usr/share/fonts/truetype/dejavu";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--resources")) resources = argv[i + 1];
    else if (!std::strcmp(argv[i], "--fonts")) fonts = argv[i + 1];
  }
  if (out.empty() || resources.empty()) {
    std::fprintf(stderr, "usage: bundlegen --out DIR --resources DIR [--fonts DIR]\n");
    return 2;
  }
  // SDL_image is started for PNG only; both libraries are shut down after run returns, whatever
  // its result.
  if (TTF_Init() != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "bundlegen: %s\n", SDL_GetError());
    return 1;
  }
  int rc = bundlegen::run(out, resources, fonts);
  IMG_Quit();
  TTF_Quit();
  return rc;
}
