// Property lists (XML and binary): every stored file and bundle list is one.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/foundation/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  auto value = foundation::plist::parse(fuzz::text(data, size));
  if (!value) return 0;
  // What was read is written back the way the stores write it, and reads again equal: a store
  // that could read its file but not save it would lose every later change. (The written text is
  // compared, so that a NaN, which equals nothing, counts as itself.)
  auto written = foundation::plist::xml(*value);
  if (!written) std::abort();
  auto again = foundation::plist::parse(*written);
  if (!again) std::abort();
  auto rewritten = foundation::plist::xml(*again);
  if (!rewritten || *rewritten != *written) std::abort();
  return 0;
}
