#include "tools/bundlegen/songs.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/plist.h"

namespace bundlegen {

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

// Casual notes travel for 2.0 s and fall on every beat; advanced notes travel for 1.6 s and fall
// on every half beat.
const Level kLevels[2] = {{"casual", 2.0, 1}, {"advanced", 1.6, 2}};

namespace {

// Seconds written into every level record. The balloon time also sets how long a chart stays empty
// after its balloon.
constexpr double kBalloonTime = 4.0, kShakeTime = 3.0, kEndingTime = 3.0, kItemTime = 8.0;

// Six decimals are kept, so 4.0 becomes "4.000000".
std::string text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// A number as a plist real, or as numeric text (the game reads both).
Value number(double v, bool asText) { return asText ? Value(text(v)) : Value(v); }

Dictionary levelRecord(const SongDef& s, const std::string& chart, const Level& level, bool asText) {
  return {
      {"song_section", s.section},
      {"title", s.title},
      {"data", chart},
      {"interval", intervalFor(level.duration)},
      {"duration", level.duration},
      {"balloon_time", number(kBalloonTime, asText)},
      {"shake_time", number(kShakeTime, asText)},
      {"ending_time", number(kEndingTime, asText)},
      {"item_time", number(kItemTime, asText)},
      {"percu", Dictionary{{"percu_left", s.percuLeft}, {"percu_right", s.percuRight}}},
      {"balloon", Array{3, 6, 9, 12}},
      // Not read by the game, carried through: the tempo the chart was written against.
      {"bpm", s.bpm},
  };
}

std::string chartName(const SongDef& s, const Level& level, bool item) {
  return s.base + (item ? "_item_" : "_") + level.name + ".plist";
}

}  // namespace

// The path from spawn to the end is 500 + kNoteWidth / 2 = 520 long, and the circles lie 430 along
// it. A duration of 2.0 s therefore gives 2.0 * 430 / 520 ≈ 1.654 s, and intervalFor adds 0.1 to
// make 1.754.
double travelToCircles(double duration) { return duration * (500.0 - 70.0) / (500.0 + kNoteWidth / 2.0); }

double intervalFor(double duration) { return travelToCircles(duration) + 0.1; }

// That is 4 + 64 + 6 = 74 beats, or 37 s at 120 bpm.
double musicSeconds(const SongDef& s) { return (kLeadBeats + kChartBeats + kTailBeats) * 60.0 / s.bpm; }

std::vector<ChartEntry> makeChart(const SongDef& song, int index, const Level& level, bool item) {
  // Casual at 120 bpm gives a beat and a step of 0.5 s and 64 slots, with marks at slot 16
  // (shake), 35 (balloon) and 51 (rest).
  const double beat = 60.0 / song.bpm, step = beat / level.stepsPerBeat;
  const int slots = int(kChartBeats) * level.stepsPerBeat;
  const int shakeAt = slots / 4, balloonAt = slots * 55 / 100, restAt = slots * 4 / 5;
  // No notes while a balloon can be popped, a short breath after a shake.
  const int balloonGap = int(std::ceil((kBalloonTime + 0.5) / step)), shakeGap = 2 * level.stepsPerBeat;
  // The seed differs for each song, level and item flag; song 3, advanced, item gives 12 + 2 + 1 =
  // 15, so each chart gets its own sequence.
  uint32_t rnd = uint32_t(index * 4 + (level.stepsPerBeat - 1) * 2 + (item ? 1 : 0)) * 2654435761u + 1;
  auto random = [&] {
    rnd = rnd * 1664525u + 1013904223u;
    // The top 24 bits of the state, divided by 2^24, give a value in [0, 1).
    return double(rnd >> 8) / double(1u << 24);
  };

  std::vector<ChartEntry> out{{"", 2 * beat}};  // a count-in rest: advances the clock only
  std::vector<size_t> plain;                    // indices of plain notes (where items may go)
  bool upper = true;
  // A mark is reached only if no earlier skip jumps past it. Casual at 120 bpm: the shake skips to
  // 18, and the balloon skips ceil(4.5 / 0.5) = 9 slots to 44, before the rest at 51.
  for (int i = 0; i < slots;) {
    double t = kLeadBeats * beat + i * step;
    if (i == shakeAt) {
      out.push_back({"3", t});
      i += shakeGap;
    } else if (i == balloonAt) {
      out.push_back({"4", t});
      i += balloonGap;
    } else if (i == restAt) {
      out.push_back({"", t});
      ++i;
    } else {
      double r = random();
      // 12% of slots give "12". Values from 0.12 up to 0.75 switch between "1" and "2", and higher
      // values repeat the last side.
      if (r < 0.12) {
        out.push_back({"12", t});
      } else {
        if (r < 0.75) upper = !upper;
        out.push_back({upper ? "1" : "2", t});
      }
      // "12" entries are counted as plain too, so items may replace them.
      plain.push_back(out.size() - 1);
      ++i;
    }
  }
  if (item) {
    // At most nine items a chart (three of each kind): nine in even songs, six in odd ones.
    size_t n = index % 2 == 0 ? 9 : 6;
    for (size_t k = 1; k <= n; ++k) {
      // k * size / (n + 1) spreads the items evenly: with 60 plain notes and n = 9, they go on
      // plain notes 6, 12, ... 54. A "2" becomes "6", and any other kind becomes "5".
      ChartEntry& e = out[plain[k * plain.size() / (n + 1)]];
      e.kind = e.kind == "2" ? "6" : "5";
    }
  }
  return out;
}

Value chartValue(const std::vector<ChartEntry>& chart, bool asText) {
  Array a;
  double previous = 0;
  for (const auto& e : chart) {
    a.push_back(e.kind);
    a.push_back(number(e.musicTime - previous, asText));
    previous = e.musicTime;
  }
  return a;
}

bool writeSongs(const Catalog& c, const std::filesystem::path& out) {
  bool ok = true;
  for (bool item : {false, true}) {
    // The item list reuses the first kItemSongs songs with their classic indices, so c.songs must
    // hold at least that many.
    size_t count = item ? size_t(kItemSongs) : c.songs.size();
    Array list;
    for (size_t i = 0; i < count; ++i) {
      const SongDef& s = c.songs[i];
      Array levels;
      for (const Level& level : kLevels) {
        std::string chart = chartName(s, level, item);
        // Item charts and records write their numbers as text, the classic ones as numbers.
        ok &= foundation::plist::writeFile(out / chart, chartValue(makeChart(s, int(i), level, item), item),
                                           foundation::plist::kBundleListBounds);
        levels.push_back(levelRecord(s, chart, level, item));
      }
      Dictionary entry{
          {"song_sample", s.base + "_sample.mp3"},
          {"song_images", Dictionary{{"select_yes", s.base + "_title_yes.png"},
                                     {"select_no", s.base + "_title_no.png"},
                                     {"select_lock", "title_lock.png"}}},
          {"song_artist", i == 0 ? std::string("The Stand-ins") : "Stand-in Band " + std::to_string(i)},
          {"song_difficulty", s.difficulty},
          {"song_difficulty_hard", s.difficultyHard},
          {"song_level", levels},
      };
      // Only the first entry carries song_number, the index of the last song (12 for the 13-song
      // item list); the item list writes it as text.
      if (i == 0) entry["song_number"] = item ? Value(std::to_string(count - 1)) : Value(int(count - 1));
      list.push_back(entry);
    }
    ok &= foundation::plist::writeFile(out / (item ? "songdata_item_pack1.plist" : "songdata_pack1.plist"), list,
                                           foundation::plist::kBundleListBounds);
  }
  return ok;
}

}  // namespace bundlegen
