#pragma once
// The notice module's state (one per process) and what it asks of its banner view. The plain
// functions the game calls are in OV_notice.h; the saved state in NoticeData.h, the once-a-day
// reload decision in OvnNoticeReload.h, the banner records in BannerObject.h and the requests to
// the back office in NoticeNetModule.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "wrapper/notice/NoticeBannerView.h"
#include "wrapper/notice/NoticeData.h"
#include "wrapper/notice/OV_notice.h"
#include "wrapper/notice/OvnNoticeReload.h"

namespace notice {

class BannerObject;

// The module state. Main thread only; shared without locks.
struct NoticeModule {
  static NoticeModule& shared();

  NoticeEventCallback eventCallback = nullptr;
  int32_t orientationCode = -1;  // -1: not set yet
  uint32_t positionType = 0;     // 0-9
  bool largeScreen = false;
  bool leftSide = false;
  bool bottomSide = false;
  float edgeOffset = 0;
  bool autoOpen = true;
  float hideDelay = 10.0f;
  std::vector<std::shared_ptr<BannerObject>> banners;
  uint32_t currentBanner = 0;  // below bannerCount when that is not 0
  uint32_t bannerCount = 0;
  uint32_t touchedPid = 0, touchedBid = 0;
  std::shared_ptr<NoticeData> noticeData;
  std::shared_ptr<NoticeBannerView> noticeView;
  bool reloadPending = false;
  bool viewVisible = false;
  bool animating = false;

  // Tests: makes the banner views instead of makeNoticeBannerView.
  std::function<std::shared_ptr<NoticeBannerView>(const std::shared_ptr<BannerObject>&, int32_t)> viewFactory;

  // The current banner, or null when there is none.
  std::shared_ptr<BannerObject> current() const;
  // A new view for the current banner and `orientation` (null when there is no banner or no view).
  std::shared_ptr<NoticeBannerView> makeView(int32_t orientation) const;
  // Sends an event to the registered callback (nothing without one).
  void sendEvent(int32_t event) const;
  // Clears autoOpen and saves the cleared shouldOpen (the banner opened or closed).
  void clearAutoOpen();
  // Back to the launch state, without touching any file (tests).
  void resetForTests();

  // Marker files in Documents: "Ovn_Notice2" records that the user closed the open banner.
  static constexpr const char* kClosedMarker = "Ovn_Notice2";
  static void makeMarkerFile(const char* name);    // an empty file, replacing any earlier one
  static void removeMarkerFile(const char* name);  // when it exists
};

}  // namespace notice
