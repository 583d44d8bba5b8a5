/*
 * Builds the lobby layer: an animated stage background, a translucent drummer, five menu buttons
 * that call member actions, and a bottom bar drawn as sprites but answered by zone tests in the
 * touch handler. It registers itself as the module callbacks' host before it starts the notice
 * module. Every departure hides the notice first, and destruction releases the social-network
 * providers, clears the host only if it is still this lobby, and empties the texture cache.
 */
#include "game/front/LobyScene.h"

#include <cstdio>
#include <string>
#include <vector>

#include "game/front/LobbyRules.h"
#include "game/modules/LobbyModules.h"
#include "game/play/PlayRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/actions.h"
#include "platform/engine/animation.h"
#include "platform/engine/director.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/log.h"

namespace game {

namespace {

using engine::Point;

constexpr const char* kLobbyMusic = "lobby-bg.mp3";

}  // namespace

std::shared_ptr<LobyScene> LobyScene::create() { return initialized(std::make_shared<LobyScene>()); }

LobyScene::~LobyScene() {
  // The like button starts the social-network module again when it is next used.
  modules::releaseSocialNetworks();
  // If a newer lobby has already registered itself as host, its registration is left in place.
  if (snsHost == this) snsHost = nullptr;
  engine::TextureCache::shared().removeAllTextures();
}

bool LobyScene::init() {
  // Set before makeButton starts the notice module, whose ready event shows the button through
  // this host.
  snsHost = this;
  iSize = engine::Director::shared().winSize();
  app = GrulkBandAppDelegate::shared();
  setTouchEnabled(true);
  // The menu sheet is loaded first because makeOption looks its board buttons up by frame name.
  cache = &engine::SpriteFrameCache::shared();
  cache->addSpriteFramesWithFile("loby_scene_menu.plist");
  setBG();
  aniDrumGirl();
  makeButton();
  makeOption();
  return true;
}

void LobyScene::onEnter() {
  engine::Layer::onEnter();
  // The intro's music runs on; coming back from a screen the lobby opened, it starts anew.
  auto& sound = audio::AudioEngine::shared();
  if (!sound.isBackgroundMusicPlaying()) sound.playBackgroundMusic(kLobbyMusic, true);
  modules::prepareServiceMain();
}

void LobyScene::onExit() { engine::Layer::onExit(); }

// ---------------------------------------------------------------- building

void LobyScene::setBG() {
  constexpr int kStage = 1;
  std::vector<std::shared_ptr<engine::SpriteFrame>> frames;
  for (int i = 1; i <= 3; ++i) {
    // Each frame is the whole window-sized rectangle of its own texture, stage 1 images 1 to 3, so
    // the loop cycles three full images at 0.1 s each, 0.3 s a round.
    auto texture = engine::TextureCache::shared().addImage(numberedName("background_image_stage_%d_%d.png", kStage, i));
    frames.push_back(engine::SpriteFrame::create(texture, engine::Rect(0, 0, iSize.width, iSize.height)));
  }
  auto background = engine::Sprite::create(numberedName("background_image_stage_%d_1.png", kStage));
  background->setPosition(iSize.width / 2, iSize.height / 2);
  addChild(background, 0);
  background->runAction(
      engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames, 0.1f))));
}

void LobyScene::aniDrumGirl() {
  cache->addSpriteFramesWithFile("grulk_drum_motion.plist");
  std::vector<std::shared_ptr<engine::SpriteFrame>> frames;
  for (int i = 1; i <= 9; ++i)
    if (auto frame = cache->spriteFrameByName(numberedName("grulk_motion_percussion_ani_%d.png", i))) frames.push_back(frame);
  if (frames.empty()) {
    FLOG("the drum motion frames are missing");
    return;
  }
  auto girl = engine::Sprite::createWithSpriteFrame(frames.front());
  girl->setPosition(iSize.width / 2, iSize.height / 2);
  girl->setScale(0.8f);
  girl->setOpacity(150);
  addChild(girl, 3);
  girl->runAction(engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames, 0.2f))));
}

void LobyScene::makeButton() {
  // The menu callbacks hold the lobby only weakly, so a press after it is gone does nothing.
  std::weak_ptr<LobyScene> weak = std::static_pointer_cast<LobyScene>(shared_from_this());
  auto act = [weak](void (LobyScene::*action)()) {
    return [weak, action](MenuItem*) {
      if (auto self = weak.lock()) ((*self).*action)();
    };
  };
  struct Control {
    const char* normal;
    const char* pressed;
    Point at;
    void (LobyScene::*action)();
  };
  const Control controls[] = {
      {"background_image_classic_button_ani_1.png", "background_image_classic_button_ani_2.png", {95, 258},
       &LobyScene::onClassic},
      {"background_image_arcade_button_ani_1.png", "background_image_arcade_button_ani_2.png", {388, 258},
       &LobyScene::onItem},
      {"fb_like_button.png", "fb_like_button.png", {iSize.width / 2, 300}, &LobyScene::doFBLike},
      {"lumo_icon.png", "lumo_icon.png", {424, 305}, &LobyScene::doLumo},
      {"imgNotice_News.png", "imgNotice_News.png", {30, 309}, &LobyScene::doNotice},
  };
  for (const auto& c : controls) {
    auto item = MenuItemImage::create(c.normal, c.pressed, act(c.action));
    addChild(Menu::createWithItem(item, c.at), 2);
    // Kept by raw pointer and hidden at first; NoticeCallback shows it when the module reports
    // ready or reloaded.
    if (c.action == &LobyScene::doNotice) {
      noticeButton = item.get();
      item->setVisible(false);
    }
  }
  modules::startLobbyNotice();
}

void LobyScene::makeOption() {
  auto option = engine::Sprite::createWithSpriteFrameName("board_button_option.png");
  if (option) {
    // x 88 and 245 are the middles of the options and scores zones' x ranges, 18 to 158 and 175 to
    // 315.
    option->setPosition(88, 37);
    addChild(option, 2);
  }
  // The same condition gates the scores zone in the touch handler, so the drawn bar and the
  // touched zones match.
  if (app && app->currentVersion) {
    if (auto scores = engine::Sprite::createWithSpriteFrameName("board_button_scores.png")) {
      scores->setPosition(245, 37);
      addChild(scores, 2);
    }
  }
}

// ---------------------------------------------------------------- touches and leaving

void LobyScene::touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent*) {
  // Only the first touch counts; an empty set or a null touch is ignored.
  if (touches.empty() || !touches.front()) return;
  switch (lobbyZoneAt(touches.front()->location(), app && app->currentVersion)) {
    case LobbyZone::Options: onOption(); break;
    case LobbyZone::Scores: onScore(); break;
    case LobbyZone::None: break;
  }
}

void LobyScene::leaveFor(ScreenId screen) {
  noticeBtnHide();
  leaveScreen(screen);
}

void LobyScene::onClassic() {
  // Classic and arcade open the same select screen and differ only in classicSelectFlag, true here
  // and false in onItem; without an app the flag keeps its last value.
  if (app) app->classicSelectFlag = true;
  leaveFor(ScreenId::Select);
}

void LobyScene::onItem() {
  if (app) app->classicSelectFlag = false;
  leaveFor(ScreenId::Select);
}

void LobyScene::onOption() { leaveFor(ScreenId::Option); }
void LobyScene::onScore() { leaveFor(ScreenId::Score); }

// ---------------------------------------------------------------- modules

void LobyScene::doFBLike() {
  if (app) app->doFBLike();
}

void LobyScene::doLumo() { modules::openServiceMain(); }

void LobyScene::doNotice() {
  // Hidden while the open is requested, then shown again; that show calls the module's show, which
  // now opens the banner rather than its tab.
  noticeBtnHide();
  modules::requestNoticeOpen();
  noticeBtnShow();
}

void LobyScene::noticeBtnShow() {
  if (!noticeButton) return;
  noticeButton->setVisible(true);
  modules::showNotice();
}

void LobyScene::noticeBtnHide() {
  if (!noticeButton) return;
  noticeButton->setVisible(false);
  modules::hideNotice();
}

void LobyScene::alertPopup_char_message(const char* title, const char* message) {
  // The alert holds the lobby weakly as delegate; a null title or message becomes an empty string.
  std::weak_ptr<ui::AlertViewDelegate> delegate = std::static_pointer_cast<LobyScene>(shared_from_this());
  auto alert = ui::AlertView::create(title ? title : "", message ? message : "", delegate, "OK");
  if (alert) alert->show();
}

}  // namespace game
