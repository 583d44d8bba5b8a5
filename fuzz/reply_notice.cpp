// The notice module's banner-list reply (JSON), with the banner pictures it names fetched from
// nowhere.
#include "fuzz/fuzz_support.h"
#include "wrapper/notice/NoticeNetModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  fuzz::deliverReply(notice::NoticeNetModule::create(), 200, fuzz::text(data, size));
  fuzz::finishReplies();
  return 0;
}
