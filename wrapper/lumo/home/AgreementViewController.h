#pragma once
// The terms and privacy page of the member web site, in the current language, with a spinner
// while it loads and an error panel with a refresh button when it cannot be loaded.
#include <memory>
#include <string>

#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace ui {
class Control;
}

namespace lumo {

class LumoProgressView;

class AgreementViewController : public ui::ViewController, public ui::WebViewDelegate, public LumoScreen {
 public:
  static constexpr float kWebHeight = 367;

  // `init`: the page starts loading here.
  static std::shared_ptr<AgreementViewController> create();
  AgreementViewController() = default;
  ~AgreementViewController() override;

  // The member site's setting "LumoMemberSiteURL", then "/viewterms.ovn?lang=", the language's
  // two-letter code and "&height=367".
  static std::string termsAddress();

  const std::string& urlString() const { return urlString_; }
  ui::WebView* agreementWebView() const { return agreementWebView_.get(); }
  ui::View* errorMsg() const { return errorMsg_.get(); }
  LumoProgressView* progressView() const { return progressView_.get(); }

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_AgreementViewController();
  void uninitUI_AgreementViewController();
  void onRefreshPressed(ui::Control* sender);

  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webView_didFailLoadWithError(ui::WebView& webView, const foundation::URLError& error) override;

 private:
  void init();

  std::string urlString_;
  std::shared_ptr<ui::WebView> agreementWebView_;
  std::shared_ptr<ui::View> errorMsg_;
  std::shared_ptr<LumoProgressView> progressView_;
};

}  // namespace lumo
