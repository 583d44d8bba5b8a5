#pragma once
// Puts the view toolkit's window into the host: the host then draws it after each game frame and
// offers it every touch, key and typed text first (keys and text reach the first responder;
// Escape answers the front alert or sheet with its cancel button).
namespace ui {

// Installs the window as the host's overlay (idempotent). Showing an alert, a sheet, a presented
// controller or a popover installs it too.
void installOverlay();

}  // namespace ui
