#pragma once
// Song lists, level records and charts whose notes reach the decision circles on the beats of
// the songs' generated music (see tools/README.md for the timing).
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "tools/bundlegen/catalog.h"

namespace bundlegen {

struct ChartEntry {
  std::string kind;
  double musicTime;  // when its note reaches the circles, in seconds of the music
};

struct Level {
  const char* name;  // "casual" or "advanced"
  double duration;   // travel time of a note from x 500 to x -w/2
  int stepsPerBeat;  // notes on beats (1) or half beats (2)
};
extern const Level kLevels[2];

constexpr double kLeadBeats = 4;    // music before the first note
constexpr double kChartBeats = 64;  // beats that carry notes
constexpr double kTailBeats = 6;    // music after the last note

// The note's travel time from its spawn to the circles at x 70, for a frame kNoteWidth wide.
double travelToCircles(double duration);
// The "interval" that puts the notes on the music: see tools/README.md.
double intervalFor(double duration);

std::vector<ChartEntry> makeChart(const SongDef& song, int index, const Level& level, bool item);
// [kind, delay, ...] with delays between the entries' music times; numeric text when `asText`.
foundation::Value chartValue(const std::vector<ChartEntry>& chart, bool asText);
double musicSeconds(const SongDef& song);

// Writes the two song lists, every chart, and every song's music and preview into `out`.
bool writeSongs(const Catalog& c, const std::filesystem::path& out);

}  // namespace bundlegen
