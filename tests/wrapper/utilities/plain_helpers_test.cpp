/*
 * Checks the small C-callable helpers and the base64 conversion, one test each, with no shared
 * fixture. Each test creates its own temporary folders, environment variables or log capture. The
 * expected values pin down buffer-size rules, the log line cap and its handling of multibyte
 * characters, and which folders path resolution reaches for each kind number. They also fix the
 * exact base64 layout with CRLF breaks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/device/profile.h"
#include "platform/foundation/log.h"
#include "platform/services/analytics.h"
#include "support/temp_dir.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/plain_helpers.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDataDir;

TEST(PlainHelpersTest, VersionWord) { EXPECT_EQ(OV_utilGetVersion(), 0x01000000u); }

TEST(PlainHelpersTest, LogFormatWritesOneLineCutAt4095Characters) {
  foundation::log::Capture capture;
  // Arguments are formatted printf-style into one captured line.
  OV_utilLogFormat("[%s %s:%d] %s", "file.m", "func", 12, "hello");
  // A 5000-character line comes out cut to 4095 characters.
  OV_utilLogFormat("%s", std::string(5000, 'x').c_str());
  // A cut that would split a two-byte character drops the whole character.
  OV_utilLogFormat("%s%s", std::string(4094, 'y').c_str(), "\xC3\xA9");
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_EQ(capture.lines()[0], "[file.m func:12] hello");
  EXPECT_EQ(capture.lines()[1], std::string(4095, 'x'));
  // 4094 bytes plus the two-byte character would pass 4095, so only the 4094 y's remain.
  EXPECT_EQ(capture.lines()[2], std::string(4094, 'y'));
}

TEST(PlainHelpersTest, AnalyticsStartsOnlyForKindOne) {
  auto& client = services::AnalyticsClient::shared();
  client.reset();
  // The sentinel 7 shows whether the handle was written.
  int32_t handle = 7;
  // Kind 0 returns -16 and leaves both the handle and the shared client untouched.
  EXPECT_EQ(OV_utilAnalyticsStart(&handle, "app-key", 0), -16);
  EXPECT_EQ(handle, 7);
  EXPECT_FALSE(client.sessionStarted());
  // The capture starts before the successful call so its log lines can be searched for the key.
  foundation::log::Capture capture;
  EXPECT_EQ(OV_utilAnalyticsStart(&handle, "app-key", 1), 0);
  // On success the handle is set to 1 and the shared client holds the key.
  EXPECT_EQ(handle, 1);
  EXPECT_TRUE(client.sessionStarted());
  EXPECT_EQ(client.applicationKey(), "app-key");
  EXPECT_FALSE(capture.contains("app-key"));  // the key is never logged
  // Resetting keeps the shared client from carrying a session into other tests.
  client.reset();
}

TEST(PlainHelpersTest, HardwareAddressTextAndItsBufferRules) {
  TempDataDir data;
  // The address comes from this variable, and the output lowercases its hex letters.
  ScopedEnv mac("GRULKBAND_MAC", "00:1A:2B:3C:4D:5E");
  char buffer[20];
  // A null buffer gives -9.
  EXPECT_EQ(OV_utilGetMacAddress(nullptr, 20), -9);
  std::memset(buffer, '#', sizeof buffer);
  // 17 bytes cannot hold 17 characters plus the terminator, so the call gives -18 and writes
  // nothing.
  EXPECT_EQ(OV_utilGetMacAddress(buffer, 17), -18);
  EXPECT_EQ(buffer[0], '#');  // untouched
  // 18 bytes is enough for the text and its terminator.
  EXPECT_EQ(OV_utilGetMacAddress(buffer, 18), 0);
  EXPECT_STREQ(buffer, "00:1a:2b:3c:4d:5e");
}

TEST(PlainHelpersTest, EncodeSpaces) {
  char model[64] = "iPod touch";
  OV_utilEncodeSpaces(model);
  // Each space becomes %20 in place, and the buffer must have room for the growth.
  EXPECT_STREQ(model, "iPod%20touch");
  char plain[16] = "iPhone";
  OV_utilEncodeSpaces(plain);
  EXPECT_STREQ(plain, "iPhone");
  char empty[4] = "";
  OV_utilEncodeSpaces(empty);
  EXPECT_STREQ(empty, "");
  std::string longText(60, ' ');  // 180 characters once encoded: left alone
  std::vector<char> storage(longText.begin(), longText.end());
  // The storage has room for the 180-character result, so only the encoded length can keep the
  // text unchanged.
  storage.resize(200, '\0');
  OV_utilEncodeSpaces(storage.data());
  EXPECT_EQ(std::string(storage.data()), longText);
}

TEST(PlainHelpersTest, PathResolution) {
  TempDataDir dirs(/*withBundle=*/true);
  // The language ko makes ko.lproj the localized folder searched in the bundle.
  ScopedEnv language("GRULKBAND_LANGUAGE", "ko");
  dirs.writeBundle("ko.lproj/ko_only.txt", "ko");
  dirs.writeBundle("en.lproj/english_only.txt", "en");
  dirs.writeBundle("global.txt", "g");
  dirs.write("Documents/here.txt", "x");
  const std::string docs = dirs.documents().string();
  const std::string home = dirs.data().string();

  EXPECT_EQ(OV_utilResolvePath("app.conf", 2), docs + "/app.conf");  // no existence check
  // Kind 2 resolves under Documents. The IfExists form returns nullopt when the file is missing.
  EXPECT_EQ(OV_utilResolvePathIfExists("app.conf", 2), std::nullopt);
  EXPECT_EQ(OV_utilResolvePathIfExists("here.txt", 2), docs + "/here.txt");
  // Kind 0 with an empty name gives the data folder itself.
  EXPECT_EQ(OV_utilResolvePathIfExists("", 0), home);
  // An absolute path comes back as given, even from the IfExists form and though it does not
  // exist.
  EXPECT_EQ(OV_utilResolvePathIfExists("/nowhere/at/all", 1), "/nowhere/at/all");
  // A missing name gives nullopt, and so does the unknown kind 3.
  EXPECT_EQ(OV_utilResolvePath(std::nullopt, 0), std::nullopt);
  EXPECT_EQ(OV_utilResolvePath("x", 3), std::nullopt);
  EXPECT_EQ(OV_utilHomePath(std::nullopt, false), std::nullopt);

  // Kind 1 finds files both at the bundle root and in the current language's folder.
  EXPECT_EQ(OV_utilResolvePath("global.txt", 1), (dirs.bundle() / "global.txt").string());
  EXPECT_EQ(OV_utilResolvePath("ko_only.txt", 1), (dirs.bundle() / "ko.lproj/ko_only.txt").string());
  // English is the fallback: found only when the existence-checking form asks for it.
  EXPECT_EQ(OV_utilResolvePathIfExists("english_only.txt", 1), (dirs.bundle() / "en.lproj/english_only.txt").string());
  EXPECT_EQ(OV_utilResolvePath("english_only.txt", 1), std::nullopt);
  // A name that climbs out with .. is refused.
  EXPECT_EQ(OV_utilLocalizedResourcePath("../escape.txt", true), std::nullopt);
}

TEST(Base64Test, StandardVectorsAndLineBreaks) {
  struct Case {
    const char* data;
    const char* text;
  } cases[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    // Each vector round-trips: encoding gives the text and decoding gives the bytes back.
    EXPECT_EQ(utilities::base64Encode(c.data), c.text);
    EXPECT_EQ(utilities::dataFromBase64String(c.text), c.data);
  }
  // Empty input encodes to nullopt, not to an empty string.
  EXPECT_EQ(utilities::base64Encode(""), std::nullopt);

  std::string bytes;
  // 100 bytes of varied values, including ones above 127.
  for (int i = 0; i < 100; ++i) bytes += char(i * 7);
  const std::string text = *utilities::base64Encode(bytes);
  // 48 bytes a line: 64, 64 and 8 characters.
  ASSERT_EQ(text.size(), 64u + 2 + 64 + 2 + 8);
  // Breaks are CRLF pairs placed after every 64 characters.
  EXPECT_EQ(text.substr(64, 2), "\r\n");
  EXPECT_EQ(text.substr(130, 2), "\r\n");
  // The final short line has no break after it.
  EXPECT_NE(text.back(), '\n');
  // The decoder skips the CRLF breaks.
  EXPECT_EQ(utilities::dataFromBase64String(text), bytes);
  const std::string exact = *utilities::base64Encode(std::string(48, 'a'));
  EXPECT_EQ(exact.size(), 64u);  // no break after the last line

  // Rejected cases are a short group with one pad, a group of one character and three pads, a
  // character outside the alphabet, data after padding, and a length that is not a multiple of
  // four.
  for (const char* bad : {"Zg=", "Z===", "Zm9v!", "Zg==Zg==", "Zm9vY"})
    EXPECT_EQ(utilities::dataFromBase64String(bad), std::nullopt) << bad;
}

}  // namespace
