#pragma once
// The Twitter PIN login screen: the authorisation page in a web view under a bar with Cancel, a
// PIN field in the bar, and a "Please Wait…" blocker while a page loads or the PIN is exchanged.
// It sizes itself and picks its background from the device and the manager's stored Twitter
// property copy, and drives the manager's pop-up flag with events 13 and 14.
//
// The PIN is taken from the page the user reaches after signing in (a 7-digit number), from the
// pasteboard when a 7-digit number is copied, or from the field (Return). The engine exchanges it
// for the access token; the engine hands the access data to its delegate to keep.
//
// The screen closes on success, on Cancel and on failure: no request token, a refused PIN, or
// access data that could not be kept. Its delegate hears the outcome after the screen appeared
// and before it goes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/social/twitter_engine.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"

namespace ui {
class ActivityIndicatorView;
class Label;
class TextField;
class TextFieldDelegate;
}  // namespace ui

namespace sns {

class SNSManager;
class TwitterLoginControllerDelegate;

class TwitterLoginControllerDelegate {
 public:
  virtual ~TwitterLoginControllerDelegate() = default;
  virtual void OAuthTwitterController_authenticatedWithUsername(const std::string& username) {}
  virtual void OAuthTwitterControllerFailed() {}
  virtual void OAuthTwitterControllerCanceled() {}
  // The screen's appearance events (13, 14).
  virtual void requestSNSCB(int32_t code) {}
};

class TwitterLoginController : public ui::ViewController, public ui::WebViewDelegate {
 public:
  // A new screen when the engine holds no access token; null otherwise.
  static std::shared_ptr<TwitterLoginController> controllerToEnterCredentialsWithTwitterEngine_delegate_SNSManager_forOrientation(
      const std::shared_ptr<social::TwitterEngine>& engine, std::weak_ptr<TwitterLoginControllerDelegate> delegate,
      SNSManager* manager, int32_t orientation);
  // The same with orientation 1.
  static std::shared_ptr<TwitterLoginController> controllerToEnterCredentialsWithTwitterEngine_delegate_SNSManager(
      const std::shared_ptr<social::TwitterEngine>& engine, std::weak_ptr<TwitterLoginControllerDelegate> delegate,
      SNSManager* manager);
  // The orientation is not used: the screen follows the manager's stored Twitter copy.
  static std::shared_ptr<TwitterLoginController> initWithEngine_andOrientation_SNSManager(
      const std::shared_ptr<social::TwitterEngine>& engine, int32_t orientation, SNSManager* manager);
  ~TwitterLoginController() override;

  void setDelegate(std::weak_ptr<TwitterLoginControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Width, height, bar height and background picture for a device and stored orientation.
  struct Layout {
    float width, height, barHeight;
    const char* background;
  };
  static Layout layoutFor(bool isPad, int32_t orientation);

  // Exchanges a PIN (ignored while an exchange runs or after success).
  void exchangePin(const std::string& pin);
  // Cancels the login (the bar's Cancel button).
  void cancel();
  // The PIN in a page's or the pasteboard's text: a number of exactly 7 digits, standing alone.
  static std::string findPin(const std::string& text);

  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  const std::shared_ptr<ui::TextField>& pinField() const { return pinField_; }
  const std::shared_ptr<ui::View>& blockerView() const { return blocker_; }

  // WebViewDelegate
  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webView_didFailLoadWithError(ui::WebView& webView, const foundation::URLError& error) override;

 private:
  TwitterLoginController() = default;
  int32_t storedOrientation() const;
  void loadAuthorizePage();
  void locateAuthPinInWebView();
  void setBlocking(bool blocking);
  enum class Outcome { Authenticated, Failed, Cancelled };
  void finish(Outcome outcome);

  std::shared_ptr<social::TwitterEngine> engine_;
  std::weak_ptr<SNSManager> manager_;
  std::weak_ptr<TwitterLoginControllerDelegate> delegate_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::View> background_, bar_, blocker_;
  std::shared_ptr<ui::TextField> pinField_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
  std::shared_ptr<ui::TextFieldDelegate> pinFieldDelegate_;
  bool firstLoadPending_ = true;
  bool exchanging_ = false, done_ = false, appeared_ = false;
  std::optional<Outcome> pendingOutcome_;  // an outcome that came before the screen appeared
  long pasteboardSeen_ = 0;
};

}  // namespace sns
