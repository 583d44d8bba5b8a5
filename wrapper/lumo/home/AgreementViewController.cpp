/*
 * Shows the member site's terms page in a 320-point web view and switches between the page, a
 * spinner and an error panel. create builds the controller and runs init, which makes the hidden
 * web view, works out the address and forces the root view to build. viewDidLoad adds the subviews
 * and starts the first request through onRefreshPressed. The web view callbacks then show the
 * spinner when a load starts and hide it when it ends, fit the viewport on a tablet, and swap the
 * page for the error panel on a failure that showsErrorPanel accepts.
 */
#include "wrapper/lumo/home/AgreementViewController.h"

#include "platform/foundation/settings.h"
#include "platform/ui/label.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoPageFailures.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/utilities/country_information.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {
// Makes the page lay out for the popover's 320 points on a tablet.
constexpr const char* kViewportScript =
    "var metas = document.getElementsByTagName('meta');"
    "for (var i = 0; i < metas.length; i++) {"
    "  if (metas[i].name == 'viewport') {"
    "    metas[i].content = metas[i].content.replace('device-width', '320');"
    "  }"
    "}";
}  // namespace

// init needs shared_from_this, which only works once a shared_ptr owns the object, so it cannot
// run in the constructor.
std::shared_ptr<AgreementViewController> AgreementViewController::create() {
  auto screen = std::make_shared<AgreementViewController>();
  screen->init();
  return screen;
}

std::string AgreementViewController::termsAddress() {
  auto manager = LumoManager::shared();
  auto country = manager ? manager->countryInformation() : nullptr;
  // Without a manager or country information the language part is empty, giving
  // "...?lang=&height=367".
  const std::string lang = country ? country->getLanguageCode(0).value_or("") : "";
  // The height goes through int because std::to_string of the float would write "367.000000".
  return foundation::Settings::shared().string("LumoMemberSiteURL") + "/viewterms.ovn?lang=" + lang +
         "&height=" + std::to_string(int(kWebHeight));
}

void AgreementViewController::init() {
  // The web view must exist before view() runs, because viewDidLoad (reached through view()) adds
  // it to the screen.
  agreementWebView_ = ui::WebView::create(ui::Rect(0, 0, 320, kWebHeight));
  agreementWebView_->setDelegate(std::static_pointer_cast<AgreementViewController>(shared_from_this()));
  agreementWebView_->setScalesPageToFit(true);
  agreementWebView_->setHidden(true);
  urlString_ = termsAddress();
  const auto& root = view();  // builds the screen, which starts the page
  // The spinner is made after view() because it needs the root's frame. Since viewDidLoad already
  // ran with no spinner, it is added to the root here.
  progressView_ = LumoProgressView::create(root->frame(), root);
  if (progressView_) {
    progressView_->setUserInteractionEnabled(true);
    root->addSubview(progressView_);
    progressView_->setHidden(true);
  }
}

AgreementViewController::~AgreementViewController() {
  // Any load still running is stopped before the subviews are taken off the screen.
  if (agreementWebView_) agreementWebView_->stopLoading();
  uninitUI_AgreementViewController();
}

void AgreementViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initUI_AgreementViewController();
  onRefreshPressed(nullptr);
}

void AgreementViewController::viewDidUnload() {
  ui::ViewController::viewDidUnload();
  uninitUI_AgreementViewController();
}

void AgreementViewController::initUI_AgreementViewController() {
  setTitle(homeText("Terms & Conditions and Privacy Policy"));
  view()->addSubview(agreementWebView_);
  if (progressView_) view()->addSubview(progressView_);
  // The error panel is built once and kept across unloads; later loads only add it back.
  if (!errorMsg_) {
    errorMsg_ = ui::View::create(ui::Rect(0, 0, 320, kWebHeight));
    errorMsg_->setBackgroundColor(ui::Color{31, 31, 31, 255});
    errorMsg_->setHidden(true);
    // Centred and wide enough for the first line whole, as the other pages' error panels.
    auto label = ui::Label::create(ui::Rect(60, 75, 200, 30), "Sorry, cannot load page...\nPlease refresh.");
    label->setNumberOfLines(2);
    label->setFont(ui::Font{"Helvetica", 12});
    label->setTextColor(ui::Color{102, 102, 102, 255});
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::kClearColor);
    errorMsg_->addSubview(label);
    // The button gets the screen as an untyped target, and the callback casts the raw pointer back
    // to this class.
    std::shared_ptr<void> self = std::static_pointer_cast<AgreementViewController>(shared_from_this());
    auto refresh = utilities::ImageButton::create("", std::nullopt, self,
                                       [](void* target, ui::Control& sender) {
                                         static_cast<AgreementViewController*>(target)->onRefreshPressed(&sender);
                                       },
                                       ui::Rect(), ui::Size(-1, -1), std::nullopt, 0xFFFFFFFFu,
                                       std::string("home_Refresh_big.png"), std::nullopt, std::nullopt, true);
    ui::Rect f = refresh->frame();
    // The button is centred in the 320-point panel: an 80-point button gets x = (320 - 80) / 2 =
    // 120.
    refresh->setFrame(ui::Rect((320 - f.size.width) / 2, 115, f.size.width, f.size.height));
    errorMsg_->addSubview(refresh);
  }
  view()->addSubview(errorMsg_);
}

void AgreementViewController::uninitUI_AgreementViewController() {
  setTitle("");
  // The views stay owned by the members after removal, so initUI can add them again on the next
  // load; null ones are skipped.
  for (const auto& v : {std::static_pointer_cast<ui::View>(agreementWebView_), errorMsg_,
                        std::static_pointer_cast<ui::View>(progressView_)})
    if (v) v->removeFromSuperview();
}

void AgreementViewController::onRefreshPressed(ui::Control*) {
  // Every press sends the whole request again and brings the page back in place of the error
  // panel.
  agreementWebView_->loadRequest(foundation::URLRequest(urlString_));
  agreementWebView_->setHidden(false);
  if (errorMsg_) errorMsg_->setHidden(true);
}

void AgreementViewController::webViewDidStartLoad(ui::WebView&) {
  if (progressView_) progressView_->show(view());
}

void AgreementViewController::webViewDidFinishLoad(ui::WebView& webView) {
  if (progressView_) progressView_->hide();
  auto manager = LumoManager::shared();
  // The viewport is rewritten only on a tablet, where the page sits in the 320-point popover.
  if (manager && manager->isiPad()) webView.stringByEvaluatingJavaScriptFromString(kViewportScript);
}

void AgreementViewController::webView_didFailLoadWithError(ui::WebView&, const foundation::URLError& error) {
  // Errors that showsErrorPanel turns down leave the spinner and the page as they are.
  if (!showsErrorPanel(error)) return;
  if (progressView_) progressView_->hide();
  agreementWebView_->setHidden(true);
  if (errorMsg_) errorMsg_->setHidden(false);
}

}  // namespace lumo
