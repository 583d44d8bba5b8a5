#pragma once
// Draws the scene graph with SDL2's software renderer, either into memory (headless hosts, tests,
// screenshots) or into a window. The game is laid out in points of a 480 x 320 screen, origin at
// the bottom left; the renderer maps points to pixels with its scale (1 in memory by default, 2 for
// the 960 x 640 window).
//
// visit() walks a tree: a visible node's children with negative z first, then the node's own
// draw(), then its other children, in draw order. Nodes draw through the primitives below, with
// coordinates in their own space and their world transform.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/engine/types.h"

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

class Node;
class Texture;

enum class BlendMode { Normal, Additive };

class Renderer {
 public:
  // Draws into memory: (points x scale) pixels. Null when SDL cannot make the renderer.
  static std::unique_ptr<Renderer> createSoftware(Size points = Size(480, 320), float scale = 1.0f);
  // Draws into the window (software rendering, so pictures match the headless ones); the scale is
  // the window's pixel width over the points' width.
  static std::unique_ptr<Renderer> createForWindow(SDL_Window* window, Size points = Size(480, 320));
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  Size pointSize() const { return points_; }
  float scale() const { return scale_; }
  int pixelsWide() const { return widthPx_; }
  int pixelsHigh() const { return heightPx_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }

  // Starts a frame by filling it with `color`.
  void clear(Color4B color = Color4B{0, 0, 0, 255});
  // Draws `node` and its subtree (nothing when the node is hidden).
  void visit(const Node& node);
  // Shows the frame in the window; nothing for a renderer into memory.
  void present();
  // Uploads the pictures the sprites of `node`'s tree show (the node itself may be hidden: a
  // scene about to be shown; hidden nodes under it are passed over), without drawing anything:
  // at least one, then each next one only while the pixels uploaded in this call stay within
  // `pixels`. Pictures still being decoded on a worker are not waited for. Drawing the tree later
  // gives the same pixels, without the uploads.
  void prepare(const Node& node, size_t pixels);

  // Draws the `source` rectangle of `texture` (pixels, origin top-left; when `rotated`, the atlas
  // holds it turned 90 degrees clockwise) onto `local` (points in the node's space, y up) under
  // `world`, tinted by `tint` (colour and opacity). `opaqueSource` says that every pixel of
  // `source` is fully opaque (a whole texture that is says so itself).
  void drawTexture(const Texture& texture, const Rect& source, bool rotated, const Rect& local,
                   const AffineTransform& world, Color4B tint, BlendMode blend = BlendMode::Normal,
                   bool opaqueSource = false);
  // Fills `local` under `world` with `color` (alpha-blended; an opaque colour is filled plainly,
  // which gives the same pixels).
  void fillRect(const Rect& local, const AffineTransform& world, Color4B color);

  // Number of drawTexture/fillRect calls since the last clear().
  uint64_t drawCalls() const { return drawCalls_; }

  // The finished frame: one pixel (pixels, origin top-left), the pixel under a point (points,
  // origin bottom-left), a copy of the whole frame (caller frees it), or a PNG file.
  Color4B pixelAt(int x, int y) const;
  Color4B pixelAtPoint(Point p) const;
  SDL_Surface* copyFrame() const;
  bool saveScreenshot(const std::filesystem::path& file) const;

 private:
  Renderer() = default;
  // A picture with some transparency drawn pixel for pixel: its rows that are wholly opaque are
  // copied and only the others blended, which gives the same pixels. False (nothing drawn) when
  // the draw does not qualify.
  bool copyOpaqueRows(const Texture& texture, SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst);
  // Blends a translucent colour over a rectangle of the memory frame that starts and ends on whole
  // pixels; false (nothing drawn) for any other rectangle or renderer.
  bool blendFillPixels(const SDL_FRect& rect, Color4B color);
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // the memory frame (software renderer only)
  SDL_Window* window_ = nullptr;
  Size points_;
  float scale_ = 1;
  int widthPx_ = 0, heightPx_ = 0;
  uint64_t id_ = 0;
  uint64_t drawCalls_ = 0;
};

}  // namespace engine
