#pragma once
// Which failed loads the service's page screens (the terms page, the sign-up terms, the web page
// screen and the Game tab) answer with their error panel.
#include "platform/foundation/url_connection.h"

namespace lumo {

// Every failure stops the spinner and shows the error panel with its refresh button, so that a
// page that failed is never left blank with its spinner turning. Two leave the page as it is,
// being no failure of the page: a cancelled load (a newer load or the player's leaving took its
// place), and the load of a link the screen handed to the system browser, where the player has
// gone to read it.
inline bool showsErrorPanel(const foundation::URLError& error, bool linkWentToBrowser = false) {
  return error.code != foundation::URLError::Cancelled && !linkWentToBrowser;
}

}  // namespace lumo
