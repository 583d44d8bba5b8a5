#pragma once
// The notice module's banner records and its three requests to the back office: the banner list,
// the open report (a banner was shown) and the click report (a banner was touched).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "wrapper/utilities/backoffice_request.h"

namespace ui {
class Image;
}

// One usable banner of a list: its ids, its display priority, its addresses and the pictures
// decoded from them. Only the picture for the orientation of the moment (or the large-screen one)
// is fetched when the banner is made; the other is fetched the first time it is asked for.
class BannerObject {
 public:
  // The banner for one entry of the list's "banner" array, or null when it is unusable (no
  // entry, or no picture could be had for the module's orientation or screen). Uses the module's
  // `largeScreen` and `orientationCode`.
  static std::shared_ptr<BannerObject> initWithDictionary(const foundation::Dictionary* entry);

  // The picture to show for an orientation code, falling back to the other orientation's picture
  // only when that one is already loaded; null when there is none.
  std::shared_ptr<ui::Image> getImage(int32_t orientation);
  // Drops the addresses and the pictures.
  void empty();

  uint32_t priority() const { return priority_; }
  uint32_t pid() const { return pid_; }
  uint32_t bid() const { return bid_; }
  const std::string& downURL() const { return downURL_; }
  const std::string& imagePadURL() const { return imagePadURL_; }
  const std::string& imageHorURL() const { return imageHorURL_; }
  const std::string& imageVerURL() const { return imageVerURL_; }

  // Fetches the address's bytes (blocking) and decodes them as a picture; null for no address, a
  // failed fetch or bytes that are not a picture.
  static std::shared_ptr<ui::Image> loadImage(const std::string& url);

 private:
  BannerObject() = default;
  uint32_t bid_ = 0, pid_ = 0, priority_ = 0;
  std::string imageVerURL_, imageHorURL_, imagePadURL_, downURL_;
  std::shared_ptr<ui::Image> VerImage, HorImage, PadImage;
};

// Sorts banners by ascending priority the way the list has always been sorted: the banners are
// taken from the last to the first, and each goes right after the first banner of equal priority
// already placed (so b1, b2, b3, b4 of equal priority become b4, b1, b2, b3).
std::vector<std::shared_ptr<BannerObject>> sortBanners(const std::vector<std::shared_ptr<BannerObject>>& kept);

// One request of the notice module. Each request is a fresh object that is made and started in
// one step and keeps itself alive until its reply or failure has been handled:
//   NoticeNetModule::create()->requestPromo();
class NoticeNetModule final : public backoffice::BackOfficeSender {
 public:
  enum Kind : int32_t { kBannerList = 0, kOpenReport = 1, kClickReport = 2 };

  static std::shared_ptr<NoticeNetModule> create();

  // The banner-list request.
  void requestPromo();
  // The open report for the current banner.
  void onBannerOpened();
  // The click report for the module's touchedPid and touchedBid; `autoOpened` is the module's
  // autoOpen at the moment of the touch (type 0 when set, else 1). Its acknowledgement saves and
  // opens the touched banner, even when the rotation has moved on meanwhile.
  void onPromoTouched(bool autoOpened);

  int32_t kind() const { return _NetModuleType; }
  const std::string& requestData() const { return requestData_; }

  static constexpr const char* kListTemplate = R"({"appid":"%@", "udid":"%@", "ver":2})";
  static constexpr const char* kOpenTemplate = R"({"appid":"%@","udid":"%@","pid":%d,"bid":%d})";
  static constexpr const char* kClickTemplate = R"({"appid":"%@","udid":"%@","pid":%d,"bid":%d,"type":%d})";

 private:
  NoticeNetModule() = default;
  void send(Kind kind, const char* path, std::string body);
  void didReceiveStatus(int32_t status) override;
  void didFinish(const std::string& text) override;
  void didFail(const foundation::URLError& error) override;
  void handleBannerList(const std::string& text);

  int32_t _NetModuleType = kBannerList;
  std::string requestData_;
  // Click report: the touched banner's id and download address, taken when the report is sent.
  uint32_t clickedBid_ = 0;
  std::string clickedURL_;
};
