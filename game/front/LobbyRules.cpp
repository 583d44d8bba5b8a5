/*
 * Answers the first-run and lobby screens' questions: point tests against fixed zones, and the
 * first-run check and mark kept in the play counter file through the document-file helpers.
 */
#include "game/front/LobbyRules.h"

#include "game/records/DocumentFiles.h"
#include "game/result/ResultRules.h"

namespace game {

namespace {

struct Zone {
  float left, right, bottom, top;
  // The comparisons are strict, so a point on an edge, such as x = 381 for the agree zone, falls
  // outside.
  bool holds(engine::Point p) const { return p.x > left && p.x < right && p.y > bottom && p.y < top; }
};

constexpr Zone kAgreeZone{381, 475, 0, 58};
constexpr Zone kOptionsZone{18, 158, 17, 74};
constexpr Zone kScoresZone{175, 315, 17, 74};

}  // namespace

bool inAgreeZone(engine::Point p) { return kAgreeZone.holds(p); }

LobbyZone lobbyZoneAt(engine::Point p, bool gameCenter) {
  if (kOptionsZone.holds(p)) return LobbyZone::Options;
  if (gameCenter && kScoresZone.holds(p)) return LobbyZone::Scores;
  return LobbyZone::None;
}

bool hasRunBefore() {
  auto counter = readDocumentDictionary(kPlayCounterFile);
  if (!counter) return true;  // unknown: not taken for a first run
  return !counter->empty();
}

bool markFirstRun() { return writeDocumentDictionary(kPlayCounterFile, {{"EXE", foundation::Value("EXE")}}); }

}  // namespace game
