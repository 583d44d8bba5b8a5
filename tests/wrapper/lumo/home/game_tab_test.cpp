// The Game tab and the service's web page screens against the fake service: the catalogue page's
// address, the arrows following the page's history, the outside links handed to the browser (and
// still loaded in the page), the error panel's look, loads of web addresses only, and a game's
// description page.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/device/profile.h"
#include "platform/device/url_opener.h"
#include "platform/engine/texture.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/settings.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/home/GameWebTabController.h"
#include "wrapper/lumo/home/LumoWebPages.h"
#include "wrapper/lumo/home/LumoWebViewController.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoTabs.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/widgets.h"

using lumo::GameNavigationController;
using lumo::GameWebTabController;
using lumo::GameWebView;
using lumo::LumoDescriptionViewController;
using lumo::LumoWebViewController;
using Nav = ui::WebViewNavigationType;

namespace {

const char* const kAppId = "org.example.grulkband";

class GameTabTest : public lumo_testing::ServiceModulesTest {
 protected:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    device::clearOpenedURLs();
    world().addGame({"1024", "Grulk Band"});
    world().addGame({"77", "Grulk Pipes"});
    foundation::Dictionary values = foundation::Settings::shared().all();
    values["MoreGamesURL"] = fake_.url("/link/moregames/");
    // The maker's mobile redirect on the fake; the others on hosts nobody asks for here.
    values["OutsideLinkPrefix1"] = fake_.url("/r?c=");
    values["OutsideLinkPrefix2"] = std::string("http://click.affiliate.invalid/");
    values["OutsideLinkPrefix3"] = std::string("http://short.link.invalid/");
    values["OutsideLinkPrefix4"] = std::string("http://store.apps.invalid/");
    values["OutsideLinkPrefix5"] = std::string("http://bridge.grulk.invalid/redirect/");
    foundation::Settings::overrideForTests(values);
  }
  void TearDown() override {
    device::clearOpenedURLs();
    device::DeviceProfile::setCurrent(device::DeviceProfile());
    lumo::setTabMaker(lumo::LumoTab::Game, nullptr);
    lumo::FriendScreenFactory::shared().gameDescription = nullptr;
    ServiceModulesTest::TearDown();
  }

  // The Game tab as the main window makes it, its page loaded.
  std::shared_ptr<GameNavigationController> gameTab() {
    auto nav = GameNavigationController::create(mainModule());
    nav->rootViewController()->view();
    settle(*nav->rootViewController()->mainWebView());
    return nav;
  }
  static void settle(ui::WebView& page) {
    foundation::RunLoop::main().runUntil([&] { return !page.isLoading(); }, 10, 1.0 / 60);
    foundation::RunLoop::main().runFor(0.05);
  }
  std::vector<std::string> pagesAsked() {
    std::vector<std::string> targets;
    for (const auto& r : fake_.service().requests())
      if (r.method == "GET") targets.push_back(r.target);
    return targets;
  }
  static void pressSegment(ui::SegmentedControl& control, int segment) {
    control.setSelectedSegmentIndex(segment);
    control.sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  }
  // The tab in the toolkit's window, for a finger to tap.
  std::shared_ptr<GameNavigationController> gameTabInWindow() {
    auto nav = gameTab();
    nav->view()->setFrame(ui::Rect(0, 0, 320, 411));
    ui::Window::shared().rootView()->addSubview(nav->view());
    return nav;
  }
  // Taps on the bar's arrows (0 back, 1 forward) and home button, a link of the page and the error
  // panel's refresh button, each followed by the load it starts.
  static void tapArrow(GameWebTabController& screen, int segment) {
    ui::testkit::tap(screen.leftSegmentedControl()->segmentViewAtIndex(segment).get());
    settle(*screen.mainWebView());
  }
  static void tapHome(GameWebTabController& screen) {
    ASSERT_TRUE(ui::testkit::tap(screen.rightSegmentedControl()->segmentViewAtIndex(0).get()));
    settle(*screen.mainWebView());
  }
  static void tapLink(GameWebTabController& screen, const std::string& text) {
    auto& page = *screen.mainWebView();
    const auto at = page.pointOfLinkWithText(text);
    ASSERT_TRUE(at) << text;
    ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(page, *at))) << text;
    settle(page);
  }
  static void tapRefresh(GameWebTabController& screen) {
    ASSERT_FALSE(screen.errorMsgView()->isHidden());
    ASSERT_TRUE(ui::testkit::tap(ui::testkit::findView<utilities::ImageButton>(screen.errorMsgView().get())));
    settle(*screen.mainWebView());
  }
  static void setOnline(bool online) {
    foundation::Reachability::setOverrideForTests(
        online ? std::nullopt : std::optional(foundation::Reachability::Status::NotReachable));
  }
  static std::pair<bool, bool> arrows(const GameWebTabController& screen) {
    return {screen.leftSegmentedControl()->isEnabledForSegmentAtIndex(0),
            screen.leftSegmentedControl()->isEnabledForSegmentAtIndex(1)};
  }
};

TEST_F(GameTabTest, TheTabShowsTheCatalogueInTheServicesLanguage) {
  auto nav = gameTab();
  auto& screen = *nav->rootViewController();
  EXPECT_EQ(nav->title(), "Game");
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(screen.title(), "Game Info");
  const std::string language = GameWebView::currentLanguage();
  ASSERT_EQ(language.size(), 3u);
  const std::string asked = "/link/moregames/?nolayout=true&appid=" + std::string(kAppId) + "&lang=" + language;
  EXPECT_EQ(pagesAsked(), std::vector<std::string>{asked});
  EXPECT_EQ(screen.mainWebView()->pageTitle(), "More Games");
  EXPECT_NE(screen.mainWebView()->pageText().find("Grulk Pipes"), std::string::npos);
  EXPECT_FALSE(screen.mainWebView()->isHidden());
  EXPECT_TRUE(screen.mainWebView()->scalesPageToFit());
  EXPECT_FALSE(screen.loadIndicator()->isAnimating());
  // The page lies over the error panel.
  const auto& subviews = screen.view()->subviews();
  ASSERT_EQ(subviews.size(), 2u);
  EXPECT_EQ(subviews[0], screen.errorMsgView());
  EXPECT_EQ(subviews[1], screen.mainWebView());
  // The bar: the arrows on the left, indicator and home button on the right.
  EXPECT_EQ(screen.navigationItem()->leftBarButtonItem()->customView(), screen.leftSegmentedControl());
  // (the bar places its items; their sizes are the screen's)
  EXPECT_EQ(screen.leftSegmentedControl()->frame().size, ui::Size(90, 30));
  EXPECT_EQ(screen.rightSegmentedControl()->frame(), ui::Rect(35, 0, 45, 32));
  EXPECT_EQ(screen.loadIndicator()->frame(), ui::Rect(0, 3, 26, 26));
  EXPECT_TRUE(screen.leftSegmentedControl()->isMomentary());
}

TEST_F(GameTabTest, TheMoreGamesAddressJoinsItsThreeParametersInOrder) {
  EXPECT_EQ(GameWebView::moreGamesAddress("org.x", "kor"), fake_.url("/link/moregames/") + "?nolayout=true&appid=org.x&lang=kor");
}

TEST_F(GameTabTest, TheArrowsFollowThePagesHistory) {
  auto nav = gameTab();
  auto& screen = *nav->rootViewController();
  auto& page = *screen.mainWebView();
  EXPECT_EQ(arrows(screen), std::make_pair(false, false));

  ASSERT_TRUE(page.clickLinkWithText("Grulk Pipes"));
  settle(page);
  EXPECT_EQ(page.pageTitle(), "Grulk Pipes");
  EXPECT_EQ(arrows(screen), std::make_pair(true, false));

  pressSegment(*screen.leftSegmentedControl(), 0);  // back
  settle(page);
  EXPECT_EQ(page.pageTitle(), "More Games");
  EXPECT_EQ(arrows(screen), std::make_pair(false, true));

  pressSegment(*screen.leftSegmentedControl(), 1);  // forward
  settle(page);
  EXPECT_EQ(page.pageTitle(), "Grulk Pipes");
  EXPECT_EQ(arrows(screen), std::make_pair(true, false));

  // Forward at the end of the history does nothing.
  const size_t asked = pagesAsked().size();
  pressSegment(*screen.leftSegmentedControl(), 1);
  settle(page);
  EXPECT_EQ(pagesAsked().size(), asked);

  // Home loads the first page again (a new entry: back stays possible).
  pressSegment(*screen.rightSegmentedControl(), 0);
  settle(page);
  EXPECT_EQ(page.pageTitle(), "More Games");
  EXPECT_EQ(arrows(screen), std::make_pair(true, false));
}

// A load that fails adds nothing to the page's history: after a failed first load and a refresh
// the player has seen one page, and neither arrow is enabled.
TEST_F(GameTabTest, AFailedLoadAddsNothingToTheHistory) {
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::NotReachable);
  auto nav = gameTab();
  auto& screen = *nav->rootViewController();
  auto& page = *screen.mainWebView();
  ASSERT_FALSE(screen.errorMsgView()->isHidden());
  EXPECT_EQ(arrows(screen), std::make_pair(false, false));
  foundation::Reachability::setOverrideForTests(std::nullopt);
  ui::Window::shared().rootView()->addSubview(nav->view());
  auto* refresh = ui::testkit::findView<utilities::ImageButton>(screen.errorMsgView().get());
  ASSERT_TRUE(refresh);
  ASSERT_TRUE(ui::testkit::tap(refresh));
  settle(page);
  EXPECT_EQ(page.pageTitle(), "More Games");
  EXPECT_EQ(arrows(screen), std::make_pair(false, false));
  // Back has nowhere to go: nothing is asked again.
  const size_t asked = pagesAsked().size();
  pressSegment(*screen.leftSegmentedControl(), 0);
  settle(page);
  EXPECT_EQ(pagesAsked().size(), asked);
  EXPECT_EQ(arrows(screen), std::make_pair(false, false));

  // A link whose load fails leaves the history as it was too.
  ASSERT_TRUE(page.clickLinkWithText("Grulk Pipes"));
  settle(page);
  pressSegment(*screen.leftSegmentedControl(), 0);  // back
  settle(page);
  ASSERT_EQ(arrows(screen), std::make_pair(false, true));
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::NotReachable);
  ASSERT_TRUE(page.clickLinkWithText("Grulk Pipes"));
  settle(page);
  foundation::Reachability::setOverrideForTests(std::nullopt);
  EXPECT_FALSE(page.canGoBack());
  EXPECT_TRUE(page.canGoForward());
  nav->view()->removeFromSuperview();
}

// Home on the page already shown loads it again in its place: the history holds one page.
TEST_F(GameTabTest, HomeOnAFreshTabLeavesBackDisabled) {
  auto nav = gameTabInWindow();
  auto& screen = *nav->rootViewController();
  const size_t asked = pagesAsked().size();
  tapHome(screen);
  EXPECT_EQ(pagesAsked().size(), asked + 1);
  EXPECT_EQ(screen.mainWebView()->pageTitle(), "More Games");
  EXPECT_EQ(arrows(screen), std::make_pair(false, false));
  nav->view()->removeFromSuperview();
}

// Each link that cannot load shows the panel, whose refresh loads the catalogue: the first refresh
// adds it after the page the player had followed, the later ones load the page shown again. Back
// then steps once to that page, and once more to the catalogue.
TEST_F(GameTabTest, RefreshesAfterFailedLinksAddTheCatalogueOnce) {
  auto nav = gameTabInWindow();
  auto& screen = *nav->rootViewController();
  auto& page = *screen.mainWebView();
  tapLink(screen, "Grulk Pipes");
  ASSERT_EQ(page.pageTitle(), "Grulk Pipes");
  for (const char* link : {"More Games", "Grulk Band", "Grulk Pipes"}) {
    SCOPED_TRACE(link);
    setOnline(false);
    tapLink(screen, link);
    setOnline(true);
    tapRefresh(screen);
    EXPECT_EQ(page.pageTitle(), "More Games");
    EXPECT_EQ(arrows(screen), std::make_pair(true, false));
  }
  tapArrow(screen, 0);
  EXPECT_EQ(page.pageTitle(), "Grulk Pipes");
  EXPECT_EQ(arrows(screen), std::make_pair(true, true));
  tapArrow(screen, 0);
  EXPECT_EQ(page.pageTitle(), "More Games");
  EXPECT_EQ(arrows(screen), std::make_pair(false, true));
  nav->view()->removeFromSuperview();
}

// Back, forward and home after a load that failed. Back and forward move through the history
// once their page has loaded: one that fails leaves the place where it was, and the arrows with
// it, so that the same arrow tapped again goes there. However the failure came, the page that then
// loads shows and the error panel goes, with no tap on the panel's refresh button.
TEST_F(GameTabTest, AFailedBackForwardOrHomeLeavesThePlaceInTheHistoryAndTheNextPageShows) {
  const std::string catalogue = GameWebView::moreGamesAddress(kAppId, GameWebView::currentLanguage());
  const struct {
    const char* name;
    void (*tap)(GameWebTabController&);
    std::string address;
    std::pair<bool, bool> arrowsThen;
  } controls[] = {
      {"back", [](GameWebTabController& s) { tapArrow(s, 0); }, catalogue, {false, true}},
      {"forward", [](GameWebTabController& s) { tapArrow(s, 1); }, fake_.url("/link/moregames/"), {true, false}},
      // home adds the catalogue after the page shown, and what lay forward of it goes
      {"home", [](GameWebTabController& s) { tapHome(s); }, catalogue, {true, false}},
  };
  // Each control's page is the catalogue; its load fails in one of these ways.
  const struct {
    const char* name;
    bool offline;
    lumofake::Fault fault;
  } failures[] = {
      {"not connected", true, lumofake::Fault::None},
      {"connection closed", false, lumofake::Fault::CloseWithoutReply},
  };
  for (const auto& failure : failures)
    for (const auto& c : controls) {
      SCOPED_TRACE(std::string(c.name) + ", " + failure.name);
      auto nav = gameTabInWindow();
      auto& screen = *nav->rootViewController();
      auto& page = *screen.mainWebView();
      // The catalogue, a game's page, the catalogue by the game page's link (without the frame's
      // parameters), and back to the game's page.
      tapLink(screen, "Grulk Pipes");
      tapLink(screen, "More Games");
      tapArrow(screen, 0);
      ASSERT_EQ(page.pageTitle(), "Grulk Pipes");
      ASSERT_EQ(arrows(screen), std::make_pair(true, true));

      setOnline(!failure.offline);
      fake_.service().setFault("/link/moregames/", failure.fault);
      c.tap(screen);
      setOnline(true);
      fake_.service().clearFaults();
      EXPECT_FALSE(screen.errorMsgView()->isHidden());
      EXPECT_TRUE(page.isHidden());
      EXPECT_FALSE(screen.loadIndicator()->isAnimating());
      EXPECT_TRUE(page.canGoBack());
      EXPECT_TRUE(page.canGoForward());
      EXPECT_EQ(arrows(screen), std::make_pair(true, true));

      c.tap(screen);
      EXPECT_EQ(page.request().url, c.address);
      EXPECT_EQ(page.pageTitle(), "More Games");
      EXPECT_EQ(arrows(screen), c.arrowsThen);
      EXPECT_TRUE(screen.errorMsgView()->isHidden());
      EXPECT_FALSE(page.isHidden());
      EXPECT_FALSE(screen.loadIndicator()->isAnimating());
      nav->view()->removeFromSuperview();
    }
}

TEST_F(GameTabTest, OutsideLinksByPrefixOpenInTheBrowserAndStillLoad) {
  auto nav = gameTab();
  auto& tab = *nav->rootViewController();
  auto web = LumoWebViewController::create(fake_.url("/news/index.html"), std::string("News"));
  web->view();
  struct Case {
    std::string url;
    Nav type;
    bool opened;
  } cases[] = {
      {fake_.url("/r?c=1024"), Nav::LinkClicked, true},
      {"http://click.affiliate.invalid/x?y=1", Nav::LinkClicked, true},
      {"http://short.link.invalid/abc", Nav::LinkClicked, true},
      {"http://store.apps.invalid/app/id1", Nav::LinkClicked, true},
      {"http://bridge.grulk.invalid/redirect/7", Nav::LinkClicked, true},
      // only at the start of the address, letter case counting
      {"http://x.invalid/?u=http://short.link.invalid/abc", Nav::LinkClicked, false},
      {"HTTP://SHORT.LINK.INVALID/abc", Nav::LinkClicked, false},
      {"https://short.link.invalid/abc", Nav::LinkClicked, false},
      {"http://bridge.grulk.invalid/other/7", Nav::LinkClicked, false},
      // a form, a history move, a reload or the program's own load is never examined
      {"http://short.link.invalid/abc", Nav::FormSubmitted, false},
      {"http://short.link.invalid/abc", Nav::BackForward, false},
      {"http://short.link.invalid/abc", Nav::Reload, false},
      {"http://short.link.invalid/abc", Nav::Other, false},
  };
  for (const auto& c : cases) {
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(c.url + (which ? " (web page screen)" : " (Game tab)") + " type " + std::to_string(int(c.type)));
      device::clearOpenedURLs();
      ui::WebViewDelegate& screen = which ? static_cast<ui::WebViewDelegate&>(*web) : tab;
      ui::WebView& page = which ? *web->webView() : static_cast<ui::WebView&>(*tab.mainWebView());
      // Kept as the pages always did: the page loads the link as well.
      EXPECT_TRUE(screen.webView_shouldStartLoadWithRequest_navigationType(page, foundation::URLRequest(c.url), c.type));
      EXPECT_EQ(device::openedURLs(), c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
      if (!which && c.type == Nav::LinkClicked) { EXPECT_EQ(tab.isRedirectLink(), c.opened); }
    }
  }
}

TEST_F(GameTabTest, AfterAnOutsideLinkTheTabShowsNoIndicatorUntilTheNextClick) {
  auto nav = gameTab();
  auto& screen = *nav->rootViewController();
  auto& page = *screen.mainWebView();
  page.followLink(fake_.url("/r?c=1024"));
  EXPECT_EQ(device::openedURLs(), std::vector<std::string>{fake_.url("/r?c=1024")});
  EXPECT_FALSE(screen.loadIndicator()->isAnimating());
  settle(page);  // the fake has no such page; the page shows its answer

  // Home: the first page again, without the indicator.
  pressSegment(*screen.rightSegmentedControl(), 0);
  foundation::RunLoop::main().runFor(0.02);
  EXPECT_TRUE(screen.isRedirectLink());
  EXPECT_FALSE(screen.loadIndicator()->isAnimating());
  settle(page);

  // A plain link clears the flag: its load spins the indicator.
  page.followLink(fake_.url("/games/description?code=77"));
  EXPECT_FALSE(screen.isRedirectLink());
  foundation::RunLoop::main().runUntil([&] { return screen.loadIndicator()->isAnimating() || !page.isLoading(); }, 5,
                                        1.0 / 60);
  EXPECT_TRUE(screen.loadIndicator()->isAnimating() || page.pageTitle() == "Grulk Pipes");
  settle(page);
  EXPECT_FALSE(screen.loadIndicator()->isAnimating());
}

// Which failures show the panel is the page failures test's; here, the panel itself.
TEST_F(GameTabTest, TheErrorPanelsTextAndRefreshButton) {
  auto nav = gameTab();
  auto& tab = *nav->rootViewController();
  // The web page screen's panel starts hidden; the Game tab's is always in the view, under the
  // page until a failure.
  auto web = LumoWebViewController::create(fake_.url("/news/index.html"), std::nullopt);
  web->view();
  EXPECT_TRUE(web->errorMsg()->isHidden());
  settle(*web->webView());
  // The panel's text and its refresh button, which loads the page again.
  ASSERT_TRUE(tab.errorMsgText());
  EXPECT_EQ(tab.errorMsgText()->text(), "Sorry, cannot load page...\nPlease refresh.");
  // Both lines show whole, centred across the panel.
  EXPECT_EQ(tab.errorMsgText()->displayedLines(),
            (std::vector<std::string>{"Sorry, cannot load page...", "Please refresh."}));
  EXPECT_EQ(tab.errorMsgText()->frame().midX(), 160);
  EXPECT_EQ(tab.errorMsgText()->frame().origin.y, 75);
  EXPECT_EQ(tab.errorMsgView()->frame(), ui::Rect(0, 0, 320, 367));
  foundation::URLError notConnected;
  notConnected.code = -1009;
  tab.webView_didFailLoadWithError(*tab.mainWebView(), notConnected);
  ASSERT_EQ(tab.errorMsgView()->subviews().size(), 2u);
  auto* refresh = dynamic_cast<ui::Control*>(tab.errorMsgView()->subviews()[1].get());
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->frame().origin.y, 115);
  EXPECT_EQ(refresh->frame().origin.x, (320 - refresh->frame().size.width) / 2);
  const size_t asked = pagesAsked().size();
  refresh->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_FALSE(tab.mainWebView()->isHidden());
  EXPECT_TRUE(tab.errorMsgView()->isHidden());
  settle(*tab.mainWebView());
  EXPECT_EQ(pagesAsked().size(), asked + 1);
}

TEST_F(GameTabTest, AHostThatCannotBeFoundShowsThePanel) {
  auto web = LumoWebViewController::create("http://nowhere.invalid/page", std::nullopt);
  web->view();
  settle(*web->webView());
  EXPECT_TRUE(web->webView()->isHidden());
  EXPECT_FALSE(web->errorMsg()->isHidden());
}

TEST_F(GameTabTest, PagesLoadOnlyWebAddresses) {
  auto nav = gameTab();
  auto& tab = *nav->rootViewController();
  const struct {
    const char* url;
    bool load;
  } cases[] = {{"http://127.0.0.1/a", true},     {"https://127.0.0.1/a", true},   {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},   {"ftp://127.0.0.1/a", false},    {"about:blank", false},
               {"data:text/html,<b>x</b>", false}, {"tel:0123", false},           {"", false}};
  for (const auto& c : cases)
    for (Nav type : {Nav::LinkClicked, Nav::Other, Nav::FormSubmitted}) {
      SCOPED_TRACE(std::string(c.url) + " type " + std::to_string(int(type)));
      EXPECT_EQ(tab.webView_shouldStartLoadWithRequest_navigationType(*tab.mainWebView(), foundation::URLRequest(c.url),
                                                                      type),
                c.load);
    }
  // A followed link to a file leaves the page as it was.
  const std::string shown = tab.mainWebView()->request().url;
  tab.mainWebView()->followLink("file:///etc/passwd");
  settle(*tab.mainWebView());
  EXPECT_EQ(tab.mainWebView()->request().url, shown);
  // A web page screen given a file address loads nothing and shows its panel.
  auto web = LumoWebViewController::create("file:///etc/passwd", std::string("Terms"));
  web->view();
  EXPECT_TRUE(web->webView()->requestedURLs().empty());
  EXPECT_TRUE(web->webView()->isHidden());
  EXPECT_FALSE(web->errorMsg()->isHidden());
}

TEST_F(GameTabTest, AGamesDescriptionPageGetsNoLayoutAppended) {
  const struct {
    std::optional<std::string> description;
    std::optional<std::string> address;
  } cases[] = {{"http://m.example/d?id=1", "http://m.example/d?id=1&nolayout=true"},
               {"http://m.example/d", "http://m.example/d&nolayout=true"},
               {"http://m.example/d?nolayout=true", "http://m.example/d?nolayout=true&nolayout=true"},
               {std::string(), std::nullopt},
               {std::nullopt, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description.value_or("(none)"));
    auto game = lumo::LumoGame::game();
    game->setDescriptionUrl(c.description);
    auto screen = LumoDescriptionViewController::create(game);
    ASSERT_EQ(screen != nullptr, c.address.has_value());
    if (screen) { EXPECT_EQ(screen->url(), *c.address); }
  }
  EXPECT_EQ(LumoDescriptionViewController::create(nullptr), nullptr);
}

TEST_F(GameTabTest, AGameRowsDescriptionOpensThroughTheFactory) {
  lumo::registerGameTab();
  auto game = lumo::LumoGame::game();
  game->setDescriptionUrl(fake_.url("/games/description?code=77"));
  auto made = lumo::FriendScreenFactory::shared().gameDescription(game);
  auto screen = std::dynamic_pointer_cast<LumoDescriptionViewController>(made);
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->webView()->requestedURLs().empty());  // nothing before the view loads
  screen->view();
  settle(*screen->webView());
  EXPECT_EQ(screen->title(), "Game Info");
  EXPECT_EQ(screen->webView()->pageTitle(), "Grulk Pipes");
  EXPECT_EQ(pagesAsked(), std::vector<std::string>{"/games/description?code=77&nolayout=true"});
  // A view made again after a memory warning loads nothing new.
  screen->viewDidUnload();
  screen->viewDidLoad();
  settle(*screen->webView());
  EXPECT_EQ(pagesAsked().size(), 1u);
  // No screen for a game without a page.
  EXPECT_EQ(lumo::FriendScreenFactory::shared().gameDescription(lumo::LumoGame::game()), nullptr);
}

TEST_F(GameTabTest, TheMainWindowsGameTabIsTheCataloguePage) {
  lumo::registerGameTab();
  auto tab = lumo::makeTab(lumo::LumoTab::Game, *mainModule());
  auto game = std::dynamic_pointer_cast<GameNavigationController>(tab);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->topViewController(), game->rootViewController());
}

TEST_F(GameTabTest, ReloadingWithTheSameLanguageLoadsNothing) {
  auto nav = gameTab();
  auto& screen = *nav->rootViewController();
  const size_t asked = pagesAsked().size();
  screen.reloadWebView();
  nav->reInitializeRoot();  // the main module's re-initialisation comes the same way
  settle(*screen.mainWebView());
  EXPECT_EQ(pagesAsked().size(), asked);
  EXPECT_EQ(screen.language(), GameWebView::currentLanguage());
  EXPECT_EQ(nav->topViewController(), nav->rootViewController());  // the same screen stays
}

TEST_F(GameTabTest, OnTheTabletTheViewportIsLaidOutForThePopover) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad);
    device::DeviceProfile profile;
    if (pad) profile.model = "iPad";
    device::DeviceProfile::setCurrent(profile);
    auto nav = gameTab();
    const auto& scripts = nav->rootViewController()->mainWebView()->evaluatedScripts();
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), std::string(lumo::kViewportScript)), pad ? 1 : 0);
  }
}

TEST_F(GameTabTest, TheArrowsAreWhiteTrianglesOnAClearGround) {
  for (bool back : {true, false}) {
    SCOPED_TRACE(back);
    auto image = back ? GameWebTabController::createBackArrowImage(ui::Color{255, 255, 255, 255})
                      : GameWebTabController::createForwardArrowImage(ui::Color{255, 255, 255, 255});
    ASSERT_TRUE(image && image->texture());
    SDL_Surface* s = image->texture()->surface();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 19);
    EXPECT_EQ(s->h, 19);
    auto alphaAt = [&](int x, int y) {
      return (static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] >> 24) & 0xFF;
    };
    // The point of the arrow, its broad side, the middle; the corners away from it stay clear.
    const int tipX = back ? 2 : 15, baseX = back ? 15 : 1;
    EXPECT_EQ(alphaAt(tipX, 9), 255u);
    EXPECT_EQ(alphaAt(baseX, 2), 255u);
    EXPECT_EQ(alphaAt(baseX, 16), 255u);
    EXPECT_EQ(alphaAt(tipX, 1), 0u);
    EXPECT_EQ(alphaAt(tipX, 17), 0u);
    EXPECT_EQ(alphaAt(18, 9), 0u);
  }
}

}  // namespace
