/*
 * Turns a bundle property-list array into spawn decisions. readChart loads the array, or an empty
 * one on any failure, and the accessors read kinds and delays by element index with range checks.
 * firstDueTime and spawnCheck then drive the per-frame clock on the caller's indexForNote and
 * noteTime. Kinds sit at even indices and delays at odd ones, so each spawn moves the index by 2
 * and adds the delay stored right after the next kind.
 */
#include "game/play/Chart.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"

namespace game {

ChartKind chartKindOf(const std::string& kind) {
  struct Row {
    const char* text;
    ChartKind kind;
  };
  static constexpr Row kKinds[] = {
      {"1", ChartKind::Up},      {"2", ChartKind::Down},    {"12", ChartKind::UpDown},
      {"3", ChartKind::Shake},   {"4", ChartKind::Balloon}, {"5", ChartKind::UpItem},
      {"6", ChartKind::DownItem},
  };
  // The match is on the exact text; "01" or " 1" is not "1" and falls through to Rest.
  for (const auto& row : kKinds)
    if (kind == row.text) return row.kind;
  return ChartKind::Rest;
}

// Rounds up: 5 elements give 3 entries, and so do 6.
size_t chartEntryCount(const foundation::Array& chart) { return (chart.size() + 1) / 2; }

ChartKind chartKindAt(const foundation::Array& chart, int32_t index) {
  // A negative index or one past the end reads as Rest and never touches the array.
  if (index < 0 || size_t(index) >= chart.size()) return ChartKind::Rest;
  return chartKindOf(chart[size_t(index)].stringValue());
}

float chartDelayAt(const foundation::Array& chart, int32_t index) {
  if (index < 0 || size_t(index) >= chart.size()) return 0.0f;
  return chart[size_t(index)].floatValue();
}

foundation::Array readChart(const std::string& fileName) {
  auto path = foundation::paths::resource(fileName);
  if (!path) {
    FLOG("chart \"%s\" is not in the bundle; playing an empty chart", fileName.c_str());
    return {};
  }
  auto value = foundation::plist::readFile(*path, foundation::plist::kBundleListBounds, true);
  if (!value || !value->isArray()) {
    FLOG("chart \"%s\" is not a property-list array; playing an empty chart", fileName.c_str());
    return {};
  }
  foundation::Array chart = *value->asArray();
  if (chart.size() % 2 != 0)
    FLOG("chart \"%s\" has %zu elements: its last kind has no delay and falls due right after the entry before it",
         fileName.c_str(), chart.size());
  return chart;
}

double firstDueTime(double now, float addIntervalTime, const foundation::Array& chart) {
  // Example: an interval of 0.5 and d0 of 1.25 give a lead of 3.0 - 0.5 + 1.25 = 3.75, so entry 0
  // is due 3.75 s after now.
  double lead = kLeadIn - double(addIntervalTime) + double(chartDelayAt(chart, 1));
  return now + double(float(lead));
}

SpawnCheck spawnCheck(const foundation::Array& chart, int32_t& indexForNote, double& noteTime, double now) {
  SpawnCheck check;
  // The comparison is strict: when now equals noteTime, nothing spawns this frame.
  if (!(now > noteTime)) return check;
  check.due = true;
  check.kind = chartKindAt(chart, indexForNote);
  // Example with 6 elements: after taking index 2 the index becomes 4, which is below 6, so
  // noteTime gains chart[5]. Taking index 4 makes it 6, and the chart ends. With an empty chart,
  // the first due call takes Rest at index 0 and ends at once.
  indexForNote += 2;
  if (uint32_t(indexForNote) < chart.size())
    noteTime += double(chartDelayAt(chart, indexForNote + 1));
  else
    check.ended = true;
  return check;
}

}  // namespace game
