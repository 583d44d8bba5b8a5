#pragma once
// The screen factory: every game screen is made here, so that a screen change anywhere names the
// screen and the factory decides which class runs it.
#include <memory>
#include <string>

namespace engine {
class Scene;
}

namespace game {

enum class ScreenId {
  Logo,      // LogoScene1: the first screen
  Lobby,     // LobyScene
  Select,    // SelectScene
  Play,      // GameScene (a layer in a scene)
  Result,    // ResultScene
  Failed,    // FailedScene
  Tutorial,  // TutorialScene
  About,     // AboutScene
  Option,    // OptionScene
  Sound,     // SoundScene
  Score,     // ScoreScene
};

// The class name of a screen ("GameScene", "LogoScene1", ...).
const char* screenClassName(ScreenId id);

// A new instance of the screen, ready for the director (null only when it cannot be made).
std::shared_ptr<engine::Scene> makeScene(ScreenId id);

// Replaces the running screen with a new instance of `id` under a fade of `fadeSeconds`
// (0: without a transition). The change takes effect at the director's next frame.
void replaceScreen(ScreenId id, float fadeSeconds = 1.0f);

// A new screen object once its init has run: null when there is none or its init refuses. Every
// screen's create() ends here.
template <class Screen>
std::shared_ptr<Screen> initialized(std::shared_ptr<Screen> screen) {
  if (!screen || !screen->init()) return nullptr;
  return screen;
}

// The steps of leaving a screen by one of its controls, in this order: the background music stops
// (unless it is to go on), the pictures no screen uses any more go, the menu click sounds (when
// asked) and `next` comes in under a fade of `fadeSeconds`.
struct LeaveSteps {
  bool stopMusic = true;
  bool clickSound = true;
  float fadeSeconds = 1.0f;
};
void leaveScreen(ScreenId next, LeaveSteps steps = {});

// The class name of the screen a scene shows (host::screenName), for a fade the name of the screen
// it leads to; empty for no scene.
std::string screenNameOf(const engine::Scene* scene);

}  // namespace game
