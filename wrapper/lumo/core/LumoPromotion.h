#pragma once
// The cross-promotion module: asks the service whether another of the publisher's games is
// promoted for this one, shows a message promotion as a Yes/No alert (Yes records the join and
// opens the promoted game's download page), checks for a reward and confirms it at once, and
// reports the game's launch. A URL promotion is shown by the caller through the page view.
//
// The module writes the manager's game code into every request: nothing else sets it, and a
// request without a game code would have no body.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/alert_view.h"
#include "platform/ui/web_view.h"
#include "wrapper/lumo/core/LumoModules.h"
#include "wrapper/lumo/core/LumoWidgets.h"

namespace lumo {

class LumoManager;

class LumoPromotion;

// The module's promotion state.
class LumoPromotionInfo : public LumoInfo {
 public:
  bool isExist() const { return exist_; }
  void setExist(bool e) { exist_ = e; }
  // 1 message promotion, 2 URL promotion, 0 other.
  int32_t type() const { return type_; }
  void setType(int32_t t) { type_ = t; }
  std::optional<std::string> promotionCode, info, downloadURL, reward, joinCode;
  void reset() override;

 private:
  bool exist_ = false;
  int32_t type_ = 0;
};

// The promotion page: a decorated box with the page in a web view under its title.
class LumoPromotionView : public LumoDecoratedView, public ui::WebViewDelegate {
 public:
  // `initWithWebViewFrame:`: a page area of the rectangle's size, the box centred in the screen.
  static std::shared_ptr<LumoPromotionView> create(const ui::Rect& webViewFrame, LumoPromotion* promotion);
  explicit LumoPromotionView(LumoPromotion* promotion);
  ~LumoPromotionView() override;

  // Covers `view` (which stops taking touches), loads the promotion's address, raises 0x2000.
  void show(ui::View* view);
  // Raises 0x2001.
  void hide() override;

  ui::WebView* webView() const { return webView_.get(); }
  LumoProgressView* progressView() const { return progressView_.get(); }
  void forgetPromotion() { promotion_ = nullptr; }

  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webView_didFailLoadWithError(ui::WebView& webView, const foundation::URLError& error) override;

 private:
  void build(const ui::Rect& webViewFrame);
  void loadEnded();

  LumoPromotion* promotion_;  // not owned: the module owns the view
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<LumoProgressView> progressView_;
};

class LumoPromotion : public LumoPromotionModule, public ui::AlertViewDelegate {
 public:
  static constexpr uint32_t kTimeoutSeconds = 30;
  // The module for the manager, with the manager's game code.
  static std::shared_ptr<LumoPromotion> create(LumoManager* manager);
  // Makes the manager create this module on demand, unless a maker is set already.
  static void registerMaker();
  LumoPromotion();
  ~LumoPromotion() override;

  LumoPromotionInfo& promotionInfo() const { return static_cast<LumoPromotionInfo&>(*info()); }
  std::optional<std::string> rewardText() const override { return promotionInfo().reward; }

  // Each: 0 sent, -1 not sent.
  int32_t getPromotionListWithParam_width_height_enableCloseWhileLoading(void* param, int32_t width, int32_t height,
                                                                        bool enableCloseWhileLoading);
  int32_t joinPromotion(void* param);
  int32_t getPromotionReward(void* param);
  // -4 without sending while the join code is "0".
  int32_t promotionRewardReceived(void* param);
  int32_t recordAppLaunch(void* param);

  const ui::Rect& viewRect() const { return viewRect_; }
  const std::shared_ptr<LumoPromotionView>& view() const { return view_; }
  void setView(std::shared_ptr<LumoPromotionView> view);
  bool isEnableCloseWhileLoading() const { return enableCloseWhileLoading_; }
  void setEnableCloseWhileLoading(bool e) { enableCloseWhileLoading_ = e; }
  // The alert of the last message promotion (none before one).
  const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }

  // The page's touches: an ended touch joins and hides the page.
  void userTouchBegan() {}
  void userTouchMoved() {}
  void userTouchEnded();

  void beforeExecuteCallback_isFailed(LumoConnection& connection, bool failed) override;
  void afterExecuteCallback_isFailed(LumoConnection& connection, bool failed) override;
  void alertView_clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  // The alert's title and message for a promotion text: the part before the first "|" (when
  // the bar is not the first character) titles it, else "Cross Promotion"; the part after it is
  // the message, or the whole text without a bar.
  static std::pair<std::string, std::string> alertTextsOf(const std::string& text);

 private:
  int32_t send(int32_t type, void* param, const std::optional<std::string>& second);

  ui::Rect viewRect_;
  std::shared_ptr<LumoPromotionView> view_;
  bool enableCloseWhileLoading_ = false;
  std::shared_ptr<ui::AlertView> alert_;
};

}  // namespace lumo
