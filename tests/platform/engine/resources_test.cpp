// Texture cache, sprite-frame lists, bitmap fonts, system-font labels, particle files, animations.
#include <gtest/gtest.h>
#include <SDL2/SDL_ttf.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine_test_support.h"
#include "support/busy_workers.h"
#include "platform/engine/animation.h"
#include "platform/engine/director.h"
#include "platform/engine/label_bmfont.h"
#include "platform/engine/label_ttf.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"

using namespace engine;
using namespace enginetest;

namespace {

// Pictures asked for while it lives are decoded on the main thread only.
class MainThreadDecoding {
 public:
  // Turns worker decoding off in the shared cache. Pictures asked for while this object lives wait
  // in the cache's queue until decodeWaiting hands them out on the main thread.
  MainThreadDecoding() { TextureCache::shared().setDecodeOnWorkers(false); }
  // Turns worker decoding back on unconditionally instead of restoring an earlier setting, so
  // tests that run after this one decode on the workers.
  ~MainThreadDecoding() { TextureCache::shared().setDecodeOnWorkers(true); }
};

// Both pictures are written before the cache is emptied, so every count below starts from zero:
// a.png is held by the sprite, and b.png by nothing but the cache.
TEST(TextureCache, RemoveUnusedDropsOnlyUnreferencedTextures) {
  TempBundle bundle;
  bundle.png("a.png", 4, 4, {{0, 0, 4, 4, kRed}});
  bundle.png("b.png", 4, 4, {{0, 0, 4, 4, kBlue}});
  auto& cache = TextureCache::shared();
  cache.removeAllTextures();
  auto shown = Sprite::create("a.png");
  // b.png is referenced only by the cache, which makes it the one texture removeUnusedTextures may
  // drop.
  cache.addImage("b.png");
  EXPECT_EQ(cache.addImage("a.png"), shown->texture());  // shared, decoded once
  EXPECT_EQ(cache.count(), 2u);

  // Only b.png goes, because the sprite still references a.png; the count falls from 2 to 1.
  cache.removeUnusedTextures();
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_NE(cache.textureForKey("a.png"), nullptr);
  EXPECT_EQ(cache.textureForKey("b.png"), nullptr);

  // Emptying the cache only forgets the keys; the sprite's shared pointer keeps its texture alive
  // and readable.
  cache.removeAllTextures();
  EXPECT_EQ(cache.count(), 0u);
  // The sprite still holds its texture.
  EXPECT_EQ(shown->texture()->pixelAt(1, 1), (Color4B{255, 0, 0, 255}));
}

TEST(TextureCache, PicturesFromFilesAreHeldOnceUploaded) {
  TempBundle bundle;
  // The picture is red with a single blue pixel at (1, 1), which drawOn samples, so a blue result
  // proves that pixel was drawn and not just the fill.
  bundle.png("a.png", 4, 4, {{0, 0, 4, 4, kRed}, {1, 1, 1, 1, kBlue}});
  auto shown = Sprite::create("a.png");
  auto texture = shown->texture();
  // The label's texture is made from text in memory, unlike the sprite's, and is the contrast for
  // what a texture keeps after drawing.
  auto label = LabelTTF::create("x", "Helvetica", 12);
  auto drawOn = [&](Renderer& renderer) {
    renderer.clear(Color4B{0, 0, 0, 255});
    shown->setPosition(10, 10);
    renderer.visit(*shown);
    renderer.visit(*label);
    return renderer.pixelAtPoint(Point(9.5f, 10.5f));  // the picture's pixel (1, 1)
  };
  // Straight after creation the decode is only queued. waitFinished lets the worker finish, yet
  // the texture keeps waiting until deliverFinished runs the delivery on this thread.
  EXPECT_TRUE(texture->isWaitingToDecode());
  foundation::background::waitFinished();
  EXPECT_TRUE(texture->isWaitingToDecode()) << "decoded, but taken over on the main thread only";
  foundation::background::deliverFinished();
  EXPECT_FALSE(texture->isWaitingToDecode());
  EXPECT_TRUE(texture->holdsPixels());
  // Drawing with the first renderer uploads the pixels, after which the texture frees its own copy
  // while the label's texture keeps its copy.
  auto first = Renderer::createSoftware(Size(20, 20));
  EXPECT_EQ(drawOn(*first), (Color4B{0, 0, 255, 255}));
  EXPECT_FALSE(texture->holdsPixels()) << "the renderer's copy is the only one";
  EXPECT_TRUE(label->texture()->holdsPixels()) << "made in memory: nothing to decode again";

  // Another renderer and a reader of the pixels get them decoded again from the file.
  auto second = Renderer::createSoftware(Size(20, 20));
  // The second renderer has no upload of its own, so the pixels are decoded again from a.png,
  // uploaded and dropped again.
  EXPECT_EQ(drawOn(*second), (Color4B{0, 0, 255, 255}));
  EXPECT_FALSE(texture->holdsPixels());
  // Reading a pixel decodes the file once more. From then on the texture keeps its pixels, as the
  // last check shows.
  EXPECT_EQ(texture->pixelAt(1, 1), (Color4B{0, 0, 255, 255}));
  EXPECT_EQ(texture->pixelAt(0, 0), (Color4B{255, 0, 0, 255}));
  // With the first renderer gone, drawing on the second one must still give the blue pixel.
  first.reset();
  EXPECT_EQ(drawOn(*second), (Color4B{0, 0, 255, 255}));
  EXPECT_TRUE(texture->holdsPixels()) << "a picture whose pixels are read keeps them";
}

// A memory warning drops every sprite frame and texture that nothing but a cache holds, frames
// first so that a sheet whose frames all went goes too; what is on screen stays. A screen that
// loaded its lists once and asks for frames by name afterwards gets them back from the files.
TEST(DirectorPurge, MemoryWarningDropsWhatNothingShows) {
  // a.png is shown, b.png is only cached, and the sheet's list brings in sheet.png, which accounts
  // for the three textures asserted below.
  TempBundle bundle;
  bundle.png("a.png", 4, 4, {{0, 0, 4, 4, kRed}});
  bundle.png("b.png", 4, 4, {{0, 0, 4, 4, kBlue}});
  bundle.copyFixture("sheet.plist");
  writeSheetAtlas(bundle);
  auto& textures = TextureCache::shared();
  auto& frames = SpriteFrameCache::shared();
  textures.removeAllTextures();
  frames.removeSpriteFrames();
  auto shown = Sprite::create("a.png");
  textures.addImage("b.png");
  ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
  ASSERT_EQ(textures.count(), 3u);

  // The purge drops all three frames, then b.png and the sheet, which no frame references any
  // more; only the texture the sprite shows is left.
  Director::shared().purgeCachedData();
  EXPECT_EQ(frames.count(), 0u);
  EXPECT_EQ(textures.count(), 1u);
  EXPECT_EQ(textures.textureForKey("a.png"), shown->texture());

  // Asked for by name afterwards: the frame and its sheet come back, and draw as before.
  auto drawn = [](const std::shared_ptr<Sprite>& sprite, Point at) {
    // Each call draws on a fresh 32 by 32 software renderer with the sprite centred at (16, 16)
    // and returns the pixel at the point asked for.
    auto renderer = Renderer::createSoftware(Size(32, 32));
    renderer->clear(Color4B{0, 0, 0, 255});
    sprite->setPosition(16, 16);
    renderer->visit(*sprite);
    return renderer->pixelAtPoint(at);
  };
  foundation::log::Capture log;
  // No frame is cached here, so the lookup has to reload sheet.plist by name; the log check proves
  // it did not fall back to a missing frame.
  auto again = Sprite::createWithSpriteFrameName("red.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->contentSize(), Size(20, 10));
  EXPECT_EQ(drawn(again, Point(16.5f, 16.5f)), (Color4B{255, 0, 0, 255}));
  EXPECT_FALSE(log.contains("sprite frame not found"));
  // Reloading restores every frame of the list, not only the one asked for.
  EXPECT_EQ(frames.count(), 3u);
  again.reset();

  // A frame on screen keeps its sheet; its neighbours go, and come back when asked for.
  auto framed = Sprite::createWithSpriteFrameName("red.png");
  // This purge keeps red.png, which a sprite displays, and therefore sheet.png. The other frames
  // go, leaving a.png and the sheet as the two textures.
  Director::shared().purgeCachedData();
  EXPECT_FALSE(frames.hasSpriteFrame("green_rotated.png"));
  EXPECT_NE(textures.textureForKey("sheet.png"), nullptr);
  EXPECT_EQ(textures.count(), 2u);
  // Asking for the dropped rotated frame reloads the list, but its frame points at the sheet
  // texture that is still alive, not at a second copy.
  auto rotated = Sprite::createWithSpriteFrameName("green_rotated.png");
  ASSERT_TRUE(rotated);
  EXPECT_EQ(rotated->texture(), framed->texture()) << "the sheet still shown, not loaded twice";
  EXPECT_EQ(drawn(rotated, Point(16.5f, 16.5f)), (Color4B{0, 255, 0, 255}));
  EXPECT_EQ(frames.spriteFrameByName("red.png"), framed->displayFrame()) << "a frame that stayed is kept";

  // Frames removed on purpose stay removed.
  frames.removeSpriteFrames();
  // After removeSpriteFrames a name is not reloaded from the list that was loaded earlier, so the
  // lookup yields null.
  EXPECT_EQ(frames.spriteFrameByName("blue_trimmed.png"), nullptr);
  textures.removeAllTextures();
}

TEST(TextureCache, PicturesWaitToBeDecodedAFewAFrame) {
  // Without the workers (a host that has none), pictures wait for the main thread's turns.
  TempBundle bundle;
  MainThreadDecoding mainThreadOnly;
  // The sizes are chosen against the budgets in the steps below: big.png counts 60000 pixels, each
  // small one 10000, and broken.png the 60000 its header gives.
  bundle.png("big.png", 300, 200, {{0, 0, 300, 200, kRed}});      // 60000 pixels
  bundle.png("small1.png", 100, 100, {{0, 0, 100, 100, kBlue}});  // 10000 pixels each
  bundle.png("small2.png", 100, 100, {{0, 0, 100, 100, kGreen}});
  std::filesystem::copy_file(bundle.dir() / "big.png", bundle.dir() / "broken.png");
  // broken.png keeps only the first 60 bytes of big.png. That is enough for its header to give a
  // size, but not for its pixels to decode.
  std::filesystem::resize_file(bundle.dir() / "broken.png", 60);  // the header, then nothing
  auto& cache = TextureCache::shared();
  // The queue is flushed twice because a picture asked for since the previous call waits for the
  // next one, as the first step shows. The second call decodes whatever the first had to skip.
  cache.decodeWaiting(SIZE_MAX);  // whatever earlier tests left
  cache.decodeWaiting(SIZE_MAX);
  foundation::log::Capture log;
  std::vector<std::shared_ptr<Sprite>> shown;
  // The sprites are created in this order, and the steps below decode them in the same order.
  for (const char* name : {"big.png", "small1.png", "small2.png", "broken.png"}) shown.push_back(Sprite::create(name));
  EXPECT_EQ(shown[0]->contentSize(), Size(300, 200)) << "the size is known before the pixels";
  EXPECT_EQ(cache.waitingCount(), 4u);

  // Each step gives decodeWaiting a pixel budget and the number of pictures expected to still wait
  // after it.
  struct Step {
    size_t pixels;
    size_t waitingAfter;
  };
  const Step steps[] = {{1, 4},       // asked for since the last call: they wait for the next
                        {1, 3},       // at least one
                        {15000, 2},   // the next would pass the budget: it waits
                        {20000, 1},   // the next one fits; the broken 60000 after it would not
                        {0, 0}};
  // Worked through: a budget of 1 decodes nothing asked for since the last call. A second 1 takes
  // big.png alone although it is over budget. 15000 takes small1 (10000), since small2 would make
  // 20000. 20000 takes small2 but not broken.png. 0 still takes broken.png.
  for (const Step& step : steps) {
    cache.decodeWaiting(step.pixels);
    EXPECT_EQ(cache.waitingCount(), step.waitingAfter) << "after a budget of " << step.pixels;
  }
  // small1.png was decoded to its blue fill at the third step.
  EXPECT_EQ(shown[1]->texture()->pixelAt(5, 5), (Color4B{0, 0, 255, 255}));
  // A picture that does not decode shows the checkerboard at the size its header gave.
  EXPECT_EQ(shown[3]->contentSize(), Size(300, 200));
  EXPECT_EQ(shown[3]->texture()->pixelAt(1, 1), (Color4B{255, 0, 255, 255}));
  // The failed decode is also reported in the log.
  EXPECT_TRUE(log.contains("cannot decode image"));

  // removeAllTextures forgets the keys, yet shown[2] still holds small2.png, and addImage finds
  // that live texture instead of queueing a new decode.
  cache.removeAllTextures();
  auto late = Sprite::create("small2.png");
  EXPECT_EQ(late->texture(), shown[2]->texture()) << "still shown: found again, not decoded again";
  EXPECT_FALSE(late->texture()->isWaitingToDecode());
  shown.clear();
  late.reset();
  // Once nothing holds small2.png and the cache is emptied, addImage makes a new texture that is
  // queued again.
  cache.removeAllTextures();
  EXPECT_TRUE(cache.addImage("small2.png")->isWaitingToDecode()) << "gone: loaded afresh";
}

// Pictures decoded on the background workers: the pixels arrive with the job's delivery, or
// earlier when something needs them; a picture is decoded once whoever gets to it first, and a
// decode whose texture has gone is not kept.
TEST(TextureCache, PicturesAreDecodedOnTheWorkers) {
  TempBundle bundle;
  bundle.png("a.png", 300, 200, {{0, 0, 300, 200, kRed}, {10, 20, 5, 5, kBlue}});
  bundle.png("b.png", 100, 100, {{0, 0, 50, 100, kGreen}});
  std::filesystem::copy_file(bundle.dir() / "a.png", bundle.dir() / "broken.png");
  std::filesystem::resize_file(bundle.dir() / "broken.png", 60);  // the header, then nothing
  auto& cache = TextureCache::shared();
  // Delivering all finished work and then flushing the main-thread queue keeps earlier tests'
  // decodes out of the count taken next.
  foundation::background::waitFinished();
  foundation::background::deliverFinished();
  cache.decodeWaiting(SIZE_MAX);  // whatever earlier tests left
  foundation::log::Capture log;
  // filesDecoded is a running total shared by every test, so only the difference from this point
  // is checked.
  const size_t decodedBefore = Texture::filesDecoded();

  // Asked for twice, and again while a sprite still shows it: one texture, one decode.
  auto shown = Sprite::create("a.png");
  // The second request returns the cached texture, and the third, after the cache is emptied,
  // finds the one the sprite holds; neither starts another decode.
  EXPECT_EQ(cache.addImage("a.png"), shown->texture());
  cache.removeAllTextures();
  EXPECT_EQ(cache.addImage("a.png"), shown->texture());
  auto broken = cache.addImage("broken.png");
  auto half = cache.addImage("b.png");
  // MainThreadDecoding's destructor turned worker decoding back on, so the job for a.png is in
  // flight here.
  EXPECT_TRUE(shown->texture()->isDecodingOnWorker());
  foundation::background::waitFinished();
  // Three decodes ran: a.png once, plus broken.png and b.png, even though broken.png fails.
  EXPECT_EQ(Texture::filesDecoded(), decodedBefore + 3);
  EXPECT_TRUE(shown->texture()->isWaitingToDecode()) << "finished, but taken over on the main thread only";
  // The failure message waits for the delivery, which runs on the main thread.
  EXPECT_FALSE(log.contains("cannot decode image")) << "told on the main thread, when taken over";
  foundation::background::deliverFinished();
  for (const auto& texture : {shown->texture(), broken, half}) {
    EXPECT_FALSE(texture->isWaitingToDecode()) << texture->key();
    EXPECT_TRUE(texture->holdsPixels()) << texture->key();
  }
  // decodesHeld counts finished results not yet taken over; the delivery took every one of them.
  EXPECT_EQ(Texture::decodesHeld(), 0u);
  EXPECT_EQ(shown->texture()->pixelAt(12, 22), (Color4B{0, 0, 255, 255}));
  EXPECT_EQ(shown->texture()->pixelAt(0, 0), (Color4B{255, 0, 0, 255}));
  EXPECT_TRUE(shown->texture()->isOpaque());
  // b.png is green only in its left 50 columns. The whole texture is not opaque, its left half is,
  // and a strip from 40 to 60 that crosses the edge is not.
  EXPECT_FALSE(half->isOpaque());
  EXPECT_TRUE(half->isOpaqueRegion(Rect(0, 0, 50, 100)));
  EXPECT_FALSE(half->isOpaqueRegion(Rect(40, 0, 20, 100)));
  // A picture that does not decode shows the checkerboard at the size its header gave.
  EXPECT_EQ(broken->contentSize(), Size(300, 200));
  EXPECT_EQ(broken->pixelAt(1, 1), (Color4B{255, 0, 255, 255}));
  EXPECT_TRUE(log.contains("cannot decode image"));
  // Pixel reads after delivery use the copy the texture holds, so the count is unchanged.
  EXPECT_EQ(Texture::filesDecoded(), decodedBefore + 3) << "nothing decoded twice";
  cache.removeAllTextures();
}

TEST(TextureCache, PicturesNeededBeforeTheirWorkerAreDecodedOnce) {
  TempBundle bundle;
  bundle.png("early.png", 200, 100, {{0, 0, 200, 100, kBlue}, {150, 50, 10, 10, kYellow}});
  bundle.png("dropped.png", 200, 100, {{0, 0, 200, 100, kGreen}});
  bundle.png("taken.png", 64, 64, {{0, 0, 64, 64, kWhite}});
  auto& cache = TextureCache::shared();
  foundation::background::waitFinished();
  foundation::background::deliverFinished();
  const size_t decodedBefore = Texture::filesDecoded();
  const size_t heldBefore = Texture::decodesHeld();
  {
    // The busy workers keep the three jobs queued below from starting until release is called.
    testing_support::BusyWorkers busy;
    ASSERT_TRUE(busy.started);
    auto early = cache.addImage("early.png");
    cache.addImage("dropped.png");
    auto taken = cache.addImage("taken.png");
    // No worker has begun: the main thread decodes the picture it needs itself.
    EXPECT_EQ(early->pixelAt(155, 55), (Color4B{255, 255, 0, 255}));
    EXPECT_FALSE(early->isWaitingToDecode());
    EXPECT_TRUE(early->isOpaque());
    EXPECT_EQ(Texture::filesDecoded(), decodedBefore + 1);
    // A texture gone before its worker begins is never decoded.
    cache.removeAllTextures();
    busy.release();
    foundation::background::waitFinished();
    // After release only taken.png is decoded by a worker. early's job finds its texture already
    // decoded and dropped's texture gone, which makes two decodes in total.
    EXPECT_EQ(Texture::filesDecoded(), decodedBefore + 2) << "the early picture is not decoded again";
    // The delivery of the one still held is late (say, behind other work): the director's turn
    // takes it over.
    EXPECT_TRUE(taken->isWaitingToDecode());
    // A budget of 0 still takes over the finished worker result, so taken.png stops waiting
    // without deliverFinished.
    cache.decodeWaiting(0);
    EXPECT_FALSE(taken->isWaitingToDecode());
    EXPECT_EQ(taken->pixelAt(3, 3), (Color4B{255, 255, 255, 255}));
    // This delivery has nothing left to take for taken.png.
    foundation::background::deliverFinished();
  }

  // A texture gone after its worker finished, before the delivery: the result goes with it.
  bundle.png("late.png", 300, 300, {{0, 0, 300, 300, kRed}});
  // The returned pointer is discarded, so only the cache holds late.png.
  cache.addImage("late.png");
  foundation::background::waitFinished();
  EXPECT_EQ(Texture::decodesHeld(), heldBefore + 1);
  // Removing the texture from the cache drops its held result with it, before any delivery.
  cache.removeAllTextures();
  EXPECT_EQ(Texture::decodesHeld(), heldBefore);
  foundation::background::deliverFinished();

  // Needed while a worker may be decoding it: waited for, or decoded here; once either way.
  const size_t decodedNow = Texture::filesDecoded();
  // This is a new texture, since the earlier one is gone. Its worker job may already be running
  // when pixelAt needs the pixels, and either path must leave exactly one decode.
  auto raced = cache.addImage("late.png");
  EXPECT_EQ(raced->pixelAt(299, 299), (Color4B{255, 0, 0, 255}));
  foundation::background::waitFinished();
  foundation::background::deliverFinished();
  EXPECT_EQ(Texture::filesDecoded(), decodedNow + 1);
  cache.removeAllTextures();
}

TEST(TextureCache, MissingImageGivesPlaceholderAndLogLine) {
  TempBundle bundle;
  foundation::log::Capture log;
  auto t = TextureCache::shared().addImage("no_such_image.png");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isPlaceholder());
  // The placeholder has a real size, so a sprite showing it still has something to draw.
  EXPECT_GT(t->pixelsWide(), 0);
  EXPECT_TRUE(log.contains("no_such_image.png"));
  // A path that leaves the bundle through ".." also gives a placeholder instead of being read.
  auto unsafe = TextureCache::shared().addImage("../outside.png");
  EXPECT_TRUE(unsafe->isPlaceholder());
}

TEST(SpriteFrameCache, SheetParsesIntoRectangles) {
  TempBundle bundle;
  bundle.copyFixture("sheet.plist");
  writeSheetAtlas(bundle);
  auto& frames = SpriteFrameCache::shared();
  frames.removeSpriteFrames();
  ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));

  // rect is the frame's area in sheet.png. offset and original size describe a frame trimmed from
  // a larger picture.
  struct Expect {
    const char* name;
    Rect rect;
    bool rotated;
    Point offset;
    Size original;
  };
  const Expect expected[] = {
      {"red.png", Rect(0, 0, 20, 10), false, Point(0, 0), Size(20, 10)},
      {"green_rotated.png", Rect(20, 0, 16, 8), true, Point(0, 0), Size(16, 8)},
      {"blue_trimmed.png", Rect(0, 16, 12, 12), false, Point(2, -3), Size(20, 24)},
  };
  for (const auto& e : expected) {
    auto f = frames.spriteFrameByName(e.name);
    ASSERT_NE(f, nullptr) << e.name;
    EXPECT_EQ(f->rect, e.rect) << e.name;
    EXPECT_EQ(f->rotated, e.rotated) << e.name;
    EXPECT_EQ(f->offset, e.offset) << e.name;
    EXPECT_EQ(f->originalSize, e.original) << e.name;
    EXPECT_EQ(f->texture->key(), "sheet.png");
  }
  // One atlas texture for all frames.
  EXPECT_EQ(frames.spriteFrameByName("red.png")->texture, frames.spriteFrameByName("blue_trimmed.png")->texture);
  // A trimmed frame's sprite takes the original size, 20 by 24, not the 12 by 12 of its rect.
  EXPECT_EQ(Sprite::createWithSpriteFrameName("blue_trimmed.png")->contentSize(), Size(20, 24));

  // A name loaded twice: the later list wins (here an older-format list).
  bundle.copyFixture("sheet_later.plist");
  // red.png's rect now comes from sheet_later.plist, while green_rotated.png is still found
  // afterwards.
  ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet_later.plist"));
  EXPECT_EQ(frames.spriteFrameByName("red.png")->rect, Rect(4, 2, 6, 5));
  EXPECT_NE(frames.spriteFrameByName("green_rotated.png"), nullptr);
  frames.removeSpriteFrames();
}

TEST(SpriteFrameCache, BadListsAndMissingFramesAreLoggedNotFatal) {
  TempBundle bundle;
  foundation::log::Capture log;
  auto& frames = SpriteFrameCache::shared();
  // Each failing load returns false instead of aborting: a missing file, XML cut off inside the
  // frames key, and a list whose textureFileName leaves the bundle.
  EXPECT_FALSE(frames.addSpriteFramesWithFile("absent.plist"));
  foundation::files::writeAtomically(bundle.dir() / "broken.plist", "<plist><dict><key>frames");
  EXPECT_FALSE(frames.addSpriteFramesWithFile("broken.plist"));
  foundation::plist::writeFile(bundle.dir() / "escape.plist",
                               foundation::Dictionary{{"frames", foundation::Dictionary{}},
                                                      {"metadata", foundation::Dictionary{{"textureFileName", "../x.png"}}}},
                               foundation::plist::kBundleListBounds);
  EXPECT_FALSE(frames.addSpriteFramesWithFile("escape.plist"));
  // A name that was never loaded still gives a sprite, drawn with the placeholder and logged by
  // name.
  auto sprite = Sprite::createWithSpriteFrameName("never_loaded.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->texture()->isPlaceholder());
  EXPECT_TRUE(log.contains("never_loaded.png"));
}

TEST(LabelBMFont, LayoutWidthWithKerningAndLines) {
  TempBundle bundle;
  bundle.copyFixture("digits.fnt");
  // digits.png has two white glyph areas, 8 by 14 at x 0 and 9 by 14 at x 10. The advances,
  // kerning and line height asserted below come from digits.fnt.
  bundle.png("digits.png", 64, 32, {{0, 0, 8, 14, kWhite}, {10, 0, 9, 14, kWhite}});
  struct Case {
    const char* text;
    Size size;
  };
  // "1 2" is 10 and 11 plus the space's advance of 5, with no kerning. "1\n22" takes its width
  // from the wider line, 11 twice, and its height from two lines of 18.
  const Case cases[] = {
      {"1", Size(10, 18)},        {"12", Size(19, 18)},  // 10 - 2 (kerning) + 11
      {"21", Size(21, 18)},       {"1 2", Size(26, 18)},  // no kerning across the space
      {"1\n22", Size(22, 36)},    {"", Size(0, 0)},
  };
  for (const auto& c : cases) {
    auto label = LabelBMFont::create(c.text, "digits.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->contentSize(), c.size) << c.text;
  }
  // Each glyph's local rect is placed in the label's box, with y measured from the bottom.
  auto label = LabelBMFont::create("12", "digits.fnt");
  ASSERT_EQ(label->glyphs().size(), 2u);
  EXPECT_EQ(label->glyphs()[0].local, Rect(1, 2, 8, 14));   // xoffset 1, 18 - 2 - 14 from the bottom
  EXPECT_EQ(label->glyphs()[1].local, Rect(8, 2, 9, 14));   // advance 10, kerning -2
  // setString lays the label out again: "2" alone is its advance of 11.
  label->setString("2");
  EXPECT_EQ(label->contentSize(), Size(11, 18));
  // A font file that cannot be loaded yields no label at all, unlike a missing picture.
  EXPECT_EQ(LabelBMFont::create("1", "missing.fnt"), nullptr);
}

// A font folder of its own (GRULKBAND_FONTS) holding the DejaVu faces and, as asked, the faces
// with Helvetica's widths in either package's folder: empty files, as only their names are looked
// for.
class TempFontFolder {
 public:
  explicit TempFontFolder(const char* metricFolder) {
    // The counter and the process id give each instance its own directory, so repeated or parallel
    // runs do not share one.
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("engine_fonts_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // All eight DejaVu faces are made every time, as the faces any name can fall back to.
    for (const char* face : {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSans-Oblique", "DejaVuSans-BoldOblique",
                             "DejaVuSerif", "DejaVuSerif-Bold", "DejaVuSerif-Italic", "DejaVuSerif-BoldItalic"})
      touch(std::string("truetype/dejavu/") + face + ".ttf");
    // With a folder name, the LiberationSans and LiberationSerif faces in four styles go in
    // truetype/<name>; with null, none are made.
    if (metricFolder) {
      for (const char* family : {"LiberationSans-", "LiberationSerif-"})
        for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"})
          touch(std::string("truetype/") + metricFolder + "/" + family + style + ".ttf");
    }
    // The earlier value of GRULKBAND_FONTS, if there is one, is kept so that the destructor can
    // put it back.
    const char* previous = std::getenv("GRULKBAND_FONTS");
    if (previous) previous_ = previous;
    ::setenv("GRULKBAND_FONTS", dir_.c_str(), 1);
  }
  // Restores or unsets the variable before deleting the directory; remove_all reports failure only
  // through ec, which is ignored.
  ~TempFontFolder() {
    if (previous_) ::setenv("GRULKBAND_FONTS", previous_->c_str(), 1);
    else ::unsetenv("GRULKBAND_FONTS");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A file's path below the folder.
  std::string path(const std::string& file) const { return (dir_ / "truetype" / file).string(); }

 private:
  // Creates the parent folders, then a file holding a single zero byte; the lookups only care that
  // the file exists.
  void touch(const std::string& file) {
    std::filesystem::create_directories((dir_ / file).parent_path());
    std::ofstream(dir_ / file).put('\0');
  }
  std::filesystem::path dir_;
  // Empty when the variable was unset before construction.
  std::optional<std::string> previous_;
};

TEST(LabelTTF, HelveticaAndGeorgiaAreDrawnInFacesOfTheirWidthsWithDejaVuInTheirPlaceWhenMissing) {
  struct Case {
    const char* name;
    const char* metric;  // with the faces of Helvetica's widths
    const char* dejaVu;  // without them
  };
  const Case cases[] = {
      {"Helvetica", "LiberationSans-Regular", "DejaVuSans"},
      {"Helvetica-Bold", "LiberationSans-Bold", "DejaVuSans-Bold"},
      {"Helvetica-Oblique", "LiberationSans-Italic", "DejaVuSans-Oblique"},
      {"Helvetica-BoldOblique", "LiberationSans-BoldItalic", "DejaVuSans-BoldOblique"},
      {"HelveticaNeue", "LiberationSans-Regular", "DejaVuSans"},
      {"HelveticaNeue-Bold", "LiberationSans-Bold", "DejaVuSans-Bold"},
      {"HelveticaNeue-Italic", "LiberationSans-Italic", "DejaVuSans-Oblique"},
      {"Georgia", "LiberationSerif-Regular", "DejaVuSerif"},
      {"Georgia-Bold", "LiberationSerif-Bold", "DejaVuSerif-Bold"},
      {"Georgia-Italic", "LiberationSerif-Italic", "DejaVuSerif-Italic"},
      {"Georgia-BoldItalic", "LiberationSerif-BoldItalic", "DejaVuSerif-BoldItalic"},
      // Other names keep DejaVu Sans, with their style.
      {"TrebuchetMS-Italic", nullptr, "DejaVuSans-Oblique"},
      {"Marker Felt", nullptr, "DejaVuSans"},
      {"ArialMT", nullptr, "DejaVuSans"},
  };
  // Every case is run with the metric faces under each of the two folder names and then with none,
  // covering both package layouts and the fallback.
  for (const char* folder : {"liberation2", "liberation", static_cast<const char*>(nullptr)}) {
    TempFontFolder fonts(folder);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (folder ? std::string(" in ") + folder : " without the faces"));
      // The metric face is expected only when a folder was made and the name has a metric face;
      // otherwise the DejaVu face of the same style.
      const std::string expected = folder && c.metric ? fonts.path(std::string(folder) + "/" + c.metric + ".ttf")
                                                      : fonts.path(std::string("dejavu/") + c.dejaVu + ".ttf");
      EXPECT_EQ(LabelTTF::fontPath(c.name), expected);
    }
  }
  // The machine's own folder has the faces the build's packages install.
  EXPECT_NE(LabelTTF::fontPath("Helvetica").find("LiberationSans-Regular.ttf"), std::string::npos);
}

TEST(LabelTTF, FontNamesFallBackToDejaVuAndMeasure) {
  EXPECT_NE(LabelTTF::fontPath("TrebuchetMS-Italic").find("DejaVuSans-Oblique.ttf"), std::string::npos);
  EXPECT_NE(LabelTTF::fontPath("Marker Felt").find("DejaVuSans.ttf"), std::string::npos);
  auto label = LabelTTF::create("New Record!!", "TrebuchetMS-Italic", 22);
  Size measured = LabelTTF::measure("New Record!!", "TrebuchetMS-Italic", 22);
  EXPECT_GT(measured.width, 60);
  EXPECT_GT(measured.height, 15);
  // A label's content size equals what measure reports for the same text, font and size.
  EXPECT_EQ(label->contentSize(), measured);
  label->setString("");
  // An empty string gives a zero size.
  EXPECT_EQ(label->contentSize(), Size());
}

TEST(LabelTTF, PreparingAFontOpensItOnceForItsLaterTexts) {
  // prepareFont returns true when it had to open the font.
  EXPECT_TRUE(LabelTTF::prepareFont("Helvetica-Bold", 31));
  TTF_Font* font = LabelTTF::openFont("Helvetica-Bold", 31);
  ASSERT_NE(font, nullptr);
  // Sizes are counted in quarter points: 31 gives 124, 31.1 gives 124.4 and 30.9 gives 123.6,
  // which both round to 124 and so open the same font, while 30.5 gives 122 and another font.
  EXPECT_EQ(LabelTTF::openFont("Helvetica-Bold", 31.1f), font);  // the same size in quarter points
  EXPECT_NE(LabelTTF::openFont("Helvetica-Bold", 30.5f), font);
  EXPECT_FALSE(LabelTTF::prepareFont("Helvetica-Bold", 30.9f));  // ready already: no work
  // measure uses the same opened font, so its result matches SDL_ttf's own size for that font.
  int w = 0, h = 0;
  TTF_SizeUTF8(font, "Ready", &w, &h);
  EXPECT_EQ(LabelTTF::measure("Ready", "Helvetica-Bold", 31), Size(float(w), float(h)));
}

// Base64 with padding: each full group of three bytes becomes four characters, six bits at a time
// from the top.
std::string base64(const std::string& bytes) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int k = 3; k >= 0; --k) out += a[(v >> (6 * k)) & 63];
  }
  // A tail of one byte gives two characters and "==", a tail of two bytes gives three characters
  // and "="; for example, 4 input bytes give 4 + 4 = 8 characters.
  if (i < bytes.size()) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
    out += a[(v >> 18) & 63];
    out += a[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? a[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Compresses in a single deflate call at level 9. As zlib defines, windowBits 15 writes a zlib
// wrapper and 15 + 16 a gzip wrapper.
std::string deflateAs(const std::string& in, int windowBits) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // The 64 extra bytes leave room beyond compressBound's estimate, which covers the zlib wrapper,
  // for gzip's larger header and trailer.
  std::string out(compressBound(uLong(in.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  // total_out is the number of bytes written, so the buffer is trimmed to the compressed stream.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Builds a particle list around the given embedded texture data; the test looks the resulting
// texture up in the cache under textureFileName.
foundation::Dictionary particleDictionary(const std::string& textureData) {
  return foundation::Dictionary{
      {"maxParticles", 50},          {"duration", -1.0},          {"emitterType", 0},
      {"angle", 90.0},               {"angleVariance", 20.0},     {"speed", 40.0},
      {"particleLifespan", 1.0},     {"startParticleSize", 8.0},  {"finishParticleSize", 2.0},
      {"sourcePositionx", 240.0},    {"sourcePositiony", 222.0},  {"gravityx", 0.0},
      {"gravityy", -10.0},           {"startColorRed", 1.0},      {"startColorGreen", 1.0},
      {"startColorBlue", 0.0},       {"startColorAlpha", 1.0},    {"blendFuncSource", 770},
      {"blendFuncDestination", 1},   {"textureFileName", "spark.png"}, {"textureImageData", textureData}};
}

TEST(ParticleSystem, FileWithEmbeddedTextureLoadsAndEmits) {
  TempBundle bundle;
  bundle.png("source.png", 4, 4, {{0, 0, 4, 4, kWhite}});
  // The PNG's bytes, compressed and base64-encoded below, become the embedded texture.
  std::string png = *foundation::files::read(bundle.dir() / "source.png");
  struct Case {
    const char* name;
    int windowBits;
  };
  // The same 4 by 4 picture must load from a gzip wrapper and from a zlib wrapper alike.
  for (const Case c : {Case{"gzip", 15 + 16}, Case{"zlib", 15}}) {
    // Emptying the cache first makes each case decode its own embedded data instead of reusing
    // spark.png from the previous case.
    TextureCache::shared().removeAllTextures();
    foundation::plist::writeFile(bundle.dir() / "spark.plist", particleDictionary(base64(deflateAs(png, c.windowBits))),
                                 foundation::plist::kBundleListBounds);
    auto system = ParticleSystem::create("spark.plist");
    ASSERT_NE(system, nullptr) << c.name;
    EXPECT_FALSE(system->texture()->isPlaceholder()) << c.name;
    EXPECT_EQ(system->texture()->pixelsWide(), 4) << c.name;
    EXPECT_EQ(TextureCache::shared().textureForKey("spark.png"), system->texture()) << c.name;
    EXPECT_EQ(system->position(), Point(240, 222));
    EXPECT_EQ(system->config().blend, BlendMode::Additive);
    // 50 per second matches maxParticles 50 over a particleLifespan of 1 second.
    EXPECT_FLOAT_EQ(system->emissionRate(), 50);

    // Half a second at 50 per second is about 25 particles; the range of 23 to 26 allows for
    // rounding per frame.
    for (int i = 0; i < 30; ++i) system->update(1.0f / 60);  // half a second
    EXPECT_GE(system->particleCount(), 23u) << c.name;
    EXPECT_LE(system->particleCount(), 26u) << c.name;
    // Two more seconds, longer than a lifespan, must still stay within maxParticles.
    for (int i = 0; i < 120; ++i) system->update(1.0f / 60);
    EXPECT_LE(system->particleCount(), 50u);
    // After stopping, 1.5 seconds is more than the 1-second lifespan, so every live particle has
    // expired.
    system->stopSystem();
    system->update(1.5f);
    EXPECT_EQ(system->particleCount(), 0u);
  }
}

TEST(ParticleSystem, BrokenEmbeddedDataFallsBackToPlaceholder) {
  TempBundle bundle;
  foundation::log::Capture log;
  // This embedded data yields no picture. The system is still built, with the placeholder texture
  // and a log line.
  auto system = ParticleSystem::createWithDictionary(particleDictionary("bm90IGd6aXA="), "broken");
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->texture()->isPlaceholder());
  EXPECT_TRUE(log.contains("embedded texture"));
  // A missing particle file, unlike bad embedded data, yields no system.
  EXPECT_EQ(ParticleSystem::create("missing.plist"), nullptr);
}

// Numbers in fonts, sprite sheets and particle files that no integer can hold are clamped or the
// entry is refused; drawing what is left works.
TEST(OddNumbers, FontsSheetsAndParticlesClampOrRefuseThem) {
  TempBundle bundle;
  bundle.copyFixture("font_odd_numbers.fnt");
  bundle.copyFixture("sheet_odd_numbers.plist");
  bundle.copyFixture("particle_too_many.plist");
  bundle.png("digits.png", 64, 32, {{0, 0, 8, 14, kWhite}});
  bundle.png("sheet.png", 64, 64, {{0, 0, 64, 64, kRed}});
  bundle.png("dot.png", 4, 4, {{0, 0, 4, 4, kWhite}});
  auto renderer = Renderer::createSoftware(Size(480, 320), 1.0f);
  ASSERT_NE(renderer, nullptr);
  auto scene = Scene::create();

  // Loading the font directly exposes its parsed glyph and kerning tables.
  auto font = BMFontConfiguration::load("font_odd_numbers.fnt");
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->glyphs.size(), 1u);  // only the glyph with a character number
  EXPECT_EQ(font->glyphs.count(49), 1u);
  ASSERT_EQ(font->kernings.size(), 1u);
  EXPECT_EQ(font->kerning(49, 49), -1);
  scene->addChild(LabelBMFont::create("11", "font_odd_numbers.fnt"));

  // The list loads although its frames carry out-of-range numbers, and each of its frames still
  // gives a sprite.
  ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet_odd_numbers.plist"));
  for (const char* frame : {"far.png", "nan.png"}) {
    auto sprite = Sprite::createWithSpriteFrameName(frame);
    ASSERT_NE(sprite, nullptr) << frame;
    sprite->setPosition(Point(100, 100));
    scene->addChild(sprite);
  }

  auto particles = ParticleSystem::create("particle_too_many.plist");
  ASSERT_NE(particles, nullptr);
  // The oversized particle count is clamped to kMostParticles instead of being used.
  EXPECT_EQ(particles->config().maxParticles, ParticleConfig::kMostParticles);
  for (int i = 0; i < 3; ++i) particles->update(1.0f / 60);
  EXPECT_GT(particles->particleCount(), 0u);
  EXPECT_LE(particles->particleCount(), size_t(ParticleConfig::kMostParticles));
  scene->addChild(particles);

  // Drawing the whole scene with the clamped font, frames and particles must finish without
  // failing.
  renderer->clear();
  renderer->visit(*scene);
}

TEST(Animate, ShowsFramesOnASprite) {
  TempBundle bundle;
  bundle.png("f1.png", 4, 4, {{0, 0, 4, 4, kRed}});
  bundle.png("f2.png", 6, 6, {{0, 0, 6, 6, kGreen}});
  // The animation starts with no frames and 0.1 seconds a frame, so the two frames added below
  // last 0.2 seconds.
  auto animation = Animation::create({}, 0.1f);
  animation->addSpriteFrame(SpriteFrame::createWithTexture(TextureCache::shared().addImage("f1.png")));
  animation->addSpriteFrame(SpriteFrame::createWithTexture(TextureCache::shared().addImage("f2.png")));
  // The sprite starts on f2.png, 6 by 6, so a 4 by 4 size after the first step shows the first
  // frame was put on it.
  auto sprite = Sprite::create("f2.png");
  auto animate = Animate::create(animation);
  EXPECT_FLOAT_EQ(animate->duration(), 0.2f);
  animate->startWithTarget(sprite.get());
  // 0.05 seconds in lies inside the first frame's 0.1.
  animate->step(0.05f);
  EXPECT_TRUE(sprite->isFrameDisplayed(animation->frames()[0]));
  EXPECT_EQ(sprite->contentSize(), Size(4, 4));
  // 0.15 seconds in lies in the second frame.
  animate->step(0.1f);
  EXPECT_TRUE(sprite->isFrameDisplayed(animation->frames()[1]));
  // 0.25 seconds is past the 0.2-second duration.
  animate->step(0.1f);
  EXPECT_TRUE(animate->isDone());
}

}  // namespace
