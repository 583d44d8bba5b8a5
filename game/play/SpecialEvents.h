#pragma once
// The special events of a play: balloons and shake targets on the middle line, the event running
// now and its counts, and the first-event hints.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Sprite;
}

namespace game {

struct SpecialEvents {
  using SpritePtr = std::shared_ptr<engine::Sprite>;

  std::vector<SpritePtr> shakeArr, balloonArr;  // on their way, oldest first
  SpritePtr spriteForShake, spriteForBalloon;   // the target of the event running or last run
  bool isCheckBalloonMode = false, isCheckShakeMode = false;
  bool isCheckFirstBalloon = false, isCheckFirstShake = false;  // the songs that show hints
  bool isCheckLeftPerccusion = false, isCheckRightPerccusion = false;  // taps of this frame
  int32_t isCheckPercussionNumber = 0;            // the running event's count
  int32_t isCheckPercussionNumberShakeScore = 0;  // the count at the last frame of a shake
  int32_t isCheckPercussionNumberShakelife = 0;   // the count at the last life point
  float shakeAxisX = 0, shakeAxisY = 0;           // where the shake target stopped
  double shakeBalloonTime = 0;                    // the running event's start, wall clock
};

}  // namespace game
