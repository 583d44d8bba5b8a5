// Replies of the Facebook client's REST and FQL calls, under a success and an error status.
#include "fuzz/fuzz_support.h"
#include "platform/social/facebook_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(fuzz::text(data, size));
  for (int status : {200, 400}) {
    foundation::Value result;
    social::FacebookError error;
    social::FacebookRequest::parseReply(status, body, result, error);
  }
  return 0;
}
