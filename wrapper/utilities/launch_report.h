#pragma once
// The launch report: tells the publisher's statistics server, once per installation and app type,
// that the application was started. A one-byte mark file "statisic" in Documents holds the app
// type of the last report the server accepted, so that later launches send nothing.
#include <cstdint>
#include <memory>

#include "platform/foundation/url_connection.h"

extern "C" {

// The report record: zero-terminated texts of fixed widths (623 bytes in all).
struct OV_DownloadCheckRecord {
  char gameindex[32];
  char appid[255];
  char apptype[32];
  char udid[64];
  char targetmarket[32];
  char handset[32];
  char ostype[32];
  char osversion[32];
  char appversion[32];
  char location[16];
  char datelocal[32];
  char dategmt[32];
};

// Result callback: one of OV_DownloadCheckResult.
typedef void (*OV_DownloadCheckCallback)(int32_t code);

enum OV_DownloadCheckResult : int32_t {
  OV_DOWNLOAD_CHECK_ACCEPTED = 1,          // the mark is written
  OV_DOWNLOAD_CHECK_NOT_ACCEPTED = -1,
  OV_DOWNLOAD_CHECK_CONNECTION_FAILED = -2,
};

// 0x02000000 (2.0.0).
uint32_t OV_hlpDownloadCheckGetVersion(void);
// Starts the report unless the mark says it was accepted already. 0 started or skipped; -3 no game
// index, an empty one or one of 32 characters or more; -4 app type above 1; -5 the bundle has no
// "CFBundleVersion"; -6 no memory. The callback hears one code per started report, on a later
// run-loop turn; none after a negative result or a skip.
int32_t OV_hlpDownloadCheck(const char* gameIndex, uint32_t appType, OV_DownloadCheckCallback callback);
// Builds the form from the record (not changed) and posts it, as
// application/x-www-form-urlencoded, to the statistics server.
void OV_hlpDownloadCheckPost(const OV_DownloadCheckRecord* record, uint32_t appType,
                             OV_DownloadCheckCallback callback);
// Writes the mark: exactly one byte, the low byte of the app type (whole and atomically).
void OV_hlpDownloadCheckMarkWrite(int32_t appType);
// The mark's byte; 0 when there is no mark to read.
uint32_t OV_hlpDownloadCheckMarkRead(void);
// 1 when the mark file holds exactly one byte; a mark file of another length is deleted (0).
int32_t OV_hlpDownloadCheckMarkExists(void);
}

static_assert(sizeof(OV_DownloadCheckRecord) == 623, "the record's widths are fixed");

namespace utilities {

// The sender of one report. It keeps itself alive through its connection until the report ends,
// then lets itself go.
class StatisticDelegate : public foundation::URLReplyCollector,
                          public std::enable_shared_from_this<StatisticDelegate> {
 public:
  static std::shared_ptr<StatisticDelegate> create();
  // Starts the connection with this sender as its delegate; keeps the app type and callback.
  void Request_type_function(const foundation::URLRequest& request, int32_t type, OV_DownloadCheckCallback callback);

  void connectionDidFinishLoading(foundation::URLConnection& connection) override;
  void connection_didFailWithError(foundation::URLConnection& connection, const foundation::URLError& error) override;

 private:
  StatisticDelegate() = default;
  void finish(int32_t code);

  std::shared_ptr<foundation::URLConnection> _connection;
  OV_DownloadCheckCallback _cb = nullptr;
  int32_t _type = 0;
};

}  // namespace utilities
