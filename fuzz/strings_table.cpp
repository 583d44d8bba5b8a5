// Strings tables ("key" = "value"; files of the bundle and the modules' sub-bundles).
#include "fuzz/fuzz_support.h"
#include "platform/foundation/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  foundation::parseStringsTable(std::string(fuzz::text(data, size)), &error);
  return 0;
}
