// Property lists (XML and binary): every stored file and bundle list is one.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/foundation/plist.h"

namespace {

// Roughly the bytes of the value's XML, counted until past `limit`.
size_t xmlSize(const foundation::Value& value, size_t limit) {
  size_t size = 0;
  std::vector<const foundation::Value*> open{&value};
  while (!open.empty() && size <= limit) {
    const foundation::Value* v = open.back();
    open.pop_back();
    size += 24;  // the element's tags and indentation
    if (const auto* s = v->asString()) size += s->size();
    if (const auto* d = v->asData()) size += d->size() * 4 / 3;
    if (const auto* a = v->asArray())
      for (const auto& item : *a) open.push_back(&item);
    if (const auto* d = v->asDictionary())
      for (const auto& [key, item] : *d) {
        size += key.size() + 24;
        open.push_back(&item);
      }
  }
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = foundation::plist::parse(std::string(fuzz::text(data, size)));
  // What was read is written back the way the game writes it, and must read again. The property-list
  // library writes and reads XML by growing its buffers a little at a time, which the sanitizers'
  // allocator turns quadratic: a few hundred bytes of binary naming one array from everywhere read
  // as megabytes of XML, under a second in the game and a minute here. So the written-back check is
  // kept to the size of the fuzzer's own inputs; what is larger is still read above.
  if (value && xmlSize(*value, 1 << 20) <= 1 << 20) foundation::plist::parse(foundation::plist::toXml(*value));
  return 0;
}
