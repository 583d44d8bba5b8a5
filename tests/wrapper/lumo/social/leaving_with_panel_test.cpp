// A social search screen that goes while its pop-up panel is up, under the real main window and
// the real Friend tab: the panel goes with it, the Friend tab's root lets it go, and the tab
// buttons work again.
#include <gtest/gtest.h>

#include "social_search_kit.h"
#include "wrapper/lumo/friends/FriendRootViewController.h"
#include "wrapper/lumo/friends/FriendTabScreens.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/social/SearchGoogleTableController.h"
#include "wrapper/lumo/social/SearchTwitterTableController.h"

using namespace lumo;

namespace {

class LeavingWithPanelTest : public lumo_testing::SocialSearchTest {
 protected:
  void SetUp() override {
    SocialSearchTest::SetUp();
    LumoMainView::registerWindowMaker();
    registerFriendTab();
    ASSERT_TRUE(mainModule()->initializeView());
    window_ = dynamic_cast<LumoMainView*>(mainModule()->window().get());
    ASSERT_NE(window_, nullptr);
    ui::Window::shared().rootView()->addSubview(window_->shared_from_this());
    friendTab_ = window_->friendController();
    friendRoot_ = std::dynamic_pointer_cast<FriendRootViewController>(friendTab_->viewControllers().front());
    ASSERT_TRUE(friendRoot_);
    window_->changeTab(2);
  }
  void TearDown() override {
    friendRoot_.reset();
    friendTab_.reset();
    setTabMaker(LumoTab::Friend, nullptr);
    FriendScreenFactory::shared() = FriendScreenFactory{};
    SocialSearchTest::TearDown();
  }
  bool shows(const std::shared_ptr<LumoTabNavigationController>& tab) { return !tab->view()->isHidden(); }
  // Pushes the screen on the Friend tab with its panel up, then pops and releases it.
  template <class Screen, class Panel>
  void leaveWithPanelUp(std::shared_ptr<Screen> screen, const std::shared_ptr<Panel>& (Screen::*panelOf)() const,
                        const std::shared_ptr<FriendTabPanel>& (FriendRootViewController::*heldBy)() const) {
    friendTab_->pushViewController_animated(screen, false);
    screen->view();
    std::shared_ptr<Panel> panel = ((*screen).*panelOf)();
    ASSERT_TRUE(panel);
    panel->show(true);  // the contacts panel is up already: the second ask does nothing
    ASSERT_TRUE(panel->isShowing());
    EXPECT_EQ(((*friendRoot_).*heldBy)(), panel);
    EXPECT_FALSE(window_->isTabChangeAllowed());

    friendTab_->popViewControllerAnimated(false);
    std::weak_ptr<Screen> gone = screen;
    screen.reset();
    ASSERT_TRUE(gone.expired());
    EXPECT_FALSE(panel->isShowing());
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(((*friendRoot_).*heldBy)(), nullptr);
    EXPECT_TRUE(window_->isTabChangeAllowed());
    window_->changeTab(3);
    EXPECT_TRUE(shows(window_->gameController()));
    EXPECT_FALSE(shows(window_->friendController()));
    window_->changeTab(2);
    EXPECT_TRUE(shows(window_->friendController()));
  }

  LumoMainView* window_ = nullptr;
  std::shared_ptr<LumoTabNavigationController> friendTab_;
  std::shared_ptr<FriendRootViewController> friendRoot_;
};

TEST_F(LeavingWithPanelTest, TheContactsSearchGoingTakesItsLoginPanelAndGivesTheTabsBack) {
  leaveWithPanelUp(SearchGoogleTableController::create(service(), friendRoot_),
                   &SearchGoogleTableController::googleLoginView, &FriendRootViewController::googleLoginView);
}

TEST_F(LeavingWithPanelTest, TheTwitterSearchGoingTakesItsComposerAndGivesTheTabsBack) {
  leaveWithPanelUp(SearchTwitterTableController::create(service(), friendRoot_),
                   &SearchTwitterTableController::twitterMsgView, &FriendRootViewController::twitterMsgView);
}

}  // namespace
