#pragma once
// The Home tab in the real main window, against the fake service: the account and main modules,
// the main window with the Home tab's navigation controller, the window in the toolkit's window
// (so that screens appear and disappear as on the device), and a web page maker that records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/runloop.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/home/HomeFrontPageTableController.h"
#include "wrapper/lumo/home/HomeNavigationController.h"
#include "wrapper/lumo/home/HomeScreens.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/service_modules_kit.h"

namespace lumo_testing {

// Every label under the view that shows a text, in order, joined by "|".
inline std::string labelTexts(ui::View* root) {
  std::string out;
  std::function<void(ui::View*)> visit = [&](ui::View* v) {
    if (!v || v->isHidden()) return;
    if (auto* label = dynamic_cast<ui::Label*>(v); label && !label->text().empty())
      out += (out.empty() ? "" : "|") + label->text();
    for (const auto& sub : v->subviews()) visit(sub.get());
  };
  visit(root);
  return out;
}

class HomeTabTest : public ServiceModulesTest {
 protected:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    ui::Window::shared().reset();
    lumo::LumoMainView::registerWindowMaker();
    lumo::registerHomeTab();
    lumo::HomeScreenFactory::shared().webPage = [this](const std::string& url, const std::string& title) {
      opened.push_back(title + " " + url);
      auto page = std::make_shared<ui::ViewController>();
      page->setTitle(title);
      return page;
    };
  }
  void TearDown() override {
    if (auto view = mainModule()->mainView()) view->removeFromSuperview();
    lumo::HomeScreenFactory::shared() = lumo::HomeScreenFactory{};
    lumo::FriendScreenFactory::shared() = lumo::FriendScreenFactory{};
    lumo::setTabMaker(lumo::LumoTab::Home, nullptr);
    ui::Window::shared().reset();
    ServiceModulesTest::TearDown();
  }
  // The module with its window up in the toolkit's window (the front page loads and asks for news).
  lumo::LumoMain* shownModule() {
    lumo::LumoMain* main = mainModule();
    if (!main->hasMainView()) main->initializeView();
    auto view = main->mainView();
    if (view && !view->superview()) {
      view->setHidden(false);
      ui::Window::shared().rootView()->addSubview(view);
    }
    return main;
  }
  lumo::LumoMainView& window() { return *std::static_pointer_cast<lumo::LumoMainView>(shownModule()->window()); }
  lumo::HomeNavigationController& home() {
    return *std::static_pointer_cast<lumo::HomeNavigationController>(window().homeController());
  }
  lumo::HomeFrontPageTableController& front() { return *home().rootViewController(); }
  bool waitFor(const std::function<bool()>& done, double seconds = 10) {
    return foundation::RunLoop::main().runUntil(done, seconds, 1.0 / 60);
  }
  // Virtual time in frames of 1/60 s.
  void advance(double seconds) {
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
      clocks_.advance(1.0 / 60);
      foundation::RunLoop::main().runOnce();
    }
  }
  // The requests of a type the fake has read, in order.
  std::vector<lumofake::Request> sent(const std::string& type) { return fake_.service().requestsOfType(type); }
  // Both kinds of news have come (or failed).
  bool newsSettled() {
    return waitFor([&] { return !front().isNewsImageConnecting() && !front().isRssConnecting(); });
  }

  std::vector<std::string> opened;  // web pages pushed: "<title> <address>"
};

}  // namespace lumo_testing
