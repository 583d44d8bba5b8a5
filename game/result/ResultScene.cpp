/*
 * Builds two screens. ResultScene::init works in a fixed order, because each step reads what the
 * step before it set. It reads the hand-over record, derives the two file names from it, and reads
 * the stored bests for display. It then builds the sprites, buttons and percentage labels, and
 * finally calls scoreDisplay. scoreDisplay runs keepRecords and then draws the rows, the grade and
 * the fireworks through a chain of calls. FailedScene only loads its frames, animations and
 * buttons. Buttons on both screens reach their handlers through a weak pointer and leave with
 * leaveScreen.
 */
#include "game/result/ResultScene.h"

#include <cstdio>

#include "game/records/DocumentFiles.h"
#include "game/records/ResultRecord.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/actions.h"
#include "platform/engine/animation.h"
#include "platform/engine/director.h"
#include "platform/engine/label_bmfont.h"
#include "platform/engine/label_ttf.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/services/leaderboard.h"

namespace game {

namespace {

using engine::Point;

constexpr const char* kFont = "TrebuchetMS-Italic";
constexpr float kFontSize = 22;

audio::AudioEngine& sound() { return audio::AudioEngine::shared(); }

// The %4d field right-aligns the number in four columns. For example, 7 becomes "   7%" and 100
// becomes " 100%". 24 bytes hold any int32 with its sign and the percent sign.
std::string percentText(int32_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%4d%%", value);
  return text;
}

// A sprite that loops through frames of the shared cache named by `pattern` with the numbers
// first..last, `delay` seconds each.
std::shared_ptr<engine::Sprite> loopingFrames(const char* pattern, int first, int last, float delay) {
  // Names missing from the frame cache are skipped. If every name is missing, the sprite is still
  // made from the first name but runs no animation.
  std::vector<std::shared_ptr<engine::SpriteFrame>> frames;
  char name[64];
  for (int i = first; i <= last; ++i) {
    std::snprintf(name, sizeof name, pattern, i);
    if (auto frame = engine::SpriteFrameCache::shared().spriteFrameByName(name)) frames.push_back(frame);
  }
  // The sprite is created on the first frame, so it shows that frame before the first animation
  // tick.
  std::snprintf(name, sizeof name, pattern, first);
  auto sprite = engine::Sprite::createWithSpriteFrameName(name);
  if (!frames.empty())
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames, delay))));
  return sprite;
}

std::shared_ptr<engine::Sprite> cornerSprite(std::shared_ptr<engine::Sprite> sprite, Point at) {
  // The anchor (0, 0) makes `at` the sprite's lower-left corner instead of its centre.
  sprite->setAnchorPoint(Point(0, 0));
  sprite->setPosition(at);
  return sprite;
}

// The three buttons of both screens: home, retry, new song.
struct ButtonRow {
  const char* normal;
  const char* pressed;
  float x;
};
// The row order must match the handler array in addButtons: index 0 leads to the lobby, 1 to
// retry, 2 to song select.
constexpr ButtonRow kButtons[] = {
    {"board_button_home.png", "board_button_home_ani_1.png", 88},
    {"board_button_retry.png", "board_button_retry_ani_1.png", 245},
    {"board_button_newsong.png", "board_button_newsong_ani_1.png", 400},
};

template <typename S>
std::vector<std::shared_ptr<MenuItem>> addButtons(S& screen) {
  // shared_from_this requires that a shared_ptr already owns the screen, which create() ensures
  // before init. The weak pointer keeps the buttons' callbacks from keeping the screen alive.
  std::weak_ptr<S> weak = std::static_pointer_cast<S>(screen.shared_from_this());
  using Handler = void (S::*)(MenuItem*);
  const Handler handlers[] = {&S::onBackLobyScene, &S::onSurvival, &S::onBackSelectScene};
  std::vector<std::shared_ptr<MenuItem>> items;
  for (size_t i = 0; i < 3; ++i) {
    Handler handler = handlers[i];
    // Once the screen is gone, lock() fails and a late tap does nothing.
    auto item = MenuItemImage::create(kButtons[i].normal, kButtons[i].pressed, [weak, handler](MenuItem* sender) {
      if (auto self = weak.lock()) ((*self).*handler)(sender);
    });
    // Each button sits in its own menu at z-order 2, all three at y 37.
    screen.addChild(Menu::createWithItem(item, Point(kButtons[i].x, 37)), 2);
    items.push_back(item);
  }
  return items;
}

// Every button of both screens leaves the same way.
void leaveFor(ScreenId next) { leaveScreen(next); }

}  // namespace

// ---------------------------------------------------------------- result screen

std::shared_ptr<ResultScene> ResultScene::create() { return initialized(std::make_shared<ResultScene>()); }

// This empties the entire texture cache, not only this screen's textures, so the next screen loads
// its own again.
ResultScene::~ResultScene() { engine::TextureCache::shared().removeAllTextures(); }

bool ResultScene::init() {
  app = GrulkBandAppDelegate::shared();
  if (!app) {
    FLOG("the result screen needs the application delegate");
    return false;
  }
  // The order matters: getSongTitle reads resultDataDic, and openDB_LastScore reads the file names
  // that getSongTitle sets.
  openDB_Calculator();
  getSongTitle();
  openDB_LastScore();
  iSize = engine::Director::shared().winSize();
  cache = &engine::SpriteFrameCache::shared();
  cache->addSpriteFramesWithFile("result_scene.plist");
  addChild(cornerSprite(engine::Sprite::create("background_image.png"), Point(0, 0)), 0);
  addChild(cornerSprite(engine::Sprite::createWithSpriteFrameName("score_image.png"), Point(185, 260)), 3);
  makeButton();
  aniDrumGirl();
  // calculator must come before scoreDisplay, whose display chain adds the five labels and draws
  // judgmentStr.
  calculator();
  scoreDisplay();
  app->checkedReviewButton = false;
  // The play counter is raised once for each result screen built. A counter that could not be read
  // stays as it was, and the return value is dropped.
  writeEXE();
  return true;
}

void ResultScene::onEnter() {
  engine::Scene::onEnter();
  // The win music starts one second after the screen enters, and plays once without looping.
  scheduleOnce("onBG", [this](float) { onBG(); }, 1.0f);
}

void ResultScene::onExit() { engine::Scene::onExit(); }

void ResultScene::onBG() { sound().playBackgroundMusic("Win.mp3", false); }

void ResultScene::openDB_Calculator() {
  auto record = readResultRecord();
  if (!record) FLOG("no play result record; the result shows an empty play");
  // Without a record the dictionary is empty. Every field then reads as 0 or empty, and both file
  // names end up empty.
  resultDataDic = record ? resultRecordDictionary(*record) : foundation::Dictionary{};
}

void ResultScene::getSongTitle() {
  foundation::Value record(resultDataDic);
  // A refused name becomes the empty string, which openDB_LastScore and the display treat as "no
  // record".
  songs_High_Info = bestGradeFileName(record["songtitle"].stringValue()).value_or("");
  song_High_Score = bestScoreFileName(record["songname"].stringValue()).value_or("");
}

void ResultScene::openDB_LastScore() {
  // Only shown: a file that could not be read shows as none, and keepRecords leaves it alone.
  auto record = [](const std::string& name) {
    // An empty name is never passed to the reader. Both an unreadable file and a missing one show
    // as an empty dictionary.
    return name.empty() ? foundation::Dictionary{} : readDocumentDictionary(name).value_or(foundation::Dictionary{});
  };
  songs_High_Info_Dic = record(songs_High_Info);
  song_High_Score_Dic = record(song_High_Score);
}

void ResultScene::calculator() {
  // Worked example: with 3 notes split 1/1/1 over perfect, good and poor, each is 33. The sum is
  // 99, so PERFECT absorbs the missing 1 and becomes 34.
  JudgmentPercentages p = judgmentPercentages(playResultFromDictionary(resultDataDic));
  sPerfect = engine::LabelTTF::create(percentText(p.perfect), kFont, kFontSize);
  sGood = engine::LabelTTF::create(percentText(p.good), kFont, kFontSize);
  sPoor = engine::LabelTTF::create(percentText(p.poor), kFont, kFontSize);
  sMiss = engine::LabelTTF::create(percentText(p.miss), kFont, kFontSize);
  sCombo = engine::LabelTTF::create(percentText(p.combo), kFont, kFontSize);
  // The grade follows the combo percentage alone. For example, 96 gives the A image.
  judgmentStr = gradeImageForCombo(p.combo);
}

void ResultScene::scoreDisplay() {
  char score[16];
  std::snprintf(score, sizeof score, "%d", foundation::Value(resultDataDic)["totalScore"].intValue());
  sTotalScore = engine::LabelBMFont::create(score, "ScoreFont.fnt");
  if (sTotalScore) {
    if (sTotalScore->texture()) sTotalScore->texture()->setAliasTexParameters();
    sTotalScore->setPosition(250, 235);
    addChild(sTotalScore, 4);
  }
  // The best grade and the best score (with the totals and leaderboards behind it).
  outcome = keepRecords(resultDataDic, app->nowSongNumber, app->currentVersion,
                        [this](const std::string& category, int64_t value) { reportScore_forCategory(value, category); });
  // These replace the dictionaries read in openDB_LastScore with the state after this play's
  // update.
  songs_High_Info_Dic = outcome.songs_High_Info_Dic;
  song_High_Score_Dic = outcome.song_High_Score_Dic;
  if (outcome.newRecord) {
    auto label = engine::LabelTTF::create("New Record!!", kFont, kFontSize);
    label->setColor(engine::Color3B{255, 0, 0});
    label->setAnchorPoint(Point(0, 0));
    label->setPosition(40, 230);
    addChild(label, 4);
  }
  displayPerfect();
}

void ResultScene::displayStep(const char* caption, float y, const std::shared_ptr<engine::LabelTTF>& value) {
  // Each row puts its caption at x 190 and its yellow value at x 270 on the same baseline. A null
  // value leaves the caption alone.
  auto label = engine::LabelTTF::create(caption, kFont, kFontSize);
  label->setAnchorPoint(Point(0, 0));
  label->setPosition(190, y);
  addChild(label, 4);
  if (!value) return;
  value->setAnchorPoint(Point(0, 0));
  value->setPosition(270, y);
  value->setColor(engine::Color3B{255, 255, 0});
  addChild(value, 4);
}

void ResultScene::displayPerfect() {
  // The rows chain: each display step calls the next, 20 points lower, from 190 down to 110, then
  // rankDisplay. Calling any one step draws all the rows after it.
  displayStep("Perfect", 190, sPerfect);
  displayGood();
}

void ResultScene::displayGood() {
  displayStep("Good", 170, sGood);
  displayPoor();
}

void ResultScene::displayPoor() {
  displayStep("Poor", 150, sPoor);
  displayMiss();
}

void ResultScene::displayMiss() {
  displayStep("Miss", 130, sMiss);
  displayCombo();
}

void ResultScene::displayCombo() {
  displayStep("Combo", 110, sCombo);
  rankDisplay();
}

void ResultScene::rankDisplay() {
  auto grade = engine::Sprite::create(judgmentStr);
  grade->setPosition(90, 180);
  addChild(grade, 3);
  onFireWorks();
}

void ResultScene::onFireWorks() {
  // judgmentStr is a std::string, so these compare by content. Only SA and A get fireworks.
  if (judgmentStr != kGradeSA && judgmentStr != kGradeA) return;
  happyParticle1();
  // The second burst follows 1.35 s later at a full sprite width from the left, the first at half
  // of one.
  scheduleOnce("happyParticle2", [this](float) { happyParticle2(); }, 1.35f);
}

void ResultScene::happyParticle1() { happyParticle(0.5f); }
void ResultScene::happyParticle2() { happyParticle(1.0f); }

void ResultScene::happyParticle(float widthShare) {
  std::vector<std::shared_ptr<engine::SpriteFrame>> frames;
  char name[40];
  // Images that do not load are skipped. Each frame takes a 256x256 rect whose y depends on the
  // window height.
  for (int i = 1; i <= 27; ++i) {
    std::snprintf(name, sizeof name, "fireworks_image_%d.png", i);
    if (auto texture = engine::TextureCache::shared().addImage(name))
      frames.push_back(engine::SpriteFrame::create(texture, engine::Rect(0, iSize.height - 256, 256, 256)));
  }
  auto sprite = engine::Sprite::create("fireworks_image_1.png");
  // The x position is a share of the sprite's own width, not of the window.
  sprite->setPosition(sprite->contentSize().width * widthShare, iSize.height - 128);
  addChild(sprite, 2);
  if (!frames.empty())
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames, 0.1f))));
  // The sound plays once per burst, so an SA or A grade plays it twice.
  sound().playEffect("firefire.wav");
}

void ResultScene::aniDrumGirl() {
  auto girl = loopingFrames("grulk_motion_cry_ani_%d.png", 1, 2, 0.2f);
  girl->setPosition(390, iSize.height / 2);
  addChild(girl, 1);
}

void ResultScene::makeButton() { addButtons(*this); }

void ResultScene::onBackLobyScene(MenuItem*) { leaveFor(ScreenId::Lobby); }
// "Survival" is the retry button: it starts the play screen again.
void ResultScene::onSurvival(MenuItem*) { leaveFor(ScreenId::Play); }
void ResultScene::onBackSelectScene(MenuItem*) { leaveFor(ScreenId::Select); }

void ResultScene::writeEXE() { incrementPlayCounter(); }

void ResultScene::reportScore_forCategory(int64_t score, const std::string& category) {
  // The outcome of a report is not examined: a failed one is neither retried nor shown.
  services::Leaderboard::reportScore(category, score);
}

// ---------------------------------------------------------------- failure screen

std::shared_ptr<FailedScene> FailedScene::create() { return initialized(std::make_shared<FailedScene>()); }

FailedScene::~FailedScene() { engine::TextureCache::shared().removeAllTextures(); }

bool FailedScene::init() {
  iSize = engine::Director::shared().winSize();
  app = GrulkBandAppDelegate::shared();
  cache = &engine::SpriteFrameCache::shared();
  // The failure frames must be cached before shakeImageLabel looks up failed_image_2 and
  // failed_image_3. aniDrumGirl loads its own sheet.
  cache->addSpriteFramesWithFile("failed_scene.plist");
  addChild(cornerSprite(engine::Sprite::create("background_image.png"), Point(0, 0)), 0);
  aniDrumGirl();
  shakeImageLabel();
  makeButton();
  return true;
}

void FailedScene::onEnter() {
  engine::Scene::onEnter();
  scheduleOnce("onBG", [this](float) { onBG(); }, 1.0f);
}

void FailedScene::onExit() { engine::Scene::onExit(); }

void FailedScene::onBG() { sound().playBackgroundMusic("Failed.mp3", false); }

void FailedScene::aniDrumGirl() {
  cache->addSpriteFramesWithFile("grulk_drum_motion.plist");
  auto drummer = loopingFrames("grulk_motion_percussion_ani_%d.png", 1, 9, 0.3f);
  drummer->setPosition(iSize.width / 2, iSize.height / 2);
  addChild(drummer, 1);
}

void FailedScene::shakeImageLabel() {
  auto shaking = loopingFrames("failed_image_%d.png", 2, 3, 0.3f);
  shaking->setPosition(240, 120);
  addChild(shaking, 1);
}

void FailedScene::makeButton() {
  auto items = addButtons(*this);
  // The items come back in kButtons order: home, retry, new song.
  homeButton = items[0];
  retryButton = items[1];
  newsongButton = items[2];
}

void FailedScene::onBackLobyScene(MenuItem*) { leaveFor(ScreenId::Lobby); }
void FailedScene::onSurvival(MenuItem*) { leaveFor(ScreenId::Play); }
void FailedScene::onBackSelectScene(MenuItem*) { leaveFor(ScreenId::Select); }

}  // namespace game
