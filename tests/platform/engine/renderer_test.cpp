// The software renderer: a small scene drawn into memory, checked pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine_test_support.h"
#include "platform/engine/label_ttf.h"
#include "platform/engine/node.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/foundation/background_work.h"

using namespace engine;
using namespace enginetest;

namespace {

// Tests the software renderer by drawing small scenes into memory and comparing their pixels. It
// checks fixed probes in a shared fixture scene, prepared against direct drawing, screenshots read
// back as textures and labels. It also checks the renderer's shortcuts (opaque copies, opaque
// rows, its own translucent fills) against plain SDL blending. Each test writes its pictures into
// a TempBundle and compares whole frames through framePixels or copyFrame. Renderer points run up
// from the bottom while pixel rows run down from the top, so pixel checks convert y as height
// minus y.
constexpr Color4B kClear{10, 20, 30, 255};
// The colours probes expect back from the renderer; the pictures themselves are filled with the
// k-named colours.
constexpr Color4B cRed{255, 0, 0, 255}, cGreen{0, 255, 0, 255}, cBlue{0, 0, 255, 255}, cYellow{255, 255, 0, 255};

// Holds the root so tests can add more nodes to the fixture tree and visit it as one.
struct Scene {
  std::shared_ptr<Node> root = Node::create();
};

// The fixture scene: sheet frames (plain, stored turned, trimmed), z order around a parent,
// rotation, opacity and tint.
Scene buildScene(const TempBundle& bundle) {
  bundle.copyFixture("sheet.plist");
  writeSheetAtlas(bundle);
  bundle.png("bar.png", 40, 4, {{0, 0, 40, 4, kYellow}});
  bundle.png("white.png", 10, 10, {{0, 0, 10, 10, kWhite}});
  bundle.png("blue.png", 10, 10, {{0, 0, 10, 10, kBlue}});
  // Registering the sheet must come after its plist and atlas exist and before any
  // createWithSpriteFrameName below, which looks frames up by name.
  SpriteFrameCache::shared().addSpriteFramesWithFile("sheet.plist");
  Scene s;
  auto red = Sprite::createWithSpriteFrameName("red.png");  // 20 x 10, scaled 2: 80..120 x 90..110
  red->setPosition(100, 100);
  red->setScale(2);
  s.root->addChild(red);
  auto green = Sprite::createWithSpriteFrameName("green_rotated.png");  // 192..208 x 96..104
  green->setPosition(200, 100);
  s.root->addChild(green);
  auto blue = Sprite::createWithSpriteFrameName("blue_trimmed.png");  // box 290..310 x 88..112, art 296..308 x 91..103
  blue->setPosition(300, 100);
  s.root->addChild(blue);

  auto parent = Sprite::createWithSpriteFrameName("red.png");  // 390..410 x 195..205
  parent->setPosition(400, 200);
  // Z order 1 makes the parent draw after its z 0 siblings; its own children then draw before it
  // (z -1) or after it (z 1).
  s.root->addChild(parent, 1);
  auto below = Sprite::create("blue.png");  // hidden under the parent
  // Child positions are relative to the parent's lower left corner, so (10, 5) centres the 10 x 10
  // picture at world (400, 200): 395..405 x 195..205, wholly under the parent.
  below->setPosition(10, 5);
  parent->addChild(below, -1);
  auto above = Sprite::create("blue.png");  // on top of the parent, at its right end
  // At (20, 5) the child covers 405..415 x 195..205, half over the parent and half beside it.
  above->setPosition(20, 5);
  parent->addChild(above, 1);

  auto bar = Sprite::create("bar.png");  // turned upright: 58..62 x 230..270
  bar->setPosition(60, 250);
  // Unturned, the 40 x 4 bar would cover 40..80 x 248..252; turned by 90 it is 4 wide and 40 high,
  // so the probe at (75, 250) is clear only if the turn took effect.
  bar->setRotation(90);
  s.root->addChild(bar);

  auto half = Sprite::create("white.png");  // 145..155 x 245..255, half transparent
  half->setPosition(150, 250);
  // Opacity 128 over the clear colour gives red near (255 + 10) / 2 = 132 and blue near (255 + 30)
  // / 2 = 142, checked with a tolerance below.
  half->setOpacity(128);
  s.root->addChild(half);
  auto tinted = Sprite::create("white.png");  // 245..255 x 245..255, tinted green
  tinted->setPosition(250, 250);
  tinted->setColor(Color3B{0, 255, 0});
  s.root->addChild(tinted);
  auto hidden = Sprite::create("white.png");
  hidden->setPosition(350, 250);
  hidden->setVisible(false);
  s.root->addChild(hidden);
  return s;
}

TEST(Renderer, FixtureSceneHasExpectedPixels) {
  TempBundle bundle;
  Scene scene = buildScene(bundle);
  // Probes are in points, so the same expectations must hold at both scales; only the pixel width
  // changes, 480 against 960.
  for (float scale : {1.0f, 2.0f}) {
    auto renderer = Renderer::createSoftware(Size(480, 320), scale);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->pixelsWide(), int(480 * scale));
    renderer->clear(kClear);
    renderer->visit(*scene.root);
    struct Probe {
      Point at;
      Color4B expect;
      const char* what;
    };
    // Probes just outside a sprite, such as (78, 100) and (100, 112), sit two points past its edge
    // so that smoothed edges cannot reach them.
    const Probe probes[] = {
        {{100.5f, 100.5f}, cRed, "scaled frame, centre"},
        {{81, 91}, cRed, "scaled frame, corner"},
        {{78, 100}, kClear, "left of the scaled frame"},
        {{100, 112}, kClear, "above the scaled frame"},
        {{200, 100}, cGreen, "frame stored turned"},
        {{206, 102}, cGreen, "frame stored turned, edge"},
        {{200, 106}, kClear, "above the turned frame"},
        {{302, 97}, cBlue, "trimmed frame at its offset"},
        {{292, 108}, kClear, "trimmed frame's empty margin"},
        {{395, 200}, cRed, "child with negative z hidden under its parent"},
        {{412, 204}, cBlue, "child with positive z"},
        {{408, 204}, cBlue, "child with positive z over its parent"},
        {{60, 265}, cYellow, "rotated sprite"},
        {{75, 250}, kClear, "beside the rotated sprite"},
        {{250, 250}, cGreen, "tinted sprite"},
        {{350, 250}, kClear, "hidden sprite"},
    };
    for (const auto& p : probes) {
      EXPECT_EQ(renderer->pixelAtPoint(p.at), p.expect) << p.what << " at scale " << scale;
    }
    // The half transparent sprite is checked with a tolerance of 3 because its blend is rounded;
    // the exact probes above cover only opaque or clear pixels.
    Color4B half = renderer->pixelAtPoint(Point(150, 250));
    EXPECT_NEAR(half.r, (255 + 10) / 2, 3);
    EXPECT_NEAR(half.b, (255 + 30) / 2, 3);
  }
}

// A hidden scene's pictures reach the renderer a few at a time before it shows (hidden nodes'
// pictures not at all), and it then draws as it would have without.
TEST(Renderer, PreparedScenesDrawAsTheyWouldHave) {
  TempBundle bundle;
  Scene scene = buildScene(bundle);
  bundle.png("unseen.png", 8, 8, {{0, 0, 8, 8, kRed}});
  auto unseen = Sprite::create("unseen.png");
  unseen->setVisible(false);
  scene.root->addChild(unseen);
  // Waiting for and delivering background work makes every loaded picture hold its pixels, which
  // the assertions below require before preparing.
  foundation::background::waitFinished();
  foundation::background::deliverFinished();
  auto sheet = TextureCache::shared().textureForKey("sheet.png"), bar = TextureCache::shared().textureForKey("bar.png");
  auto unseenTexture = unseen->texture();
  ASSERT_TRUE(sheet && bar);
  ASSERT_TRUE(sheet->holdsPixels() && bar->holdsPixels());

  auto renderer = Renderer::createSoftware();
  // The root is hidden, yet the test expects its pictures uploaded; only the node hidden on its
  // own (unseen) keeps its pixels.
  scene.root->setVisible(false);
  // A budget of 1 lets one picture through, the sheet, leaving bar for the next call.
  renderer->prepare(*scene.root, 1);
  EXPECT_FALSE(sheet->holdsPixels()) << "uploaded: the renderer's copy is the only one";
  EXPECT_TRUE(bar->holdsPixels()) << "past the budget: left for the next call";
  // SIZE_MAX removes the budget, so every remaining picture is uploaded.
  renderer->prepare(*scene.root, SIZE_MAX);
  EXPECT_FALSE(bar->holdsPixels());
  EXPECT_TRUE(unseenTexture->holdsPixels()) << "hidden: not uploaded";

  scene.root->setVisible(true);
  renderer->clear(kClear);
  renderer->visit(*scene.root);
  auto direct = Renderer::createSoftware();
  direct->clear(kClear);
  direct->visit(*scene.root);
  SDL_Surface* prepared = renderer->copyFrame();
  SDL_Surface* drawn = direct->copyFrame();
  ASSERT_TRUE(prepared && drawn);
  // Drawing from uploaded pictures must give the very same bytes as a renderer that never
  // prepared.
  EXPECT_EQ(std::memcmp(prepared->pixels, drawn->pixels, size_t(drawn->pitch) * size_t(drawn->h)), 0);
  // copyFrame hands over a surface that the caller must free.
  SDL_FreeSurface(prepared);
  SDL_FreeSurface(drawn);
}

TEST(Renderer, ScreenshotIsAPngOfTheFrame) {
  TempBundle bundle;
  Scene scene = buildScene(bundle);
  auto renderer = Renderer::createSoftware();
  renderer->clear(kClear);
  renderer->visit(*scene.root);
  auto file = bundle.dir() / "shot.png";
  ASSERT_TRUE(renderer->saveScreenshot(file));
  auto texture = TextureCache::shared().addImage(file.string());
  ASSERT_FALSE(texture->isPlaceholder());
  EXPECT_EQ(texture->pixelsWide(), 480);
  // The sprite's centre at point (100, 100) lies on row 320 - 100 = 220 counted from the top.
  EXPECT_EQ(texture->pixelAt(100, 320 - 100), cRed);
}

TEST(Renderer, LabelDrawsTintedTextInsideItsBox) {
  TempBundle bundle;
  auto root = Node::create();
  auto label = LabelTTF::create("Combo 88", "TrebuchetMS-Italic", 22);
  label->setPosition(240, 160);
  label->setColor(Color3B{255, 255, 0});
  root->addChild(label);
  auto renderer = Renderer::createSoftware();
  renderer->clear(Color4B{0, 0, 0, 255});
  renderer->visit(*root);
  Rect box = label->boundingBox();
  int yellow = 0, outside = 0;
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 480; ++x) {
      Color4B c = renderer->pixelAt(x, y);
      // The background is black, so any pixel with red of at least 128 is text; the rest are
      // skipped.
      if (c.r < 128) continue;
      // Pixel (x, y) counted from the top has its centre at point (x + 0.5, 320 - y - 0.5); pixel
      // (0, 0) maps to (0.5, 319.5).
      Point p(x + 0.5f, 320 - y - 0.5f);
      if (box.containsPoint(p)) {
        // Counts only the pixels that came out yellow, green high and blue low, so an untinted
        // white text would fail the count.
        yellow += c.g > 128 && c.b < 64;
      } else {
        ++outside;
      }
    }
  }
  // More than 50 yellow pixels shows the text was drawn at all; none outside shows it stays in its
  // box.
  EXPECT_GT(yellow, 50);
  EXPECT_EQ(outside, 0);
}

}  // namespace

// The frame's pixels, row after row.
std::vector<uint32_t> framePixels(const Renderer& r) {
  // Rows are copied one at a time because the surface pitch can exceed w * 4 bytes; the result
  // holds visible pixels only, so equal vectors mean equal frames.
  SDL_Surface* shot = r.copyFrame();
  std::vector<uint32_t> pixels(size_t(shot->w) * size_t(shot->h));
  for (int y = 0; y < shot->h; ++y)
    std::memcpy(&pixels[size_t(y) * size_t(shot->w)], static_cast<uint8_t*>(shot->pixels) + y * shot->pitch,
                size_t(shot->w) * 4);
  SDL_FreeSurface(shot);
  return pixels;
}

// A picture of varied colours: every pixel differs from its neighbours, so any change in how it
// is sampled, scaled or blended shows.
void writeNoise(const TempBundle& bundle, const std::string& name, int w, int h, int opaqueRows) {
  std::vector<FillRect> fills;
  // A fixed seed makes the same picture each run; each step is a linear congruential update, and
  // its top 24 bits become the colour under a full alpha.
  uint32_t v = 12345;
  for (int y = 0; y < opaqueRows; ++y)
    for (int x = 0; x < w; ++x) {
      v = v * 1103515245u + 12345u;
      fills.push_back({x, y, 1, 1, 0xFF000000u | (v >> 8)});
    }
  bundle.png(name, w, h, fills);  // the rows below `opaqueRows` stay transparent
}

TEST(Renderer, OpaquePicturesDrawAsTheyWouldBlended) {
  TempBundle bundle;
  // 16 x 16 with every row filled: a wholly opaque picture.
  writeNoise(bundle, "opaque.png", 16, 16, 16);
  // 16 x 18 with 16 filled rows leaves rows 16 and 17 transparent, so the picture as a whole is
  // not opaque.
  writeNoise(bundle, "sheet16.png", 16, 18, 16);  // a frame on an atlas with a transparent margin
  auto whole = TextureCache::shared().addImage("opaque.png");
  auto atlas = TextureCache::shared().addImage("sheet16.png");
  EXPECT_TRUE(whole->isOpaque());
  EXPECT_FALSE(atlas->isOpaque());
  EXPECT_TRUE(SpriteFrame::create(atlas, Rect(0, 0, 16, 16))->isOpaque());
  // A frame counts as opaque when every pixel it covers is; rows 2..15 and columns 3..11 are all
  // filled.
  EXPECT_TRUE(SpriteFrame::create(atlas, Rect(3, 2, 9, 14))->isOpaque());
  // Rows 8..17 take in the two transparent rows, so this frame is not opaque.
  EXPECT_FALSE(SpriteFrame::create(atlas, Rect(0, 8, 16, 10))->isOpaque());
  // A frame starting half a pixel in is not counted opaque, although every pixel it touches is
  // filled.
  EXPECT_FALSE(SpriteFrame::create(atlas, Rect(0.5f, 0, 8, 8))->isOpaque());

  struct Case {
    const char* what;
    float scaleX, scaleY, rotation;
    Color4B tint;
    Point at;
    bool antiAliased;
  };
  // Only the pixel-by-pixel case uses alias parameters; all others sample smoothly, and negative
  // scales mirror the picture.
  const Case cases[] = {
      {"as it is", 1, 1, 0, {255, 255, 255, 255}, {100, 100}, true},
      {"between pixels", 1, 1, 0, {255, 255, 255, 255}, {100.4f, 99.7f}, true},
      {"scaled smoothly", 2.5f, 2.5f, 0, {255, 255, 255, 255}, {100, 100}, true},
      {"scaled pixel by pixel", 3, 3, 0, {255, 255, 255, 255}, {100, 100}, false},
      {"mirrored", -1, 1, 0, {255, 255, 255, 255}, {100, 100}, true},
      {"upside down", 1, -2, 0, {255, 255, 255, 255}, {100, 100}, true},
      {"tinted", 1, 1, 0, {200, 100, 50, 255}, {100, 100}, true},
      {"half transparent", 1, 1, 0, {255, 255, 255, 128}, {100, 100}, true},
      {"turned", 1.5f, 1.5f, 30, {255, 255, 255, 255}, {100, 100}, true},
  };
  for (float rendererScale : {1.0f, 2.0f}) {
    for (const Case& c : cases) {
      auto node = Node::create();
      node->setPosition(c.at);
      node->setScaleX(c.scaleX);
      node->setScaleY(c.scaleY);
      node->setRotation(c.rotation);
      const AffineTransform world = node->nodeToWorldTransform();
      auto draw = [&](const std::shared_ptr<Texture>& texture, bool opaqueSource) {
        if (c.antiAliased) texture->setAntiAliasTexParameters();
        else texture->setAliasTexParameters();
        auto renderer = Renderer::createSoftware(Size(200, 200), rendererScale);
        renderer->clear(kClear);
        // The 16 x 16 source is drawn centred on the node's origin, so the picture's middle lands
        // on c.at after the node's scale and turn.
        renderer->drawTexture(*texture, Rect(0, 0, 16, 16), false, Rect(-8, -8, 16, 16), world, c.tint,
                              BlendMode::Normal, opaqueSource);
        return framePixels(*renderer);
      };
      // The atlas drawn with full blending is the reference; telling the renderer the source is
      // opaque, or using the wholly opaque picture, must give identical pixels.
      const auto blended = draw(atlas, false);
      EXPECT_EQ(draw(atlas, true), blended) << c.what << " at scale " << rendererScale;
      EXPECT_EQ(draw(whole, false), blended) << c.what << " at scale " << rendererScale << ", the whole picture";
    }
  }
}

TEST(Renderer, RowsThatAreOpaqueCopyAsTheyWouldBlend) {
  TempBundle bundle;
  // Mostly opaque, with rows that are not: half transparent ones, and one pixel just short of opaque.
  std::vector<FillRect> fills;
  uint32_t v = 99;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      v = v * 1103515245u + 12345u;
      // Rows 40..49 are half transparent, and pixel 7 of row 100 is one step short of opaque;
      // every other pixel is opaque.
      uint32_t alpha = (y >= 40 && y < 50) ? 0x80u : (y == 100 && x == 7) ? 0xFEu : 0xFFu;
      fills.push_back({x, y, 1, 1, alpha << 24 | (v >> 8 & 0xFFFFFFu)});
    }
  bundle.png("rows.png", 160, 160, fills);
  auto texture = TextureCache::shared().addImage("rows.png");
  EXPECT_FALSE(texture->isOpaque());
  EXPECT_TRUE(texture->isOpaqueRow(0, 0, 160));
  EXPECT_FALSE(texture->isOpaqueRow(45, 0, 160));
  EXPECT_FALSE(texture->isOpaqueRow(100, 0, 160));
  // Starting at column 8 and covering 152 columns, up to 159, the row skips pixel 7, so this
  // stretch of row 100 is opaque.
  EXPECT_TRUE(texture->isOpaqueRow(100, 8, 152));

  auto sprite = Sprite::createWithTexture(texture);
  // The 160 x 160 picture at 1:1 centred on (100, 100) covers 20..180; being centred, it lands on
  // the same pixels with y counted either way.
  sprite->setPosition(100, 100);  // pixel for pixel: 20..180 both ways
  auto drawn = Renderer::createSoftware(Size(200, 200));
  drawn->clear(kClear);
  drawn->visit(*sprite);

  // The same picture blended in one piece, straight through SDL.
  auto plain = Renderer::createSoftware(Size(200, 200));
  plain->clear(kClear);
  SDL_Texture* t = SDL_CreateTextureFromSurface(plain->sdlRenderer(), texture->surface());
  // Blends the whole picture in one pass, with no per-row opaque copies, as the reference for the
  // sprite drawn above.
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_Rect src{0, 0, 160, 160}, dst{20, 20, 160, 160};
  SDL_RenderCopy(plain->sdlRenderer(), t, &src, &dst);
  SDL_DestroyTexture(t);
  EXPECT_EQ(framePixels(*drawn), framePixels(*plain));
}

// Translucent fills are blended by the renderer itself where it can: the pixels must be those the
// library's own blend gives, over every channel value, inside and around the frame and a clip.
TEST(Renderer, TranslucentFillsBlendAsTheLibraryDoes) {
  struct Case {
    const char* what;
    SDL_FRect rect;
    Color4B color;
    bool clipped;
  };
  const Case cases[] = {
      {"the whole frame, dimmed", {0, 0, 256, 256}, {0, 0, 0, 110}, false},
      {"white, half", {10, 20, 100, 50}, {255, 255, 255, 128}, false},
      {"narrower than four pixels", {5, 5, 3, 7}, {200, 100, 50, 200}, false},
      {"four pixels and a few", {7, 9, 7, 256}, {1, 2, 3, 250}, false},
      {"a colour almost clear", {0, 0, 256, 256}, {12, 200, 77, 1}, false},
      {"a colour almost opaque", {0, 0, 256, 256}, {99, 3, 250, 254}, false},
      {"partly outside the frame", {-30, 200, 100, 100}, {255, 0, 128, 77}, false},
      {"inside a clip", {0, 0, 256, 256}, {40, 80, 160, 90}, true},
      {"between pixels", {10.5f, 20.25f, 99.5f, 50.75f}, {40, 80, 160, 90}, false},
  };
  // Every value in every channel: pixel (x, y) holds x in blue and alpha, y in red and green.
  auto background = [](Renderer& r) {
    // Each pixel packs alpha = x, red = y, green = 255 - y and blue = x, so all 256 values of each
    // channel appear somewhere.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
            uint32_t(x) << 24 | uint32_t(y) << 16 | uint32_t(255 - y) << 8 | uint32_t(x);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r.sdlRenderer(), s);
    // With no blending the background pixels, alpha included, go into the frame exactly as
    // written.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r.sdlRenderer(), t, nullptr, nullptr);
    SDL_DestroyTexture(t);
    SDL_FreeSurface(s);
  };
  // The clip is in library pixels counted from the top and is set on both renderers, so both fills
  // are cut the same way.
  const SDL_Rect clip{30, 40, 50, 60};
  for (const Case& c : cases) {
    auto drawn = Renderer::createSoftware(Size(256, 256));
    auto plain = Renderer::createSoftware(Size(256, 256));
    for (Renderer* r : {drawn.get(), plain.get()}) {
      background(*r);
      if (c.clipped) SDL_RenderSetClipRect(r->sdlRenderer(), &clip);
    }
    // The renderer's points run up from the bottom; the library's pixels down from the top.
    drawn->fillRect(Rect(c.rect.x, 256 - c.rect.y - c.rect.h, c.rect.w, c.rect.h), AffineTransform(), c.color);
    SDL_SetRenderDrawBlendMode(plain->sdlRenderer(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(plain->sdlRenderer(), c.color.r, c.color.g, c.color.b, c.color.a);
    SDL_RenderFillRectF(plain->sdlRenderer(), &c.rect);
    EXPECT_EQ(framePixels(*drawn), framePixels(*plain)) << c.what;
  }
}

// A window's frame is drawn as the memory frame is, and showing it copies it whole to the window
// (translucent pixels included: the frame replaces what the window showed).
TEST(Renderer, AWindowShowsTheFrameAsDrawn) {
  // The dummy driver: a window with a surface in memory, and no graphics library loaded.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // The window is 96 x 64 pixels while the renderer is given 48 x 32 points, so the scale must
  // come out as 2.
  SDL_Window* window = SDL_CreateWindow("frame", 0, 0, 96, 64, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto renderer = Renderer::createForWindow(window, Size(48, 32));
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->pixelsWide(), 96);
    EXPECT_FLOAT_EQ(renderer->scale(), 2);
    for (int turn = 0; turn < 2; ++turn) {  // the second frame over the first
      // The second turn draws a different clear colour over the first, so any red left from turn 0
      // would show.
      renderer->clear(turn == 0 ? Color4B{200, 10, 10, 255} : Color4B{10, 20, 30, 255});
      // The left 24 points are 48 pixels; (10, 10) falls in the dimmed half and (80, 50) in the
      // plain half.
      renderer->fillRect(Rect(0, 0, 24, 32), AffineTransform(), Color4B{0, 0, 0, 110});
      renderer->present();
      SDL_Surface* shown = SDL_GetWindowSurface(window);
      ASSERT_TRUE(shown);
      for (const auto& [x, y] : {std::pair{10, 10}, std::pair{80, 50}}) {
        Uint8 r, g, b;
        const auto* row = static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch;
        // The window surface may use another pixel format, so the pixel is decoded through its own
        // format and only red, green and blue are compared.
        SDL_GetRGB(*reinterpret_cast<const uint32_t*>(row + x * shown->format->BytesPerPixel), shown->format, &r, &g, &b);
        const Color4B drawn = renderer->pixelAt(x, y);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{drawn.r, drawn.g, drawn.b}))
            << "turn " << turn << " at " << x << "," << y;
      }
    }
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
