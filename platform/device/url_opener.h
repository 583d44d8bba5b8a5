#pragma once
// Opening an address in the system browser. Only http and https addresses are accepted. Every
// accepted address is recorded (tests read the list); the browser itself is started only when the
// environment says GRULKBAND_OPEN_URLS=1, through xdg-open with the address as its one argument,
// never through a shell.
#include <string>
#include <vector>

namespace device {

// True when the address was accepted (and, with GRULKBAND_OPEN_URLS=1, handed to the browser).
bool openURL(const std::string& url);
// The addresses accepted so far, oldest first.
const std::vector<std::string>& openedURLs();
void clearOpenedURLs();

}  // namespace device
