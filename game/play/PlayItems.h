#pragma once
// The item side of a play, apart from its sprites: the six timed states (a used or a missed bomb,
// shield or psyche), the three slots an item rests in, and how many of each kind the draw has
// handed out.
#include <cstdint>

namespace game {

// One timed item state: on or off, its length and its start on the wall clock, and the name of
// the timer that checks it every frame. It lasts from its start for its length, on the wall clock,
// so it runs on, and may end, during a pause.
struct ItemState {
  const char* timerKey;
  bool on = false;
  float length = 0;
  double start = 0;

  void begin(double now, float seconds) {
    on = true;
    length = seconds;
    start = now;
  }
  void end() { on = false; }
  // True when the state has outlasted its length (strictly).
  bool expired(double now) const { return now - start > double(length); }
};

struct PlayItems {
  ItemState bombSuccess{"checkBombSuccess"};
  ItemState shieldSuccess{"checkShieldSuccess"};
  ItemState psycheSuccess{"checkPsycheSuccess"};
  ItemState bombFail{"checkBombFail"};
  ItemState shieldFail{"checkShieldFail"};
  ItemState psycheFail{"checkPsycheFail"};

  bool upSlotFlag = false, middleSlotFlag = false, downSlotFlag = false;
  int32_t bombNumber = 0, shieldNumber = 0, psycheNumber = 0;
};

}  // namespace game
