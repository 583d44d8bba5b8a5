#pragma once
// Which failed loads the service's page screens (the terms page, the sign-up terms, the web page
// screen and the Game tab) answer with their error panel.
#include "platform/foundation/url_connection.h"

namespace lumo {

// Every failure stops the spinner and shows the error panel with its refresh button, so that a
// page that failed is never left blank with its spinner turning; the load of a link the screen
// also handed to the system browser is a load like any other. A cancelled load leaves the page as
// it is, being no failure of the page: a newer load or the player's leaving took its place.
inline bool showsErrorPanel(const foundation::URLError& error) {
  return error.code != foundation::URLError::Cancelled;
}

}  // namespace lumo
