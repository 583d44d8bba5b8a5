#pragma once
// The rules behind the side screens, kept apart from their drawing: the sound screen's two sliders
// (bands, clamps, the reset zone, volumes from knob positions) and its volume file, and the
// tutorial's touch zones and page limits.
#include <cstdint>
#include <optional>

#include "platform/engine/types.h"
#include "platform/foundation/value.h"

namespace game {

// ---- sound screen ----

// A knob's x runs from silence to full volume.
inline constexpr float kKnobSilent = 160;
inline constexpr float kKnobFull = 320;
// Where the knobs stand without a volume file: the effects knob at half the screen width, the
// music knob at full volume.
inline constexpr float kEffectKnobDefault = 240;
inline constexpr float kMusicKnobDefault = 320;
// The knobs' heights on the screen.
inline constexpr float kEffectKnobY = 198;
inline constexpr float kMusicKnobY = 103;

inline constexpr const char* kVolumeFile = "sound_volume_data.plist";

// The x a knob takes for a finger at `x`: held between silence and full volume.
float clampKnob(float x);
// The volume (0 to 1) a knob at `x` gives.
float volumeForKnob(float x);
// The horizontal bands (engine coordinates, bounds included) in which a moving finger drives the
// effects slider or the music slider.
bool inEffectsBand(float y);
bool inMusicBand(float y);
// The corner that puts both knobs back to their defaults.
bool inResetZone(engine::Point p);

struct KnobPositions {
  float effect = kEffectKnobDefault;
  float music = kMusicKnobDefault;
  bool operator==(const KnobPositions&) const = default;
};

// The knob positions a volume record gives. A missing or unreadable value takes that knob's default;
// a value beyond the slider's ends is held at the end it passed.
KnobPositions knobsFromRecord(const foundation::Dictionary& record);
// The record that keeps the knobs: each x as decimal text with six decimals ("240.000000").
foundation::Dictionary volumeRecord(const KnobPositions& knobs);
// The volume file as a dictionary (empty when it is missing or broken); nullopt when it could not be
// read this time.
std::optional<foundation::Dictionary> readVolumeFile();
// Writes the volume file whole; false (logged) when it could not be written.
bool writeVolumeFile(const foundation::Dictionary& record);

// ---- tutorial ----

inline constexpr int32_t kTutorialFirstPage = 1;
inline constexpr int32_t kTutorialLastPage = 11;

enum class TutorialZone { None, Previous, Next, Lobby, Options };

// The zone a touch at `p` (engine coordinates) falls in; the first matching zone in the order
// previous, next, lobby, options.
TutorialZone tutorialZoneAt(engine::Point p);
// The page that a previous or next zone turns `page` to; the same page at the ends (and for the
// other zones).
int32_t turnedPage(int32_t page, TutorialZone zone);

}  // namespace game
