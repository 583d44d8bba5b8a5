/*
 * Gathers the helpers that the web page screens share. decideLink combines the prefix rule of
 * outsideLinkPrefixes and isOutsideLink with device::isWebAddress to settle each navigation.
 * makeErrorPanel builds the error view with its label first and its refresh button second, which
 * errorPanelLabel relies on. adjustViewportOnTablet runs the viewport script after a page has
 * loaded.
 */
#include "wrapper/lumo/home/LumoWebPages.h"

#include "platform/device/profile.h"
#include "platform/device/url_opener.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/ui/label.h"

namespace lumo {

namespace {
constexpr uint32_t kAllBits = 0xFFFFFFFFu;
}  // namespace

// The settings are read anew on every call, with nothing cached, so a changed setting counts from
// the next link. Empty settings are dropped, leaving 0 to 5 prefixes.
std::vector<std::string> outsideLinkPrefixes() {
  std::vector<std::string> prefixes;
  const auto& settings = foundation::Settings::shared();
  for (int i = 1; i <= 5; ++i) {
    std::string prefix = settings.string("OutsideLinkPrefix" + std::to_string(i));
    if (!prefix.empty()) prefixes.push_back(std::move(prefix));
  }
  return prefixes;
}

// Each prefix is compared against the start of the address; an address shorter than the prefix
// never matches.
bool isOutsideLink(const std::string& url) {
  for (const auto& prefix : outsideLinkPrefixes())
    if (url.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

LinkDecision decideLink(const foundation::URLRequest& request, ui::WebViewNavigationType type) {
  LinkDecision d;
  if (type == ui::WebViewNavigationType::LinkClicked) {
    d.examined = true;
    // The browser takes only http and https addresses; a prefix is one of those.
    if (isOutsideLink(request.url)) d.openedOutside = device::openURL(request.url);
  }
  // Only web addresses are loaded inside a page (not files, scripts or other schemes).
  d.load = device::isWebAddress(request.url);
  // The log line leaves out the refused address itself.
  if (!d.load) foundation::log::write("Web page: an address that is not http or https was not loaded");
  return d;
}

std::shared_ptr<ui::View> makeErrorPanel(const std::string& text, utilities::ActionTarget target,
                                         utilities::ActionSelector selector) {
  // The panel has the same fixed 320 x 367 size as the screen's web view, which it replaces while
  // shown.
  auto panel = ui::View::create(ui::Rect(0, 0, 320, 367));
  panel->setBackgroundColor(ui::Color{31, 31, 31, 255});
  auto label = ui::Label::create(kErrorLabelFrame, text);
  label->setNumberOfLines(2);
  label->setFont(ui::Font::fontWithName_size("Helvetica", 12));
  label->setTextColor(ui::Color{102, 102, 102, 255});
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setBackgroundColor(ui::kClearColor);
  panel->addSubview(label);
  // If the button cannot be created, the panel holds only the label.
  auto refresh = utilities::ImageButton::create("", std::nullopt, std::move(target), std::move(selector), ui::Rect(), ui::Size(-1, -1),
                                     std::nullopt, kAllBits, std::string("home_Refresh_big.png"), std::nullopt,
                                     std::nullopt, true);
  if (refresh) {
    ui::Rect f = refresh->frame();
    // The button is centred across 320 points at y 115: a 60-wide button goes to x 130.
    f.origin = ui::Point((320 - f.size.width) / 2, 115);
    refresh->setFrame(f);
    panel->addSubview(refresh);
  }
  return panel;
}

ui::Label* errorPanelLabel(const ui::View& panel) {
  // The label is found by position alone. The result is null for a panel with no subviews, or when
  // its first subview is not a Label.
  return panel.subviews().empty() ? nullptr : dynamic_cast<ui::Label*>(panel.subviews().front().get());
}

// In each viewport meta tag, the script replaces 'device-width' with '320'; JavaScript's string
// replace changes only the first occurrence in each tag.
const char* const kViewportScript =
    "(function(){var m=document.getElementsByTagName('meta');"
    "for(var i=0;i<m.length;i++){if(m[i].name=='viewport'){"
    "m[i].content=m[i].content.replace('device-width','320');}}})();";

void adjustViewportOnTablet(ui::WebView& webView) {
  // Other devices skip the script, and the script's result is ignored.
  if (device::DeviceProfile::current().isPad()) webView.stringByEvaluatingJavaScriptFromString(kViewportScript);
}

}  // namespace lumo
