/*
 * Wraps a video-ad client's rewarded offer (FlurryCPCV) in three forms: plain C functions and
 * Ovn_adFlurryCpcv, which both drive one shared single offer, and Ovn_adFlurryCpcvEx, which keeps
 * a list of offers told apart by identifier. All forms share one event callback, and the latest
 * successful init of any form replaces it. An offer registers itself as the client's video
 * delegate and forwards the client's events to that callback. Showing first checks availability,
 * then opens the takeover on a later main-loop turn. The trailing helpers expose and reset the
 * shared state for tests.
 */
#include "wrapper/cpcv/FlurryCPCV.h"

#include <cstdio>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/image.h"

namespace cpcv {

namespace {

constexpr uint32_t kVersion = 0x01010001;

// Shared by every form of the module.
CpcvEventCallback gCallback = nullptr;
// Serves the plain functions and Ovn_adFlurryCpcv; it is null until the first successful init and
// after a release.
std::shared_ptr<FlurryCPCV> gSingleOffer;
// Left unset until the first Ex init, so offerListSize can tell "never initialised" (nullopt)
// apart from an emptied list (0).
std::optional<std::vector<std::shared_ptr<FlurryCPCV>>> gOfferList;

// Sends a null text to the callback when an event carries no hook; does nothing while no callback
// is set.
void report(int32_t event, const std::string* text) {
  if (gCallback) gCallback(event, text ? text->c_str() : nullptr);
}

// A null or empty name counts as missing without any resource lookup.
bool bundleHasImage(const char* name) { return name && *name && foundation::paths::resource(name).has_value(); }

// The top byte is the major number, the next byte the minor, and the low 16 bits the patch; for
// example 0x02030004 gives "ver: 2.3.4".
std::string versionText() {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "ver: %d.%d.%d", int(kVersion >> 24), int((kVersion >> 16) & 0xFF),
           int(kVersion & 0xFFFF));
  return buffer;
}

// The single offer's show, shared by the plain function and the object form; `logPrefix` names
// the caller in the log line.
bool showSingleOffer(int32_t orientation, bool autoPlay, const char* logPrefix) {
  if (!gSingleOffer) {
    FLOG("%s: Module not initialized.", logPrefix);
    return false;
  }
  return gSingleOffer->showCPCV_autoPlay(orientation, autoPlay);
}

// The single offer's initialisation, shared by the plain function and the object form: a missing
// bundle image is only a warning; an existing offer keeps its reward; the callback is replaced.
void initSingleOffer(const char* currency, const std::string& amount, const char* message, CpcvEventCallback callback,
                     const char* logPrefix) {
  if (!bundleHasImage(kCpcvDefaultImage)) FLOG("%s: WARNING! Image not found: %s.", logPrefix, kCpcvDefaultImage);
  // A later init keeps the first offer's currency, amount and message; only the callback at the
  // next line changes.
  if (!gSingleOffer) gSingleOffer = FlurryCPCV::create(kCpcvDefaultHook, currency, amount, message, kCpcvDefaultImage);
  gCallback = callback;
}

void releaseSingleOffer() { gSingleOffer.reset(); }

}  // namespace

// Only the codes 1, 2 and 4 have their own names; any other value, 0 and 3 included, maps to
// "portrait".
const char* cpcvOrientationText(int32_t orientation) {
  switch (orientation) {
    case 1: return "landscapeRight";
    case 2: return "portraitUpsideDown";
    case 4: return "landscapeLeft";
    default: return "portrait";
  }
}

// ---------------------------------------------------------------------------------------------
// FlurryCPCV

std::shared_ptr<FlurryCPCV> FlurryCPCV::create(const std::string& hook, const std::string& currency,
                                               const std::string& amount, const std::string& message,
                                               const std::string& filename) {
  // The offer must already be owned by a shared_ptr before init runs, because init calls
  // shared_from_this to hand the client its delegate.
  std::shared_ptr<FlurryCPCV> offer(new FlurryCPCV());
  offer->initCPCV_currency_amount_message_filename(hook, currency, amount, message, filename);
  return offer;
}

void FlurryCPCV::initCPCV_currency_amount_message_filename(const std::string& hook, const std::string& currency,
                                                           const std::string& amount, const std::string& message,
                                                           const std::string& filename) {
  auto& client = services::VideoAdClient::shared();
  client.enableVideoAds();
  client.setVideoDelegate(shared_from_this());
  _identifier = hook;
  _rewardCurrency = currency;
  _rewardAmount = amount;
  _rewardMessage = message;
  _rewardImageName = filename;
}

bool FlurryCPCV::showCPCV_autoPlay(int32_t orientation, bool autoPlay) {
  // The orientation and autoplay flag are stored even when no video is available.
  bool available = services::VideoAdClient::shared().videoAdIsAvailable(_identifier);
  _orientation = orientation;
  _blnAutoPlay = autoPlay;
  if (!available) {
    FLOG("showCPCV: Video not available.");
    return false;
  }
  // An offer released before the next turn opens nothing.
  std::weak_ptr<FlurryCPCV> weak = weak_from_this();
  // The post defers the takeover to the next main-loop turn, and holding only a weak pointer keeps
  // the queued task from prolonging the offer's life.
  foundation::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->showCPCV_Internal();
  });
  return true;
}

void FlurryCPCV::showCPCV_Internal() {
  std::shared_ptr<ui::Image> image = ui::Image::imageNamed(_rewardImageName);
  // A missing image is only logged; the takeover still opens, with a null image.
  if (!image) FLOG("showCPCV: Image not found: %s.", _rewardImageName.c_str());
  services::VideoAdClient::shared().openVideoTakeover(_identifier, cpcvOrientationText(_orientation), image,
                                                      _rewardMessage, std::nullopt, _blnAutoPlay);
}

void FlurryCPCV::videoAdsAvailable() { report(FLURRY_CPCV_DATA_AVAILABLE, nullptr); }

void FlurryCPCV::videoAdsUnavailable() { report(FLURRY_CPCV_DATA_UNAVAILABLE, nullptr); }

void FlurryCPCV::takeoverWillDisplay(const std::string& hook) { report(FLURRY_CPCV_TAKEOVER_WILL_DISLPAY, &hook); }

void FlurryCPCV::takeoverWillClose() {
  std::string hook = _identifier;  // the callback may release this offer
  report(FLURRY_CPCV_TAKEOVER_WILL_CLOSE, &hook);
}

void FlurryCPCV::videoDidFinish(const std::string& hook, const std::optional<foundation::Dictionary>&) {
  // The offer is rotated whether or not the video finished (see videoDidNotFinish), and this
  // happens before the callback hears of it.
  services::VideoAdClient::shared().rotateVideoOffer(_identifier);
  report(FLURRY_CPCV_VIDEO_DID_FINISH, &hook);
}

void FlurryCPCV::videoDidNotFinish(const std::string& hook) {
  services::VideoAdClient::shared().rotateVideoOffer(_identifier);
  report(FLURRY_CPCV_VIDEO_DID_NOT_FINISH, &hook);
}

// ---------------------------------------------------------------------------------------------
// Plain functions

extern "C" uint32_t OV_adCpcvFlurryGetVersion(void) { return kVersion; }

extern "C" void OV_adCpcvFlurryInit(const char* currency, int32_t amount, const char* message,
                                    CpcvEventCallback callback) {
  // A zero amount is refused; any other amount becomes its decimal text, so 50 becomes "50" and -5
  // becomes "-5".
  if (!currency || !message || !callback || amount == 0) {
    FLOG("OV_adCpcvFlurryInit: Failed to initialize.");
    return;
  }
  initSingleOffer(currency, std::to_string(amount), message, callback, "OV_adCpcvFlurryInit");
}

extern "C" int32_t OV_adCpcvFlurryShow(int32_t orientation, int32_t autoPlay) {
  // Any nonzero autoPlay counts as true, and the bool result is mapped to 1 or 0 for C callers.
  return showSingleOffer(orientation, autoPlay != 0, "OV_adCpcvFlurryShow") ? 1 : 0;
}

extern "C" void OV_adCpcvFlurryDestroy(void) { releaseSingleOffer(); }

// ---------------------------------------------------------------------------------------------
// Ovn_adFlurryCpcv

Ovn_adFlurryCpcv::~Ovn_adFlurryCpcv() { releaseSingleOffer(); }

void Ovn_adFlurryCpcv::initWithCurrency_amount_message_callback(const char* currency, const char* amount,
                                                                const char* message, CpcvEventCallback callback) {
  // Unlike the plain init, the amount text is only checked for null, so an empty or "0" string is
  // accepted.
  if (!currency || !amount || !message || !callback) {
    FLOG("Ovn_adFlurryCpcv init: Failed to initialize.");
    return;
  }
  initSingleOffer(currency, amount, message, callback, "Ovn_adFlurryCpcv init");
}

bool Ovn_adFlurryCpcv::showWithOrientation_autoPlay(int32_t orientation, bool autoPlay) {
  return showSingleOffer(orientation, autoPlay, "Ovn_adFlurryCpcv show");
}

bool Ovn_adFlurryCpcv::isAvailable() const {
  return services::VideoAdClient::shared().videoAdIsAvailable(kCpcvDefaultHook);
}

std::string Ovn_adFlurryCpcv::getVersion() const { return versionText(); }

// ---------------------------------------------------------------------------------------------
// Ovn_adFlurryCpcvEx

Ovn_adFlurryCpcvEx::~Ovn_adFlurryCpcvEx() {
  // The list is emptied but stays engaged, so offerListSize reports 0 afterwards; the shared
  // callback is left as it was.
  if (!gOfferList) return;
  while (!gOfferList->empty()) gOfferList->pop_back();
}

void Ovn_adFlurryCpcvEx::initWithCurrency_amount_message_identifier_imageName_callback(
    const char* currency, const char* amount, const char* message, const char* identifier, const char* imageName,
    CpcvEventCallback callback) {
  if (!currency || !amount || !message || !identifier || !callback) {
    FLOG("Ovn_adFlurryCpcvEx init: Failed to initialize.");
    return;
  }
  // A null image name is only warned about here; the offer then falls back to the default image.
  if (!bundleHasImage(imageName))
    FLOG("Ovn_adFlurryCpcvEx init: WARNING! Image not found: %s.", imageName ? imageName : "(null)");
  if (gOfferList) {
    for (const auto& offer : *gOfferList) {
      // A duplicate identifier keeps the existing offer and also leaves the previous callback in
      // place.
      if (offer->identifier() == identifier) {
        FLOG("Ovn_adFlurryCpcvEx init: Identifier already in use.");
        return;
      }
    }
  } else {
    // The first Ex init creates the empty list.
    gOfferList.emplace();
  }
  gOfferList->push_back(
      FlurryCPCV::create(identifier, currency, amount, message, imageName ? imageName : kCpcvDefaultImage));
  gCallback = callback;
}

bool Ovn_adFlurryCpcvEx::showWithOrientation_identifier_autoPlay(int32_t orientation, const char* identifier,
                                                                  bool autoPlay) {
  if (!gOfferList || gOfferList->empty()) {
    FLOG("Ovn_adFlurryCpcvEx show: Module not initialized.");
    return false;
  }
  // A null identifier skips the search and is reported as not found.
  if (identifier) {
    for (const auto& offer : *gOfferList) {
      if (offer->identifier() == identifier) return offer->showCPCV_autoPlay(orientation, autoPlay);
    }
  }
  FLOG("Ovn_adFlurryCpcvEx show: Identifier not found.");
  return false;
}

bool Ovn_adFlurryCpcvEx::isAvailable() const {
  if (!gOfferList || gOfferList->empty()) return false;
  // Only the most recently added offer's availability is checked; other offers in the list are not
  // consulted.
  return services::VideoAdClient::shared().videoAdIsAvailable(gOfferList->back()->identifier());
}

std::string Ovn_adFlurryCpcvEx::getVersion() const { return versionText(); }

// ---------------------------------------------------------------------------------------------

CpcvEventCallback currentCallback() { return gCallback; }
std::shared_ptr<FlurryCPCV> singleOffer() { return gSingleOffer; }
std::optional<size_t> offerListSize() {
  if (!gOfferList) return std::nullopt;
  return gOfferList->size();
}
// Drops the callback, the single offer and the whole list, returning offerListSize to nullopt.
void resetForTests() {
  gCallback = nullptr;
  gSingleOffer.reset();
  gOfferList.reset();
}

}  // namespace cpcv
