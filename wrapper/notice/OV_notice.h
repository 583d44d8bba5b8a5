#pragma once
// The notice-banner module's plain functions that the lobby calls.
#include <cstdint>

extern "C" {

// Event callback: 0 ready, 2 reloaded (show the notice button), 1 banner clicked, negative failures.
typedef void (*NoticeEventCallback)(int32_t event);

// Starts the module for the orientation code, position type (0-9), callback and edge offset
// (points); fetches the banner list.
void OV_hlpNoticeModuleInitialize(int32_t orientation, int32_t positionType, NoticeEventCallback callback,
                                  int32_t edgeOffset);
void OV_hlpNoticeModuleShow(void);
void OV_hlpNoticeModuleHide(void);
// The next show opens the banner instead of its tab.
void OV_hlpNoticeModuleRequestOpen(void);
}
