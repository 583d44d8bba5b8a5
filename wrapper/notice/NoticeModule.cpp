#include "wrapper/notice/NoticeModule.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "wrapper/notice/NoticeBannerList.h"

namespace {

constexpr int kSeoulOffsetSeconds = 9 * 3600;  // Asia/Seoul keeps UTC+9 all year

bool equalIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Integers of the file and of the replies are unsigned 32-bit ids and counts; they are written as
// "%d", so a value above the signed range comes back negative and is folded back here.
uint32_t unsignedValue(const foundation::Value& v) { return uint32_t(v.longValue()); }

}  // namespace

// ---- NoticeData --------------------------------------------------------------------------------

std::shared_ptr<NoticeData> NoticeData::initNoticeData() {
  std::shared_ptr<NoticeData> data(new NoticeData);
  data->invalidate();
  const auto path = foundation::paths::documentPath(kFileName);
  std::error_code ec;
  if (!path || !std::filesystem::exists(*path, ec)) {
    FLOG("No data: save file not found for NoticeModule");
    return data;
  }
  const auto bytes = foundation::files::read(*path);
  const auto object = bytes ? foundation::json::parseObject(*bytes) : std::nullopt;
  static const struct {
    const char* key;
    const char* message;
  } kRequired[] = {
      {"pidDate", "Corrupt data: pidDate field missing"},     {"pidCount", "Corrupt data: pidCount field missing"},
      {"pidPid", "Corrupt data: pidList field missing"},      {"lastClick", "Corrupt data: lastClick field missing"},
      {"blnOpen", "Corrupt data: blnOpen field missing"},
  };
  for (const auto& required : kRequired) {
    if (!object || !object->count(required.key)) {
      FLOG("%s", required.message);
      return data;
    }
  }
  data->dataDate = object->at("pidDate").stringValue();
  data->dataCount = unsignedValue(object->at("pidCount"));
  data->dataIndex = unsignedValue(object->at("pidPid"));
  data->lastClick = unsignedValue(object->at("lastClick"));
  data->shouldOpen_ = equalIgnoringCase(object->at("blnOpen").stringValue(), "YES");
  return data;
}

bool NoticeData::saveNoticeData() {
  auto text = [](uint32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", int32_t(n));
    return std::string(buf);
  };
  foundation::Dictionary object{
      {"pidDate", dataDate.value_or("")},  {"pidCount", text(dataCount)},
      {"pidPid", text(dataIndex)},         {"lastClick", text(lastClick)},
      {"blnOpen", shouldOpen_ ? "YES" : "NO"}, {"fileVer", "1"},
  };
  const auto path = foundation::paths::documentPath(kFileName);
  if (!path || !foundation::files::writeAtomically(*path, foundation::json::write(foundation::Value(object)))) {
    FLOG("Cannot save NoticeModule data");
    return false;
  }
  return true;
}

void NoticeData::invalidate() {
  dataDate.reset();
  dataCount = 0;
  dataIndex = 0;
  lastClick = 0;
  shouldOpen_ = true;
  saveFileVer = 1;
}

void NoticeData::loadBannerArray(const std::vector<std::shared_ptr<BannerObject>>& banners) {
  if (!banners.empty() && banners.front()) {
    const uint32_t pid = banners.front()->pid();
    if (pid != dataIndex) {
      FLOG("Promotion ID %d != %d", int32_t(pid), int32_t(dataIndex));
      dataIndex = pid;
      dataCount = uint32_t(banners.size());
      shouldOpen_ = true;
      NoticeModule::shared().autoOpen = true;
    }
  }
  const std::string today = OvnNoticeReload::seoulDateText();
  if (!dataDate || !equalIgnoringCase(today, *dataDate)) dataDate = today;
  saveNoticeData();
}

void NoticeData::saveClicked(uint32_t bid) {
  lastClick = bid;
  saveNoticeData();
}

// ---- OvnNoticeReload ---------------------------------------------------------------------------

std::string OvnNoticeReload::seoulDateText(double wallSeconds) {
  const time_t t = time_t(std::floor(wallSeconds)) + kSeoulOffsetSeconds;
  struct tm parts {};
  if (!gmtime_r(&t, &parts)) return std::string();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return buf;
}

std::string OvnNoticeReload::seoulDateText() { return seoulDateText(foundation::Clocks::wall().now()); }

bool OvnNoticeReload::shouldReloadPromotion() const {
  const auto& data = NoticeModule::shared().noticeData;
  if (!data || !data->getDate()) return true;
  return !equalIgnoringCase(seoulDateText(), *data->getDate());
}

void OvnNoticeReload::saveReloadData() const {
  if (const auto& data = NoticeModule::shared().noticeData) data->saveNoticeData();
}

// ---- Module state ------------------------------------------------------------------------------

NoticeModule& NoticeModule::shared() {
  static NoticeModule module;
  return module;
}

std::shared_ptr<BannerObject> NoticeModule::current() const {
  if (bannerCount == 0 || currentBanner >= banners.size()) return nullptr;
  return banners[currentBanner];
}

std::shared_ptr<NoticeBannerView> NoticeModule::makeView(int32_t orientation) const {
  auto banner = current();
  if (!banner) return nullptr;
  return viewFactory ? viewFactory(banner, orientation) : makeNoticeBannerView(banner, orientation);
}

void NoticeModule::sendEvent(int32_t event) const {
  if (eventCallback) eventCallback(event);
}

void NoticeModule::clearAutoOpen() {
  autoOpen = false;
  if (noticeData) {
    noticeData->setShouldOpen(false);
    noticeData->saveNoticeData();
  }
}

void NoticeModule::resetForTests() {
  if (noticeView) noticeView->removeViews();
  auto factory = std::move(viewFactory);
  *this = NoticeModule();
  viewFactory = std::move(factory);
}

void NoticeModule::makeMarkerFile(const char* name) {
  const auto path = foundation::paths::documentPath(name);
  if (!path || !foundation::files::writeAtomically(*path, "")) FLOG("Cannot make %s", name);
}

void NoticeModule::removeMarkerFile(const char* name) {
  const auto path = foundation::paths::documentPath(name);
  std::error_code ec;
  if (path) std::filesystem::remove(*path, ec);
}
