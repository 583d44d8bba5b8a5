/*
 * Runs one web page screen. The constructor builds the hidden web view and the bar's load
 * indicator. viewDidLoad makes this controller the page's delegate and adds the page and the error
 * panel; only on the first load does it start loading through onRefreshPressed. From then on, the
 * delegate callbacks drive the indicator and the swap between page and panel. viewDidUnload and
 * the destructor detach both views so that a later viewDidLoad can add them again.
 * LumoDescriptionViewController reuses all of this for a game's description address.
 */
#include "wrapper/lumo/home/LumoWebViewController.h"

#include "platform/device/url_opener.h"
#include "platform/ui/navigation_bar.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/home/LumoWebPages.h"
#include "wrapper/lumo/model/LumoGame.h"

namespace lumo {

std::shared_ptr<LumoWebViewController> LumoWebViewController::create(const std::string& url,
                                                                     const std::optional<std::string>& title) {
  return std::make_shared<LumoWebViewController>(url, title);
}

LumoWebViewController::LumoWebViewController(const std::string& url, const std::optional<std::string>& title)
    : url_(url), pageTitle_(title) {
  activityIndicator_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::White);
  activityIndicator_->setFrame(ui::Rect(0, 0, 20, 20));
  webView_ = ui::WebView::create(ui::Rect(0, 0, 320, 367));
  webView_->setScalesPageToFit(true);
  // The page stays hidden until onRefreshPressed starts a load, so no blank page shows before
  // then.
  webView_->setHidden(true);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(activityIndicator_));
}

LumoWebViewController::~LumoWebViewController() {
  // Any load in progress stops before the views are detached.
  webView_->stopLoading();
  uninitUI_LumoWebViewController();
}

std::string LumoWebViewController::text(const std::string& key) {
  auto manager = LumoManager::shared();
  return manager ? manager->stringWithCurrentLanguageForKey(key) : key;
}

void LumoWebViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The page tells this screen of its loads (weakly: the page may outlive the screen).
  webView_->setDelegate(std::weak_ptr<ui::WebViewDelegate>(std::static_pointer_cast<LumoWebViewController>(shared_from_this())));
  initUI_LumoWebViewController();
  // The flag survives viewDidUnload, so a view loaded again re-adds the page without requesting it
  // again.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    onRefreshPressed(nullptr);
  }
}

void LumoWebViewController::viewDidUnload() {
  ui::ViewController::viewDidUnload();
  uninitUI_LumoWebViewController();
}

void LumoWebViewController::initUI_LumoWebViewController() {
  if (pageTitle_) setTitle(*pageTitle_);
  view()->addSubview(webView_);
  if (!errorMsg_) {
    // The panel is built only once and kept across unloads. Its target is held weakly, and the
    // selector casts the raw target back to this controller.
    errorMsg_ = makeErrorPanel(text("Sorry, cannot load page...\nPlease refresh."),
                               std::weak_ptr<void>(std::static_pointer_cast<LumoWebViewController>(shared_from_this())),
                               [](void* target, ui::Control& sender) {
                                 static_cast<LumoWebViewController*>(target)->onRefreshPressed(&sender);
                               });
    errorMsg_->setHidden(true);
  }
  // Added after the web view, the panel lies above it.
  view()->addSubview(errorMsg_);
}

void LumoWebViewController::uninitUI_LumoWebViewController() {
  setTitle("");
  webView_->removeFromSuperview();
  if (errorMsg_) errorMsg_->removeFromSuperview();
}

void LumoWebViewController::onRefreshPressed(ui::Control*) {
  if (!device::isWebAddress(url_)) {
    // Only web addresses load inside the service; anything else cannot be shown.
    showErrorPanel();
    return;
  }
  // The page shows at once, but the indicator starts only when webViewDidStartLoad arrives.
  webView_->loadRequest(foundation::URLRequest(url_));
  webView_->setHidden(false);
  if (errorMsg_) errorMsg_->setHidden(true);
}

void LumoWebViewController::showErrorPanel() {
  activityIndicator_->stopAnimating();
  webView_->setHidden(true);
  if (errorMsg_) errorMsg_->setHidden(false);
}

bool LumoWebViewController::webView_shouldStartLoadWithRequest_navigationType(ui::WebView&,
                                                                              const foundation::URLRequest& request,
                                                                              ui::WebViewNavigationType type) {
  const LinkDecision d = decideLink(request, type);
  // The browser has taken the outside link, so the indicator stops. The page itself still loads
  // the link whenever `load` is true.
  if (d.openedOutside) activityIndicator_->stopAnimating();
  return d.load;
}

void LumoWebViewController::webViewDidStartLoad(ui::WebView&) {
  activityIndicator_->startAnimating();
  // The indicator is also unhidden, in case it was hidden elsewhere.
  activityIndicator_->setHidden(false);
}

void LumoWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
  activityIndicator_->stopAnimating();
  adjustViewportOnTablet(webView);
}

void LumoWebViewController::webView_didFailLoadWithError(ui::WebView&, const foundation::URLError& error) {
  // Only errors that showsErrorPanel accepts swap the page for the panel; any other error changes
  // nothing here.
  if (showsErrorPanel(error)) showErrorPanel();
}

// ---------------------------------------------------------------- LumoDescriptionViewController

std::string LumoDescriptionViewController::descriptionAddress(const std::string& descriptionUrl) {
  return descriptionUrl + "&" + "nolayout=true";
}

std::shared_ptr<LumoDescriptionViewController> LumoDescriptionViewController::create(const std::shared_ptr<LumoGame>& game) {
  // A missing game, a missing address and an empty address all give no controller.
  if (!game || !game->descriptionUrl() || game->descriptionUrl()->empty()) return nullptr;
  return std::make_shared<LumoDescriptionViewController>(descriptionAddress(*game->descriptionUrl()));
}

void LumoDescriptionViewController::viewDidLoad() {
  LumoWebViewController::viewDidLoad();
  // The base viewDidLoad sets no title, because this screen has no pageTitle_; this title is
  // therefore the only one.
  setTitle(text("Game Info"));
}

}  // namespace lumo
