#include "wrapper/lumo/core/LumoPromotion.h"

#include <cstdlib>

#include "platform/device/profile.h"
#include "platform/device/url_opener.h"
#include "platform/foundation/log.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoPromotionResponse.h"

namespace lumo {

namespace {

// The command name and version that every promotion request is sent with.
constexpr const char* kCommand = "crosspromotion.func";
constexpr const char* kVersion = "1.0.0";
// Event codes that the page view raises through the module when it is shown and when it is hidden.
constexpr int32_t kEventShown = 0x2000;
constexpr int32_t kEventHidden = 0x2001;

// The header type text of each request, by type code.
std::optional<std::string> typeStringOf(int32_t type) {
  // Type codes outside the five promotion kinds have no type text, so headerFor receives nullopt
  // for them.
  switch (type) {
    case kPromotionList: return "crosspromotion_list";
    case kPromotionJoin: return "crosspromotion_join_try";
    case kPromotionCheckReward: return "crosspromotion_reward_check";
    case kPromotionReward: return "crosspromotion_reward_recv";
    case kPromotionAppLaunch: return "crosspromotion_down_confirm";
    default: return std::nullopt;
  }
}

// One promotion request: the game code and, for the join and the reward received requests, the
// promotion index or the join index.
class LumoPromotionRequest : public LumoRequest {
 public:
  // `second` holds the promotion code for a join and the join code for a reward confirmation; the
  // other types ignore it.
  LumoPromotionRequest(int32_t type, std::optional<std::string> gameCode, std::optional<std::string> second)
      : LumoRequest(type), gameCode_(std::move(gameCode)), second_(std::move(second)) {}

  std::optional<std::string> getRequestHeaderString() const override {
    return headerFor(typeStringOf(type()), HeaderForm::WithoutRequestKey);
  }
  std::string getRequestString() const override {
    // `secondName` is the body element that carries `second_`; null means the type sends only udid
    // and gameindex.
    const char* secondName = type() == kPromotionJoin     ? "promotionindex"
                             : type() == kPromotionReward ? "promotionjoinidx"
                                                          : nullptr;
    // The body is empty when the game code is unset, or when a join or reward request lacks its
    // second value. For example, a join sent before any list reply has set promotionCode has no
    // body.
    if (!gameCode_ || (secondName && !second_)) return "";
    // The body's fields go in this order: udid, gameindex, then the optional second field.
    std::vector<std::pair<std::string, std::string>> fields = {{"udid", device::DeviceProfile::current().identifier()},
                                                               {"gameindex", *gameCode_}};
    if (secondName) fields.emplace_back(secondName, *second_);
    return renderDocument(fields);
  }

 private:
  std::optional<std::string> gameCode_, second_;
};

// Only web addresses leave the game: a reply could name any scheme.
bool isWebAddress(const std::string& url) {
  auto starts = [&](const char* prefix) {
    const std::string p = prefix;
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

// ---------------------------------------------------------------- info

void LumoPromotionInfo::reset() {
  // The base info is cleared first, then every promotion field, so a reset module reports no
  // promotion, type 0, and no reward or join code.
  LumoInfo::reset();
  exist_ = false;
  type_ = 0;
  promotionCode.reset();
  info.reset();
  downloadURL.reset();
  reward.reset();
  joinCode.reset();
}

// ---------------------------------------------------------------- module

LumoPromotion::LumoPromotion() { setInfo(std::make_shared<LumoPromotionInfo>()); }

// The view's back pointer is cleared before the view is removed, so a view still held elsewhere
// stops calling into this module.
LumoPromotion::~LumoPromotion() {
  if (view_) {
    view_->forgetPromotion();
    view_->removeFromSuperview();
  }
}

// Reply types are registered before any request can go out, so the parser can build promotion
// responses. Registering again only replaces the entries with equal ones. With a null manager the
// game code stays unset, and every request body is empty.
std::shared_ptr<LumoPromotion> LumoPromotion::create(LumoManager* manager) {
  registerPromotionReplyTypes();
  auto module = std::make_shared<LumoPromotion>();
  module->setManager(manager);
  if (manager) module->setGameCode(std::to_string(manager->gameCode()));
  return module;
}

void LumoPromotion::registerMaker() {
  // A maker set before (a host's own module, a test's stand-in) is kept.
  if (LumoManager::hasModuleMaker(LumoModuleKind::Promotion)) return;
  // The maker ignores its integer argument and returns the module as the callback base that the
  // manager stores.
  LumoManager::setModuleMaker(LumoModuleKind::Promotion, [](LumoManager& manager, int32_t) {
    return std::static_pointer_cast<LumoCallbackImpl>(create(&manager));
  });
}

// Setting the same view does nothing. Replacing a view clears the old view's back pointer but
// leaves the old view in its superview.
void LumoPromotion::setView(std::shared_ptr<LumoPromotionView> view) {
  if (view_ == view) return;
  if (view_) view_->forgetPromotion();
  view_ = std::move(view);
}

// Every request uses the same command, version and 30-second timeout; the result is sendRequest's
// own.
int32_t LumoPromotion::send(int32_t type, void* param, const std::optional<std::string>& second) {
  auto request = std::make_shared<LumoPromotionRequest>(type, promotionInfo().gameCode(), second);
  return sendRequest(request, kCommand, kVersion, param, kTimeoutSeconds);
}

int32_t LumoPromotion::getPromotionListWithParam_width_height_enableCloseWhileLoading(void* param, int32_t width,
                                                                                     int32_t height,
                                                                                     bool enableCloseWhileLoading) {
  // The origin is always 0,0; only this call sets the size the caller reads back through viewRect.
  viewRect_ = ui::Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
  enableCloseWhileLoading_ = enableCloseWhileLoading;
  return send(kPromotionList, param, std::nullopt);
}

int32_t LumoPromotion::joinPromotion(void* param) {
  // Sends the promotion code from the last matching list reply; if that code is unset, the request
  // has an empty body.
  return send(kPromotionJoin, param, promotionInfo().promotionCode);
}

int32_t LumoPromotion::getPromotionReward(void* param) { return send(kPromotionCheckReward, param, std::nullopt); }

int32_t LumoPromotion::promotionRewardReceived(void* param) {
  // "0" is what beforeExecuteCallback_isFailed stores for a missing or zero join code. An unset
  // join code (before any reward check) does not equal "0", so it is sent with an empty body.
  if (promotionInfo().joinCode == "0") return -4;
  return send(kPromotionReward, param, promotionInfo().joinCode);
}

int32_t LumoPromotion::recordAppLaunch(void* param) { return send(kPromotionAppLaunch, param, std::nullopt); }

void LumoPromotion::userTouchEnded() {
  // The join goes out with no param before the page hides; the hide raises the hidden event.
  joinPromotion(nullptr);
  if (view_) view_->hide();
}

// This runs before the callback, so the caller's callback already sees the updated state; a failed
// reply leaves the state unchanged.
void LumoPromotion::beforeExecuteCallback_isFailed(LumoConnection& connection, bool failed) {
  if (failed) return;
  LumoPromotionInfo& state = promotionInfo();
  if (auto list = std::dynamic_pointer_cast<LumoPromotionResponseList>(connection.response())) {
    // Only a reply for this game's code fills the state. A mismatch or an unset game code marks no
    // promotion but keeps the old code, text and address.
    if (state.gameCode() && list->gameCode() == state.gameCode()) {
      state.setExist(list->isExist());
      state.promotionCode = list->promotionCode();
      state.setType(list->promotionType());
      state.info = list->info();
      state.downloadURL = list->downloadURL();
    } else {
      state.setExist(false);
    }
  } else if (auto check = std::dynamic_pointer_cast<LumoPromotionResponseCheckReward>(connection.response())) {
    state.reward = check->reward();
    const auto& code = check->joinCode();
    // The join code is kept only when atoi reads it as nonzero. For example, "12" is kept, while
    // "abc", "0" or a missing code are stored as "0".
    state.joinCode = code && std::atoi(code->c_str()) != 0 ? code : std::optional<std::string>("0");
  }
}

std::pair<std::string, std::string> LumoPromotion::alertTextsOf(const std::string& text) {
  // For example, "Sale|Try it" gives ("Sale", "Try it"), and "|Try it" gives ("Cross Promotion",
  // "Try it"). Only the first bar splits, so "a|b|c" gives the message "b|c".
  const size_t bar = text.find('|');
  if (bar == std::string::npos) return {"Cross Promotion", text};
  return {bar > 0 ? text.substr(0, bar) : "Cross Promotion", text.substr(bar + 1)};
}

void LumoPromotion::afterExecuteCallback_isFailed(LumoConnection& connection, bool failed) {
  if (failed) return;
  const LumoPromotionInfo& state = promotionInfo();
  const auto& reply = connection.response();
  // A reply whose type was never registered produces no response object, so nothing more happens.
  if (!reply) return;
  switch (reply->type()) {
    case kPromotionList:
      // Only a message promotion (type 1) raises an alert. `alert_` keeps the alert alive and
      // replaces any earlier one; the delegate is weak, so the alert does not keep the module
      // alive.
      if (state.isExist() && state.type() == 1) {
        auto [title, message] = alertTextsOf(state.info.value_or(""));
        alert_ = ui::AlertView::create(title, message,
                                       std::weak_ptr<ui::AlertViewDelegate>(
                                           std::static_pointer_cast<LumoPromotion>(shared_from_this())),
                                       "No", {"Yes"});
        alert_->show();
      }
      break;
    case kPromotionJoin:
      // After a join reply, the module opens the download address from the last list reply; a
      // non-web address is only logged.
      if (state.downloadURL && !state.downloadURL->empty()) {
        if (isWebAddress(*state.downloadURL)) device::openURL(*state.downloadURL);
        else foundation::log::write("Cross promotion: the download address is not a web address; not opened");
      }
      break;
    // A successful reward check is confirmed immediately; the confirmation returns -4 unsent when
    // the stored join code is "0".
    case kPromotionCheckReward: promotionRewardReceived(nullptr); break;
    default: break;
  }
}

void LumoPromotion::alertView_clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
  // Only the first other button ("Yes") joins, and only when it is not also the cancel index.
  const int yes = alertView.firstOtherButtonIndex();
  if (buttonIndex == yes && buttonIndex != alertView.cancelButtonIndex()) joinPromotion(nullptr);
}

// ---------------------------------------------------------------- page view

LumoPromotionView::LumoPromotionView(LumoPromotion* promotion)
    : LumoDecoratedView(ui::Rect()), promotion_(promotion) {}

// The delegate is cleared before removal, so a web view that outlives the page sends it no more
// load callbacks.
LumoPromotionView::~LumoPromotionView() {
  if (webView_) {
    webView_->setDelegate({});
    webView_->removeFromSuperview();
  }
  if (progressView_) progressView_->removeFromSuperview();
}

std::shared_ptr<LumoPromotionView> LumoPromotionView::create(const ui::Rect& webViewFrame, LumoPromotion* promotion) {
  auto view = std::make_shared<LumoPromotionView>(promotion);
  view->build(webViewFrame);
  return view;
}

// For example, a 300×200 page area with a 20-point title gives a box of 312×230 centred in the
// application frame. The web view then sits at (6, 24).
void LumoPromotionView::build(const ui::Rect& webViewFrame) {
  LumoDecoratedView::build();
  setBackgroundColor(ui::kClearColor);
  const float r = 5;
  setRadius(r);
  const float w = webViewFrame.size.width, h = webViewFrame.size.height;
  // With no title label, the title adds no height.
  const float titleHeight = titleLabel() ? titleLabel()->frame().size.height : 0;
  const ui::Size own(w + 2 * (r + 1), h + 2 * r + titleHeight);
  const ui::Rect app = ui::Window::shared().applicationFrame();
  setFrame(ui::Rect((app.size.width - own.width) / 2, (app.size.height - own.height) / 2, own.width, own.height));

  webView_ = ui::WebView::create(ui::Rect(r + 1, r + titleHeight - 1, w, h));
  // shared_from_this needs the view to be owned by a shared_ptr already, which is why views are
  // built through create and not by the constructor alone.
  webView_->setDelegate(std::weak_ptr<ui::WebViewDelegate>(std::static_pointer_cast<LumoPromotionView>(shared_from_this())));
  webView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  webView_->setUserInteractionEnabled(true);
  addSubview(webView_);

  // Only the progress view's vertical position is set, centring it on the web view; its x stays as
  // create gave it.
  progressView_ = LumoProgressView::create(ui::Rect(), shared_from_this());
  if (progressView_) {
    addSubview(progressView_);
    ui::Rect f = progressView_->frame();
    f.origin.y = webView_->frame().midY() - f.size.height / 2;
    progressView_->setFrame(f);
  }
}

void LumoPromotionView::show(ui::View* view) {
  LumoDecoratedView::show(view);
  // The page takes no touches while it loads; loadEnded decides whether it takes them again.
  webView_->setUserInteractionEnabled(false);
  const bool closable = promotion_ && promotion_->isEnableCloseWhileLoading();
  if (progressView_) progressView_->show(closable ? nullptr : shared_from_this());
  // For a URL promotion, the promotion text is the page address; without a module, the address is
  // empty and nothing loads.
  const std::string address = promotion_ ? promotion_->promotionInfo().info.value_or("") : "";
  if (isWebAddress(address)) {
    foundation::URLRequest request(address);
    request.method = "GET";
    request.setValue_forHTTPHeaderField("text/html", "Content-Type");
    webView_->loadRequest(request);
  } else {
    foundation::log::write("Cross promotion: the page address is not a web address; not loaded");
  }
  // The shown event fires even when the address was refused and nothing loaded.
  if (promotion_) promotion_->fireEvent(kEventShown, nullptr);
}

void LumoPromotionView::hide() {
  if (progressView_) progressView_->hide();
  LumoDecoratedView::hide();
  if (promotion_) promotion_->fireEvent(kEventHidden, nullptr);
}

void LumoPromotionView::loadEnded() {
  if (progressView_) progressView_->hide();
  // loadEnded runs on success and on failure alike, hiding the progress view in both cases.
  if (promotion_ && promotion_->isEnableCloseWhileLoading()) webView_->setUserInteractionEnabled(true);
}

void LumoPromotionView::webViewDidFinishLoad(ui::WebView& webView) {
  loadEnded();
  // The title is read from the loaded page's document.title after each finished load.
  if (titleLabel()) titleLabel()->setText(webView.stringByEvaluatingJavaScriptFromString("document.title"));
}

void LumoPromotionView::webView_didFailLoadWithError(ui::WebView&, const foundation::URLError&) { loadEnded(); }

}  // namespace lumo
