/*
 * Holds the video-ad state in one process-wide client and turns each change into a report posted
 * to the main run loop. enableVideoAds, setOffersAvailable, openVideoTakeover and endTakeover
 * decide what to report, and reportLater posts it, keeping its timer id in pending_ so reset() can
 * cancel reports not yet delivered. A hook's availability comes from its own entry first, then
 * from the default read from settings on the first enable. The showing flag allows one take-over
 * at a time, and its hook is kept so endTakeover can name it.
 */
#include "platform/services/video_ads.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"

namespace services {

VideoAdClient& VideoAdClient::shared() {
  // A function-local static, built on the first call; every caller gets the same client.
  static VideoAdClient client;
  return client;
}

void VideoAdClient::reportLater(std::function<void(VideoAdDelegate&)> report) {
  // post() returns the id only after the closure exists, so the id lives in a shared cell that the
  // closure reads when it runs.
  auto id = std::make_shared<foundation::TimerId>(0);
  *id = foundation::RunLoop::main().post([this, id, report = std::move(report)] {
    // The closure drops its own id before reporting, so pending_ lists only reports still waiting,
    // which are the ones reset() invalidates.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), *id), pending_.end());
    // The delegate of the moment of the report hears it.
    if (auto delegate = delegate_.lock()) report(*delegate);
  });
  pending_.push_back(*id);
}

void VideoAdClient::reportAvailabilityLater() {
  // Whether anything at all is on offer is what the availability reports are about.
  bool any = defaultAvailable_.value_or(false) ||
             std::any_of(hookAvailable_.begin(), hookAvailable_.end(), [](const auto& entry) { return entry.second; });
  // For example, a default of false and one hook "a" set true gives "available", though every
  // other hook has no offer.
  if (any) reportLater([](VideoAdDelegate& d) { d.videoAdsAvailable(); });
  else reportLater([](VideoAdDelegate& d) { d.videoAdsUnavailable(); });
}

void VideoAdClient::enableVideoAds() {
  // The setting is read only while no default is set, so a value from setOffersAvailable survives
  // enabling and a second enable does not read it again.
  if (!defaultAvailable_) defaultAvailable_ = foundation::Settings::shared().boolean("VideoAdStandInAvailable", false);
  // The log line appears on the first enable only, but every call, repeated ones too, queues an
  // availability report.
  if (!enabled_) FLOG("video ads enabled (stand-in: offers are simulated, nothing is fetched)");
  enabled_ = true;
  reportAvailabilityLater();
}

bool VideoAdClient::videoAdIsAvailable(const std::string& hook) const {
  if (!enabled_) return false;
  auto entry = hookAvailable_.find(hook);
  // A hook's own entry wins. With the default true and hook "x" set false, "x" answers false and
  // every other hook answers true.
  return entry != hookAvailable_.end() ? entry->second : defaultAvailable_.value_or(false);
}

void VideoAdClient::openVideoTakeover(const std::string& hook, const std::string& orientation,
                                      const std::shared_ptr<ui::Image>& rewardImage, const std::string& rewardMessage,
                                      const std::optional<foundation::Dictionary>& userCookies, bool autoPlay) {
  if (showing_) {
    FLOG("video take-over refused: another one is showing");
    return;
  }
  // The flag is set at once, not on the later turn, so a second open right after this one is
  // already refused.
  showing_ = true;
  showingHook_ = hook;
  takeovers_.push_back(VideoTakeover{hook, orientation, rewardImage, rewardMessage, userCookies, autoPlay});
  reportLater([hook](VideoAdDelegate& d) { d.takeoverWillDisplay(hook); });
}

void VideoAdClient::rotateVideoOffer(const std::string& hook) { rotations_.push_back(hook); }

void VideoAdClient::setOffersAvailable(bool available) {
  // An unset optional never equals a bool, so the first call always counts as a change.
  bool changed = defaultAvailable_ != available;
  defaultAvailable_ = available;
  if (enabled_ && changed) reportAvailabilityLater();
}

void VideoAdClient::setOfferAvailable(const std::string& hook, std::optional<bool> available) {
  if (available) hookAvailable_[hook] = *available;
  else hookAvailable_.erase(hook);
}

bool VideoAdClient::endTakeover(bool watchedToEnd) {
  if (!showing_) return false;
  showing_ = false;
  // The hook is copied because the reports run after showingHook_ may have been replaced by a new
  // take-over.
  std::string hook = showingHook_;
  if (watchedToEnd) reportLater([hook](VideoAdDelegate& d) { d.videoDidFinish(hook, std::nullopt); });
  else reportLater([hook](VideoAdDelegate& d) { d.videoDidNotFinish(hook); });
  reportLater([](VideoAdDelegate& d) { d.takeoverWillClose(); });
  return true;
}

void VideoAdClient::reset() {
  // Invalidating the waiting reports keeps them from reaching a delegate that is set after the
  // reset.
  for (foundation::TimerId id : pending_) foundation::RunLoop::main().invalidate(id);
  pending_.clear();
  enabled_ = false;
  defaultAvailable_.reset();
  hookAvailable_.clear();
  delegate_.reset();
  showing_ = false;
  showingHook_.clear();
  takeovers_.clear();
  rotations_.clear();
}

}  // namespace services
