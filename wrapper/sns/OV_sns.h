#pragma once
// The social-network module's plain functions that the game calls, and the records it exchanges.
// Provider types: 0 Facebook, 1 Twitter.
#include <cstddef>
#include <cstdint>

extern "C" {

// The fixed 3,344-byte record of options and post texts, handed by value to OV_snsSetProperty.
// Texts are zero-terminated UTF-8 inside their field.
typedef struct _SnsProperty {
  char hidden;
  int32_t orientation;  // 0 portrait, 1 portrait upside down, 2 and 3 landscape
  int32_t ButtonX;
  int32_t ButtonY;
  char fbName[256];
  char fbLink[128];
  char fbCaption[128];
  char fbDescription[512];
  char fbImageSrc[128];
  char fbImageLink[128];
  char fbInfoText[64];
  char fbInfoLink[64];
  char fbActionlinksText[128];
  char fbActionlinksUrl[128];
  char snsMessage[1408];
  char snsTag[256];
} _SnsProperty;

// The module's event callback: event code, error code, message (never null).
typedef void (*SnsEventCallback)(int32_t event, int32_t error, const char* message);

// Set types: 0 everything, 1 hidden, 2 orientation, 3 texts, 4 buttons.
void OV_snsSetProperty(int32_t type, int32_t setType, _SnsProperty property);
// Likes the publisher's fan page (type 0 only); the outcome arrives as events 15 and 16.
int32_t OV_snsLikeFanPage(int32_t type, const char* title, const char* pictureUrl);
// Gives up the provider and the module's global manager.
void OV_snsUninitialize(int32_t type);
}

static_assert(sizeof(_SnsProperty) == 3344, "the record's layout is fixed");
static_assert(offsetof(_SnsProperty, orientation) == 4, "the record's layout is fixed");
static_assert(offsetof(_SnsProperty, fbName) == 16, "the record's layout is fixed");
static_assert(offsetof(_SnsProperty, snsMessage) == 1680, "the record's layout is fixed");
