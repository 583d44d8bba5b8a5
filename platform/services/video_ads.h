#pragma once
// The video-ad part of the analytics client: rewarded-video offers under ad-space names ("hooks"),
// a full-screen take-over that plays one, and reports to a single delegate.
//
// This stand-in reaches no server and never pretends to: whether an offer is available comes from
// the setting "VideoAdStandInAvailable" (a boolean, false when missing) or from the test hooks
// below. A take-over is recorded, not drawn, and ends only when endTakeover() says how. Every
// report reaches the delegate on a later turn of the main run loop, never inside the call that
// caused it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/runloop.h"
#include "platform/foundation/value.h"

namespace ui {
class Image;
}

namespace services {

// The client's delegate; every report is optional.
class VideoAdDelegate {
 public:
  virtual ~VideoAdDelegate() = default;
  virtual void videoAdsAvailable() {}
  virtual void videoAdsUnavailable() {}
  virtual void canvasWillDisplay(const std::string& hook) {}
  virtual void canvasWillClose() {}
  virtual void takeoverWillDisplay(const std::string& hook) {}
  virtual void takeoverWillClose() {}
  virtual void videoDidFinish(const std::string& hook, const std::optional<foundation::Dictionary>& userCookies) {}
  virtual void videoDidNotFinish(const std::string& hook) {}
};

// One take-over as it was asked for.
struct VideoTakeover {
  std::string hook;
  std::string orientation;  // "portrait", "landscapeLeft", "landscapeRight", "portraitUpsideDown"
  std::shared_ptr<ui::Image> rewardImage;  // may be null
  std::string rewardMessage;
  std::optional<foundation::Dictionary> userCookies;
  bool autoPlay = false;
};

class VideoAdClient {
 public:
  static VideoAdClient& shared();

  // Turns video ads on. The availability of offers is reported on a later turn.
  void enableVideoAds();
  bool videoAdsEnabled() const { return enabled_; }
  // The one delegate, held weakly: a delegate that has gone hears nothing.
  void setVideoDelegate(const std::shared_ptr<VideoAdDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<VideoAdDelegate> videoDelegate() const { return delegate_.lock(); }
  // Whether an offer can be shown under the hook now (only once video ads are on).
  bool videoAdIsAvailable(const std::string& hook) const;
  // Opens the take-over; "will display" is reported on a later turn. Refused (with a log line)
  // while another take-over is showing.
  void openVideoTakeover(const std::string& hook, const std::string& orientation,
                         const std::shared_ptr<ui::Image>& rewardImage, const std::string& rewardMessage,
                         const std::optional<foundation::Dictionary>& userCookies, bool autoPlay);
  // Moves on to the next offer of the hook (recorded).
  void rotateVideoOffer(const std::string& hook);

  // --- stand-in controls (settings and tests) ---
  // The availability of every hook without an entry of its own. A change is reported to the
  // delegate on a later turn once video ads are on.
  void setOffersAvailable(bool available);
  // The availability of one hook, over the default (nullopt removes the entry).
  void setOfferAvailable(const std::string& hook, std::optional<bool> available);
  bool takeoverShowing() const { return showing_; }
  const std::vector<VideoTakeover>& takeovers() const { return takeovers_; }
  const std::vector<std::string>& rotations() const { return rotations_; }
  // Ends the showing take-over: on a later turn the video reports that it was watched to its end
  // (or not), then that the take-over will close. False when no take-over is showing.
  bool endTakeover(bool watchedToEnd);
  // Forgets everything and reads the setting again on the next enable (tests).
  void reset();

 private:
  void reportLater(std::function<void(VideoAdDelegate&)> report);
  void reportAvailabilityLater();

  bool enabled_ = false;
  std::optional<bool> defaultAvailable_;  // from the setting until a test sets it
  std::map<std::string, bool> hookAvailable_;
  std::weak_ptr<VideoAdDelegate> delegate_;
  bool showing_ = false;
  std::string showingHook_;
  std::vector<VideoTakeover> takeovers_;
  std::vector<std::string> rotations_;
  std::vector<foundation::TimerId> pending_;
};

}  // namespace services
