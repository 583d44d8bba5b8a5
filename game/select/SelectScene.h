#pragma once
// Song select: the songs of the current mode on a carousel of tombstones that turns by dragging,
// the casual and advanced boards, the centred song's artist, difficulty and best grade, the three
// bonus songs that the best grades unlock (announced once), the review prompt, and the start that
// hands the chosen level record to the play screen through "selectsong.plist".
#include <cstdint>
#include <memory>
#include <string>

#include "game/select/SelectRules.h"
#include "platform/engine/scene.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert_view.h"

namespace engine {
class Sprite;
class LabelTTF;
class SpriteFrameCache;
}  // namespace engine

namespace game {

class GrulkBandAppDelegate;
class Menu;

class SelectScene : public engine::Layer, public ui::AlertViewDelegate {
 public:
  // The screen, built (null when there is no application delegate to read the game state from).
  static std::shared_ptr<SelectScene> create();
  ~SelectScene() override;

  bool init();
  void onEnter() override;
  void onExit() override;

  void touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;
  void touchesMoved_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;
  void touchesEnded_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;
  void touchesCancelled_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override {}

  void openDB();
  void openCheckLock();
  void closeCheckLock();
  void makeButton();
  void casualMode();
  void advancedMode();
  void onSelectStage();
  void tombStone();
  void leftMoveTomb();   // to the next song
  void rightMoveTomb();  // to the previous song
  void onDeleteGoneTomb();
  void onPopTomb();
  void onJudgment();
  std::string returnJudgment(int32_t song) const;
  void checkOpenLock();
  const char* checkLockPop(int32_t song) const;
  const char* checkLockAround(int32_t song) const;
  void checkAlert();
  void musicInfoText();
  void onStage();
  bool closeDB();
  static std::string dataFilePath();
  void onMoveGame();
  void onBackLobyScene();
  void readEXE();
  void onAlertReview();
  void onAlertOK();
  void onAlertRed();
  void onAlertGreen();
  void onAlertBlack();
  void alertView_clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
  void alertViewCancel(ui::AlertView& alertView) override {}

  // ---- fields ----
  GrulkBandAppDelegate* app = nullptr;
  engine::Size iSize;
  engine::Point userTouchLocation;
  bool red_Open = false, green_Open = false, black_Open = false;
  int32_t songNumber = -1;  // index of the last song (-1: no songs)
  engine::SpriteFrameCache* cacheSel = nullptr;
  engine::SpriteFrameCache* cacheTomb = nullptr;
  std::string selectNew, selectLeft, selectRight, selectGone;
  std::shared_ptr<engine::LabelTTF> artistLabel;
  std::shared_ptr<engine::Sprite> tombTitleGone, tombTitleNew, tombLeftTemp, tombRightTemp;
  std::shared_ptr<engine::Sprite> songTitleGone, songTitleNew, songTitleLeft, songTitleRight;
  std::shared_ptr<engine::Sprite> casualImg, advancedImg;
  std::shared_ptr<engine::Sprite> spriteForSkull;
  std::shared_ptr<engine::Sprite> judgmentSprite;
  std::shared_ptr<Menu> lobyMenu, startMenu;
  foundation::Array songDataArr;
  foundation::Dictionary checkLock_Dic;
  // "check_lock.plist" could not be read when the screen was built: what it records is not known,
  // so nothing is announced or written from the empty dictionary that stands in for it.
  bool checkLockUnread = false;
  foundation::Value songDataDic;

  SelectScene() = default;

 private:
  BonusLocks locks() const { return BonusLocks{red_Open, green_Open, black_Open}; }
  int32_t centreSong() const;
  const foundation::Value& song(int32_t index) const;
  // The song's title sprite for a "song_images" key (null when the list has no such song).
  std::shared_ptr<engine::Sprite> titleSprite(int32_t song, const std::string& key) const;
  void playSample(int32_t song) const;
  void removeCarousel();
  void turn(int32_t direction);
  bool insideBoard(const std::shared_ptr<engine::Sprite>& board, engine::Point p) const;
  void showAlert(const std::string& messageKey, const std::string& cancel, const std::vector<std::string>& others);
};

}  // namespace game
