/*
 * Checks the plain rules behind the side screens, with no scene involved. Covered are the knob
 * clamp and its volume, the touch bands of the two sliders and the reset corner, parsing and
 * storing the volume record, and the tutorial's touch zones and page turns. Every table row is
 * traced with SCOPED_TRACE or a streamed value, so a failure names its input.
 */
#include "game/side/SideRules.h"

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/stored_dictionary.h"

using namespace game;
using engine::Point;
using foundation::Dictionary;

namespace {

// The knob is held to x from 160 to 320, and the volume is (knob - 160) / 160. For example, 240
// gives 0.5, 160.5 gives 0.003125 and 319 gives 0.99375; a finger at -5 or 100 pins the knob at
// 160 and the volume at 0.
TEST(SideRulesTest, KnobClampsAndVolumes) {
  struct Case {
    float fingerX, knob, volume;
  };
  const Case cases[] = {
      {100, 160, 0}, {160, 160, 0}, {160.5f, 160.5f, 0.003125f}, {240, 240, 0.5f},
      {319, 319, 0.99375f}, {320, 320, 1}, {400, 320, 1}, {-5, 160, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fingerX);
    EXPECT_FLOAT_EQ(clampKnob(c.fingerX), c.knob);
    EXPECT_FLOAT_EQ(volumeForKnob(clampKnob(c.fingerX)), c.volume);
  }
}

// Both slider bands include their edges: effects runs from y 168 to 228 and music from 73 to 133,
// so 167.9, 228.1 and 134 fall outside. The reset corner covers x 380 to 480 and y 0 to 40, edges
// included.
TEST(SideRulesTest, SliderBandsAndResetZoneIncludeTheirBounds) {
  struct Case {
    float y;
    bool effects, music;
  };
  const Case bands[] = {
      {150, false, false}, {167.9f, false, false}, {168, true, false}, {198, true, false}, {228, true, false},
      {228.1f, false, false}, {72.9f, false, false}, {73, false, true}, {133, false, true}, {134, false, false},
  };
  for (const Case& c : bands) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(inEffectsBand(c.y), c.effects);
    EXPECT_EQ(inMusicBand(c.y), c.music);
  }
  struct Zone {
    Point p;
    bool reset;
  };
  const Zone zones[] = {
      {{480, 0}, true}, {{380, 40}, true}, {{430, 20}, true}, {{379, 20}, false}, {{430, 41}, false}, {{481, 0}, false},
  };
  for (const Zone& z : zones) {
    SCOPED_TRACE(testing::Message() << z.p.x << "," << z.p.y);
    EXPECT_EQ(inResetZone(z.p), z.reset);
  }
}

// The defaults are 240 for effects and 320 for music, and each knob falls back on its own. A value
// may be text or a plist number, and an out-of-range value is clamped: "100.0" becomes 160 and
// "1e999" becomes 320. Non-numbers, a hexadecimal text and a text starting with a dot are all
// refused and logged under the key name.
TEST(SideRulesTest, VolumeRecordReadsItsTextsAndFallsBackPerKnob) {
  foundation::log::Capture log;
  struct Case {
    const char* name;
    Dictionary record;
    KnobPositions knobs;
  };
  const Case cases[] = {
      {"no record", {}, {240, 320}},
      {"texts", {{"effectMoveTo", "200.000000"}, {"soundMoveTo", "280.000000"}}, {200, 280}},
      {"plist numbers", {{"effectMoveTo", 170.5}, {"soundMoveTo", 300}}, {170.5f, 300}},
      {"beyond the ends", {{"effectMoveTo", "100.0"}, {"soundMoveTo", "1e999"}}, {160, 320}},
      {"music missing", {{"effectMoveTo", "200.000000"}}, {200, 320}},
      {"not numbers", {{"effectMoveTo", "abc"}, {"soundMoveTo", Dictionary{}}}, {240, 320}},
      {"hexadecimal", {{"effectMoveTo", "0x100"}, {"soundMoveTo", ".5e3"}}, {240, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(knobsFromRecord(c.record), c.knobs);
  }
  EXPECT_TRUE(log.contains("effectMoveTo"));
}

// A missing file reads as an empty dictionary rather than nothing, which gives the default knobs.
// volumeRecord stores each knob as text with six decimals, and 161.25 and 300.5 come back exactly.
TEST(SideRulesTest, VolumeFileHoldsSixDecimalTextsAndMissingFileReadsEmpty) {
  gametest::TempDataDir data;
  EXPECT_EQ(readVolumeFile(), Dictionary{});
  EXPECT_EQ(knobsFromRecord(readVolumeFile().value()), (KnobPositions{240, 320}));

  ASSERT_TRUE(writeVolumeFile(volumeRecord({240, 320})));
  auto stored = foundation::plist::readDictionary(data.documents() / kVolumeFile,
                                                  foundation::stored::kGameDocuments.bounds);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (Dictionary{{"effectMoveTo", "240.000000"}, {"soundMoveTo", "320.000000"}}));

  ASSERT_TRUE(writeVolumeFile(volumeRecord({161.25f, 300.5f})));
  EXPECT_EQ(knobsFromRecord(readVolumeFile().value()), (KnobPositions{161.25f, 300.5f}));
}

// The zones are, with edges included: Previous at x 4 to 56 and y 159 to 199; Next at x 430 to 474
// over the same rows; Lobby at x 375 to 475 and y 278 to 318; Options at x 0 to 100 over the same
// rows. Anywhere else, including (50, 319), is None.
TEST(SideRulesTest, TutorialZonesInOrderAndPageLimits) {
  struct Case {
    Point p;
    TutorialZone zone;
  };
  const Case zones[] = {
      {{4, 159}, TutorialZone::Previous}, {{56, 199}, TutorialZone::Previous}, {{3, 180}, TutorialZone::None},
      {{57, 180}, TutorialZone::None},    {{430, 159}, TutorialZone::Next},    {{474, 199}, TutorialZone::Next},
      {{475, 180}, TutorialZone::None},   {{375, 278}, TutorialZone::Lobby},   {{475, 318}, TutorialZone::Lobby},
      {{0, 278}, TutorialZone::Options},  {{100, 318}, TutorialZone::Options}, {{240, 300}, TutorialZone::None},
      {{50, 319}, TutorialZone::None},    {{240, 160}, TutorialZone::None},
  };
  for (const Case& c : zones) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(tutorialZoneAt(c.p), c.zone);
  }
  struct Turn {
    int32_t page;
    TutorialZone zone;
    int32_t next;
  };
  const Turn turns[] = {
      {1, TutorialZone::Previous, 1}, {2, TutorialZone::Previous, 1}, {1, TutorialZone::Next, 2},
      {10, TutorialZone::Next, 11},   {11, TutorialZone::Next, 11},   {11, TutorialZone::Previous, 10},
      {5, TutorialZone::Lobby, 5},
  };
  // Pages stay between 1 and 11: Previous on page 1 and Next on page 11 leave the page as it is,
  // and a Lobby touch never changes it.
  for (const Turn& t : turns) EXPECT_EQ(turnedPage(t.page, t.zone), t.next) << t.page;
}

}  // namespace
