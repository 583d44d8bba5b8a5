#pragma once
// Note charts: a property-list array of pairs [kind0, delay0, kind1, delay1, ...] in the bundle.
// The delay of entry 0 counts from the lead-in, every later delay from the due time of the entry
// before it. These helpers read a chart and run the wall-clock spawn check on the play screen's
// own fields (its chart, `indexForNote` and `noteTime`).
#include <cstdint>
#include <string>

#include "platform/foundation/value.h"

namespace game {

enum class ChartKind {
  Rest,      // "" and any unknown kind: only advances the clock
  Up,        // "1"
  Down,      // "2"
  UpDown,    // "12": an upper note, then a lower note, in the same frame
  Shake,     // "3"
  Balloon,   // "4"
  UpItem,    // "5"
  DownItem,  // "6"
};
ChartKind chartKindOf(const std::string& kind);

// Number of entries (kinds) in a chart's element array. An odd array's last kind counts.
size_t chartEntryCount(const foundation::Array& chart);
// The kind at element index `index` (even); Rest when there is no such element.
ChartKind chartKindAt(const foundation::Array& chart, int32_t index);
// The delay at element index `index` (odd), as a 32-bit float. A kind without its delay (the last
// element of an odd array) and any index outside the array read as 0, never past the end.
float chartDelayAt(const foundation::Array& chart, int32_t index);

// Reads the chart named `fileName` from the bundle. A missing, unreadable or non-array file reads
// as an empty chart, with a log line. An odd element count is logged: its last kind is due with
// delay 0, right after the entry before it.
foundation::Array readChart(const std::string& fileName);

// The lead-in: the clock starts 3.0 s minus the hand-over's "interval" before entry 0's delay.
constexpr double kLeadIn = 3.0;
// Due time of entry 0 at `now`. The sum of the lead-in and d0 is formed in double precision and
// converted to a 32-bit float before it is added, as the original clock did.
double firstDueTime(double now, float addIntervalTime, const foundation::Array& chart);

// One frame's spawn check (the `makeNote` step). Nothing is due unless `now` is strictly later
// than `noteTime`. When due, the entry at `indexForNote` is returned to spawn, `indexForNote`
// moves on by 2 and either `noteTime` advances by the next entry's delay or the chart has ended.
// At most one entry per call; due times keep counting from due times, so no lateness accumulates.
struct SpawnCheck {
  bool due = false;
  ChartKind kind = ChartKind::Rest;
  bool ended = false;  // the last entry was just taken: stop the spawner and begin the ending
};
SpawnCheck spawnCheck(const foundation::Array& chart, int32_t& indexForNote, double& noteTime, double now);

// The resume shift: the rest of the chart moves by the length of the pause plus 0.1 s.
constexpr double kResumeExtraShift = 0.1;
inline double shiftedNoteTime(double noteTime, double resumeTime, double pauseTime) {
  return noteTime + (resumeTime - pauseTime) + kResumeExtraShift;
}

}  // namespace game
