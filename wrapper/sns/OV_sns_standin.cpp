// Stand-in for the social-network module until it lands: every call is logged and does nothing;
// the calls with a result answer failure (-1). Delete this file when the module arrives.
#include "platform/foundation/log.h"
#include "wrapper/sns/OV_sns.h"

extern "C" {

void OV_snsSetProperty(int32_t type, int32_t setType, _SnsProperty property) {
  FLOG("social-network stand-in: set property %d for provider %d (orientation %d) ignored", setType, type,
       property.orientation);
}

int32_t OV_snsLikeFanPage(int32_t type, const char* title, const char* pictureUrl) {
  FLOG("social-network stand-in: like fan page for provider %d refused", type);
  return -1;
}

void OV_snsUninitialize(int32_t type) { FLOG("social-network stand-in: uninitialize provider %d", type); }
}
