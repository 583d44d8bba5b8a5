#pragma once
// The social search screens against the fake service and the loopback social networks: the
// player logged in to the service, a Friend tab navigation stack to push the screens on, and the
// table read back as section kinds and row names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/social_servers.h"
#include "wrapper/lumo/friends/LumoMainFriendService.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/lumo/social/SocialSearchTableController.h"
#include "wrapper/sns/SNSManager.h"

namespace lumo_testing {

class SocialSearchTest : public ServiceModulesTest {
 protected:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    ui::Window::shared().reset();
    testing_support::mergeSettings({{"FacebookAppKey", foundation::Value("appkey")},
                                    {"FacebookAppSecret", foundation::Value("appsecret")},
                                    {"TwitterConsumerKey", foundation::Value("consumer-key")},
                                    {"TwitterConsumerSecret", foundation::Value("consumer-secret")},
                                    {"LumoMakerSiteURL", foundation::Value("https://maker.test/")},
                                    {"LumoLogoImageURL", foundation::Value("https://maker.test/logo.png")},
                                    {"ContactsMailDomain", foundation::Value("mail.test")}});
    root_ = std::make_shared<PanelHoldingRoot>();
    nav_ = ui::NavigationController::create(root_);
    ui::Window::shared().rootView()->addSubview(nav_->view());
  }
  void TearDown() override {
    nav_.reset();
    root_.reset();
    ui::Window::shared().reset();
    foundation::RunLoop::main().runFor(0.2);
    ServiceModulesTest::TearDown();
  }
  std::shared_ptr<lumo::LumoMainFriendService> service() {
    return lumo::LumoMainFriendService::create(
        std::shared_ptr<lumo::LumoMain>(lumo::LumoManager::shared(), mainModule()));
  }
  bool waitFor(const std::function<bool()>& done, double seconds = 10) {
    return foundation::RunLoop::main().runUntil(done, seconds, 1.0 / 60);
  }
  void advance(double seconds) { foundation::RunLoop::main().runFor(seconds); }
  // Pushes the screen and loads its view (its first load starts its flow).
  void open(const std::shared_ptr<lumo::SocialSearchTableController>& screen) {
    nav_->pushViewController_animated(screen, false);
    screen->view();
  }
  static void setFlag(const std::string& key, const std::string& value) {
    utilities::ApplicationSetting::processStore()->setAttribute_value(key, value);
  }
  static std::string flag(const std::string& key) {
    return utilities::ApplicationSetting::processStore()->getAttribute(key).value_or("<none>");
  }
  std::vector<lumofake::Request> sent(const std::string& type) {
    std::vector<lumofake::Request> out;
    for (const auto& r : fake_.service().requests())
      if (r.type == type) out.push_back(r);
    return out;
  }
  // The sections as letters: T tweet row, M members, I invitable, L Login, O Logout.
  static std::string layout(lumo::SocialSearchTableController& screen) {
    std::string out;
    for (auto s : screen.sections()) {
      using S = lumo::SocialSearchTableController::Section;
      out += s == S::Tweet ? 'T' : s == S::Members ? 'M' : s == S::Invitable ? 'I' : s == S::Login ? 'L' : 'O';
    }
    return out;
  }
  static std::vector<std::string> names(const lumo::LumoSearchUsers& users) {
    std::vector<std::string> out;
    for (const auto& u : users.users()) out.push_back(u->username().value_or("<none>"));
    return out;
  }
  // The friend row the table shows at a path.
  static std::shared_ptr<lumo::LumoFriendMultiPurposeCell> rowAt(lumo::SocialSearchTableController& screen, int section,
                                                                int row) {
    auto table = screen.tableView();
    table->reloadData();
    table->layoutIfNeeded();
    return std::dynamic_pointer_cast<lumo::LumoFriendMultiPurposeCell>(
        screen.tableView_cellForRowAtIndexPath(*table, ui::IndexPath{section, row}));
  }

  // The Friend tab's root as the searches see it: it holds their pop-up panels.
  struct PanelHoldingRoot : ui::ViewController, lumo::FriendTabRoot {
    void setTwitterMsgView(std::shared_ptr<lumo::FriendTabPanel> panel) override { twitter = std::move(panel); }
    void setGoogleLoginView(std::shared_ptr<lumo::FriendTabPanel> panel) override { google = std::move(panel); }
    std::shared_ptr<lumo::FriendTabPanel> twitter, google;
  };
  std::shared_ptr<PanelHoldingRoot> root_;
  std::shared_ptr<ui::NavigationController> nav_;
};

}  // namespace lumo_testing
