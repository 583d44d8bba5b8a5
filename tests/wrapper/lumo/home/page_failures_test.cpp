// The four page screens (the terms page, the sign-up terms, the web page screen and the Game tab)
// loading from a server whose pages fail in each way a load can: every failure stops the spinner
// and shows the error panel, whose refresh button loads the page again, also when the load is that
// of a link handed to the browser; a cancelled load leaves the screen as it is.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/device/url_opener.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/settings.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/loopback_server.h"
#include "wrapper/lumo/account/LumoUIDAgreementWebView.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/home/AgreementViewController.h"
#include "wrapper/lumo/home/GameWebTabController.h"
#include "wrapper/lumo/home/LumoWebViewController.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/lumo/service_modules_kit.h"

namespace {

using testing_support::RecordedRequest;
using testing_support::ScriptedReply;

// A page screen as the test sees it.
struct Screen {
  std::shared_ptr<ui::View> view;  // what goes in the window
  std::shared_ptr<void> keep;      // the screen itself
  ui::WebView* page = nullptr;
  ui::View* panel = nullptr;
  std::function<bool()> spinning;
};

class PageFailuresTest : public lumo_testing::ServiceModulesTest {
 protected:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    device::clearOpenedURLs();
    // The first part of the path says how the page fails.
    server_.setDefaultHandler([this](const RecordedRequest& request) { return replyFor(request.path()); });
    foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
  }
  void TearDown() override {
    for (const auto& v : shown_) v->removeFromSuperview();
    shown_.clear();
    server_.release();
    foundation::Reachability::setOverrideForTests(std::nullopt);
    device::clearOpenedURLs();
    ServiceModulesTest::TearDown();
  }

  ScriptedReply replyFor(const std::string& path) {
    const std::string kind = path.substr(1, path.find('/', 1) - 1);
    ScriptedReply r;
    if (kind == "ok") {
      // A page with a link that goes to the browser (and fails when the page loads it too).
      return ScriptedReply::text("<title>Page</title><p>Drum on.</p><p><a href=\"/gone/r?c=7\">Store</a></p>"
                                 "<p><a href=\"/cut/next.html\">Next</a></p>",
                                 200,
                                 "text/html");
    } else if (kind == "bad-line") {
      r.raw = "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(100 * 1024, 'a') + "\r\n\r\n";
      r.close = true;
    } else if (kind == "bad-headers") {
      std::string head = "HTTP/1.1 200 OK\r\n";
      for (int i = 0; i < 80; ++i) head += "X-Padding-" + std::to_string(i) + ": " + std::string(4000, 'b') + "\r\n";
      r.raw = head + "\r\n";
      r.close = true;
    } else if (kind == "cut") {
      r.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4000\r\n\r\n<p>Drum";
      r.close = true;
    } else if (kind == "loop") {
      r = ScriptedReply::text("", 302);
      r.headers = {{"Location", path}};
    } else if (kind == "elsewhere") {
      r = ScriptedReply::text("", 302);
      r.headers = {{"Location", "ftp://127.0.0.1/terms"}};
    } else if (kind == "too-long") {
      r.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000000\r\n\r\n";
      r.close = true;
    } else if (kind == "slow") {
      r = ScriptedReply::text("<p>Late</p>", 200, "text/html");
      r.hold = true;
    } else {  // "gone"
      r.closeWithoutReply = true;
    }
    return r;
  }

  // Opens the screen with its page under `base` (no slash at its end), in the window.
  Screen open(const std::string& which, const std::string& base) {
    foundation::Dictionary values = foundation::Settings::shared().all();
    values["LumoMemberSiteURL"] = base;
    values["MoreGamesURL"] = base + "/link/moregames/";
    values["OutsideLinkPrefix1"] = server_.url("/gone/r?c=");
    foundation::Settings::overrideForTests(values);
    Screen s;
    if (which == "terms page") {
      auto terms = lumo::AgreementViewController::create();
      s = {terms->view(), terms, terms->agreementWebView(), terms->errorMsg(),
           [t = terms.get()] { return t->progressView() && t->progressView()->isAnimating(); }};
    } else if (which == "sign-up terms") {
      auto terms = lumo::LumoUIDAgreementWebView::create(ui::Rect(0, 0, 320, 480), "Terms", {});
      s = {terms, terms, terms->webView().get(), terms->errorMsg().get(),
           [t = terms.get()] { return t->progressView() && t->progressView()->isAnimating(); }};
    } else if (which == "web page screen") {
      auto web = lumo::LumoWebViewController::create(base + "/news/1.html", std::string("News"));
      s = {web->view(), web, web->webView().get(), web->errorMsg().get(),
           [w = web.get()] { return w->activityIndicator()->isAnimating(); }};
    } else {
      auto tab = lumo::GameNavigationController::create(mainModule());
      auto screen = tab->rootViewController();
      screen->view();
      s = {tab->view(), tab, screen->mainWebView().get(), screen->errorMsgView().get(),
           [screen] { return screen->loadIndicator()->isAnimating(); }};
    }
    ui::Window::shared().rootView()->addSubview(s.view);
    shown_.push_back(s.view);
    return s;
  }
  static bool waitFor(const std::function<bool()>& done, double seconds = 10) {
    return foundation::RunLoop::main().runUntil(done, seconds, 1.0 / 60);
  }
  static bool panelShows(const Screen& s) { return !s.panel->isHidden() && s.page->isHidden(); }
  static bool pageShows(const Screen& s) { return s.panel->isHidden() && !s.page->isHidden(); }
  // The page still up, the panel as it was (the Game tab's lies under its page from the start).
  static void expectUnchanged(const Screen& s, bool panelHidden) {
    EXPECT_FALSE(s.page->isHidden());
    EXPECT_EQ(s.panel->isHidden(), panelHidden);
  }

  testing_support::LoopbackServer server_;
  std::vector<std::shared_ptr<ui::View>> shown_;
};

const char* const kScreens[] = {"terms page", "sign-up terms", "web page screen", "Game tab"};
const char* const kPictures[] = {"page-failed-terms.png", "page-failed-signup-terms.png", "page-failed-web-page.png",
                                 "page-failed-game-tab.png"};

TEST_F(PageFailuresTest, EveryFailedLoadStopsTheSpinnerAndShowsThePanel) {
  const struct {
    const char* name;
    std::string base;  // empty: the server's, under `kind`
    const char* kind;
    bool offline;
  } cases[] = {
      {"host not found", "http://nowhere.invalid", "", false},
      {"not connected", "", "ok", true},
      {"a header line of 100 KB", "", "bad-line", false},
      {"headers over 300 KB", "", "bad-headers", false},
      {"connection lost in the body", "", "cut", false},
      {"redirect loop", "", "loop", false},
      {"redirect to an address that is not the web's", "", "elsewhere", false},
      {"too long", "", "too-long", false},
  };
  for (const auto& c : cases) {
    foundation::Reachability::setOverrideForTests(c.offline ? foundation::Reachability::Status::NotReachable
                                                            : foundation::Reachability::Status::ReachableViaGateway);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(c.name) + ", " + kScreens[i]);
      const Screen s = open(kScreens[i], c.base.empty() ? server_.url(std::string("/") + c.kind) : c.base);
      ASSERT_TRUE(waitFor([&] { return panelShows(s); }));
      EXPECT_FALSE(s.spinning());
      EXPECT_FALSE(s.page->isLoading());
      if (c.kind == std::string("bad-line")) lumo_test::savePortraitPicture(*s.view, kPictures[i]);
    }
    server_.release();
  }
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);

  // (A page that does not come in time is the terms pages' own tests'.)
  // The refresh button loads the page again: with the page there, it shows.
  for (const char* which : kScreens) {
    SCOPED_TRACE(which);
    const Screen s = open(which, server_.url("/cut"));
    ASSERT_TRUE(waitFor([&] { return panelShows(s); }));
    // Each screen asks again for the address it asked before: the server mends that page.
    server_.setDefaultHandler([this](const RecordedRequest& request) {
      std::string path = request.path();
      if (path.rfind("/cut", 0) == 0) path = "/ok" + path.substr(4);
      return replyFor(path);
    });
    auto* refresh = ui::testkit::findView<utilities::ImageButton>(s.panel);
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(ui::testkit::tap(refresh));
    ASSERT_TRUE(waitFor([&] { return !s.page->isLoading() && s.page->pageText().rfind("Drum on.", 0) == 0; }));
    EXPECT_TRUE(pageShows(s));
    EXPECT_FALSE(s.spinning());
    server_.setDefaultHandler([this](const RecordedRequest& request) { return replyFor(request.path()); });
  }
}

TEST_F(PageFailuresTest, ACancelledLoadLeavesTheScreenAsItIs) {
  for (const char* which : kScreens) {
    SCOPED_TRACE(which);
    const Screen s = open(which, server_.url("/slow"));
    ASSERT_TRUE(waitFor([&] { return s.spinning(); }));
    const bool panelHidden = s.panel->isHidden();
    // Stopped, the page reports nothing; the platform tells the screen of the cancel.
    s.page->stopLoading();
    foundation::URLError cancelled;
    cancelled.code = foundation::URLError::Cancelled;
    ASSERT_EQ(cancelled.code, -999);
    const auto delegate = s.page->delegate();
    ASSERT_TRUE(delegate);
    delegate->webView_didFailLoadWithError(*s.page, cancelled);
    server_.release();
    foundation::RunLoop::main().runFor(1);
    expectUnchanged(s, panelHidden);
  }
}

// Only the web page screen and the Game tab hand links to the browser. The page goes on loading
// the link as well, a load like any other: when it fails, the panel shows and the spinner stops.
TEST_F(PageFailuresTest, ALinkHandedToTheBrowserShowsThePanelWhenItsLoadFails) {
  const struct {
    const char* name;
    bool offline;  // the network goes before the tap
  } cases[] = {{"connection lost", false}, {"not connected", true}};
  for (const auto& c : cases)
    for (const char* which : {"web page screen", "Game tab"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + which);
      foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
      device::clearOpenedURLs();
      const Screen s = open(which, server_.url("/ok"));
      ASSERT_TRUE(waitFor([&] { return !s.page->isLoading() && s.page->pageText().rfind("Drum on.", 0) == 0; }));
      s.page->layoutSubviews();
      if (c.offline) foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::NotReachable);
      const auto at = s.page->pointOfLinkWithText("Store");
      ASSERT_TRUE(at);
      ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*s.page, *at)));
      EXPECT_EQ(device::openedURLs(), std::vector<std::string>{server_.url("/gone/r?c=7")});
      ASSERT_TRUE(waitFor([&] { return panelShows(s); }));
      EXPECT_FALSE(s.spinning());
      EXPECT_FALSE(s.page->isLoading());
    }
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
}

}  // namespace
