#pragma once
// The notice module's state (one per process), its saved state "Ovn_Notice.dat", the once-a-day
// reload decision, and what the module asks of its banner view. The plain functions the game
// calls are in OV_notice.h; the banner records and requests in NoticeBannerList.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapper/notice/OV_notice.h"

class BannerObject;

// The saved notice state, kept in "Ovn_Notice.dat" in Documents (a JSON object of texts), read
// once when made and written whole and atomically on every save.
class NoticeData {
 public:
  static constexpr const char* kFileName = "Ovn_Notice.dat";

  // Loads the saved file; a missing, unreadable or incomplete file gives the reset state.
  static std::shared_ptr<NoticeData> initNoticeData();

  // Writes the file; false (with a log line) when it could not be written.
  bool saveNoticeData();
  // Resets to no date, counts 0, shouldOpen YES, file version 1 (in memory only).
  void invalidate();
  // A sorted, non-empty banner list was handled: a new promotion id opens the banner once by
  // itself; today's Seoul date is stamped; saved.
  void loadBannerArray(const std::vector<std::shared_ptr<BannerObject>>& banners);
  // A click on banner `bid` was acknowledged; saved.
  void saveClicked(uint32_t bid);

  const std::optional<std::string>& getDate() const { return dataDate; }
  uint32_t getCount() const { return dataCount; }
  uint32_t getPid() const { return dataIndex; }
  uint32_t getClickedBid() const { return lastClick; }
  uint32_t fileVersion() const { return saveFileVer; }
  bool shouldOpen() const { return shouldOpen_; }
  void setShouldOpen(bool open) { shouldOpen_ = open; }

 private:
  NoticeData() = default;
  std::optional<std::string> dataDate;  // "%4d-%02d-%02d", Asia/Seoul
  uint32_t dataCount = 0;
  uint32_t dataIndex = 0;  // current promotion id
  uint32_t lastClick = 0;
  uint32_t saveFileVer = 1;
  bool shouldOpen_ = true;
};

// The once-a-day reload decision.
class OvnNoticeReload {
 public:
  // Today's date in Asia/Seoul (UTC+9 all year), "%4d-%02d-%02d", for a wall-clock time (seconds
  // since 1970); without an argument, for the wall clock's now.
  static std::string seoulDateText(double wallSeconds);
  static std::string seoulDateText();
  // YES when the saved state has no date or today's Seoul date differs from it.
  bool shouldReloadPromotion() const;
  void saveReloadData() const;
};

// What the module asks of its banner view. OvnNoticeView (OvnNoticeView.h) derives from it
// publicly and is made by
//   static std::shared_ptr<OvnNoticeView> create(const std::shared_ptr<BannerObject>& banner,
//                                                int32_t orientation);
// which runs its building steps; makeNoticeBannerView (NoticeViewFactory.cpp) calls that.
class NoticeBannerView {
 public:
  virtual ~NoticeBannerView() = default;
  // The same view rebuilt for another banner and orientation.
  virtual void updateWithBannerObj_orientation(const std::shared_ptr<BannerObject>& banner, int32_t orientation) = 0;
  virtual void show() = 0;        // opens the banner
  virtual void showTab() = 0;     // shows the closed state (tab only)
  virtual void hideModule() = 0;  // takes everything off the screen at once
  virtual void removeViews() = 0; // removes the subviews and the containers, ends the rotation timer
  virtual bool _blnIsOpen() const = 0;
};

// Makes the banner view for one banner and orientation (closed; hidden unless viewVisible). The
// module uses NoticeModule::viewFactory when a test sets one, else this.
std::shared_ptr<NoticeBannerView> makeNoticeBannerView(const std::shared_ptr<BannerObject>& banner,
                                                       int32_t orientation);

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
