#pragma once
// The touch zones of the first-run and lobby screens, in game points (origin bottom left). Every
// bound is exclusive.
#include "platform/engine/types.h"

namespace game {

// The agreement page's agree zone: 381 < x < 475, 0 < y < 58.
bool inAgreeZone(engine::Point p);

enum class LobbyZone { None, Options, Scores };
// The lobby's bottom bar, first match wins: options 18 < x < 158, scores 175 < x < 315 (only with
// Game Center), both 17 < y < 74.
LobbyZone lobbyZoneAt(engine::Point p, bool gameCenter);

// The first-run decision: the play counter file holds at least one entry. A file that could not be
// read this time counts as a later start: the agreement and the tutorial are not shown again on a
// guess, and the first-run mark is not written over the count the file may hold.
bool hasRunBefore();
// Marks the first run done: the play counter file with the single entry "EXE" = "EXE".
bool markFirstRun();

}  // namespace game
