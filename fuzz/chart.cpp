// Note charts of the bundle, read and played through the play screen's spawn clock.
#include "fuzz/fuzz_support.h"
#include "game/play/Chart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto chart = game::readChart(fuzz::bundleFile("fuzz_chart.plist", fuzz::text(data, size)));
  double now = 0;
  double noteTime = game::firstDueTime(now, 1.0f, chart);
  int32_t index = 0;
  // A few minutes of frames at most: a chart that never ends must not hold the target.
  for (int frame = 0; frame < 20000; ++frame) {
    now += 1.0 / 60;
    if (game::spawnCheck(chart, index, noteTime, now).ended) break;
    if (frame == 600) noteTime = game::shiftedNoteTime(noteTime, now, now - 1);  // a pause
  }
  return 0;
}
