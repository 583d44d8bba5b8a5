// JSON: module replies and stored module files.
#include "fuzz/fuzz_support.h"
#include "platform/foundation/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto value = foundation::json::parse(fuzz::text(data, size))) foundation::json::parse(foundation::json::write(*value));
  return 0;
}
