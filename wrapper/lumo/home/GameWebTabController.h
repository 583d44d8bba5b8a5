#pragma once
// The main window's Game tab: a navigation controller whose one screen shows the maker's more-games
// page with back and forward arrows that follow the page's history, a home button, a load
// indicator and an error panel for a page that cannot be reached, up until a page loads again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "wrapper/lumo/main/LumoTabScreens.h"
#include "wrapper/lumo/main/LumoTabs.h"

namespace lumo {

class LumoMain;

// The more-games page.
class GameWebView : public ui::WebView {
 public:
  static std::shared_ptr<GameWebView> create(const ui::Rect& frame);
  explicit GameWebView(const ui::Rect& frame) : ui::WebView(frame) {}

  // `loadWebPage:` (its argument is not used): stops a load in progress, then loads the more-games
  // page in the service's current language.
  void loadWebPage();
  // The setting "MoreGamesURL", "?", "nolayout=true", "appid=" with the bundle identifier and
  // "lang=" with the three-letter language code, joined by "&".
  static std::string moreGamesAddress(const std::string& appid, const std::string& language);
  // The language code the page is asked in now (empty when the service has none).
  static std::string currentLanguage();
};

class GameWebTabController : public ui::ViewController, public ui::WebViewDelegate, public LumoScreen {
 public:
  // `initWithLumoMain:`. The module outlives its window's tabs.
  static std::shared_ptr<GameWebTabController> create(LumoMain* lumoMain);
  explicit GameWebTabController(LumoMain* lumoMain) : lumoMain_(lumoMain) {}
  ~GameWebTabController() override;

  void viewDidLoad() override;
  // After a language change: the title, the error text and the page again; nothing otherwise.
  void reloadWebView();

  // ---- the bar's controls and the error panel
  void onArrowSegmentedControl();
  void onHome();
  void onRefreshButton();
  // Back enabled exactly when the page can go back, forward exactly when it can go forward.
  void changeSegmentedState();
  // 19 x 19 arrows filled with the colour on a clear ground.
  static std::shared_ptr<ui::Image> createBackArrowImage(ui::Color color);
  static std::shared_ptr<ui::Image> createForwardArrowImage(ui::Color color);

  // ---- the page's delegate
  bool webView_shouldStartLoadWithRequest_navigationType(ui::WebView& webView, const foundation::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webView_didFailLoadWithError(ui::WebView& webView, const foundation::URLError& error) override;

  const std::shared_ptr<GameWebView>& mainWebView() const { return mainWebView_; }
  const std::shared_ptr<ui::View>& errorMsgView() const { return errorMsgView_; }
  ui::Label* errorMsgText() const { return errorMsgText_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& loadIndicator() const { return loadIndicator_; }
  const std::shared_ptr<ui::SegmentedControl>& leftSegmentedControl() const { return leftSegmentedControl_; }
  const std::shared_ptr<ui::SegmentedControl>& rightSegmentedControl() const { return rightSegmentedControl_; }
  bool isRedirectLink() const { return isRedirectLink_; }
  const std::string& language() const { return language_; }

 private:
  void init_barControllers();
  std::shared_ptr<ui::SegmentedControl> barControl(const std::vector<std::shared_ptr<ui::Image>>& images,
                                                   const ui::Rect& frame, void (GameWebTabController::*action)());
  std::string text(const std::string& key) const;

  LumoMain* lumoMain_;
  std::shared_ptr<GameWebView> mainWebView_;
  std::shared_ptr<ui::View> errorMsgView_;
  ui::Label* errorMsgText_ = nullptr;  // inside the panel
  std::string language_;
  bool isRedirectLink_ = false;
  std::shared_ptr<ui::ActivityIndicatorView> loadIndicator_;
  std::shared_ptr<ui::SegmentedControl> leftSegmentedControl_;
  std::shared_ptr<ui::SegmentedControl> rightSegmentedControl_;
};

class GameNavigationController : public LumoTabNavigationController {
 public:
  // `initWithLumoMain:`: titled "Game", the page screen its only screen, a black bar.
  static std::shared_ptr<GameNavigationController> create(LumoMain* lumoMain);
  LumoMain* lumoMain() const { return lumoMain_; }
  const std::shared_ptr<GameWebTabController>& rootViewController() const { return rootViewController_; }
  // The main module re-initialised the window's views: the page follows a changed language.
  void reInitializeRoot() override;

 private:
  LumoMain* lumoMain_ = nullptr;
  std::shared_ptr<GameWebTabController> rootViewController_;
};

// The Game tab's maker for the main window, and the game description page for the friend lists'
// game rows.
void registerGameTab();

}  // namespace lumo
