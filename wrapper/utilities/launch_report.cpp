/*
 * Builds a launch report of the app and device, posts it as a form to the statistics address in
 * the settings, and keeps a one-byte mark file so later reports can be skipped.
 * OV_hlpDownloadCheck checks its input and the mark, fills a fixed-width OV_DownloadCheckRecord,
 * and hands it to OV_hlpDownloadCheckPost. That function encodes the fields as name=value pairs
 * and starts a StatisticDelegate. The delegate writes the mark with the app type when the server
 * answers 200 with the body "1", and reports an outcome code through the callback.
 */
#include "wrapper/utilities/launch_report.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "platform/device/profile.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"
#include "wrapper/utilities/country_information.h"
#include "wrapper/utilities/plain_helpers.h"
#include "wrapper/utilities/time_texts.h"

namespace {

constexpr uint32_t kVersion = 0x02000000;
constexpr const char* kMarkFile = "statisic";
constexpr const char* kTargetMarket = "APPLE_ITUNES";
constexpr const char* kReportPath = "/app/boot/";

template <size_t Width>
std::string text(const char (&field)[Width]) {
  // Reads a fixed-width field up to its first NUL, or all Width characters when there is none, so
  // an unterminated field is not read past its end.
  return std::string(field, strnlen(field, Width));
}

// The form's value encoding: every space becomes "%20", nothing else is escaped (what the
// statistics server reads).
std::string encodeSpaces(const std::string& value) {
  std::string out;
  // For example, "a b" becomes "a%20b", while characters such as "&" and "=" pass through
  // unchanged.
  for (char c : value) out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

// Returns nothing when there is no document path; the mark functions then write nothing and report
// no mark.
std::optional<std::filesystem::path> markPath() { return foundation::paths::documentPath(kMarkFile); }

}  // namespace

extern "C" uint32_t OV_hlpDownloadCheckGetVersion(void) { return kVersion; }

extern "C" int32_t OV_hlpDownloadCheck(const char* gameIndex, uint32_t appType, OV_DownloadCheckCallback callback) {
  if (!gameIndex) return -3;
  if (appType > 1) return -4;
  // A mark 0 stops every later report; a mark 1 stops reports of app type 1 only.
  if (OV_hlpDownloadCheckMarkExists() == 1 && (OV_hlpDownloadCheckMarkRead() == 0 || appType != 0)) return 0;

  // Returns -6 when the record cannot be allocated. The unique_ptr frees the record when this
  // function returns, after Post has copied its fields into the request body.
  std::unique_ptr<OV_DownloadCheckRecord> record(new (std::nothrow) OV_DownloadCheckRecord{});
  if (!record) return -6;
  const size_t indexLength = strnlen(gameIndex, sizeof record->gameindex);
  // The index must be non-empty and leave room for a NUL in gameindex; a length equal to the field
  // size means it did not fit.
  if (indexLength == 0 || indexLength >= sizeof record->gameindex) return -3;

  const device::DeviceProfile& profile = device::DeviceProfile::current();
  foundation::copyIntoField(record->gameindex, gameIndex);
  foundation::copyIntoField(record->apptype, std::to_string(appType));
  foundation::copyIntoField(record->appid, utilities::bundleInfoString("CFBundleIdentifier").value_or(""));
  foundation::copyIntoField(record->udid, profile.identifier());
  foundation::copyIntoField(record->targetmarket, kTargetMarket);
  foundation::copyIntoField(record->handset, profile.model);
  foundation::copyIntoField(record->ostype, profile.systemName);
  foundation::copyIntoField(record->osversion, profile.systemVersion);
  std::optional<std::string> appVersion = utilities::bundleInfoString("CFBundleVersion");
  // Without a bundle version this returns -5 and sends nothing, although most fields are already
  // filled.
  if (!appVersion) return -5;
  foundation::copyIntoField(record->appversion, *appVersion);
  std::optional<std::string> country = utilities::CountryInformation::deviceCountryCode();
  // A country code too long for location leaves that field empty.
  if (country && country->size() < sizeof record->location) foundation::copyIntoField(record->location, *country);
  foundation::copyIntoField(record->datelocal, utilities::CTime::getLocalTime());
  foundation::copyIntoField(record->dategmt, utilities::CTime::getGMTTime());

  OV_hlpDownloadCheckPost(record.get(), appType, callback);
  // 0 here means the request was started; its outcome arrives later through the callback.
  return 0;
}

extern "C" void OV_hlpDownloadCheckPost(const OV_DownloadCheckRecord* record, uint32_t appType,
                                        OV_DownloadCheckCallback callback) {
  if (!record) {
    FLOG("OV_hlpDownloadCheckPost: no record");
    return;
  }
  const std::pair<const char*, std::string> pairs[] = {
      {"gameindex", text(record->gameindex)},   {"udid", text(record->udid)},
      {"appid", text(record->appid)},           {"apptype", text(record->apptype)},
      {"targetmarket", text(record->targetmarket)}, {"ostype", text(record->ostype)},
      {"osversion", text(record->osversion)},   {"appversion", text(record->appversion)},
      {"handset", text(record->handset)},       {"location", text(record->location)},
      {"datelocal", text(record->datelocal)},   {"dategmt", text(record->dategmt)},
  };
  std::string body;
  // Pairs are joined in array order with "&" and no leading separator, for example
  // "gameindex=x&udid=y&...".
  for (const auto& [name, value] : pairs) {
    if (!body.empty()) body += '&';
    body += name;
    body += '=';
    body += encodeSpaces(value);
  }

  // The address is the StatisticsURL setting with kReportPath appended.
  foundation::URLRequest request(foundation::Settings::shared().string("StatisticsURL") + kReportPath);
  request.method = "POST";
  // What an HTTP client sends with a form by default; a server that reads forms sees no fields
  // without it.
  request.setValue_forHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
  request.body = body;
  utilities::StatisticDelegate::create()->Request_type_function(request, int32_t(appType), callback);
}

extern "C" void OV_hlpDownloadCheckMarkWrite(int32_t appType) {
  std::optional<std::filesystem::path> path = markPath();
  if (!path) return;
  // Only the low byte of appType is stored, as the file's single byte.
  const char byte = char(appType & 0xFF);
  if (!foundation::files::writeAtomically(*path, std::string_view(&byte, 1)))
    FLOG("OV_hlpDownloadCheckMarkWrite: cannot write the mark file");
}

extern "C" uint32_t OV_hlpDownloadCheckMarkRead(void) {
  std::optional<std::filesystem::path> path = markPath();
  std::optional<std::string> bytes = path ? foundation::files::read(*path) : std::nullopt;
  if (!bytes || bytes->empty()) {
    FLOG("OV_hlpDownloadCheckMarkRead: no mark to read");
    return 0;
  }
  // The byte is read as unsigned, so values above 127 come back positive.
  return static_cast<unsigned char>((*bytes)[0]);
}

extern "C" int32_t OV_hlpDownloadCheckMarkExists(void) {
  std::optional<std::filesystem::path> path = markPath();
  if (!path) return 0;
  std::error_code ec;
  // A mark that is not a regular file is reported as absent and left alone. A regular file of any
  // size other than one byte is removed, so a later accepted report can write a fresh mark.
  if (!std::filesystem::is_regular_file(*path, ec)) return 0;
  const auto size = std::filesystem::file_size(*path, ec);
  if (!ec && size == 1) return 1;
  std::filesystem::remove(*path, ec);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// StatisticDelegate

namespace utilities {

std::shared_ptr<StatisticDelegate> StatisticDelegate::create() {
  // The object is made through new into a shared_ptr so that shared_from_this works in
  // Request_type_function.
  return std::shared_ptr<StatisticDelegate>(new StatisticDelegate());
}

void StatisticDelegate::Request_type_function(const foundation::URLRequest& request, int32_t type,
                                              OV_DownloadCheckCallback callback) {
  // The type and callback are stored before the connection starts, because the delegate methods
  // read them.
  _type = type;
  _cb = callback;
  // The connection holds this sender until its end; the sender holds the connection until then.
  _connection = foundation::URLConnection::create(request, shared_from_this(),
                                                  foundation::URLConnection::DelegateHold::Strong);
}

void StatisticDelegate::connectionDidFinishLoading(foundation::URLConnection&) {
  // Only status 200 with the exact body "1" counts as accepted. Any other answer, including other
  // 2xx statuses, writes no mark.
  if (replyStatus() == 200 && replyBody() == "1") {
    OV_hlpDownloadCheckMarkWrite(_type);
    finish(OV_DOWNLOAD_CHECK_ACCEPTED);
  } else {
    finish(OV_DOWNLOAD_CHECK_NOT_ACCEPTED);
  }
}

void StatisticDelegate::connection_didFailWithError(foundation::URLConnection&, const foundation::URLError&) {
  finish(OV_DOWNLOAD_CHECK_CONNECTION_FAILED);
}

void StatisticDelegate::finish(int32_t code) {
  // Let go of the connection first: the callback may start another report.
  _connection.reset();
  // A null callback means the outcome is dropped after the connection is released.
  if (_cb) _cb(code);
}

}  // namespace utilities
