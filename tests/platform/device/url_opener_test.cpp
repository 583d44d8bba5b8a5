#include "platform/device/url_opener.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/log.h"

namespace {

TEST(UrlOpener, OnlyWebAddressesAreAcceptedAndRecorded) {
  unsetenv("GRULKBAND_OPEN_URLS");  // never start a browser from a test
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

}  // namespace
