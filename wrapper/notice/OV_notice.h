#pragma once
// The notice-banner module's plain functions. All run on the main thread; none reports an error
// (failures reach the game through the event callback).
#include <cstdint>

extern "C" {

// Event callback: ready and reloaded (show the notice button), banner clicked, failures.
typedef void (*NoticeEventCallback)(int32_t event);

// Event codes sent to the callback.
enum NoticeEvent : int32_t {
  POST_NOTICE_SUCCESS_READY = 0,
  POST_NOTICE_SUCCESS_CLICK = 1,
  POST_NOTICE_SUCCESS_RELOAD = 2,
  POST_NOTICE_FAIL_HTTP = -1,
  POST_NOTICE_FAIL_NETWORK = -3,
  POST_NOTICE_FAIL_CLICK_REPORT = -4,
  POST_NOTICE_FAIL_NO_BANNER = -5,
};

// 0x01040003: major << 24, minor << 16, patch in the low 16 bits (1.4.3).
uint32_t OV_hlpNoticeModuleGetVersion(void);
// Does nothing.
void OV_hlpNoticeModulePrepare(void);
// Starts the module for the orientation code, position type (0-9), callback and edge offset
// (points); fetches the banner list. With a view already made it only opens the banner.
void OV_hlpNoticeModuleInitialize(int32_t orientation, int32_t positionType, NoticeEventCallback callback,
                                  int32_t edgeOffset);
void OV_hlpNoticeModuleShow(void);
void OV_hlpNoticeModuleHide(void);
// The next show opens the banner instead of its tab.
void OV_hlpNoticeModuleRequestOpen(void);
// Orientation codes: 1 and 4 landscape, 2 portrait upside down, others portrait.
void OV_hlpNoticeModuleSetOrientation(int32_t orientation);
void OV_hlpNoticeModuleSuspend(void);
void OV_hlpNoticeModuleResume(void);
void OV_hlpNoticeModuleFinalize(void);
}
