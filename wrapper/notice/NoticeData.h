#pragma once
// The notice module's saved state.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace notice {

class BannerObject;

// The saved notice state, kept in "Ovn_Notice.dat" in Documents (a JSON object of texts), read
// once when made and written whole and atomically on every save.
class NoticeData {
 public:
  static constexpr const char* kFileName = "Ovn_Notice.dat";
  // The file holds six short texts; a larger one is damaged, and is not read whole.
  static constexpr size_t kMaxFileBytes = 64 << 10;

  // Loads the saved file; a missing, unreadable or incomplete file gives the reset state. A file
  // that could not be read this time is left as it is, and this data never saves over it.
  static std::shared_ptr<NoticeData> initNoticeData();

  // Writes the file; false (with a log line) when it could not be written, or not read when made.
  bool saveNoticeData();
  // Resets to no date, counts 0, shouldOpen YES, file version 1 (in memory only).
  void invalidate();
  // A sorted, non-empty banner list was handled: a new promotion id opens the banner once by
  // itself; today's Seoul date is stamped; saved.
  void loadBannerArray(const std::vector<std::shared_ptr<BannerObject>>& banners);
  // A click on banner `bid` was acknowledged; saved.
  void saveClicked(uint32_t bid);

  const std::optional<std::string>& getDate() const { return dataDate; }
  // True when the saved date is `day` (compared without regard to case).
  bool isDated(const std::string& day) const;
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
  bool fileUnread_ = false;  // the file could not be read when this was made: it is not written over
};

}  // namespace notice
