// The news feed: the cut at the first "<" and the item and title rules of the feed reader.
#include "fuzz/fuzz_support.h"
#include "wrapper/lumo/core/RSSConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  auto reader = lumo::RSSConnection::initWithURLString("http://127.0.0.1:9/");
  auto target = std::make_shared<int>(0);
  reader->requestRSS_selector(target, [&target](const auto&, const auto&) { ++*target; });
  fuzz::deliverReply(reader, 200, fuzz::text(data, size));
  fuzz::finishReplies();
  reader->cancel();
  if (*target != 1) __builtin_trap();  // the target hears exactly once
  return 0;
}
