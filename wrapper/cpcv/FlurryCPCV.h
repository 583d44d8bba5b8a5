#pragma once
// The rewarded-video module: short videos of the video-ad service offered in return for an
// in-game reward. One offer (`FlurryCPCV`) per ad-space name ("hook"); the plain functions and
// `Ovn_adFlurryCpcv` drive the single offer under "DEFAULT_ADS_HOOK", `Ovn_adFlurryCpcvEx` a list
// of offers by identifier. Every form passes the client's reports to one event callback.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/video_ads.h"

extern "C" {

// Event callback: event code and a text (may be null).
typedef void (*CpcvEventCallback)(int32_t event, const char* text);

// 0x01010001 (1.1.1).
uint32_t OV_adCpcvFlurryGetVersion(void);
// Makes the single offer with this reward (amount 0, or a missing text or callback, fails with a
// log line and changes nothing); an offer made earlier keeps its reward, and only the callback
// is replaced.
void OV_adCpcvFlurryInit(const char* currency, int32_t amount, const char* message, CpcvEventCallback callback);
// Shows the single offer's video (orientation code, auto-play non-zero for yes); 1 when the
// take-over will open, 0 when there is no offer or no video.
int32_t OV_adCpcvFlurryShow(int32_t orientation, int32_t autoPlay);
// Releases the single offer; the callback stays.
void OV_adCpcvFlurryDestroy(void);
}

// Events to the callback (the names the game's callback logs).
enum CpcvEvent : int32_t {
  FLURRY_CPCV_VIDEO_DID_FINISH = 0,
  FLURRY_CPCV_DATA_AVAILABLE = 1,
  FLURRY_CPCV_TAKEOVER_WILL_DISLPAY = 4,
  FLURRY_CPCV_TAKEOVER_WILL_CLOSE = 5,
  FLURRY_CPCV_VIDEO_DID_NOT_FINISH = -1,
  FLURRY_CPCV_DATA_UNAVAILABLE = -2,
};

namespace cpcv {

inline constexpr const char* kCpcvDefaultHook = "DEFAULT_ADS_HOOK";
inline constexpr const char* kCpcvDefaultImage = "CPCV_image.png";

// The take-over's orientation text for a show's orientation code: 1 "landscapeRight",
// 2 "portraitUpsideDown", 4 "landscapeLeft", anything else "portrait".
const char* cpcvOrientationText(int32_t orientation);

// One offer; it makes itself the client's (single) video delegate, so the offer made last hears
// the reports of all of them. One that is released stops being the delegate.
class FlurryCPCV : public services::VideoAdDelegate, public std::enable_shared_from_this<FlurryCPCV> {
 public:
  // Runs initCPCV:currency:amount:message:filename:.
  static std::shared_ptr<FlurryCPCV> create(const std::string& hook, const std::string& currency,
                                            const std::string& amount, const std::string& message,
                                            const std::string& filename);

  // Asks the client for a video under the hook, keeps the orientation and auto-play (also when
  // there is none) and, when there is one, opens the take-over on the next run-loop turn.
  bool showCPCV_autoPlay(int32_t orientation, bool autoPlay);
  void showCPCV_Internal();

  const std::string& identifier() const { return _identifier; }
  void setIdentifier(const std::string& v) { _identifier = v; }
  const std::string& rewardCurrency() const { return _rewardCurrency; }
  void setRewardCurrency(const std::string& v) { _rewardCurrency = v; }
  const std::string& rewardAmount() const { return _rewardAmount; }
  void setRewardAmount(const std::string& v) { _rewardAmount = v; }
  const std::string& rewardMessage() const { return _rewardMessage; }
  void setRewardMessage(const std::string& v) { _rewardMessage = v; }
  const std::string& rewardImageName() const { return _rewardImageName; }
  void setRewardImageName(const std::string& v) { _rewardImageName = v; }
  int32_t orientation() const { return _orientation; }
  void setOrientation(int32_t v) { _orientation = v; }
  bool blnAutoPlay() const { return _blnAutoPlay; }
  void setBlnAutoPlay(bool v) { _blnAutoPlay = v; }

  // The client's reports.
  void videoAdsAvailable() override;
  void videoAdsUnavailable() override;
  void takeoverWillDisplay(const std::string& hook) override;
  void takeoverWillClose() override;
  void videoDidFinish(const std::string& hook, const std::optional<foundation::Dictionary>& userCookies) override;
  void videoDidNotFinish(const std::string& hook) override;

 private:
  FlurryCPCV() = default;
  void initCPCV_currency_amount_message_filename(const std::string& hook, const std::string& currency,
                                                 const std::string& amount, const std::string& message,
                                                 const std::string& filename);

  std::string _identifier;
  std::string _rewardCurrency;
  std::string _rewardAmount;
  std::string _rewardMessage;
  std::string _rewardImageName;
  int32_t _orientation = 0;
  bool _blnAutoPlay = false;
};

// The object form of the single offer.
class Ovn_adFlurryCpcv {
 public:
  Ovn_adFlurryCpcv() = default;
  // Releases and forgets the single offer.
  ~Ovn_adFlurryCpcv();
  Ovn_adFlurryCpcv(const Ovn_adFlurryCpcv&) = delete;
  Ovn_adFlurryCpcv& operator=(const Ovn_adFlurryCpcv&) = delete;

  // As OV_adCpcvFlurryInit with the amount as text; the three texts and the callback must be present.
  void initWithCurrency_amount_message_callback(const char* currency, const char* amount, const char* message,
                                                CpcvEventCallback callback);
  bool showWithOrientation_autoPlay(int32_t orientation, bool autoPlay);
  // Whether the client has a video for "DEFAULT_ADS_HOOK".
  bool isAvailable() const;
  std::string getVersion() const;
};

// The object form of the offers by identifier.
class Ovn_adFlurryCpcvEx {
 public:
  Ovn_adFlurryCpcvEx() = default;
  // Removes every offer of the list, last first; the empty list stays.
  ~Ovn_adFlurryCpcvEx();
  Ovn_adFlurryCpcvEx(const Ovn_adFlurryCpcvEx&) = delete;
  Ovn_adFlurryCpcvEx& operator=(const Ovn_adFlurryCpcvEx&) = delete;

  // Adds one offer under the identifier (the image name defaults to "CPCV_image.png"); an
  // identifier already in the list is refused and the callback is then not replaced.
  void initWithCurrency_amount_message_identifier_imageName_callback(const char* currency, const char* amount,
                                                                    const char* message, const char* identifier,
                                                                    const char* imageName, CpcvEventCallback callback);
  bool showWithOrientation_identifier_autoPlay(int32_t orientation, const char* identifier, bool autoPlay);
  // Whether the client has a video for the identifier of the offer added last.
  bool isAvailable() const;
  std::string getVersion() const;
};

// Module state, for tests: the stored callback, the single offer, the offer list (nullopt before
// the identifier form made one), and a full reset (no callback, no offers, no list).
CpcvEventCallback currentCallback();
std::shared_ptr<FlurryCPCV> singleOffer();
std::optional<size_t> offerListSize();
void resetForTests();

}  // namespace cpcv
