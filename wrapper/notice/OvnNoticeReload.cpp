/*
 * Works out today's date in Seoul from the wall clock and compares it with the saved notice date
 * to decide whether the banner list must be fetched again.
 */
#include "wrapper/notice/OvnNoticeReload.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/foundation/clock.h"
#include "wrapper/notice/NoticeData.h"
#include "wrapper/notice/NoticeModule.h"

namespace notice {

namespace {

constexpr int kSeoulOffsetSeconds = 9 * 3600;  // Asia/Seoul keeps UTC+9 all year

}  // namespace

std::string OvnNoticeReload::seoulDateText(double wallSeconds) {
  // Adding nine hours and then reading the time as UTC gives Seoul's calendar day; e.g. 15:30 UTC
  // becomes 00:30 the next day.
  const time_t t = time_t(std::floor(wallSeconds)) + kSeoulOffsetSeconds;
  struct tm parts {};
  // A time that gmtime_r cannot convert gives an empty text.
  if (!gmtime_r(&t, &parts)) return std::string();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return buf;
}

std::string OvnNoticeReload::seoulDateText() { return seoulDateText(foundation::Clocks::wall().now()); }

bool OvnNoticeReload::shouldReloadPromotion() const {
  const auto& data = NoticeModule::shared().noticeData;
  // Having no data at all also counts as a reason to reload.
  return !data || !data->isDated(seoulDateText());
}

void OvnNoticeReload::saveReloadData() const {
  if (const auto& data = NoticeModule::shared().noticeData) data->saveNoticeData();
}

}  // namespace notice
