/*
 * Holds the sound screen's slider arithmetic and volume-file parsing, and the tutorial's touch
 * zones. A stored record is read key by key through storedNumber, which accepts only
 * numeric-looking text, and each value is then clamped onto the slider. Writing turns each knob
 * back into fixed six-decimal text.
 */
#include "game/side/SideRules.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "game/records/DocumentFiles.h"
#include "game/result/ResultRules.h"
#include "platform/foundation/log.h"

namespace game {

namespace {

bool within(float v, float low, float high) { return v >= low && v <= high; }

// The number a stored knob value holds: a plist number, or decimal text that starts with a digit
// or a point (so "abc", "inf" and "0x10" are not knob positions).
std::optional<float> storedNumber(const foundation::Value& value) {
  if (value.isNumber()) return value.floatValue();
  const std::string* text = value.asString();
  if (!text) return std::nullopt;
  size_t i = 0;
  while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i]))) ++i;
  if (i < text->size() && ((*text)[i] == '+' || (*text)[i] == '-')) ++i;
  // Examples: " -12.5" and "+.5" pass; "abc", "inf" and ".x" fail here.
  if (i >= text->size() || !std::isdigit(static_cast<unsigned char>((*text)[i]))) {
    bool pointThenDigit = i + 1 < text->size() && (*text)[i] == '.' &&
                          std::isdigit(static_cast<unsigned char>((*text)[i + 1]));
    if (!pointThenDigit) return std::nullopt;
  }
  // Checked after the sign, so "-0x10" is rejected too.
  if (text->compare(i, 2, "0x") == 0 || text->compare(i, 2, "0X") == 0) return std::nullopt;
  double d = foundation::doubleValueOf(*text);
  // A positive infinite result becomes full volume; any other non-finite result, negative or NaN,
  // becomes silence.
  if (!std::isfinite(d)) d = d > 0 ? kKnobFull : kKnobSilent;
  return float(d);
}

float knobFrom(const foundation::Dictionary& record, const char* key, float fallback) {
  auto it = record.find(key);
  if (it == record.end()) {
    FLOG("%s has no %s; that knob stands at %.0f", kVolumeFile, key, fallback);
    return fallback;
  }
  std::optional<float> x = storedNumber(it->second);
  if (!x) {
    FLOG("%s holds no number under %s; that knob stands at %.0f", kVolumeFile, key, fallback);
    return fallback;
  }
  // Example: a stored 400 is held at 320 and logged, and the caller sees only the held value.
  float held = clampKnob(*x);
  if (held != *x) FLOG("%s: %s %f lies beyond the slider; held at %.0f", kVolumeFile, key, *x, held);
  return held;
}

std::string knobText(float x) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", x);
  return text;
}

}  // namespace

float clampKnob(float x) {
  // NaN fails every comparison below and would pass through unchanged, so it is caught first.
  if (std::isnan(x)) return kKnobSilent;
  if (x <= kKnobSilent) return kKnobSilent;
  if (x >= kKnobFull) return kKnobFull;
  return x;
}

// Example: 240 gives (240 - 160) / 160 = 0.5. Nothing clamps here, so an x off the slider gives a
// value outside 0 to 1.
float volumeForKnob(float x) { return (x - kKnobSilent) / (kKnobFull - kKnobSilent); }

// Each band is its knob's height ±30: 198 gives 168 to 228, and 103 gives 73 to 133.
bool inEffectsBand(float y) { return within(y, 168, 228); }
bool inMusicBand(float y) { return within(y, 73, 133); }
bool inResetZone(engine::Point p) { return within(p.x, 380, 480) && within(p.y, 0, 40); }

KnobPositions knobsFromRecord(const foundation::Dictionary& record) {
  KnobPositions knobs;
  // An empty record, as from a missing or broken file, takes both defaults without logging a
  // missing key for each.
  if (record.empty()) return knobs;
  knobs.effect = knobFrom(record, "effectMoveTo", kEffectKnobDefault);
  knobs.music = knobFrom(record, "soundMoveTo", kMusicKnobDefault);
  return knobs;
}

foundation::Dictionary volumeRecord(const KnobPositions& knobs) {
  return {{"effectMoveTo", knobText(knobs.effect)}, {"soundMoveTo", knobText(knobs.music)}};
}

std::optional<foundation::Dictionary> readVolumeFile() { return readDocumentDictionary(kVolumeFile); }

bool writeVolumeFile(const foundation::Dictionary& record) { return writeDocumentDictionary(kVolumeFile, record); }

TutorialZone tutorialZoneAt(engine::Point p) {
  struct Zone {
    float x0, x1, y0, y1;
    TutorialZone zone;
  };
  // The rectangles do not overlap, so at most one matches; bounds are inclusive.
  static constexpr Zone kZones[] = {
      {4, 56, 159, 199, TutorialZone::Previous},
      {430, 474, 159, 199, TutorialZone::Next},
      {375, 475, 278, 318, TutorialZone::Lobby},
      {0, 100, 278, 318, TutorialZone::Options},
  };
  for (const Zone& z : kZones)
    if (within(p.x, z.x0, z.x1) && within(p.y, z.y0, z.y1)) return z.zone;
  return TutorialZone::None;
}

int32_t turnedPage(int32_t page, TutorialZone zone) {
  // Example: page 5 with Next gives 6, page 11 with Next stays 11, and page 1 with Previous stays
  // 1.
  if (zone == TutorialZone::Previous && page > kTutorialFirstPage) return page - 1;
  if (zone == TutorialZone::Next && page < kTutorialLastPage) return page + 1;
  return page;
}

}  // namespace game
