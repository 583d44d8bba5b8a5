#pragma once
// Stand-in pictures: each one a recognisable shape in a colour of its own (taken from its name)
// with the name written on it (without its folder; a name too long for the picture is left off).
// Pieces that the screens draw their own text over (bands, bars, buttons, tabs, bubbles, panel
// pieces) and small marks that read as what they are (close crosses, arrows) are plain shapes in
// the colour their name suggests, without the name. Pictures are SDL surfaces in RGBA; the caller
// frees them.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Color;
typedef struct _TTF_Font TTF_Font;

namespace bundlegen {

enum class Shape {
  Box,       // a rectangle: buttons, boards, bars
  Round,     // a rounded rectangle: labels, panels
  Circle,    // an ellipse filling the picture (less a clear margin of `param`): notes, drums, balloons, items
  Ring,      // a circle outline: the decision circles
  Diamond,   // the creature and the shake target
  Backdrop,  // a full picture: stage backgrounds, pages, logos (with its touch zones marked);
             // param 1: a background the screens write over, without its name
  Skulls,    // `param` skulls in a row: the difficulty display
  Burst,     // a firework of size `param` in the picture's lower 256 x 256 region
  Dot,       // a soft white dot: particle texture
  // Plain pieces, drawn without their name:
  Band,      // a top-to-bottom gradient: header bands, bars, backgrounds; param: a corner radius (0 square)
  Fade,      // black fading out: param 0 clear at the top, 1 clear at the bottom
  Button,    // a button face (stretched by its 4-pixel caps): rounded, shaded, bordered
  Tab,       // a tab button: its word on a plain face; names ending "On" show it chosen
  Bubble,    // a speech bubble, its tail down at the left (param 0) or the right (param 1)
  Panel,     // a piece of a framed panel: param 0 the left end, 1 the middle, 2 the right end
  Dots,      // a dotted line down the picture
  Cross,     // a close button: a cross on a round face
  Arrow,     // an arrowhead pointing right (param 0), left (1), down (2) or up (3)
};

// A touch zone to mark on a full-screen picture, in game points (origin bottom left).
struct Zone {
  int x0, y0, x1, y1;
  const char* label;
};

struct Art {
  std::string name;
  int w = 0, h = 0;
  Shape shape = Shape::Box;
  int param = 0;
  std::vector<Zone> zones;
  std::string word;  // a plain button's word, where its picture is all that labels it ("Done")
};

class Painter {
 public:
  explicit Painter(std::filesystem::path fontDir) : fontDir_(std::move(fontDir)) {}
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  bool ready();  // the font opens
  SDL_Surface* draw(const Art& art);
  // A font of the given face ("DejaVuSans.ttf", ...) and pixel size, kept open by the painter.
  TTF_Font* font(const std::string& face, int size);

 private:
  SDL_Surface* drawPlain(const Art& art);
  // A plain piece's word (a tab's, a key's), bold and centred.
  void drawWord(SDL_Surface* s, const std::string& word, const SDL_Color& color);
  void writeName(SDL_Surface* s, const std::string& text, int x, int y, int w, int h, bool dark, int maxSize);
  std::filesystem::path fontDir_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

SDL_Surface* newSurface(int w, int h);
// Copies `src` into `dst` at (x, y), pixels replaced (no blending).
void copyInto(SDL_Surface* dst, SDL_Surface* src, int x, int y);
bool savePng(SDL_Surface* s, const std::filesystem::path& path);

}  // namespace bundlegen
