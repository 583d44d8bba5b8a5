#pragma once
// Puts the view toolkit's window into the host: the host then draws it after each game frame and
// offers it every touch first.
namespace ui {

// Installs the window as the host's overlay (idempotent). Showing an alert installs it too.
void installOverlay();

}  // namespace ui
