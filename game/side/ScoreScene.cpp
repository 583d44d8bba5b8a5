/*
 * Shows the leaderboard as a modal panel over the root view controller, with this screen as its
 * delegate. When the panel reports it is done, the screen dismisses it and returns to the lobby
 * after kBackDelay. If the panel cannot be made or presented, showUnavailable draws a board with a
 * message and a back arrow instead.
 */
#include "game/side/ScoreScene.h"

#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "game/side/SideScreenParts.h"
#include "platform/engine/label_ttf.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/ui/view_controller.h"

namespace game {

namespace {
constexpr float kBackDelay = 0.5f;
}

std::shared_ptr<ScoreScene> ScoreScene::create() { return initialized(std::make_shared<ScoreScene>()); }

ScoreScene::~ScoreScene() {
  if (leaderboardController) {
    // Clearing the delegate leaves a controller that outlives the screen with no pointer to it.
    leaderboardController->setLeaderboardDelegate(nullptr);
    // However the screen goes, the leaderboard does not stay over the next one.
    if (rootViewController().modalViewController() == leaderboardController)
      rootViewController().dismissModalViewControllerAnimated(false);
  }
  engine::TextureCache::shared().removeAllTextures();
}

bool ScoreScene::init() {
  app = GrulkBandAppDelegate::shared();
  showLeaderBoard();
  return true;
}

void ScoreScene::showLeaderBoard() {
  leaderboardController = services::LeaderboardViewController::create();
  if (!leaderboardController) {
    showUnavailable();
    return;
  }
  leaderboardController->setLeaderboardDelegate(this);
  rootViewController().presentModalViewController_animated(leaderboardController, true);
  // Presenting does not take when another modal panel already shows, and this comparison detects
  // that.
  if (rootViewController().modalViewController() != leaderboardController) {
    // Something else is presented already: this screen must still have its way back.
    leaderboardController->setLeaderboardDelegate(nullptr);
    leaderboardController.reset();
    showUnavailable();
  }
}

void ScoreScene::leaderboardViewControllerDidFinish(services::LeaderboardViewController&) {
  rootViewController().dismissModalViewControllerAnimated(true);
  // The lobby comes in only after the dismissal has had kBackDelay (0.5 s) to animate.
  scheduleOnce("onBack", [this](float) { onBack(); }, kBackDelay);
}

// Goes straight to replaceScreen, so unlike leaveByControl no click sound plays and no unused
// textures are purged.
void ScoreScene::onBack() { replaceScreen(ScreenId::Lobby, 0); }

void ScoreScene::onBackLobyScene(MenuItem*) { leaveByControl(ScreenId::Lobby); }

void ScoreScene::showUnavailable() {
  // Without the panel the player would have no way back: the screen offers its own.
  FLOG("no leaderboard view can be made; the scores screen offers the back arrow");
  addChild(backgroundSprite("background_image.png"), 0);
  addChild(spriteAt("board_image.png", engine::Point(240, 160)), 1);
  auto text = engine::LabelTTF::create("Leaderboards are not available", "TrebuchetMS-Italic", 22);
  text->setPosition(240, 165);
  addChild(text, 2);
  addChild(backArrowMenu(screenAction(*this, &ScoreScene::onBackLobyScene)), 2);
}

}  // namespace game
