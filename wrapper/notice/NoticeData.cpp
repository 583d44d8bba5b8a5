/*
 * Loads, holds and saves the notice module's state between runs: the promotion date, the banner
 * count and promotion id, the last clicked banner id, and whether the banner opens by itself.
 * initNoticeData starts from the reset state and overwrites fields only after the file has been
 * read and shown to hold all five required keys. loadBannerArray and saveClicked change fields and
 * then call saveNoticeData, which writes the whole object again. fileUnread_ is set at load and
 * blocks every save for the life of that object.
 */
#include "wrapper/notice/NoticeData.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "wrapper/notice/BannerObject.h"
#include "wrapper/notice/NoticeModule.h"
#include "wrapper/notice/OvnNoticeReload.h"

namespace notice {

namespace {

// Integers of the file and of the replies are unsigned 32-bit ids and counts; they are written as
// "%d", so a value above the signed range comes back negative and is folded back here.
uint32_t unsignedValue(const foundation::Value& v) { return uint32_t(v.longValue()); }

}  // namespace

std::shared_ptr<NoticeData> NoticeData::initNoticeData() {
  std::shared_ptr<NoticeData> data(new NoticeData);
  // Resetting first means each early return below hands back the reset state: no date, counts 0,
  // shouldOpen true.
  data->invalidate();
  const auto path = foundation::paths::documentPath(kFileName);
  std::error_code ec;
  // A missing Documents path and an absent file are treated alike; with the error_code form, an
  // error while checking also reads as not found.
  if (!path || !std::filesystem::exists(*path, ec)) {
    FLOG("No data: save file not found for NoticeModule");
    return data;
  }
  const auto read = foundation::files::readWhole(*path, kMaxFileBytes);
  if (read.outcome == foundation::files::ReadOutcome::kFailed) {
    // Not the file's fault: it stays as it is, and this run's state is not saved over it.
    FLOG("Cannot read NoticeModule data (%s); it is left as it is", std::strerror(read.error));
    // Marks this object so saveNoticeData refuses to write, and the unreadable file stays as it
    // is.
    data->fileUnread_ = true;
    return data;
  }
  // Any outcome other than kRead gives no object, and the key check below then treats the file as
  // corrupt.
  const auto object = read.outcome == foundation::files::ReadOutcome::kRead
                          ? foundation::json::parseObject(read.bytes)
                          : std::nullopt;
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
      // kept for a person to look at; the next save writes a fresh file beside it
      foundation::files::keepAside(*path, "notice data");
      return data;
    }
  }
  // Fields are set only once all five keys are present, so a partial file never leaves half-loaded
  // state.
  data->dataDate = object->at("pidDate").stringValue();
  // A saved -1, written from 4294967295 by the signed "%d", comes back as 4294967295 through the
  // cast to uint32_t.
  data->dataCount = unsignedValue(object->at("pidCount"));
  data->dataIndex = unsignedValue(object->at("pidPid"));
  data->lastClick = unsignedValue(object->at("lastClick"));
  // Only YES, in any case, reads as true; "no", "true" or an empty text read as false.
  data->shouldOpen_ = strcasecmp(object->at("blnOpen").stringValue().c_str(), "YES") == 0;
  return data;
}

bool NoticeData::saveNoticeData() {
  auto text = [](uint32_t n) {
    char buf[16];
    // The cast to int32_t writes ids above 2147483647 as negative numbers, e.g. 3000000000 becomes
    // -1294967296; loading folds them back.
    std::snprintf(buf, sizeof buf, "%d", int32_t(n));
    return std::string(buf);
  };
  // An absent date is written as an empty text, so each saved file carries all five required keys
  // plus fileVer.
  foundation::Dictionary object{
      {"pidDate", dataDate.value_or("")},  {"pidCount", text(dataCount)},
      {"pidPid", text(dataIndex)},         {"lastClick", text(lastClick)},
      {"blnOpen", shouldOpen_ ? "YES" : "NO"}, {"fileVer", "1"},
  };
  // This check comes before any path lookup, so an unread file is never replaced.
  if (fileUnread_) {
    FLOG("NoticeModule data not saved: its file could not be read this run");
    return false;
  }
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
  // Only the first banner's pid is compared, so the list must already be sorted with its promotion
  // at the front; a new id records the list size and turns on opening by itself.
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
  // The date is stamped only when it differs, and the data is saved on every call, even for an
  // empty list.
  if (!isDated(today)) dataDate = today;
  saveNoticeData();
}

void NoticeData::saveClicked(uint32_t bid) {
  lastClick = bid;
  saveNoticeData();
}

bool NoticeData::isDated(const std::string& day) const {
  // An absent date never matches, so shouldReloadPromotion asks for a reload until a date has been
  // stamped.
  return dataDate && day.size() == dataDate->size() && strncasecmp(day.c_str(), dataDate->c_str(), day.size()) == 0;
}

}  // namespace notice
