// A service exchange's reply: the status and content type, the cut at the first "<", the parse
// (with the service's reply reader, when one is installed) and the one report to the delegates.
#include "fuzz/fuzz_support.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/url_connection.h"
#include "wrapper/lumo/core/LumoConnection.h"

namespace {

struct Listener : lumo::LumoConnectionDelegate {
  int ends = 0;
  void responseComplete_error(lumo::LumoConnection&, const std::optional<lumo::LumoError>&) override { ++ends; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
  auto listener = std::make_shared<Listener>();
  // started against a closed loopback port; the reply below stands for the one that came back
  auto c = lumo::LumoConnection::connectionWithURL_param(std::string("http://127.0.0.1:9/"), nullptr);
  c->addDelegate(listener);
  if (!c->sendRequest(30)) return 0;
  auto carrier = foundation::URLConnection::create(foundation::URLRequest("http://127.0.0.1:9/"), nullptr);
  foundation::URLResponse response;
  response.statusCode = 200;
  response.headers = {{"Content-Type", "text/xml; charset=UTF-8"}};
  c->connection_didReceiveResponse(*carrier, response);
  std::string_view body = fuzz::text(data, size);
  c->connection_didReceiveData(*carrier, foundation::Data(body.begin(), body.end()));
  c->connectionDidFinishLoading(*carrier);
  fuzz::finishReplies();
  carrier->cancel();
  c->cancel();
  if (listener->ends != 1) __builtin_trap();  // every exchange ends exactly once
  return 0;
}
