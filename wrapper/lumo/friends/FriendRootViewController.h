#pragma once
// The Friend tab's root screen: the "Friends" / "Requests" switch as its title, Add (left) opens
// the Find Friends menu, Edit (right) edits the friends list. It shows the table of the selected
// segment while somebody is logged in, and its own not-connected view ("Login / Join") while
// nobody is; a temporary user sees the not-connected view without the button. It also holds the
// pop-up panel a social search screen has open and hides it when the main window closes.
#include <memory>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace ui {
class BarButtonItem;
class Control;
}
namespace utilities {
class CustomSegmentedControl;
}

namespace lumo {

class LumoMain;
class FriendsOverviewTableController;
class RequestsOverviewTableController;

class FriendRootViewController : public ui::ViewController,
                                 public FriendRootScreen,
                                 public FriendTabRoot,
                                 public ui::NavigationControllerDelegate {
 public:
  static constexpr int kLoginButtonTag = 1004;

  // `initWithLumoMain:`; the module is not owned (it owns the main window that holds this tab).
  static std::shared_ptr<FriendRootViewController> create(LumoMain* main);
  // With the service the screens send through (tests hand their own).
  static std::shared_ptr<FriendRootViewController> create(LumoMain* main, std::shared_ptr<FriendScreenService> service);
  FriendRootViewController() = default;
  ~FriendRootViewController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_FriendRootViewController();
  void uninitUI_FriendRootViewController();

  void onAdd(ui::Control* sender) override;
  void reRequestFriendRequests() override;
  void onLoginButtonPressed(ui::Control& sender);
  void onLogin();
  void onLogout();
  void closePressed();
  void setLeftBarItem(std::shared_ptr<ui::BarButtonItem> item);
  void setRightBarItem(std::shared_ptr<ui::BarButtonItem> item);
  void disableSegment();
  void enableSegment();
  void initStateOfSegment() override;
  void onSegmentValueChanged(ui::Control& sender);

  // ---- panels of the social search screens
  void setTwitterMsgView(std::shared_ptr<FriendTabPanel> panel) override;
  void setGoogleLoginView(std::shared_ptr<FriendTabPanel> panel) override;
  const std::shared_ptr<FriendTabPanel>& twitterMsgView() const { return twitterMsgView_; }
  const std::shared_ptr<FriendTabPanel>& googleLoginView() const { return googleLoginView_; }

  // ---- what the main window and the manager reach
  std::shared_ptr<LumoTableScreen> friendsOverview() const override;
  void showUserProfile(const std::shared_ptr<LumoUser>& user) override;

  // ---- returning to the root screen (the tab's navigation controller passes these on)
  void navigationController_willShowViewController_animated(ui::NavigationController&, ui::ViewController& screen,
                                                            bool animated) override;
  void navigationController_didShowViewController_animated(ui::NavigationController&, ui::ViewController& screen,
                                                           bool animated) override;

  LumoMain* lumoMain() const { return lumoMain_; }
  const std::shared_ptr<ui::View>& notConnectedView() const { return notConnectedView_; }
  const std::shared_ptr<FriendsOverviewTableController>& friendsOverviewController() const { return friends_; }
  const std::shared_ptr<RequestsOverviewTableController>& requestsOverviewController() const { return requests_; }
  const std::shared_ptr<utilities::CustomSegmentedControl>& segmentedControl() const { return segmentedControl_; }
  const std::shared_ptr<ui::BarButtonItem>& barButtonAdd() const { return barButtonAdd_; }
  bool isLoggedin() const { return isLoggedin_; }
  bool isTempUserLogin() const { return tempUserLogin_; }
  // The overview whose table is the screen's view now, if any.
  ui::TableViewController* shownOverview() const;
  ui::TableView* shownTable() const override;

 private:
  void init(LumoMain* main, std::shared_ptr<FriendScreenService> service);
  bool segmentsEnabled() const;
  // Selects a segment with the switch's action detached, so that nothing fires.
  void selectSegmentQuietly(int index);
  void attachSegmentAction();
  void showTableOf(ui::TableViewController& overview);
  void showFriendsTable();
  bool isTempUserLoggedin() const;
  void holdPanel(std::shared_ptr<FriendTabPanel>& held, std::shared_ptr<FriendTabPanel> panel);

  bool isNotFirstLoad_ = false;
  LumoMain* lumoMain_ = nullptr;
  std::shared_ptr<FriendScreenService> service_;
  std::shared_ptr<ui::View> notConnectedView_;
  std::shared_ptr<FriendsOverviewTableController> friends_;
  std::shared_ptr<RequestsOverviewTableController> requests_;
  std::shared_ptr<utilities::CustomSegmentedControl> segmentedControl_;
  std::shared_ptr<FriendTabPanel> twitterMsgView_, googleLoginView_;
  std::shared_ptr<ui::BarButtonItem> barButtonAdd_;
  bool isLoggedin_ = false;
  bool tempUserLogin_ = false;
};

}  // namespace lumo
