// The application's attribute store: sealed bytes as they come, and the input as the store's XML
// text sealed under the store's pass phrase, so that the text reader is reached too.
#include "fuzz/fuzz_support.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/digests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const auto bytes = fuzz::text(data, size);
  auto store = utilities::ApplicationSetting::create();
  store->setKeyForKey("fuzz");
  store->parse(bytes);
  if (auto sealed = utilities::AESEncryptWithPassphrase(bytes, utilities::getMD5("fuzz"))) store->parse(*sealed);
  for (const auto& [key, value] : store->contents()) store->getAttribute(key);
  store->makeEncodedData();
  return 0;
}
