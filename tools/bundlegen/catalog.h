#pragma once
// The one table of the stand-in bundle: every picture, sprite sheet, bitmap font, particle file,
// sound and song that the generator writes, with the sizes the game's logic depends on.
#include <string>
#include <vector>

#include "tools/bundlegen/art.h"
#include "tools/bundlegen/sound.h"

namespace bundlegen {

struct Sheet {
  std::string file;  // "x.plist"; its atlas is "x.png"
  std::vector<Art> frames;
};

struct BitmapFont {
  std::string file;  // "x.fnt"; its page is "x.png"
  std::string chars;
  int size;
  uint8_t r, g, b;
};

struct ParticleDef {
  std::string file;
  std::string texture;  // file name of the texture
  bool embedded;        // the texture travels inside the file (base64 of gzip data)
  float duration;       // -1: until the game removes it
  int maxParticles;
  float lifespan, speed, startSize, finishSize;
  float r, g, b;
  float sourceX, sourceY;  // where it emits when the game places it nowhere
  float gravityY;
};

struct MusicDef {
  std::string file;
  double bpm, seconds;
  float rootHz;
};

// A song of the lists. Both modes share its music; each mode and difficulty has its own chart.
struct SongDef {
  std::string base;   // music "<base>.mp3", preview "<base>_sample.mp3", charts "<base>_<level>.plist"
  std::string title;  // the music file name; a hint song keeps its own name
  double bpm;
  std::string section;  // "black", "red" or another colour
  int difficulty, difficultyHard;
  float rootHz;
  std::string percuLeft, percuRight;
};

// A picture of numbered cells (the service's flag sheet): cell n is the stand-in picture named
// "n", cellW x cellH, at ((n mod columns) * (cellW + 1) + 1, (n div columns) * (cellH + 1) + 1).
struct CellSheet {
  std::string file;  // relative to the bundle
  int cells, columns, cellW, cellH;
};

struct Catalog {
  std::vector<Sheet> sheets;
  std::vector<Art> images;
  std::vector<BitmapFont> fonts;
  std::vector<ParticleDef> particles;
  std::vector<EffectDef> effects;
  std::vector<MusicDef> music;
  std::vector<CellSheet> cellSheets;
  std::vector<SongDef> songs;  // the classic list; the item list takes the first kItemSongs
};

constexpr int kItemSongs = 13;
constexpr int kNoteWidth = 40;  // notes, items, balloons and shake targets: see tools/README.md

const Catalog& catalog();

}  // namespace bundlegen
