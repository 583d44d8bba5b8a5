// Pages of the contacts service's feeds: whatever the service or a man in the middle sends.
#include "fuzz/fuzz_support.h"
#include "platform/social/contacts_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto text = fuzz::text(data, size);
  social::parseContactFeed(text);
  social::parseContactGroupFeed(text);
  return 0;
}
