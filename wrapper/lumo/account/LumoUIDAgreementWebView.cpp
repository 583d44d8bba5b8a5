/*
 * Builds the terms page and drives its web view. create() lays out a 29-point title bar at the
 * top, the web view at y 29 with 391 points, and a 60-point bar at y 420 that holds a Close
 * button. It then adds a hidden error panel over the web view's frame and starts loading the
 * address from termsAddress(). The web view's delegate callbacks show and hide the busy overlay
 * from the join base. On a failure that qualifies they swap the web view for the error panel,
 * whose refresh button reloads the kept address; both close controls go to onClose().
 */
#include "wrapper/lumo/account/LumoUIDAgreementWebView.h"

#include <cstdio>

#include "platform/device/profile.h"
#include "platform/foundation/settings.h"
#include "wrapper/lumo/account/LumoUIDText.h"
#include "wrapper/lumo/core/LumoPageFailures.h"
#include "wrapper/utilities/country_information.h"

namespace lumo {

namespace {

constexpr ui::Color kPageBackground{31, 31, 31, 255};

// On the tablet the page lays itself out for the popover's width, not the screen's.
constexpr const char* kViewportScript =
    "(function(){var m=document.getElementsByTagName('meta');for(var i=0;i<m.length;i++){"
    "if(m[i].getAttribute('name')=='viewport'){var c=m[i].getAttribute('content');"
    "if(c){m[i].setAttribute('content',c.replace('device-width','320'));}}}})();";

}  // namespace

// The language stays empty when there is no manager or no country information. For a web view 391
// points high the tail is "&height=359", so an English device gets the site followed by
// "/viewterms.ovn?lang=en&height=359".
std::string LumoUIDAgreementWebView::termsAddress(float webViewHeight) {
  const std::string site = foundation::Settings::shared().string("LumoMemberSiteURL");
  std::string lang;
  if (auto manager = LumoManager::shared())
    if (auto info = manager->countryInformation()) lang = info->getLanguageCode(0).value_or("");
  char height[32];
  std::snprintf(height, sizeof height, "&height=%d", static_cast<int>(webViewHeight) - 32);
  return site + "/viewterms.ovn?lang=" + lang + height;
}

std::shared_ptr<LumoUIDAgreementWebView> LumoUIDAgreementWebView::create(
    const ui::Rect& frame, const std::string& title, std::weak_ptr<LumoUIDAgreementWebViewParent> parentView) {
  auto page = std::make_shared<LumoUIDAgreementWebView>(frame);
  page->initJoinBase();
  page->parentView_ = std::move(parentView);
  page->setBackgroundColor(kPageBackground);
  std::weak_ptr<LumoUIDAgreementWebView> self = page;

  page->title_ = LumoUIDTitleView::create(ui::Rect(0, 0, 320, 29), false, title);
  // If the title bar cannot be made, no page is made and the caller gets null.
  if (!page->title_) return nullptr;
  page->title_->setTitleFont(ui::Font{"Helvetica", 14});
  page->title_->setCloseTarget_action(self, utilities::selectorOf(&LumoUIDAgreementWebView::onClose));
  // The close button keeps its distance from the right edge on a wider page.
  if (const auto& close = page->title_->close()) {
    ui::Rect f = close->frame();
    // The close button is placed for a 320-point bar; on a 480-point frame it moves 160 points to
    // the right.
    f.origin.x += frame.size.width - 320;
    close->setFrame(f);
  }
  page->addSubview(page->title_);

  auto bar = std::make_shared<ui::View>(ui::Rect(0, 420, 320, 60));
  bar->setBackgroundColor(page->title_->backgroundColor());
  page->closeButton_ = utilities::ImageButton::create(
      "Close", std::nullopt, self, utilities::selectorOf(&LumoUIDAgreementWebView::onClose), ui::Rect(60, 16, 200, 28),
      ui::Size(4, 4), ui::Font{"Helvetica", 14}, 0xFFFFFFFF, std::string("lumo_gray_button.png"), std::nullopt,
      std::nullopt, true);
  bar->addSubview(page->closeButton_);
  page->addSubview(bar);

  page->webView_ = ui::WebView::create(ui::Rect(0, 29, 320, 391));
  page->webView_->setDelegate(std::weak_ptr<ui::WebViewDelegate>(page));
  page->addSubview(page->webView_);

  page->errorMsg_ = std::make_shared<ui::View>(page->webView_->frame());
  page->errorMsg_->setBackgroundColor(kPageBackground);
  auto text = ui::Label::create(ui::Rect(85, 135, 150, 30), kErrorText);
  text->setNumberOfLines(2);
  text->setFont("Helvetica", 12);
  text->setTextColor(ui::Color{102, 102, 102, 255});
  text->setTextAlignment(ui::TextAlignment::Center);
  text->setBackgroundColor(ui::kClearColor);
  page->errorMsg_->addSubview(text);
  page->refresh_ =
      utilities::ImageButton::create("", std::nullopt, self, utilities::selectorOf(&LumoUIDAgreementWebView::onRefresh),
                                     ui::Rect(0, 0, 0, 0), ui::Size(-1, -1), std::nullopt, 0xFFFFFFFF,
                                     std::string("home_Refresh_big.png"), std::nullopt, std::nullopt, true);
  ui::Rect r = page->refresh_->frame();
  const ui::Rect panel = page->errorMsg_->bounds();
  // The button is centred in the panel at whatever size it was created with: a 40-point square in
  // the 320 x 391 panel lands at (140, 175.5).
  r.origin = ui::Point((panel.size.width - r.size.width) / 2, (panel.size.height - r.size.height) / 2);
  page->refresh_->setFrame(r);
  page->errorMsg_->addSubview(page->refresh_);
  page->errorMsg_->setHidden(true);
  page->addSubview(page->errorMsg_);

  // The address is worked out from the web view's height and kept, so the refresh button loads
  // exactly the same one.
  page->urlString_ = termsAddress(page->webView_->frame().size.height);
  page->webView_->loadRequest(foundation::URLRequest{page->urlString_});
  // The web view is raised above the hidden error panel, then the overlay above the web view, so
  // the overlay covers the page while it loads.
  page->bringSubviewToFront(page->webView_.get());
  if (page->progressView()) page->bringSubviewToFront(page->progressView().get());
  return page;
}

void LumoUIDAgreementWebView::onRefreshPressed(ui::Control*) {
  webView_->loadRequest(foundation::URLRequest{urlString_});
  webView_->setHidden(false);
  errorMsg_->setHidden(true);
}

void LumoUIDAgreementWebView::webViewDidStartLoad(ui::WebView&) {
  // The overlay is shown against this page, which needs the page to be held by a shared_ptr.
  if (progressView()) progressView()->show(shared_from_this());
}

void LumoUIDAgreementWebView::webViewDidFinishLoad(ui::WebView& webView) {
  if (progressView()) progressView()->hide();
  // Only on a tablet, after each finished load, the viewport script narrows the page's layout
  // width to 320.
  if (device::DeviceProfile::current().isPad()) webView.stringByEvaluatingJavaScriptFromString(kViewportScript);
}

void LumoUIDAgreementWebView::webView_didFailLoadWithError(ui::WebView&, const foundation::URLError& error) {
  // Failures that showsErrorPanel() rejects are ignored, and the web view and overlay stay as they
  // are.
  if (!showsErrorPanel(error)) return;
  if (progressView()) progressView()->hide();
  webView_->setHidden(true);
  errorMsg_->setHidden(false);
}

void LumoUIDAgreementWebView::onClose(ui::Control& sender) {
  // The parent is not held; once it is gone the tap does nothing.
  if (auto parent = parentView_.lock()) parent->onCloseAgreementWebView(sender);
}

}  // namespace lumo
