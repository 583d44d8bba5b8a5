#pragma once
// A fixed world for rendering service requests: the request key's date text and random number, the
// device's identifier and hardware address, and a temporary data folder. Documents rendered in it
// are the same on every run, so tests compare them byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/profile.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoProperty.h"

namespace lumo_testing {

inline constexpr const char* kUdid = "0123456789abcdef0123456789abcdef01234567";
inline constexpr const char* kMac = "02:00:00:aa:bb:cc";
// MD5 of "2026-12-14 09:00:00 +0000 12345 02:00:00:aa:bb:cc".
inline constexpr const char* kRequestKey = "6febceb1de37b5a7839797a1974172eb";
// MD5 of the hardware-address text.
inline constexpr const char* kMacDigest = "d7cc4cccc0552c048f24938ba67d3b60";
// MD5 of "secret", the password of the tests.
inline constexpr const char* kSecretDigest = "5ebe2294ecd0e0f08eab7690d2a6ee69";

// A row of a required-field table: a request with every field set but one, which `make` sets to
// the value it is given.
struct RequiredField {
  const char* name;
  std::function<std::shared_ptr<lumo::LumoRequest>(const lumo::Text&)> make;
};

// Left unset, the field leaves the request without a document, so it is posted with an empty
// body; set to an empty text, it renders.
inline void expectRequiredFields(const std::vector<RequiredField>& rows) {
  for (const auto& row : rows) {
    auto unset = row.make(std::nullopt);
    EXPECT_EQ(unset->getRequestString(), "") << row.name;
    const auto& post = unset->getRequest(30);
    EXPECT_EQ(post.method, "POST") << row.name;
    EXPECT_EQ(post.body, "") << row.name;
    EXPECT_EQ(post.valueForHTTPHeaderField("Content-Length"), "0") << row.name;
    EXPECT_NE(row.make(std::string())->getRequestString(), "") << row.name;
  }
}

class FixedEnvelopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = device::DeviceProfile::current();
    device::DeviceProfile profile;
    profile.pinnedHardwareAddress = kMac;
    device::DeviceProfile::setCurrent(profile);
    data_.write("device_id", std::string(kUdid) + "\n");
    lumo::LumoRequest::setKeySourceForTests({[] { return std::string("2026-12-14 09:00:00 +0000"); },
                                             [] { return int32_t(12345); }});
  }
  void TearDown() override {
    lumo::LumoRequest::setKeySourceForTests({});
    device::DeviceProfile::setCurrent(saved_);
  }

  // The whole document of a request of `type` in version `ver`, language "eng", with these body
  // lines.
  static std::string document(const std::string& type, const std::string& ver, const std::vector<std::string>& lines) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<orvanelumo type=\"" + type + "\" ver=\"" + ver +
                      "\" lang=\"eng\" reqkey=\"" + kRequestKey + "\">\r\n";
    for (const auto& line : lines) doc += line + "\r\n";
    return doc + "</orvanelumo>";
  }

  testing_support::TempDataDir data_;
  device::DeviceProfile saved_;
};

}  // namespace lumo_testing
