#include "wrapper/notice/BannerObject.h"

#include "platform/foundation/log.h"
#include "platform/foundation/url_connection.h"
#include "platform/ui/image.h"
#include "wrapper/utilities/backoffice_request.h"

namespace notice {

namespace {

bool isHorizontal(int32_t orientation) { return orientation == 1 || orientation == 4; }

uint32_t unsignedValue(const foundation::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? 0 : uint32_t(it->second.longValue());
}

std::string textValue(const foundation::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? std::string() : it->second.stringValue();
}

}  // namespace

std::shared_ptr<ui::Image> BannerObject::loadImage(const std::string& url) {
  if (url.empty()) return nullptr;
  foundation::URLResponse response;
  foundation::URLError error;
  foundation::URLRequest request(url, backoffice::kRequestTimeout);
  request.maximumReplySize = foundation::kPictureSizeLimit;
  const auto bytes = foundation::URLConnection::sendSynchronousRequest(request, &response, &error);
  if (!bytes || bytes->empty()) return nullptr;
  return ui::Image::imageWithData(*bytes);
}

std::shared_ptr<BannerObject> BannerObject::initWithDictionary(const foundation::Dictionary* entry, bool largeScreen,
                                                               int32_t orientation) {
  if (!entry) return nullptr;
  std::shared_ptr<BannerObject> banner(new BannerObject);
  banner->bid_ = unsignedValue(*entry, "bid");
  banner->pid_ = unsignedValue(*entry, "pid");
  banner->priority_ = unsignedValue(*entry, "priority");
  banner->downURL_ = textValue(*entry, "downurl");
  banner->largeScreen_ = largeScreen;

  if (largeScreen) {
    banner->imagePadURL_ = textValue(*entry, "imageurl_pad");
    banner->PadImage = loadImage(banner->imagePadURL_);
    if (!banner->PadImage) {
      banner->empty();
      return nullptr;
    }
    return banner;
  }
  banner->imageVerURL_ = textValue(*entry, "imageurl_ver");
  banner->imageHorURL_ = textValue(*entry, "imageurl_hor");
  if (isHorizontal(orientation)) {
    banner->HorImage = loadImage(banner->imageHorURL_);
    if (!banner->HorImage) {
      FLOG("Failed to initialize HorImage. Banner removed from list");
      banner->empty();
      return nullptr;
    }
  } else {
    banner->VerImage = loadImage(banner->imageVerURL_);
    if (!banner->VerImage) {
      FLOG("Failed to initialize VerImage. Banner removed from list");
      banner->empty();
      return nullptr;
    }
  }
  return banner;
}

std::shared_ptr<ui::Image> BannerObject::getImage(int32_t orientation) {
  if (largeScreen_) {
    if (!PadImage) PadImage = loadImage(imagePadURL_);
    return PadImage;
  }
  const bool horizontal = isHorizontal(orientation);
  auto& wanted = horizontal ? HorImage : VerImage;
  const auto& other = horizontal ? VerImage : HorImage;
  if (!wanted) wanted = loadImage(horizontal ? imageHorURL_ : imageVerURL_);
  if (wanted) return wanted;
  if (other) {
    FLOG(horizontal ? "Failed to initialize HorImage. Using VerImage" : "Failed to initialize VerImage. Using HorImage");
    return other;
  }
  FLOG("No banner image available");
  return nullptr;
}

void BannerObject::empty() {
  imageVerURL_.clear();
  imageHorURL_.clear();
  imagePadURL_.clear();
  downURL_.clear();
  VerImage.reset();
  HorImage.reset();
  PadImage.reset();
}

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
