#pragma once
// The notice-banner module's plain functions. All run on the main thread; none reports an error
// (failures reach the game through the event callback).
#include <cstdint>

extern "C" {

// Event callback: 0 ready, 2 reloaded (show the notice button), 1 banner clicked, negative failures.
typedef void (*NoticeEventCallback)(int32_t event);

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
