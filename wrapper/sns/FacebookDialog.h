#pragma once
// The Facebook client's web dialogs as the social-network module uses them: each knows the manager
// that opened it, keeps the manager's pop-up flag in step with what is on screen, reports
// appearing (event 11), disappearing (12) and success as module events through its delegate,
// takes its orientation from the manager's Facebook record and carries the like page's texts.
//
// A dialog is a view in the window's front layer, over the window's views and what they present,
// with a title bar (icon, title, close button) and a web view. A page ends a dialog by asking to
// follow an address of the scheme "fbconnect": "fbconnect:cancel" closes it as cancelled,
// "fbconnect:success..." reports success. The like dialog's page reports its script events as
// addresses "event:<name>".
//
// While a dialog stands it takes every touch that the keyboard and alerts do not, those beside it
// too, and every key and typed text (as an alert does): what lies under it stays as it was until its close button or its page
// ends it. It then fades away, and keeps the touches for as long as a double tap lasts.
//
// Class tree: FacebookDialog <- FacebookLoginDialog <- FacebookPermissionDialog, FBLikeDialog;
// FacebookDialog <- FacebookFeedDialog.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/social/facebook_request.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/web_view.h"

namespace social {
class FacebookSession;
}

namespace sns {

class SNSManager;
class FacebookDialog;

class FacebookDialogDelegate {
 public:
  virtual ~FacebookDialogDelegate() = default;
  virtual void dialogDidSucceed(FacebookDialog& dialog) {}
  virtual void dialogDidCancel(FacebookDialog& dialog) {}
  virtual void dialog_didFailWithError(FacebookDialog& dialog, const social::FacebookError& error) {}
  // The two operations the module adds; a delegate says whether it answers them.
  virtual bool respondsToSetOrientation() const { return false; }
  virtual void setOrientation() {}
  virtual bool respondsToRequestSNSCB() const { return false; }
  virtual void requestSNSCB(int32_t code) {}
};

class FacebookDialog : public ui::View, public ui::WebViewDelegate, public social::FacebookRequestDelegate {
 public:
  static constexpr ui::Color kCloseTitleColor{167, 184, 216, 255};

  static std::shared_ptr<FacebookDialog> initWithSession_SNSManager(std::shared_ptr<social::FacebookSession> session,
                                                                    SNSManager* manager);
  ~FacebookDialog() override;

  void setDelegate(std::weak_ptr<FacebookDialogDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<FacebookDialogDelegate> delegate() const { return delegate_.lock(); }
  const std::shared_ptr<social::FacebookSession>& session() const { return session_; }

  const std::string& kLikeTitle() const { return likeTitle_; }
  void setKLikeTitle(std::string t) { likeTitle_ = std::move(t); }
  const std::string& kLikeImgURL() const { return likeImgURL_; }
  void setKLikeImgURL(std::string t) { likeImgURL_ = std::move(t); }
  const std::string& kLikeFanURL() const { return likeFanURL_; }
  void setKLikeFanURL(std::string t) { likeFanURL_ = std::move(t); }

  // Loads the dialog's page, places it and puts it over the window's views (events from
  // dialogWillAppear arrive inside this call).
  void show();
  void show_imgURL_fanURL(const std::string& title, const std::string& imgURL, const std::string& fanURL);
  // The close button: cancelled.
  void cancel();
  // Tells the delegate (succeeded or cancelled), then takes the dialog off the screen.
  void dismissWithSuccess_animated(bool success, bool animated);
  // Tells the delegate of the failure, then takes the dialog off the screen.
  void dismissWithError_animated(const social::FacebookError& error, bool animated);
  bool isShown() const { return shown_; }

  virtual void dialogWillAppear();
  virtual void dialogWillDisappear();
  // The page reported success ("fbconnect:success..."): the feed dialog's success.
  virtual void dialogDidSucceed(const std::string& url);

  bool shouldRotateToOrientation() const;
  ui::AffineTransform transformForOrientation() const;
  void sizeToFitOrientation(bool transform);
  // The device turned: the dialog follows when it should.
  void deviceOrientationDidChange();

  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  // The bar behind the icon, the title and the close button: opaque, so that the title reads over
  // whatever screen lies under the dialog.
  const std::shared_ptr<ui::View>& titleBar() const { return titleBar_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }

  // WebViewDelegate
  bool webView_shouldStartLoadWithRequest_navigationType(ui::WebView& webView, const foundation::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webView_didFailLoadWithError(ui::WebView& webView, const foundation::URLError& error) override;

  // The orientation code of the manager's Facebook record (0 without a manager).
  int32_t recordOrientation() const;

  // A touch anywhere lands on the dialog while it stands over the window (see above).
  ui::View* hitTest(ui::Point local) override;
  // And so does a key or typed text: a field under it keeps what it held, a panel under it stays.
  bool holdsKeys() const override { return takesTouches_; }

 protected:
  FacebookDialog(std::shared_ptr<social::FacebookSession> session, SNSManager* manager);
  // Builds the views (called once by the factories).
  void setUp();
  // A dialog of a kind, made and set up.
  template <class T>
  static std::shared_ptr<T> make(std::shared_ptr<social::FacebookSession> session, SNSManager* manager) {
    std::shared_ptr<T> dialog(new T(std::move(session), manager));
    dialog->setUp();
    return dialog;
  }
  // Loads the dialog's page (the base loads nothing).
  virtual void load() {}
  // An address of the scheme "fbconnect" (without the scheme).
  virtual void handleConnectURL(const std::string& rest, const std::string& url);
  void loadURL(const std::string& page, const std::string& method, const social::FacebookParams& params);
  void sendModuleEvent(int32_t code);
  template <class T>
  std::shared_ptr<T> self() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

  std::weak_ptr<FacebookDialogDelegate> delegate_;
  std::shared_ptr<social::FacebookSession> session_;
  std::shared_ptr<SNSManager> manager_;

 private:
  void dismiss(bool animated);
  // Takes the dialog off the window and lets the touches through again.
  void leaveWindow();

  std::string likeTitle_, likeImgURL_, likeFanURL_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::View> titleBar_;
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> closeButton_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  bool shown_ = false;
  bool takesTouches_ = false;  // from show until it has left the window
};

class FacebookLoginDialog : public FacebookDialog {
 public:
  static std::shared_ptr<FacebookLoginDialog> initWithSession_SNSManager(std::shared_ptr<social::FacebookSession> session,
                                                                         SNSManager* manager);
  void dialogWillDisappear() override;
  bool hasPendingSessionRequest() const { return getSessionRequest_ != nullptr; }

  void request_didLoad(social::FacebookRequest& request, const foundation::Value& result) override;
  void request_didFailWithError(social::FacebookRequest& request, const social::FacebookError& error) override;

 protected:
  friend class FacebookDialog;
  using FacebookDialog::FacebookDialog;
  void load() override;
  void handleConnectURL(const std::string& rest, const std::string& url) override;
  // The parameters of the client's login and permission pages.
  social::FacebookParams connectParams() const;

 private:
  std::shared_ptr<social::FacebookRequest> getSessionRequest_;
};

class FacebookPermissionDialog : public FacebookLoginDialog {
 public:
  static std::shared_ptr<FacebookPermissionDialog> initWithSession_SNSManager(
      std::shared_ptr<social::FacebookSession> session, SNSManager* manager);
  const std::string& permission() const { return permission_; }
  void setPermission(std::string p) { permission_ = std::move(p); }

 protected:
  friend class FacebookDialog;
  using FacebookLoginDialog::FacebookLoginDialog;
  void load() override;
  void handleConnectURL(const std::string& rest, const std::string& url) override;

 private:
  std::string permission_;
};

class FacebookFeedDialog : public FacebookDialog {
 public:
  static std::shared_ptr<FacebookFeedDialog> initWithSession_SNSManager(std::shared_ptr<social::FacebookSession> session,
                                                                        SNSManager* manager);
  std::string attachment, actionLinks, targetId, userMessagePrompt;

 protected:
  friend class FacebookDialog;
  using FacebookDialog::FacebookDialog;
  void load() override;
};

class FBLikeDialog : public FacebookLoginDialog {
 public:
  static std::shared_ptr<FBLikeDialog> initWithSession_SNSManager(std::shared_ptr<social::FacebookSession> session,
                                                                  SNSManager* manager);
  bool webView_shouldStartLoadWithRequest_navigationType(ui::WebView& webView, const foundation::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
  void didObserveFacebookEvent(const std::string& name);

  // The like page's picture and Like button size for an application frame and a record orientation.
  static ui::Size likeSize(const ui::Rect& applicationFrame, int32_t recordOrientation);
  // The like page for its texts and size.
  static std::string likePage(const std::string& title, const std::string& imgURL, int width, int height,
                              const std::string& fanURL, const std::string& sdkURL);

 protected:
  friend class FacebookDialog;
  using FacebookLoginDialog::FacebookLoginDialog;
  void load() override;
};

}  // namespace sns
