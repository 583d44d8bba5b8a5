/*
 * Builds banner records from list entries, fetches and decodes their pictures, and orders the
 * banners by priority. initWithDictionary reads the ids and addresses and fetches one picture
 * through loadImage. It hands `made` the banner, or null after emptying it when no picture came.
 * getImage later fetches the missing pictures one at a time, guarded by the fetching flags and by
 * the emptied_ count. Every answer, including the one for an empty address, arrives on a later
 * run-loop turn, never during the call.
 */
#include "wrapper/notice/BannerObject.h"

#include <utility>

#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/url_connection.h"
#include "platform/ui/image.h"
#include "wrapper/utilities/backoffice_request.h"

namespace notice {

namespace {

// Orientation codes 1 and 4 count as horizontal; every other code is vertical.
bool isHorizontal(int32_t orientation) { return orientation == 1 || orientation == 4; }

// A missing key reads as 0. The value is cut to 32 bits.
uint32_t unsignedValue(const foundation::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? 0 : uint32_t(it->second.longValue());
}

// A missing key gives an empty string, which loadImage and getImage treat as no address.
std::string textValue(const foundation::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? std::string() : it->second.stringValue();
}

}  // namespace

namespace {

// Gathers one picture's bytes; held by its connection until the end.
class PictureFetch : public foundation::URLReplyCollector {
 public:
  explicit PictureFetch(BannerObject::Loaded loaded) : loaded_(std::move(loaded)) {}
  // An empty reply body is treated the same as a failed fetch.
  void connectionDidFinishLoading(foundation::URLConnection&) override {
    std::string body = takeReplyBody();
    if (body.empty()) {
      report(nullptr);
      return;
    }
    // Decoded on a worker at the size the banner is drawn, and handed over at a later turn: a large
    // picture costs the frame nothing and is not kept at the size it was sent at.
    ui::Image::imageWithDataInBackground(std::move(body), kBannerPictureSide,
                                         [loaded = std::exchange(loaded_, nullptr)](std::shared_ptr<ui::Image> image) {
                                           if (loaded) loaded(std::move(image));
                                         });
  }
  void connection_didFailWithError(foundation::URLConnection&, const foundation::URLError&) override {
    report(nullptr);
  }

 private:
  // Clearing loaded_ first means the callback runs at most once, even if the connection reports
  // both an end and an error.
  void report(std::shared_ptr<ui::Image> image) {
    if (auto loaded = std::exchange(loaded_, nullptr)) loaded(std::move(image));
  }
  BannerObject::Loaded loaded_;
};

}  // namespace

void BannerObject::loadImage(const std::string& url, Loaded loaded) {
  if (url.empty()) {
    // Posted rather than called directly, so callers always get their answer on a later turn.
    foundation::RunLoop::main().post([loaded = std::move(loaded)] { loaded(nullptr); });
    return;
  }
  foundation::URLRequest request(url, backoffice::kRequestTimeout);
  request.maximumReplySize = kBannerReplySizeLimit;
  foundation::URLConnection::create(request, std::make_shared<PictureFetch>(std::move(loaded)),
                                    foundation::URLConnection::DelegateHold::Strong);
}

void BannerObject::initWithDictionary(const foundation::Dictionary* entry, bool largeScreen, int32_t orientation,
                                      Made made) {
  if (!entry) {
    foundation::RunLoop::main().post([made = std::move(made)] { made(nullptr); });
    return;
  }
  // Made with new because the constructor is private to the class.
  std::shared_ptr<BannerObject> banner(new BannerObject);
  banner->bid_ = unsignedValue(*entry, "bid");
  banner->pid_ = unsignedValue(*entry, "pid");
  banner->priority_ = unsignedValue(*entry, "priority");
  banner->downURL_ = textValue(*entry, "downurl");
  banner->largeScreen_ = largeScreen;

  if (largeScreen) {
    banner->imagePadURL_ = textValue(*entry, "imageurl_pad");
    // The lambda holds the banner, so it stays alive until its picture has come.
    loadImage(banner->imagePadURL_, [banner, made = std::move(made)](std::shared_ptr<ui::Image> image) {
      banner->PadImage = std::move(image);
      if (!banner->PadImage) {
        banner->empty();
        made(nullptr);
        return;
      }
      made(banner);
    });
    return;
  }
  banner->imageVerURL_ = textValue(*entry, "imageurl_ver");
  banner->imageHorURL_ = textValue(*entry, "imageurl_hor");
  // Only the current orientation's picture is fetched now; the other waits for getImage.
  const bool horizontal = isHorizontal(orientation);
  loadImage(horizontal ? banner->imageHorURL_ : banner->imageVerURL_,
            [banner, horizontal, made = std::move(made)](std::shared_ptr<ui::Image> image) {
              (horizontal ? banner->HorImage : banner->VerImage) = std::move(image);
              if (!(horizontal ? banner->HorImage : banner->VerImage)) {
                FLOG(horizontal ? "Failed to initialize HorImage. Banner removed from list"
                                : "Failed to initialize VerImage. Banner removed from list");
                banner->empty();
                made(nullptr);
                return;
              }
              made(banner);
            });
}

// The fetch lambda works on any of the three picture slots through pointers to members.
std::shared_ptr<ui::Image> BannerObject::getImage(int32_t orientation, std::function<void()> loaded) {
  // A picture not had yet is fetched (one fetch at a time); it is kept when it comes, and the
  // asker is told. A failed fetch is tried again the next time the picture is asked for.
  using Slot = std::shared_ptr<ui::Image> BannerObject::*;
  using Flag = bool BannerObject::*;
  auto fetch = [&](const std::string& url, Flag fetching, Slot slot) {
    // Skips the fetch when one is already running or when there is no address, for example after
    // empty().
    if (this->*fetching || url.empty()) return;
    this->*fetching = true;
    std::weak_ptr<BannerObject> weak = weak_from_this();
    // The lambda holds the banner weakly, so a dropped banner is not kept alive. It also copies
    // the emptied_ count at the moment the fetch starts.
    loadImage(url, [weak, fetching, slot, loaded, emptied = emptied_](std::shared_ptr<ui::Image> image) {
      auto banner = weak.lock();
      if (!banner) return;
      // The flag is cleared even on failure, so the next request tries again.
      banner.get()->*fetching = false;
      // A banner emptied meanwhile (a new list came) keeps nothing.
      if (!image || banner->emptied_ != emptied) return;
      banner.get()->*slot = std::move(image);
      if (loaded) loaded();
    });
  };
  if (largeScreen_) {
    if (!PadImage) fetch(imagePadURL_, &BannerObject::fetchingPad_, &BannerObject::PadImage);
    return PadImage;
  }
  const bool horizontal = isHorizontal(orientation);
  auto& wanted = horizontal ? HorImage : VerImage;
  const auto& other = horizontal ? VerImage : HorImage;
  if (wanted) return wanted;
  fetch(horizontal ? imageHorURL_ : imageVerURL_, horizontal ? &BannerObject::fetchingHor_ : &BannerObject::fetchingVer_,
        horizontal ? &BannerObject::HorImage : &BannerObject::VerImage);
  // Falls back to the other orientation only when that picture is already loaded; it fetches
  // nothing for it.
  if (other) {
    FLOG(horizontal ? "Failed to initialize HorImage. Using VerImage" : "Failed to initialize VerImage. Using HorImage");
    return other;
  }
  FLOG("No banner image available");
  return nullptr;
}

// Raising emptied_ makes fetches that are still in flight discard their pictures when they arrive.
void BannerObject::empty() {
  ++emptied_;
  imageVerURL_.clear();
  imageHorURL_.clear();
  imagePadURL_.clear();
  downURL_.clear();
  VerImage.reset();
  HorImage.reset();
  PadImage.reset();
}

// For example, kept priorities A=2, B=1, C=2 are taken as C, then B, then A. This gives [C], then
// [B, C], and A goes right after C, giving [B, C, A].
std::vector<std::shared_ptr<BannerObject>> sortBanners(const std::vector<std::shared_ptr<BannerObject>>& kept) {
  std::vector<std::shared_ptr<BannerObject>> sorted;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    const uint32_t priority = (*it)->priority();
    auto at = sorted.begin();
    for (; at != sorted.end(); ++at) {
      if ((*at)->priority() > priority) break;
      if ((*at)->priority() == priority) {
        ++at;
        break;
      }
    }
    sorted.insert(at, *it);
  }
  return sorted;
}

}  // namespace notice
