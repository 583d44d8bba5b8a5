#pragma once
// The notice module's three requests to the back office: the banner list, the open report (a
// banner was shown) and the click report (a banner was touched). Their replies are applied to the
// module's state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "wrapper/utilities/backoffice_request.h"

namespace notice {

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

  // The most entries of a banner list that are made into banners (the first ones, in the list's
  // order); the rest are not fetched. The open banner shows each for seven seconds and the list is
  // fetched again at every lobby visit, so twenty is well over two minutes of rotation before a
  // banner comes round again, and each kept banner holds a decoded picture.
  static constexpr size_t kMaxBanners = 20;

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

}  // namespace notice
