// The launch report's reply.
#include "fuzz/fuzz_support.h"
#include "wrapper/utilities/launch_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  // A fresh delegate takes the input as the body of a reply with status 200.
  fuzz::deliverReply(utilities::StatisticDelegate::create(), 200, fuzz::text(data, size));
  return 0;
}
