// Property lists (XML and binary): every stored file and bundle list is one.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/stored_dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  // The bounds of a list that is no store's, and a small store's, whose edges a short input reaches.
  for (const foundation::plist::Bounds& bounds :
       {foundation::plist::kBundleListBounds, foundation::stored::kGameDocuments.bounds}) {
    auto value = foundation::plist::parse(fuzz::text(data, size), bounds);
    if (!value) continue;
    // What was read is written back the way the stores write it, within the same bounds, and reads
    // again equal: a store that could read its file but not save it would lose every later change.
    // (The written text is compared, so that a NaN, which equals nothing, counts as itself.)
    auto written = foundation::plist::xml(*value, nullptr, bounds);
    if (!written) std::abort();
    auto again = foundation::plist::parse(*written, bounds);
    if (!again) std::abort();
    auto rewritten = foundation::plist::xml(*again, nullptr, bounds);
    if (!rewritten || *rewritten != *written) std::abort();
  }
  return 0;
}
