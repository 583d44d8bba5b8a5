#pragma once
// The fake service behind a loopback server, for tests:
//
//   testing_support::FakeServiceServer fake;          // or (LoopbackServer::Scheme::Https)
//   fake.service().setHandler("login", ...);
//   fake.pointSettingsHere();                          // "LumoBaseURL", "MoreGamesURL" -> this server
//   ... the client posts to fake.url("/lumo/func/auth.func") ...
//   fake.service().requestsOfType("login")[0].field("password")
#include <memory>
#include <string>

#include "platform/foundation/settings.h"
#include "support/loopback_server.h"
#include "tools/lumofake/lumofake.h"

namespace testing_support {

// The loopback server's form of one of the fake's replies.
inline ScriptedReply toScriptedReply(const lumofake::Reply& reply) {
  ScriptedReply out;
  out.status = reply.status;
  out.headers = reply.headers;
  out.body = reply.body;
  out.chunks = reply.chunks;
  out.chunkDelay = reply.chunkDelay;
  out.hold = reply.hold;
  out.closeWithoutReply = reply.closeWithoutReply;
  return out;
}

// Every request to the server goes to the service.
inline void serveFake(LoopbackServer& server, lumofake::Service& service) {
  server.setDefaultHandler([&service](const RecordedRequest& r) {
    return toScriptedReply(service.handle(r.method, r.target, r.headers, r.body));
  });
}

class FakeServiceServer {
 public:
  explicit FakeServiceServer(LoopbackServer::Scheme scheme = LoopbackServer::Scheme::Http)
      : service_(std::make_unique<lumofake::Service>()), server_(std::make_unique<LoopbackServer>(scheme)) {
    serveFake(*server_, *service_);
  }
  ~FakeServiceServer() { server_.reset(); }  // stop serving before the service goes

  lumofake::Service& service() { return *service_; }
  LoopbackServer& server() { return *server_; }
  std::string url(const std::string& path = "/") const { return server_->url(path); }
  // The service address: scheme, host and port, no trailing slash.
  std::string baseURL() const {
    std::string u = server_->url("/");
    u.pop_back();
    return u;
  }
  // Points the settings "LumoBaseURL" (with a trailing slash, as the settings file writes it)
  // and "MoreGamesURL" (the fake's catalogue page) at this server until the next settings reload;
  // other settings keep their values.
  void pointSettingsHere() const {
    foundation::Dictionary values = foundation::Settings::shared().all();
    values["LumoBaseURL"] = baseURL() + "/";
    values["MoreGamesURL"] = baseURL() + "/link/moregames/";
    foundation::Settings::overrideForTests(values);
  }

 private:
  std::unique_ptr<lumofake::Service> service_;
  std::unique_ptr<LoopbackServer> server_;
};

}  // namespace testing_support
