// Property lists (XML and binary): every stored file and bundle list is one.
#include "fuzz/fuzz_support.h"
#include "platform/foundation/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = foundation::plist::parse(std::string(fuzz::text(data, size)));
  // What was read is written back the way the game writes it, and must read again.
  if (value) foundation::plist::parse(foundation::plist::toXml(*value));
  return 0;
}
