#pragma once
// What the service's web page screens share: the outside-link rule (links to the maker's redirects,
// an affiliate network, a link shortener and the store open in the system browser), the one kind of
// address loaded inside a page (http and https), the error panel, and the script that lays a page
// out for the tablet's popover width.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/url_connection.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"
#include "wrapper/lumo/core/LumoPageFailures.h"
#include "wrapper/utilities/widgets.h"

namespace ui {
class Label;
}

namespace lumo {

// The five outside-link prefixes, the settings "OutsideLinkPrefix1" to "OutsideLinkPrefix5" in
// that order (an empty setting is no prefix).
std::vector<std::string> outsideLinkPrefixes();
// Whether the address begins with one of the prefixes (only at its start; letter case counts).
bool isOutsideLink(const std::string& url);

// What a page screen does with a navigation: only a clicked link is examined; an outside link is
// handed to the system browser (and `openedOutside` says so). The page keeps loading such a link
// too: the caller answers `load`, which is false only for an address that is not http or https.
struct LinkDecision {
  bool examined = false;       // a clicked link
  bool openedOutside = false;  // an outside link, handed to the browser
  bool load = true;            // the web view may load it
};
LinkDecision decideLink(const foundation::URLRequest& request, ui::WebViewNavigationType type);

// Where the error panels show their two lines: centred, and wide enough for "Sorry, cannot load
// page..." whole.
inline const ui::Rect kErrorLabelFrame(60, 75, 200, 30);

// The error panel of the Game tab page and the web page screen: 320 x 367, grey 31, the text
// "Sorry, cannot load page...\nPlease refresh." (already looked up) and the refresh button, whose
// press sends `selector` to `target`. The label is the panel's first subview, the button its second.
std::shared_ptr<ui::View> makeErrorPanel(const std::string& text, utilities::ActionTarget target,
                                         utilities::ActionSelector selector);
ui::Label* errorPanelLabel(const ui::View& panel);

// On the tablet, after a page has loaded: the page's viewport is laid out 320 points wide.
extern const char* const kViewportScript;
void adjustViewportOnTablet(ui::WebView& webView);

}  // namespace lumo
