/*
 * Runs the song-select screen: a layer that loads the mode's song list and the unlock file and
 * draws a three-slab carousel of song titles. It also shows the centre song's best grade, artist
 * and difficulty skulls, then leaves for the play or the lobby. The state that outlives the screen
 * (nowSongNumber, levelFlag, classicSelectFlag, checkedReviewButton) lives on the application
 * delegate, which init must find first. Switching difficulty recomputes the grade and the bonus
 * locks, writes the locks back and rebuilds the carousel. A drag slides the sprites for
 * kSlideSeconds, with callbacks that swap in the centre title and clear the one leaving. Starting
 * a song checks the locks and writes the hand-over file before the screen changes.
 */
#include "game/select/SelectScene.h"

#include "game/records/DocumentFiles.h"
#include "game/result/ResultRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "platform/audio/audio_engine.h"
#include "platform/device/url_opener.h"
#include "platform/engine/actions.h"
#include "platform/engine/director.h"
#include "platform/engine/label_ttf.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/strings.h"

namespace game {

namespace {

using engine::Point;

// Played on a difficulty switch made by touch and on a start.
constexpr const char* kMenuEffect = "menu-select-effect.mp3";
constexpr float kSlideSeconds = 0.5f;

// Places of the carousel at rest.
constexpr Point kSlabLeft{-40, 160}, kSlabCentre{240, 160}, kSlabRight{520, 160};
// Each title sits 2 points right of its slab and 12 points above it.
constexpr Point kTitleLeft{-38, 172}, kTitleCentre{242, 172}, kTitleRight{522, 172};

// One slide: where each slab and title starts and ends.
struct SlidePlaces {
  // Each pair is a MoveTo's [start, end]; "gone" is the slab and title leaving the screen.
  Point centreSlab[2], leftSlab[2], rightSlab[2], goneSlab[2];
  Point centreTitle[2], leftTitle[2], rightTitle[2], goneTitle[2];
};
// A turn to the next song: everything moves 280 points left. The incoming right pair starts off
// screen at x = 800, and the old left pair ends at x = -320.
constexpr SlidePlaces kNextSlide{
    {{520, 160}, {240, 160}}, {{240, 160}, {-40, 160}}, {{800, 160}, {520, 160}}, {{-40, 160}, {-320, 160}},
    {{522, 172}, {242, 172}}, {{242, 172}, {-38, 172}}, {{800, 172}, {522, 172}}, {{-38, 172}, {-320, 172}},
};
// The mirror image: everything moves 280 points right. The incoming left pair starts at x = -320,
// and the old right pair ends at x = 800.
constexpr SlidePlaces kPreviousSlide{
    {{-40, 160}, {240, 160}}, {{-320, 160}, {-40, 160}}, {{240, 160}, {520, 160}}, {{520, 160}, {800, 160}},
    {{-38, 172}, {242, 172}}, {{-320, 172}, {-38, 172}}, {{242, 172}, {522, 172}}, {{522, 172}, {800, 172}},
};

audio::AudioEngine& sound() { return audio::AudioEngine::shared(); }

// The position is set only when the frame was found in the cache; a null sprite is returned as it
// is.
std::shared_ptr<engine::Sprite> frameSprite(const std::string& name, Point at) {
  auto sprite = engine::Sprite::createWithSpriteFrameName(name);
  if (sprite) sprite->setPosition(at);
  return sprite;
}

}  // namespace

std::shared_ptr<SelectScene> SelectScene::create() { return initialized(std::make_shared<SelectScene>()); }

// Clears the whole texture cache, not only this screen's textures.
SelectScene::~SelectScene() { engine::TextureCache::shared().removeAllTextures(); }

// The order matters. The delegate comes first because openDB, openCheckLock and the song number
// read it. songNumber must exist before songWithin. The mode call runs onJudgment, checkOpenLock
// (which builds the carousel) and musicInfoText, so it follows the background and the buttons.
// checkAlert follows the mode call so that this pass's "yes" marks can be announced.
bool SelectScene::init() {
  app = GrulkBandAppDelegate::shared();
  if (!app) {
    FLOG("song select needs the application delegate");
    return false;
  }
  // Both pointers name the same shared frame cache; the two frame files are loaded into it.
  cacheSel = cacheTomb = &engine::SpriteFrameCache::shared();
  cacheSel->addSpriteFramesWithFile("select_scene.plist");
  cacheTomb->addSpriteFramesWithFile("select_tomb.plist");
  openDB();
  openCheckLock();
  // The last index, not the count: 13 songs give 12, and an empty list gives -1.
  songNumber = lastSongIndex(songDataArr);
  // The song number outlives the screen and the mode; one beyond this list takes the first song.
  app->nowSongNumber = songWithin(app->nowSongNumber, songNumber);
  // The window size, used to centre the background and the artist label.
  iSize = engine::Director::shared().winSize();
  setTouchEnabled(true);

  auto background = engine::Sprite::create("background_image.png");
  background->setPosition(iSize.width / 2, iSize.height / 2);
  background->setOpacity(160);
  addChild(background, 0);
  addChild(frameSprite("stone_image.png", Point(240, 88)), 1);
  addChild(frameSprite("console_song.png", Point(240, 34.5f)), 1);
  makeButton();

  // A nonzero levelFlag restores advanced mode. casualImg and advancedImg are still null on this
  // first call, so no effect sound plays while the screen is built.
  if (app->levelFlag != 0)
    advancedMode();
  else
    casualMode();
  onSelectStage();
  checkAlert();
  // The review check runs only while the delegate's flag is unset; only a tap on one of this
  // screen's alerts sets it.
  if (!app->checkedReviewButton) readEXE();
  // The mode call already drew the text; this call replaces it.
  musicInfoText();
  return true;
}

void SelectScene::onEnter() {
  engine::Layer::onEnter();
  // The centre song's sample starts when the layer enters, not in init; a song without a sample
  // plays nothing new.
  playSample(centreSong());
}

void SelectScene::onExit() { engine::Layer::onExit(); }

// ---------------------------------------------------------------- files

void SelectScene::openDB() { songDataArr = loadSongList(app->classicSelectFlag); }

// checkLockUnread is true whenever no dictionary came back. It then blocks both writing the file
// and announcing unlocks, and the scene works on an empty dictionary.
void SelectScene::openCheckLock() {
  auto read = readDocumentDictionary(kCheckLockFile);
  checkLockUnread = !read;
  checkLock_Dic = read.value_or(foundation::Dictionary{});
}

// Written by the writer thread: the screen is being built in this frame.
void SelectScene::closeCheckLock() {
  if (checkLockUnread) return;  // the announcements it holds would be lost
  writeDocumentDictionaryLater(kCheckLockFile, checkLock_Dic);
}

std::string SelectScene::dataFilePath() {
  // Empty when the documents folder has no path for the hand-over file.
  auto path = foundation::paths::documentPath(kHandOverFile);
  return path ? path->string() : std::string();
}

bool SelectScene::closeDB() {
  // Stores the chosen song's record for the delegate's current difficulty in songDataDic before
  // handing it on; a missing song yields null, which writeSelectSong refuses.
  songDataDic = levelRecordOf(songDataArr, centreSong(), app->levelFlag);
  return writeSelectSong(songDataDic);
}

// ---------------------------------------------------------------- layout

void SelectScene::makeButton() {
  // The menu callbacks hold the scene weakly, so they neither keep it alive nor call into it once
  // it is gone. shared_from_this needs the scene to be owned by a shared_ptr, as create arranges.
  std::weak_ptr<SelectScene> weak = std::static_pointer_cast<SelectScene>(shared_from_this());
  auto home = MenuItemImage::create("console_button_home.png", "console_button_home_ani_1.png", [weak](MenuItem*) {
    if (auto self = weak.lock()) self->onBackLobyScene();
  });
  auto start = MenuItemImage::create("console_button_start.png", "console_button_start_ani_1.png", [weak](MenuItem*) {
    if (auto self = weak.lock()) self->onStage();
  });
  // Home sits at the left end of the console bar and start at the right.
  lobyMenu = Menu::createWithItem(home, Point(48.5f, 34.5f));
  startMenu = Menu::createWithItem(start, Point(433, 34.5f));
  addChild(lobyMenu, 2);
  addChild(startMenu, 2);
}

// A marker on the stone shows the mode: one frame and place for classic select, another for item
// select.
void SelectScene::onSelectStage() {
  if (app->classicSelectFlag) {
    auto marker = frameSprite("tombstone_button_single_survival.png", Point(90, 125));
    marker->setRotation(45);
    marker->setScale(0.7f);
    addChild(marker, 0);
  } else {
    auto marker = frameSprite("tombstone_button_multi_hostgame.png", Point(370, 130));
    marker->setRotation(50);
    marker->setScale(0.7f);
    addChild(marker, 0);
  }
}

// The effect sounds only when the boards already exist, that is on a touch, not during init. Both
// boards are rebuilt, with the casual board lit ("_1"). levelFlag is set to 0 before onJudgment
// and checkOpenLock, which both read it.
void SelectScene::casualMode() {
  if (casualImg) {
    removeChild(casualImg);
    sound().playEffect(kMenuEffect);
  }
  if (advancedImg) removeChild(advancedImg);
  casualImg = frameSprite("board_button_casual_1.png", Point(137, 290));
  advancedImg = frameSprite("board_button_advanced.png", Point(341, 293));
  addChild(casualImg, 2);
  addChild(advancedImg, 2);
  app->levelFlag = 0;
  onJudgment();
  checkOpenLock();
  musicInfoText();
}

// The mirror of casualMode: the advanced board is lit and levelFlag becomes 1 before the grade and
// the locks are recomputed.
void SelectScene::advancedMode() {
  if (advancedImg) {
    removeChild(advancedImg);
    sound().playEffect(kMenuEffect);
  }
  if (casualImg) removeChild(casualImg);
  casualImg = frameSprite("board_button_casual.png", Point(137, 290));
  advancedImg = frameSprite("board_button_advanced_1.png", Point(341, 293));
  addChild(casualImg, 2);
  addChild(advancedImg, 2);
  app->levelFlag = 1;
  onJudgment();
  checkOpenLock();
  musicInfoText();
}

// ---------------------------------------------------------------- the carousel

int32_t SelectScene::centreSong() const { return songWithin(app->nowSongNumber, songNumber); }

// Bounds-checked access: an index outside the list gives the null value instead of reading past
// the array.
const foundation::Value& SelectScene::song(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= songDataArr.size()) return foundation::Value::null();
  return songDataArr[index];
}

// The frame named by the entry's "song_images"[key], key being one of the title keys; null for a
// missing or non-dictionary entry.
std::shared_ptr<engine::Sprite> SelectScene::titleSprite(int32_t index, const std::string& key) const {
  const foundation::Value& entry = song(index);
  if (!entry.isDictionary()) return nullptr;
  return engine::Sprite::createWithSpriteFrameName(entry["song_images"][key].stringValue());
}

// Loops the sample; an entry without one leaves the current music playing.
void SelectScene::playSample(int32_t index) const {
  std::string sample = song(index)["song_sample"].stringValue();
  if (!sample.empty()) sound().playBackgroundMusic(sample, true);
}

// Removes and resets the six resting sprites; the gone slab and title are not in this list, and
// onDeleteGoneTomb clears them.
void SelectScene::removeCarousel() {
  for (auto* s : {&tombTitleNew, &tombLeftTemp, &tombRightTemp, &songTitleNew, &songTitleLeft, &songTitleRight}) {
    if (*s) removeChild(*s);
    s->reset();
  }
}

// Builds the carousel at rest. Example: with 13 songs and centre 0, the left slab shows 12 and the
// right one shows 1. An empty list draws nothing after the old sprites are cleared.
void SelectScene::tombStone() {
  removeCarousel();
  if (songNumber < 0) return;
  int32_t n = centreSong();
  int32_t left = previousSong(n, songNumber), right = nextSong(n, songNumber);
  tombLeftTemp = frameSprite("tombstone_titlesong.png", kSlabLeft);
  tombTitleNew = frameSprite("tombstone_titlesong.png", kSlabCentre);
  tombRightTemp = frameSprite("tombstone_titlesong.png", kSlabRight);
  for (auto& slab : {tombLeftTemp, tombTitleNew, tombRightTemp}) addChild(slab, 3);
  // The centre gets the pop key and the sides the side key, so only the centre can show
  // select_yes.
  selectNew = checkLockPop(n);
  selectLeft = checkLockAround(left);
  selectRight = checkLockAround(right);
  songTitleNew = titleSprite(n, selectNew);
  songTitleLeft = titleSprite(left, selectLeft);
  songTitleRight = titleSprite(right, selectRight);
  const std::pair<std::shared_ptr<engine::Sprite>*, Point> titles[] = {
      {&songTitleLeft, kTitleLeft}, {&songTitleNew, kTitleCentre}, {&songTitleRight, kTitleRight}};
  // A title without art is skipped; its slab is still drawn.
  for (auto& [title, place] : titles) {
    if (!*title) continue;
    (*title)->setPosition(place);
    addChild(*title, 4);
  }
}

void SelectScene::leftMoveTomb() { turn(+1); }
void SelectScene::rightMoveTomb() { turn(-1); }

// A direction of +1 turns to the next song and -1 to the previous one. songTitleGone stays set
// until onDeleteGoneTomb runs at the end of a slide, so a turn asked for during a slide does
// nothing.
void SelectScene::turn(int32_t direction) {
  if (songTitleGone || songNumber < 0) return;
  if (judgmentSprite) {
    removeChild(judgmentSprite);
    judgmentSprite.reset();
  }
  // Example, centre 5 and direction +1: n = 6, left 5, right 7, and gone = 6 - 2 = 4, the old left
  // song leaving. With direction -1: n = 4, left 3, right 5, and gone 6.
  int32_t n = wrapSong(centreSong(), direction, songNumber);
  app->nowSongNumber = n;
  int32_t left = wrapSong(n, -1, songNumber), right = wrapSong(n, 1, songNumber);
  int32_t gone = wrapSong(n, -2 * direction, songNumber);
  // While it slides, the centre uses the side key too; onPopTomb swaps in the pop key when it
  // arrives.
  selectNew = checkLockAround(n);
  selectLeft = checkLockAround(left);
  selectRight = checkLockAround(right);
  selectGone = checkLockAround(gone);
  playSample(n);

  removeCarousel();
  const SlidePlaces& places = direction > 0 ? kNextSlide : kPreviousSlide;
  std::weak_ptr<SelectScene> weak = std::static_pointer_cast<SelectScene>(shared_from_this());
  // Places a sprite at its start, adds it at depth z, then runs the 0.5-second move followed by
  // any callbacks, in order. A null sprite (no art) is skipped.
  auto slide = [this](const std::shared_ptr<engine::Sprite>& sprite, const Point (&path)[2], int z,
                      std::shared_ptr<engine::FiniteTimeAction> then = nullptr,
                      std::shared_ptr<engine::FiniteTimeAction> andThen = nullptr) {
    if (!sprite) return;
    sprite->setPosition(path[0]);
    addChild(sprite, z);
    engine::FiniteActions steps{engine::MoveTo::create(kSlideSeconds, path[1])};
    if (then) steps.push_back(then);
    if (andThen) steps.push_back(andThen);
    sprite->runAction(engine::Sequence::create(std::move(steps)));
  };
  // Attached to both the gone slab and the gone title; whichever finishes second finds
  // songTitleGone reset and returns at once.
  auto deleteGone = [weak] {
    if (auto self = weak.lock()) self->onDeleteGoneTomb();
  };

  tombTitleNew = engine::Sprite::createWithSpriteFrameName("tombstone_titlesong.png");
  tombLeftTemp = engine::Sprite::createWithSpriteFrameName("tombstone_titlesong.png");
  tombRightTemp = engine::Sprite::createWithSpriteFrameName("tombstone_titlesong.png");
  tombTitleGone = engine::Sprite::createWithSpriteFrameName("tombstone_titlesong.png");
  songTitleNew = titleSprite(n, selectNew);
  songTitleLeft = titleSprite(left, selectLeft);
  songTitleRight = titleSprite(right, selectRight);
  songTitleGone = titleSprite(gone, selectGone);
  // The empty placeholder keeps songTitleGone set, so the in-slide guard holds and
  // onDeleteGoneTomb still clears the gone slab.
  if (!songTitleGone) songTitleGone = std::make_shared<engine::Sprite>();  // the slide runs even without art

  slide(tombTitleNew, places.centreSlab, 3);
  slide(tombLeftTemp, places.leftSlab, 3);
  slide(tombRightTemp, places.rightSlab, 3);
  slide(tombTitleGone, places.goneSlab, 3, engine::CallFunc::create(deleteGone));
  // Once the centre title arrives, it is redrawn with its pop key and the new song's grade
  // appears.
  slide(songTitleNew, places.centreTitle, 4, engine::CallFunc::create([weak] {
          if (auto self = weak.lock()) self->onPopTomb();
        }),
        engine::CallFunc::create([weak] {
          if (auto self = weak.lock()) self->onJudgment();
        }));
  slide(songTitleLeft, places.leftTitle, 4);
  slide(songTitleRight, places.rightTitle, 4);
  slide(songTitleGone, places.goneTitle, 4, engine::CallFunc::create(deleteGone));
  sound().playEffect("Slide_Songs.mp3");
}

// Clearing songTitleGone here is what lets the next turn start.
void SelectScene::onDeleteGoneTomb() {
  if (!songTitleGone) return;
  removeChild(songTitleGone);
  if (tombTitleGone) removeChild(tombTitleGone);
  songTitleGone.reset();
  tombTitleGone.reset();
}

// Also redraws the artist and the skulls for the song now at the centre.
void SelectScene::onPopTomb() {
  int32_t n = centreSong();
  if (songTitleNew) removeChild(songTitleNew);
  selectNew = checkLockPop(n);
  songTitleNew = titleSprite(n, selectNew);
  if (songTitleNew) {
    songTitleNew->setPosition(kTitleCentre);
    addChild(songTitleNew, 4);
  }
  musicInfoText();
}

// ---------------------------------------------------------------- grades and locks

std::string SelectScene::returnJudgment(int32_t index) const {
  return game::returnJudgment(songDataArr, index, app->levelFlag);
}

// The grade string is used directly as the image file for the grade sprite, placed at (137, 200);
// a song with no grade shows none.
void SelectScene::onJudgment() {
  if (judgmentSprite) {
    removeChild(judgmentSprite);
    judgmentSprite.reset();
  }
  std::string grade = returnJudgment(centreSong());
  if (grade.empty()) return;
  judgmentSprite = engine::Sprite::create(grade);
  judgmentSprite->setPosition(137, 200);
  judgmentSprite->setScale(0.7f);
  addChild(judgmentSprite, 5);
}

// The member flags are copied from the fresh locks because onStage and locks() read them. The
// "yes" marks are stored and written back (unless the file was unread), then the carousel is
// rebuilt with the new title keys.
void SelectScene::checkOpenLock() {
  BonusLocks open = openLocks(songDataArr, app->levelFlag);
  red_Open = open.red_Open;
  green_Open = open.green_Open;
  black_Open = open.black_Open;
  markOpenLocks(checkLock_Dic, open, app->classicSelectFlag, app->levelFlag);
  closeCheckLock();
  tombStone();
}

const char* SelectScene::checkLockPop(int32_t index) const { return game::checkLockPop(index, locks()); }

const char* SelectScene::checkLockAround(int32_t index) const { return game::checkLockAround(index, locks()); }

// Shows one generic unlock alert for each bonus newly announced. Example: red and green newly
// opened in casual classic mode set "red10" + "1" and "green10" + "1" to "finish" and show two
// alerts.
void SelectScene::checkAlert() {
  // Announcements already made cannot be told from new ones.
  if (checkLockUnread) return;
  // The count is taken once; takeAnnouncements has already stored the "finish" marks that
  // closeCheckLock then writes.
  for (size_t i = 0, count = takeAnnouncements(checkLock_Dic, app->classicSelectFlag, app->levelFlag).size();
       i < count; ++i)
    onAlertOK();
  closeCheckLock();
}

// Drops the old label and skulls first. The skull count comes from "song_difficulty_hard" in
// advanced mode, otherwise "song_difficulty"; 3 gives "console_headbone03.png", and 0 draws no
// skulls.
void SelectScene::musicInfoText() {
  if (artistLabel) {
    removeChild(artistLabel);
    if (spriteForSkull) removeChild(spriteForSkull);
    artistLabel.reset();
    spriteForSkull.reset();
  }
  const foundation::Value& entry = song(centreSong());
  artistLabel = engine::LabelTTF::create(entry["song_artist"].stringValue(), "TrebuchetMS-Italic", 22);
  // A label that could not be made also leaves the skulls undrawn.
  if (!artistLabel) return;
  artistLabel->setColor(engine::Color3B{255, 215, 0});
  artistLabel->setPosition(iSize.width / 2, 49);
  addChild(artistLabel, 5);
  int32_t skulls = entry[app->levelFlag != 0 ? "song_difficulty_hard" : "song_difficulty"].intValue();
  if (skulls == 0) return;
  char frame[48];
  std::snprintf(frame, sizeof frame, "console_headbone0%d.png", skulls);
  spriteForSkull = frameSprite(frame, Point(iSize.width / 2, 20));
  spriteForSkull->setScale(1.2f);
  addChild(spriteForSkull, 5);
}

// ---------------------------------------------------------------- touches

bool SelectScene::insideBoard(const std::shared_ptr<engine::Sprite>& board, engine::Point p) const {
  // Treats the board's position as its centre and tests p strictly within half its content size in
  // each axis.
  if (!board) return false;
  Point c = board->position();
  engine::Size s = board->contentSize();
  return p.x > c.x - s.width / 2 && p.x < c.x + s.width / 2 && p.y > c.y - s.height / 2 && p.y < c.y + s.height / 2;
}

// Stores the touch-down point, which the move and end handlers both measure from; a touch on
// either board switches the difficulty.
void SelectScene::touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) {
  if (touches.empty()) return;
  userTouchLocation = touches.front()->location();
  if (insideBoard(casualImg, userTouchLocation)) casualMode();
  if (insideBoard(advancedImg, userTouchLocation)) advancedMode();
}

// Each move is measured from the touch-down point, which stays unchanged. A long drag therefore
// keeps asking to turn, but the in-slide guard drops those requests until the current slide ends.
void SelectScene::touchesMoved_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) {
  if (touches.empty()) return;
  int32_t turnTo = dragTurn(userTouchLocation.x, touches.front()->location().x);
  if (turnTo > 0) leftMoveTomb();
  if (turnTo < 0) rightMoveTomb();
}

// Judged by where the touch went down, not where it ended, against the centre title's current
// position.
void SelectScene::touchesEnded_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) {
  if (!songTitleNew) return;
  Point title = songTitleNew->position();
  if (touchStartsSong(userTouchLocation.x, userTouchLocation.y, title.x, title.y)) onStage();
}

// ---------------------------------------------------------------- leaving

void SelectScene::onStage() {
  // A closed bonus song shows its colour's alert and stays on this screen; any other song writes
  // the hand-over file and moves to play.
  sound().playEffect(kMenuEffect);
  int32_t n = centreSong();
  struct Locked {
    int32_t song;
    bool open;
    void (SelectScene::*alert)();
  };
  const Locked locked[] = {{kRedSong, red_Open, &SelectScene::onAlertRed},
                           {kGreenSong, green_Open, &SelectScene::onAlertGreen},
                           {kBlackSong, black_Open, &SelectScene::onAlertBlack}};
  for (const auto& l : locked) {
    if (n == l.song && !l.open) {
      (this->*l.alert)();
      makeButton();
      return;
    }
  }
  // Without a level record there is nothing to play: stay here rather than replay an older file.
  if (!closeDB()) return;
  onMoveGame();
}

// No click sound here, because onStage has already played the menu effect.
void SelectScene::onMoveGame() { leaveScreen(ScreenId::Play, {.clickSound = false}); }

void SelectScene::onBackLobyScene() { leaveScreen(ScreenId::Lobby); }

// ---------------------------------------------------------------- alerts

void SelectScene::showAlert(const std::string& messageKey, const std::string& cancel,
                            const std::vector<std::string>& others) {
  // The scene is passed to the alert weakly, so an open alert does not keep the scene alive.
  auto self = std::static_pointer_cast<SelectScene>(shared_from_this());
  auto alert = ui::AlertView::create("", foundation::localizedString(messageKey),
                                     std::weak_ptr<ui::AlertViewDelegate>(self), cancel, others);
  alert->show();
}

void SelectScene::readEXE() {
  // A counter that could not be read prompts no more than a missing one.
  auto counter = readPlayCounter();
  // Example: a count of 45 prompts; 44 does not.
  if (counter && reviewPromptDue(*counter)) onAlertReview();
}

// The review alert's cancel button is listed first and "ReviewOk" second; the delegate below reads
// their taps as index 0 and index 1.
void SelectScene::onAlertReview() {
  showAlert("SelectReview", foundation::localizedString("ReviewCancel"), {foundation::localizedString("ReviewOk")});
}

void SelectScene::onAlertOK() { showAlert("SelectOpen", "OK", {}); }
void SelectScene::onAlertRed() { showAlert("SelectRed", "OK", {}); }
void SelectScene::onAlertGreen() { showAlert("SelectGreen", "OK", {}); }
void SelectScene::onAlertBlack() { showAlert("SelectBlack", "OK", {}); }

// Every alert of this screen reports here, so a tap at index 0 on any of them, unlock alerts
// included, sets checkedReviewButton. Index 1 also opens the review address when one is
// configured.
void SelectScene::alertView_clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
  if (buttonIndex == 0) {
    app->checkedReviewButton = true;
  } else if (buttonIndex == 1) {
    app->checkedReviewButton = true;
    std::string address = reviewAddress();
    if (address.empty())
      FLOG("no review address is configured");
    else
      device::openURL(address);
  }
}

}  // namespace game
