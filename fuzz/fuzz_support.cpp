#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include "platform/foundation/background_work.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reply_queue.h"
#include "platform/foundation/url_connection.h"

namespace fuzz {

const std::filesystem::path& setUp() {
  static const std::filesystem::path bundle = [] {
    char pattern[] = "/tmp/grulk-fuzz-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern) ? pattern : "/tmp/grulk-fuzz";
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "bundle");
    setenv("GRULKBAND_DATA", (root / "data").c_str(), 1);
    setenv("GRULKBAND_BUNDLE", (root / "bundle").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Addresses in the inputs must reach nothing: every connection but the loopback's goes to a
    // proxy that is not there, so no name is looked up and nothing leaves the machine.
    for (const char* var : {"ALL_PROXY", "all_proxy", "http_proxy", "HTTPS_PROXY", "https_proxy"})
      setenv(var, "http://127.0.0.1:9", 1);
    foundation::log::setSink([](const std::string&) {});
    return root / "bundle";
  }();
  return bundle;
}

std::string bundleFile(const std::string& name, std::string_view bytes) {
  foundation::files::writeAtomically(setUp() / name, bytes);
  return name;
}

void deliverReply(const std::shared_ptr<foundation::URLConnectionDelegate>& delegate, int status,
                  std::string_view body) {
  // A connection to a closed loopback port stands for the one that carried the reply.
  auto connection = foundation::URLConnection::create(foundation::URLRequest("http://127.0.0.1:9/"), nullptr);
  foundation::URLResponse response;
  response.statusCode = status;
  response.url = "http://127.0.0.1:9/";
  delegate->connection_didReceiveResponse(*connection, response);
  delegate->connection_didReceiveData(*connection, foundation::Data(body.begin(), body.end()));
  delegate->connectionDidFinishLoading(*connection);
  connection->cancel();
}

void finishReplies() {
  // a turn's share long enough for any reply: one delivery hands a reply over whole
  foundation::replies::setSliceSeconds(3600);
  for (int i = 0; i < 1000 && foundation::replies::pending() > 0; ++i) {
    foundation::background::waitFinished();
    foundation::background::deliverFinished();
    foundation::replies::applyTurn();
  }
}

}  // namespace fuzz
