#pragma once
// What the manager and the plain functions need of the service's modules. The modules themselves
// live in the service's other libraries (account, main, backup...); each registers a maker with
// the manager (LumoManager::setModuleMaker), so the core never depends on them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapper/lumo/core/LumoCallbackImpl.h"

namespace ui {
class View;
class ViewController;
}
namespace lumo {

class LumoSearchUsers;

enum class LumoModuleKind : int { UnifiedId = 0, Main, Promotion, PushNotification, GameDataManager };
constexpr int kLumoModuleKinds = 5;

// The account module, as the main module and the manager reach it.
class LumoAccountModule : public LumoCallbackImpl {
 public:
  // 10 request types from 0x1000; 9 events from 0.
  LumoAccountModule() : LumoCallbackImpl(10, 0x1000, 9, 0) {}
  // 0 sent, -1 not sent.
  virtual int32_t logout(void* param) = 0;
  // Opens the account window: 0; -4 without a window; -3 a type above 1.
  virtual int32_t show(int32_t type) = 0;
  // The account window, as the presentation shows it.
  virtual bool hasView() const = 0;
  // Builds the window when there is none; false when it cannot be built.
  virtual bool initializeView() = 0;
  // Builds the window anew (after a change of the service language).
  virtual void reInitializeView() = 0;
  virtual std::shared_ptr<ui::View> windowView() const = 0;
  // Closes the window (its own slide away).
  virtual void hideWindow() = 0;
  // The tablet's popover went away with the window in it.
  virtual void popoverDismissed() = 0;
  // YES at creation; the window reports its hiding only while it is NO.
  virtual bool hidden() const = 0;
  virtual void setHidden(bool hidden) = 0;
};

// The main module: the service's main window with its tabs.
class LumoMainModule : public LumoCallbackImpl {
 public:
  // 28 request types from 0x2000; 12 events from 0x1000.
  LumoMainModule() : LumoCallbackImpl(28, 0x2000, 12, 0x1000) {}
  virtual bool hasMainView() const = 0;
  // Builds the main window; false when it cannot be built.
  virtual bool initializeView() = 0;
  virtual void changeTab(int32_t tab) = 0;
  // Puts the window up / closes it.
  virtual void show() = 0;
  virtual void close() = 0;
  virtual bool hidden() const = 0;
  // The window itself, which the presentation puts up; none before initializeView.
  virtual std::shared_ptr<ui::View> mainView() const { return nullptr; }
  // Rebuilds the tabs' contents (after a language change or a release of the tabs).
  virtual void reInitializeView() {}
  // The logged-in user's details for the window (after a login the module did not hear).
  virtual void initDefaultInfo() {}
  // The tablet's popover went away: the window is reset and hidden, its Home and Friend tabs closed.
  virtual void popoverDismissed() {}
  // The results of the last friend search; none before one.
  virtual std::shared_ptr<LumoSearchUsers> searchedUsers() const { return nullptr; }
  // The screen on top of the Home tab, where the logged-in user's avatar shows; none without one.
  virtual std::shared_ptr<ui::ViewController> homeTopViewController() const { return nullptr; }
  // The Home tab back at its front page with the logged-in user's own page pushed, without
  // animation (nothing when the front page is not the tab's root).
  virtual void showGamerInfo() {}
  // Lets the Home and Friend tabs' screens go (their stacks emptied); the next presentation
  // puts new roots up.
  virtual void releaseViewControllers() {}
  // Asks for the Game tab to be let go when the window closes.
  virtual void setWillReleaseGameTab(bool /*release*/) {}
  // The game's copy of its user-interaction record of a type (0 the profile page's action row, 1
  // the friend rows' removal test); none when the game handed none.
  virtual const std::vector<uint8_t>* getUserInteraction(uint32_t slot) const { return nullptr; }
};

// The cross-promotion module: the reward text of its last reward check.
class LumoPromotionModule : public LumoCallbackImpl {
 public:
  LumoPromotionModule() : LumoCallbackImpl(5, 0x3000, 2, 0x2000) {}
  virtual std::optional<std::string> rewardText() const = 0;
};

// One backup the service reports: its data id and its date (seconds since 1970, UTC).
struct LumoBackupEntry {
  std::string dataId;
  std::optional<int64_t> date;
};

// The game-data backup module.
class LumoGameDataModule : public LumoCallbackImpl {
 public:
  LumoGameDataModule() : LumoCallbackImpl(5, 0x5000, 1, 0x4000) {}
  // The service's list; an entry may be missing.
  virtual std::vector<std::optional<LumoBackupEntry>> uploads() const = 0;
  // The bytes of the last restore, none when there are none.
  virtual std::optional<std::string> data() const = 0;
  virtual void clearData() = 0;
  // Module result codes.
  virtual int32_t backupComplete_dataId_param(const std::string& uniqueUserId, const std::string& dataId,
                                              void* param) = 0;
  virtual int32_t restoreComplete_dataId_param(const std::string& uniqueUserId, const std::string& dataId,
                                               void* param) = 0;
};

}  // namespace lumo
