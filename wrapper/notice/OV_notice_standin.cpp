// Stand-in for the notice-banner module until it lands: it has no banners, so it never reports
// ready and its calls only log. Delete this file when the module arrives.
#include "platform/foundation/log.h"
#include "wrapper/notice/OV_notice.h"

extern "C" {

void OV_hlpNoticeModuleInitialize(int32_t orientation, int32_t positionType, NoticeEventCallback callback,
                                  int32_t edgeOffset) {
  FLOG("notice stand-in: initialize (orientation %d, position %d, offset %d); no banners", orientation,
       positionType, edgeOffset);
}

void OV_hlpNoticeModuleShow(void) { FLOG("notice stand-in: show"); }
void OV_hlpNoticeModuleHide(void) { FLOG("notice stand-in: hide"); }
void OV_hlpNoticeModuleRequestOpen(void) { FLOG("notice stand-in: request open"); }
}
