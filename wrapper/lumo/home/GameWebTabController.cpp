/*
 * Runs the Game tab: a navigation controller whose root screen shows a settings-configured web
 * page in the current language. Back and forward arrows, a home button and a load indicator sit in
 * the navigation bar. The page's delegate calls keep the arrows in step with its history, the
 * indicator with its loads, and swap the page for an error panel with a refresh button when a load
 * fails. Links that decideLink opens outside set a flag that hides the indicator until the next
 * click. registerGameTab plugs this tab and a game-description screen into the app's factories.
 */
#include "wrapper/lumo/home/GameWebTabController.h"

#include <SDL2/SDL.h>

#include <array>

#include "platform/engine/texture.h"
#include "platform/foundation/settings.h"
#include "platform/ui/navigation_bar.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/home/LumoWebPages.h"
#include "wrapper/lumo/home/LumoWebViewController.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/utilities/country_information.h"
#include "wrapper/utilities/plain_helpers.h"

namespace lumo {

namespace {

constexpr ui::Color kDarkGray{85, 85, 85, 255};  // the bar controls' tint
constexpr ui::Color kWhite{255, 255, 255, 255};
constexpr int kArrowSide = 19;

struct Vertex {
  float x, y;
};

// A 19 x 19 picture with the triangle filled in the colour (alpha premultiplied) on a clear
// ground; a pixel is filled when its centre lies inside the triangle.
std::shared_ptr<ui::Image> triangleImage(const std::array<Vertex, 3>& t, ui::Color color) {
  // A 32-bit ARGB surface, so each pixel is one uint32_t in 0xAARRGGBB order, which is how the
  // pixel value below is packed.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kArrowSide, kArrowSide, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  // The edge function's sign tells which side of the line a point lies on; a point is inside when
  // all three signs agree.
  auto edge = [](const Vertex& a, const Vertex& b, float x, float y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  };
  const uint32_t alpha = color.a;
  // Premultiplied: each channel is scaled by alpha over 255. For example red 255 at alpha 128
  // stores 255 * 128 / 255 = 128, while full alpha keeps the channels unchanged.
  const uint32_t pixel = (alpha << 24) | (uint32_t(color.r * alpha / 255) << 16) |
                         (uint32_t(color.g * alpha / 255) << 8) | uint32_t(color.b * alpha / 255);
  SDL_LockSurface(surface);
  for (int y = 0; y < kArrowSide; ++y) {
    // Rows are stepped by the surface's pitch, not by the width, since a row may be padded past
    // its 19 pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < kArrowSide; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float e0 = edge(t[0], t[1], px, py), e1 = edge(t[1], t[2], px, py), e2 = edge(t[2], t[0], px, py);
      // Either all-non-negative or all-non-positive is accepted, so the triangle fills whichever
      // way its vertices wind. Points exactly on an edge count as inside.
      const bool inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
      row[x] = inside ? pixel : 0;
    }
  }
  SDL_UnlockSurface(surface);
  return ui::Image::imageWithTexture(engine::Texture::createWithSurface(surface));
}

}  // namespace

// ---------------------------------------------------------------- GameWebView

std::shared_ptr<GameWebView> GameWebView::create(const ui::Rect& frame) { return std::make_shared<GameWebView>(frame); }

std::string GameWebView::moreGamesAddress(const std::string& appid, const std::string& language) {
  // Example: appid "a.b.c" and language "en" give the MoreGamesURL setting followed by
  // "?nolayout=true&appid=a.b.c&lang=en".
  return foundation::Settings::shared().string("MoreGamesURL") + "?nolayout=true&appid=" + appid + "&lang=" + language;
}

std::string GameWebView::currentLanguage() {
  auto manager = LumoManager::shared();
  auto country = manager ? manager->countryInformation() : nullptr;
  // Empty when the manager, its country information or the language code is missing.
  return country ? country->getLanguageCode(1).value_or("") : "";
}

void GameWebView::loadWebPage() {
  // Any load still running is stopped before the new request, so only the latest page's callbacks
  // follow.
  stopLoading();
  loadRequest(foundation::URLRequest(moreGamesAddress(utilities::bundleInfoString("CFBundleIdentifier").value_or(""),
                                                      currentLanguage())));
}

// ---------------------------------------------------------------- GameWebTabController

std::shared_ptr<GameWebTabController> GameWebTabController::create(LumoMain* lumoMain) {
  return std::make_shared<GameWebTabController>(lumoMain);
}

GameWebTabController::~GameWebTabController() {
  // The views are taken out of the view tree, and the page's load is stopped, as the controller
  // goes.
  if (mainWebView_) {
    mainWebView_->stopLoading();
    mainWebView_->removeFromSuperview();
  }
  if (errorMsgView_) errorMsgView_->removeFromSuperview();
  if (loadIndicator_) loadIndicator_->removeFromSuperview();
}

std::string GameWebTabController::text(const std::string& key) const {
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : nullptr;
  // Without a main object or manager, the key itself is shown as the text.
  return manager ? manager->stringWithCurrentLanguageForKey(key) : key;
}

void GameWebTabController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(text("Game Info"));
  // Remembered, so reloadWebView can tell whether the language has changed since.
  language_ = GameWebView::currentLanguage();
  auto self = std::static_pointer_cast<GameWebTabController>(shared_from_this());
  // The panel and the page are built once and kept, so a view rebuilt after an unload reuses them.
  // Added in this order, the page ends up above the panel.
  if (!errorMsgView_) {
    // The panel lies under the page, which covers it until a failure hides the page.
    errorMsgView_ = makeErrorPanel(text("Sorry, cannot load page...\nPlease refresh."), std::weak_ptr<void>(self),
                                   [](void* target, ui::Control&) {
                                     // The button's target is the screen passed as a weak pointer,
                                     // so the refresh only reaches the screen while it is still
                                     // alive.
                                     static_cast<GameWebTabController*>(target)->onRefreshButton();
                                   });
    errorMsgText_ = errorPanelLabel(*errorMsgView_);
  }
  view()->addSubview(errorMsgView_);
  if (!mainWebView_) {
    mainWebView_ = GameWebView::create(ui::Rect(0, 0, 320, 367));
    mainWebView_->setDelegate(std::weak_ptr<ui::WebViewDelegate>(self));
    mainWebView_->setScalesPageToFit(true);
  }
  mainWebView_->loadWebPage();
  view()->addSubview(mainWebView_);
  // Runs on every load, so each load of the view builds new bar controls.
  init_barControllers();
}

void GameWebTabController::reloadWebView() {
  const std::string language = GameWebView::currentLanguage();
  // Nothing happens when the language is unchanged, so the page is not reloaded needlessly.
  if (language == language_) return;
  language_ = language;
  setTitle(text("Game Info"));
  if (errorMsgText_) errorMsgText_->setText(text("Sorry, cannot load page...\nPlease refresh."));
  if (mainWebView_) mainWebView_->loadWebPage();
}

void GameWebTabController::onArrowSegmentedControl() {
  if (!mainWebView_ || !leftSegmentedControl_) return;
  const int segment = leftSegmentedControl_->selectedSegmentIndex();
  // The control is momentary, so the segment index only says which arrow was tapped. A tap with no
  // history in that direction does nothing.
  if (segment == 0 && mainWebView_->canGoBack()) mainWebView_->goBack();
  else if (segment == 1 && mainWebView_->canGoForward()) mainWebView_->goForward();
}

void GameWebTabController::onHome() {
  if (mainWebView_) mainWebView_->loadWebPage();
}

void GameWebTabController::onRefreshButton() {
  if (!mainWebView_) return;
  // The page is shown and the panel hidden before the load's outcome is known; a new failure hides
  // the page again.
  mainWebView_->loadWebPage();
  mainWebView_->setHidden(false);
  if (errorMsgView_) errorMsgView_->setHidden(true);
}

void GameWebTabController::changeSegmentedState() {
  if (!leftSegmentedControl_ || !mainWebView_) return;
  // Segment 0 follows the back history and segment 1 the forward history.
  leftSegmentedControl_->setEnabled_forSegmentAtIndex(mainWebView_->canGoBack(), 0);
  leftSegmentedControl_->setEnabled_forSegmentAtIndex(mainWebView_->canGoForward(), 1);
}

std::shared_ptr<ui::Image> GameWebTabController::createBackArrowImage(ui::Color color) {
  // The tip is at the left edge, x = 1, centred at y = 9.5; the back edge is at x = 16.
  return triangleImage({Vertex{1, 9.5f}, Vertex{16, 1}, Vertex{16, 18}}, color);
}

std::shared_ptr<ui::Image> GameWebTabController::createForwardArrowImage(ui::Color color) {
  // The mirror of the back arrow: the tip is at x = 16 and the back edge at x = 1.
  return triangleImage({Vertex{1, 18}, Vertex{1, 1}, Vertex{16, 9.5f}}, color);
}

// A momentary bar-style control of picture segments, dark grey, that calls `action` on the screen
// while the screen lives.
std::shared_ptr<ui::SegmentedControl> GameWebTabController::barControl(const std::vector<std::shared_ptr<ui::Image>>& images,
                                                                       const ui::Rect& frame,
                                                                       void (GameWebTabController::*action)()) {
  // Held weakly, so the control's action does not keep the screen alive, and a tap after the
  // screen is gone does nothing.
  std::weak_ptr<GameWebTabController> weak = std::static_pointer_cast<GameWebTabController>(shared_from_this());
  auto control = ui::SegmentedControl::createWithImages(images);
  control->setFrame(frame);
  control->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
  control->setTintColor(kDarkGray);
  control->setMomentary(true);
  control->addTarget_action_forControlEvents(
      this, [weak, action](ui::Control&) {
        // Calls the chosen member function, such as onHome, on the live screen.
        if (auto self = weak.lock()) ((*self).*action)();
      },
      ui::ControlEvent::ValueChanged);
  return control;
}

void GameWebTabController::init_barControllers() {
  leftSegmentedControl_ = barControl({createBackArrowImage(kWhite), createForwardArrowImage(kWhite)},
                                     ui::Rect(0, 6, 90, 30), &GameWebTabController::onArrowSegmentedControl);
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(leftSegmentedControl_));

  auto container = ui::View::create(ui::Rect(0, 0, 80, 32));
  container->setBackgroundColor(ui::kClearColor);
  loadIndicator_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::White);
  // Centred vertically in the 32-point container: (32 - 26) / 2 = 3 points from the top.
  loadIndicator_->setFrame(ui::Rect(0, (32 - 26) / 2.0f, 26, 26));
  loadIndicator_->setHidesWhenStopped(true);
  container->addSubview(loadIndicator_);
  rightSegmentedControl_ = barControl({LumoImage::imageNamed(std::string("game_toolbar_home_icon.png"))},
                                      ui::Rect(35, 0, 45, 32), &GameWebTabController::onHome);
  container->addSubview(rightSegmentedControl_);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(container));
  // The arrows start out disabled or enabled according to the page's current history.
  changeSegmentedState();
}

bool GameWebTabController::webView_shouldStartLoadWithRequest_navigationType(ui::WebView&,
                                                                             const foundation::URLRequest& request,
                                                                             ui::WebViewNavigationType type) {
  // Only a click clears the flag, so loads that follow an outside link stay quiet until the next
  // click.
  if (type == ui::WebViewNavigationType::LinkClicked) isRedirectLink_ = false;
  const LinkDecision d = decideLink(request, type);
  if (d.openedOutside) {
    // The page goes on loading the link too; its loads show no indicator until the next click.
    isRedirectLink_ = true;
    if (loadIndicator_) loadIndicator_->stopAnimating();
  }
  return d.load;
}

void GameWebTabController::webViewDidStartLoad(ui::WebView&) {
  // While the flag is set, neither the indicator nor the arrows change.
  if (isRedirectLink_) return;
  if (loadIndicator_) {
    loadIndicator_->startAnimating();
    loadIndicator_->setHidden(false);
  }
  changeSegmentedState();
}

void GameWebTabController::webViewDidFinishLoad(ui::WebView& webView) {
  if (loadIndicator_) loadIndicator_->stopAnimating();
  // A page that has loaded shows, however its load began (an arrow, home, a link): the panel of
  // an earlier failure must not stay over it while the arrows already follow the new page.
  if (mainWebView_) mainWebView_->setHidden(false);
  if (errorMsgView_) errorMsgView_->setHidden(true);
  adjustViewportOnTablet(webView);
  changeSegmentedState();
}

void GameWebTabController::webView_didFailLoadWithError(ui::WebView&, const foundation::URLError& error) {
  // Only errors that showsErrorPanel accepts swap the page for the panel; any other error leaves
  // the screen as it is.
  if (!showsErrorPanel(error)) return;
  if (loadIndicator_) loadIndicator_->stopAnimating();
  if (mainWebView_) mainWebView_->setHidden(true);
  if (errorMsgView_) errorMsgView_->setHidden(false);
}

// ---------------------------------------------------------------- GameNavigationController

std::shared_ptr<GameNavigationController> GameNavigationController::create(LumoMain* lumoMain) {
  auto nav = std::make_shared<GameNavigationController>();
  nav->lumoMain_ = lumoMain;
  LumoManager* manager = lumoMain ? lumoMain->manager() : nullptr;
  // Falls back to the bare key "Game" without a manager.
  nav->setTitle(manager ? manager->stringWithCurrentLanguageForKey("Game") : "Game");
  // Kept in the controller, so reInitializeRoot can reach the root screen later.
  nav->rootViewController_ = GameWebTabController::create(lumoMain);
  nav->setViewControllers({nav->rootViewController_});
  nav->navigationBar()->setTintColor(ui::Color{0, 0, 0, 255});
  return nav;
}

void GameNavigationController::reInitializeRoot() {
  // Skipped until the root's view is loaded; its own viewDidLoad already reads the current
  // language.
  if (rootViewController_ && rootViewController_->isViewLoaded()) rootViewController_->reloadWebView();
}

void registerGameTab() {
  // The Game tab's maker builds a fresh navigation controller each time the main object asks for
  // the tab.
  setTabMaker(LumoTab::Game, [](LumoMain& main) -> std::shared_ptr<LumoTabNavigationController> {
    return GameNavigationController::create(&main);
  });
  // Gives the friend screens a way to open a game's description screen through the shared factory.
  FriendScreenFactory::shared().gameDescription = [](const std::shared_ptr<LumoGame>& game) {
    return std::static_pointer_cast<ui::ViewController>(LumoDescriptionViewController::create(game));
  };
}

}  // namespace lumo
