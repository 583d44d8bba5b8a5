#pragma once
// One entry of a provider's friend list: a Facebook friend, a Twitter follower or the user's own
// profile. Made by a provider when a list reply arrives; owned by that provider's list.
#include <cstdint>
#include <string>

namespace sns {

class Friend {
 public:
  int64_t fuid() const { return fuid_; }
  void setFuid(int64_t fuid) { fuid_ = fuid; }
  // Display name; empty when the reply has none.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // Picture URL; empty when the reply has none.
  const std::string& imageSource() const { return imageSource_; }
  void setImageSource(std::string imageSource) { imageSource_ = std::move(imageSource); }
  // Facebook only; empty for Twitter entries.
  const std::string& sex() const { return sex_; }
  void setSex(std::string sex) { sex_ = std::move(sex); }
  // Twitter only; empty for Facebook entries.
  const std::string& screenName() const { return screenName_; }
  void setScreenName(std::string screenName) { screenName_ = std::move(screenName); }

 private:
  int64_t fuid_ = 0;
  std::string name_, imageSource_, sex_, screenName_;
};

}  // namespace sns
