/*
 * Builds every screen from its id and puts it in place of the running one. The id table gives
 * class names for log lines. makeScene picks the class and wraps layer-based screens in a scene.
 * replaceScreen hands the result to the director, with or without a fade. leaveScreen runs the
 * shared leaving steps and then calls replaceScreen.
 */
#include "game/shell/Screens.h"

#include "game/front/LobyScene.h"
#include "game/front/LogoScene1.h"
#include "game/play/GameScene.h"
#include "game/result/ResultScene.h"
#include "game/select/SelectScene.h"
#include "game/side/AboutScene.h"
#include "game/side/OptionScene.h"
#include "game/side/ScoreScene.h"
#include "game/side/SoundScene.h"
#include "game/side/TutorialScene.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/texture.h"
#include "platform/engine/transition.h"
#include "platform/foundation/log.h"

namespace game {

namespace {

struct ScreenRow {
  ScreenId id;
  const char* className;
};
// One row per id; screenClassName searches it in order, so an id with no row reads as empty text.
constexpr ScreenRow kScreens[] = {
    {ScreenId::Logo, "LogoScene1"},       {ScreenId::Lobby, "LobyScene"},     {ScreenId::Select, "SelectScene"},
    {ScreenId::Play, "GameScene"},        {ScreenId::Result, "ResultScene"},  {ScreenId::Failed, "FailedScene"},
    {ScreenId::Tutorial, "TutorialScene"}, {ScreenId::About, "AboutScene"},   {ScreenId::Option, "OptionScene"},
    {ScreenId::Sound, "SoundScene"},      {ScreenId::Score, "ScoreScene"},
};

}  // namespace

const char* screenClassName(ScreenId id) {
  for (const auto& row : kScreens)
    if (row.id == id) return row.className;
  return "";
}

std::shared_ptr<engine::Scene> makeScene(ScreenId id) {
  // Screens built as layers go into a new scene through sceneWith; the play, result, failed and
  // option screens come back as scenes already. Every enum value has a case, so the null after the
  // switch is reached only for a value outside the enum.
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
  // A null scene, such as from a create whose init refused, leaves the running screen in place
  // rather than handing the director nothing.
  if (!scene) {
    FLOG("screen %s could not be made; the running screen stays", screenClassName(id));
    return;
  }
  auto& director = engine::Director::shared();
  if (fadeSeconds > 0)
    director.replaceScene(engine::TransitionFade::create(fadeSeconds, scene));
  else
    director.replaceScene(scene);
}

void leaveScreen(ScreenId next, LeaveSteps steps) {
  auto& sound = audio::AudioEngine::shared();
  if (steps.stopMusic) sound.stopBackgroundMusic();
  // The purge runs while the leaving screen still runs, before the new screen is made and loads
  // its pictures.
  engine::TextureCache::shared().removeUnusedTextures();
  if (steps.clickSound) sound.playEffect("menu-select-effect.mp3");
  replaceScreen(next, steps.fadeSeconds);
}

}  // namespace game
