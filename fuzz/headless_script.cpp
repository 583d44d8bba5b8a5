// The headless host's script of timed input.
#include "fuzz/fuzz_support.h"
#include "platform/host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  host::parseScript(std::string(fuzz::text(data, size)), &error);
  return 0;
}
