#include "wrapper/lumo/account/LumoUIDAgreementWebView.h"

#include "wrapper/lumo/account/LumoUIDText.h"

namespace lumo {

std::shared_ptr<LumoUIDAgreementWebView> LumoUIDAgreementWebView::create(
    const ui::Rect& frame, const std::string& title, std::weak_ptr<LumoUIDAgreementWebViewParent> parentView) {
  auto page = std::make_shared<LumoUIDAgreementWebView>(frame);
  page->initJoinBase();
  page->parentView_ = std::move(parentView);
  page->setBackgroundColor(ui::Color{31, 31, 31, 255});
  page->title_ = LumoUIDTitleView::create(ui::Rect(0, 0, 320, 29), false, title);
  if (page->title_) page->addSubview(page->title_);
  page->webView_ = ui::WebView::create(ui::Rect(0, 29, 320, 391));
  page->webView_->setDelegate(page);
  page->addSubview(page->webView_);
  page->errorMsg_ = std::make_shared<ui::View>(page->webView_->frame());
  page->errorMsg_->setHidden(true);
  page->addSubview(page->errorMsg_);
  page->urlString_ = termsAddress(page->webView_->frame().size.height);
  page->bringSubviewToFront(page->progressView().get());
  return page;
}

std::string LumoUIDAgreementWebView::termsAddress(float) { return std::string(); }

void LumoUIDAgreementWebView::onRefreshPressed(ui::Control*) {
  webView_->setHidden(false);
  errorMsg_->setHidden(true);
}

void LumoUIDAgreementWebView::webViewDidStartLoad(ui::WebView&) {}
void LumoUIDAgreementWebView::webViewDidFinishLoad(ui::WebView&) {}

void LumoUIDAgreementWebView::webView_didFailLoadWithError(ui::WebView&, const foundation::URLError& error) {
  if (error.code != kHostNotFound && error.code != kNotConnected) return;
  webView_->setHidden(true);
  errorMsg_->setHidden(false);
}

void LumoUIDAgreementWebView::onClose(ui::Control& sender) {
  if (auto parent = parentView_.lock()) parent->onCloseAgreementWebView(sender);
}

}  // namespace lumo
