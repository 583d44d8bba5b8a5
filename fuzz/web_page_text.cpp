// The web view's page text, title and links, from pages the servers send.
#include "fuzz/fuzz_support.h"
#include "platform/ui/web_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto page = ui::WebView::parseHTML(std::string(fuzz::text(data, size)));
  for (const auto& [text, href] : page.links) ui::WebView::resolveURL("http://127.0.0.1/a/b.html", href);
  return 0;
}
