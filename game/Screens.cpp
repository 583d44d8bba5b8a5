/*
 * Maps each screen id to a new scene and to its class name, and swaps the running scene for it.
 * makeScene builds the scene, wrapping some screens' layers through sceneWith and taking others
 * straight from their own create or scene. screenClassName finds the name by a linear walk of
 * kScreens, for log lines. replaceScreen joins the two and fades when given a positive time.
 */
#include "game/Screens.h"

#include "game/AboutScene.h"
#include "game/GameScene.h"
#include "game/LobyScene.h"
#include "game/LogoScene1.h"
#include "game/OptionScene.h"
#include "game/ResultScene.h"
#include "game/ScoreScene.h"
#include "game/SelectScene.h"
#include "game/SoundScene.h"
#include "game/TutorialScene.h"
#include "platform/engine/director.h"
#include "platform/engine/transition.h"
#include "platform/foundation/log.h"

namespace game {

namespace {

struct ScreenRow {
  ScreenId id;
  const char* className;
};
// One row per screen id; the names are the screens' class names without namespaces.
constexpr ScreenRow kScreens[] = {
    {ScreenId::Logo, "LogoScene1"},       {ScreenId::Lobby, "LobyScene"},     {ScreenId::Select, "SelectScene"},
    {ScreenId::Play, "GameScene"},        {ScreenId::Result, "ResultScene"},  {ScreenId::Failed, "FailedScene"},
    {ScreenId::Tutorial, "TutorialScene"}, {ScreenId::About, "AboutScene"},   {ScreenId::Option, "OptionScene"},
    {ScreenId::Sound, "SoundScene"},      {ScreenId::Score, "ScoreScene"},
};

}  // namespace

// An id with no row gives an empty string rather than null, so the result can go straight into a
// format.
const char* screenClassName(ScreenId id) {
  for (const auto& row : kScreens)
    if (row.id == id) return row.className;
  return "";
}

// Every enumerator has a case, so nullptr comes back only for a value outside them, such as one
// cast from an integer.
std::shared_ptr<engine::Scene> makeScene(ScreenId id) {
  switch (id) {
    case ScreenId::Logo: return engine::sceneWith(LogoScene1::create());
    case ScreenId::Lobby: return engine::sceneWith(LobyScene::create());
    case ScreenId::Select: return engine::sceneWith(SelectScene::create());
    case ScreenId::Play: return GameScene::scene();
    case ScreenId::Result: return ResultScene::create();
    case ScreenId::Failed: return FailedScene::create();
    case ScreenId::Tutorial: return engine::sceneWith(TutorialScene::create());
    case ScreenId::About: return engine::sceneWith(AboutScene::create());
    case ScreenId::Option: return OptionScene::create();
    case ScreenId::Sound: return engine::sceneWith(SoundScene::create());
    case ScreenId::Score: return engine::sceneWith(ScoreScene::create());
  }
  return nullptr;
}

void replaceScreen(ScreenId id, float fadeSeconds) {
  auto scene = makeScene(id);
  // A null scene leaves the director untouched and is only logged.
  if (!scene) {
    FLOG("screen %s could not be made; the running screen stays", screenClassName(id));
    return;
  }
  auto& director = engine::Director::shared();
  // A fade time of zero or less swaps at once; for example, 0.5 fades over half a second.
  if (fadeSeconds > 0)
    director.replaceScene(engine::TransitionFade::create(fadeSeconds, scene));
  else
    director.replaceScene(scene);
}

}  // namespace game
