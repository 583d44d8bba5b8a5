#pragma once
// The terms page that the account window lays over the sign-up page when the terms link is
// tapped: the member site's terms in the device language, sized to the page, with a title bar and
// a "Close" bar, both of which ask the parent view (the account window) to close it. When the page
// cannot be loaded it shows an error panel with a refresh button instead.
#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/web_view.h"
#include "wrapper/lumo/account/LumoUIDJoinBaseView.h"
#include "wrapper/lumo/account/LumoUIDTitleView.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

// What the terms page asks of its parent view.
class LumoUIDAgreementWebViewParent {
 public:
  virtual ~LumoUIDAgreementWebViewParent() = default;
  virtual void onCloseAgreementWebView(ui::Control& sender) = 0;
};

class LumoUIDAgreementWebView : public LumoUIDJoinBaseView, public ui::WebViewDelegate {
 public:
  static constexpr int kTag = 2011;
  static constexpr const char* kErrorText = "Sorry, cannot load page...\nPlease refresh.";

  // `initWithFrame:title:parentView:` (the window makes it with 0, 0, 320, 480, the text of
  // "Terms & Conditions and Privacy Policy" and itself). Starts loading the terms page.
  static std::shared_ptr<LumoUIDAgreementWebView> create(const ui::Rect& frame, const std::string& title,
                                                         std::weak_ptr<LumoUIDAgreementWebViewParent> parentView);
  explicit LumoUIDAgreementWebView(const ui::Rect& frame) : LumoUIDJoinBaseView(frame) {}

  // The terms page's address: the member site, "/viewterms.ovn?lang=" and the device language's
  // two-letter code, then "&height=" and the web view's height less 32.
  static std::string termsAddress(float webViewHeight);

  // Loads the kept address again, shows the web view and hides the error panel.
  void onRefreshPressed(ui::Control* sender = nullptr);

  const std::string& urlString() const { return urlString_; }
  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  const std::shared_ptr<ui::View>& errorMsg() const { return errorMsg_; }
  const std::shared_ptr<LumoUIDTitleView>& titleView() const { return title_; }
  const std::shared_ptr<utilities::ImageButton>& closeButton() const { return closeButton_; }
  const std::shared_ptr<utilities::ImageButton>& refreshButton() const { return refresh_; }

  // ui::WebViewDelegate.
  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webView_didFailLoadWithError(ui::WebView& webView, const foundation::URLError& error) override;

 private:
  void onClose(ui::Control& sender);
  void onRefresh(ui::Control& sender) { onRefreshPressed(&sender); }

  std::weak_ptr<LumoUIDAgreementWebViewParent> parentView_;
  std::shared_ptr<LumoUIDTitleView> title_;
  std::string urlString_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::View> errorMsg_;
  std::shared_ptr<utilities::ImageButton> closeButton_, refresh_;
};

}  // namespace lumo
