#include "platform/device/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "support/temp_dir.h"

namespace {

TEST(UrlOpener, OnlyWebAddressesAreAcceptedAndRecorded) {
  EXPECT_FALSE(device::opensBrowser());  // no host turned the browser on: a test only records
  device::clearOpenedURLs();
  foundation::log::Capture capture;
  EXPECT_TRUE(device::openURL("https://example.org/r?c=1270"));
  EXPECT_TRUE(device::openURL("HTTP://example.org/"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/", "", "https://",
                          "https://a b", "https://x/\n--help", "-https://x/", "http:/x"}) {
    EXPECT_FALSE(device::openURL(bad)) << bad;
  }
  EXPECT_EQ(device::openedURLs(), (std::vector<std::string>{"https://example.org/r?c=1270", "HTTP://example.org/"}));
  EXPECT_TRUE(capture.contains("refused to open"));
}

// Where the browser opens, the address reaches the opener as its one argument, as it stands:
// no shell sees it, so quotes, semicolons and substitutions in it stay text.
TEST(UrlOpener, TheBrowserGetsTheAddressAsItsOneArgument) {
  testing_support::TempDataDir dir;
  const auto got = dir.path() / "got.txt";
  const auto opener = dir.path() / "xdg-open";
  {
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << got.string() << ".part'\nmv '" << got.string()
           << ".part' '" << got.string() << "'\n";
  }
  ::chmod(opener.c_str(), 0755);
  testing_support::ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
  const std::string address = "https://example.org/a;touch$IFS/tmp/x?q=$(id)&r='`uname`'";
  device::setOpensBrowser(true);
  EXPECT_TRUE(device::openURL(address));
  device::setOpensBrowser(false);
  std::optional<std::string> text;
  for (int i = 0; i < 500 && !(text = foundation::files::read(got)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(text, "1|" + address + "|");
}

}  // namespace
