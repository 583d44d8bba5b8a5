// Replies of the Twitter client's OAuth token steps (form-encoded).
#include "fuzz/fuzz_support.h"
#include "platform/social/oauth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  social::oauth::parseForm(fuzz::text(data, size));
  return 0;
}
