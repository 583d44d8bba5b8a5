// The push module's token-registration reply.
#include "fuzz/fuzz_support.h"
#include "wrapper/push/TokenSenderDelegate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  // A fresh token sender takes the input as a status-200 reply body; nothing is checked
  // afterwards.
  fuzz::deliverReply(push::TokenSenderDelegate::create(), 200, fuzz::text(data, size));
  return 0;
}
