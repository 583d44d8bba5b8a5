#pragma once
// The service's web page screen: one page under a title, a load indicator in the bar and an error
// panel for a page that cannot be reached. The front page and the news list open news pages with
// it; a game's description page is one too.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/control.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace lumo {

class LumoGame;

class LumoWebViewController : public ui::ViewController, public ui::WebViewDelegate, public LumoScreen {
 public:
  // `initWithURLString:title:`: nothing is loaded before the first viewDidLoad. An address that is
  // not http or https is kept but never loaded (the error panel shows instead).
  static std::shared_ptr<LumoWebViewController> create(const std::string& url, const std::optional<std::string>& title);
  LumoWebViewController(const std::string& url, const std::optional<std::string>& title);
  ~LumoWebViewController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  // Loads the address again, the page showing and the panel hidden.
  void onRefreshPressed(ui::Control* sender);

  bool webView_shouldStartLoadWithRequest_navigationType(ui::WebView& webView, const foundation::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webView_didFailLoadWithError(ui::WebView& webView, const foundation::URLError& error) override;

  const std::string& url() const { return url_; }
  const std::optional<std::string>& pageTitle() const { return pageTitle_; }
  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  const std::shared_ptr<ui::View>& errorMsg() const { return errorMsg_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

 protected:
  void initUI_LumoWebViewController();
  void uninitUI_LumoWebViewController();
  static std::string text(const std::string& key);

 private:
  void showErrorPanel();

  bool isNotFirstLoad_ = false;
  std::string url_;
  std::optional<std::string> pageTitle_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::View> errorMsg_;
};

// A game's description page: the game's description address with "&nolayout=true", titled
// "Game Info".
class LumoDescriptionViewController : public LumoWebViewController {
 public:
  // `initWithLumoGame:`: null for no game or a game without a description address.
  static std::shared_ptr<LumoDescriptionViewController> create(const std::shared_ptr<LumoGame>& game);
  explicit LumoDescriptionViewController(const std::string& url) : LumoWebViewController(url, std::nullopt) {}
  // The address of a description page: appended as it is, whether or not it has a query already.
  static std::string descriptionAddress(const std::string& descriptionUrl);

  void viewDidLoad() override;
};

}  // namespace lumo
