#include "platform/device/url_opener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/foundation/log.h"

extern char** environ;

namespace device {

namespace {

std::vector<std::string>& opened() {
  static std::vector<std::string> list;
  return list;
}

}  // namespace

bool isWebAddress(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos || colon + 3 >= url.size()) return false;
  std::string scheme = url.substr(0, colon);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return false;
  // No control characters or spaces: the address goes to another program whole.
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;
  return true;
}

namespace {

bool& browserOn() {
  static bool on = false;
  return on;
}

void launchBrowser(const std::string& url) {
  // Everything the child needs is made before the fork: a child of a process with threads may
  // only make calls that take no lock (no allocation).
  char program[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {program, arg.data(), nullptr};
  // A child that is not waited for would stay a zombie, and xdg-open may wait for the browser:
  // a first child starts xdg-open and ends at once, and xdg-open is re-parented to init.
  pid_t child = fork();
  if (child < 0) {
    FLOG("cannot start the browser: %s", std::strerror(errno));
    return;
  }
  if (child == 0) {
    pid_t opener = 0;
    int rc = posix_spawnp(&opener, program, nullptr, nullptr, argv, environ);
    _exit(rc == 0 ? 0 : 127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) FLOG("the browser could not be started");
}

}  // namespace

bool openURL(const std::string& url) {
  if (!isWebAddress(url)) {
    FLOG("refused to open an address that is not http or https");
    return false;
  }
  opened().push_back(url);
  if (browserOn()) launchBrowser(url);
  return true;
}

void setOpensBrowser(bool opens) { browserOn() = opens; }

bool opensBrowser() { return browserOn(); }

const std::vector<std::string>& openedURLs() { return opened(); }

void clearOpenedURLs() { opened().clear(); }

}  // namespace device
