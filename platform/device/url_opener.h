#pragma once
// Opening an address in the system browser. Only http and https addresses are accepted. Every
// accepted address is recorded (tests read the list). The browser itself is started only where a
// person sits in front of the game: the desktop window host turns that on; the headless and test
// hosts only record. It is started through xdg-open with the address as its one argument, never
// through a shell.
#include <string>
#include <vector>

namespace device {

// Whether `url` is an http or https address with something after the scheme and no blank or
// control character: the only addresses the program hands to a browser or puts into a page.
bool isWebAddress(const std::string& url);
// True when the address was accepted (and, where the browser opens, handed to it).
bool openURL(const std::string& url);
// Whether accepted addresses are handed to the browser; off until a host turns it on.
void setOpensBrowser(bool opens);
bool opensBrowser();
// The addresses accepted so far, oldest first.
const std::vector<std::string>& openedURLs();
void clearOpenedURLs();

}  // namespace device
