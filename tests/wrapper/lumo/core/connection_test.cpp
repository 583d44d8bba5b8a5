// Connections against the fake service: the outcome of every way an exchange can end, as the
// game's callback sees it, the delegates' walk and the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/foundation/reply_queue.h"
#include "service_test_kit.h"
#include "wrapper/lumo/core/LumoReplyParser.h"

using namespace lumo_test;
using lumofake::Fault;
using lumofake::Reply;

namespace {

class ConnectionTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    clocks_ = foundation::Clocks::useManual();
    fake_.pointSettingsHere();
    fake_.service().setHandler("ping", [](lumofake::Service&, const lumofake::Request&) {
      return Reply::document(lumofake::replyDocument("ping", 100, "OK|pong"));
    });
  }
  foundation::Clocks::ManualPair clocks_;
  testing_support::FakeServiceServer fake_;
};

TEST_F(ConnectionTest, OutcomeTable) {
  struct Row {
    const char* what;
    Fault fault;
    std::optional<Reply> reply;  // instead of a fault
    int32_t result;
    double atLeast = 0, atMost = 10;  // virtual seconds from the start
    int errorNumber = 0;              // the system's error whose text becomes the message
  } rows[] = {
      {"404", Fault::Status404, {}, -12, 0, 10, ENOENT},
      {"401", Fault::Status401, {}, -24, 0, 10, EACCES},
      {"403", Fault::Status403, {}, -24, 0, 10, EACCES},
      {"503", Fault::Status503, {}, -16, 0, 10, EOPNOTSUPP},
      {"408", Fault::Status408, {}, -20, 0, 10, ETIMEDOUT},
      {"closed without a reply", Fault::CloseWithoutReply, {}, -14, 0, 10, ENOTCONN},
      {"no answer", Fault::NoAnswer, {}, -20, 30, 30.1, ETIMEDOUT},
      {"a trickle past 30 s", Fault::Trickle, {}, -20, 30, 30.1, ETIMEDOUT},
      {"application/xml", Fault::ApplicationXml, {}, -1},
      {"a text reply without \"<\"", Fault::None, Reply::content("no document here", "text/plain"), -65, 0, 10, EPERM},
      {"malformed XML", Fault::MalformedXML, {}, -65},
      {"well formed, no reply reader", Fault::None, {}, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fake_.service().clearFaults();
    fake_.service().setFault("ping", row.fault);
    const Reply reply = row.reply.value_or(Reply::document(lumofake::replyDocument("ping", 100, "OK|pong")));
    fake_.service().setHandler("ping", [reply](lumofake::Service&, const lumofake::Request&) { return reply; });
    auto module = makeModule();
    Outcome o;
    const size_t before = fake_.service().requestCount();
    const double start = foundation::Clocks::monotonic().now();
    ASSERT_EQ(module->sendRequest(ping(), "auth.func", "1.0.0", &o, 30), 0);
    // the trickle moves virtual time slowly enough for chunks to arrive in real time meanwhile
    ASSERT_TRUE(runUntilCalled(o, 40, row.fault == Fault::Trickle ? 1.0 / 60 : 0.25));
    EXPECT_EQ(o.result, row.result);
    EXPECT_EQ(o.type, 0x1001);
    EXPECT_GE(o.at - start, row.atLeast - 1e-3);  // virtual time adds up in small steps
    EXPECT_LE(o.at - start, row.atMost);
    if (row.errorNumber) {
      EXPECT_EQ(o.message, std::string(strerrordesc_np(row.errorNumber)));
    }
    EXPECT_EQ(registered(), 0u);
    // one request each: a 401 is not answered with credentials
    // (a reused connection closed without a word is tried once more on a fresh one)
    auto seen = fake_.service().requests();
    ASSERT_EQ(seen.size(), before + (row.fault == Fault::CloseWithoutReply && seen.size() == before + 2 ? 2 : 1));
    EXPECT_FALSE(seen.back().header("Authorization"));
    EXPECT_EQ(module->hooks, (std::vector<std::string>{"before failed", "after failed"}));
    foundation::RunLoop::main().runFor(0.5, 0.25);
    EXPECT_EQ(o.calls, 1);  // exactly one end
  }
}

// A delegate that is not a module: it stays unless told to leave.
struct Listener : lumo::LumoConnectionDelegate {
  int sending = 0, completions = 0;
  bool leaves = false;
  std::optional<lumo::LumoError> error;
  std::function<void()> onEnd;
  void requestSending_error(lumo::LumoConnection&, const std::optional<lumo::LumoError>&) override { ++sending; }
  void responseComplete_error(lumo::LumoConnection& c, const std::optional<lumo::LumoError>& e) override {
    ++completions;
    error = e;
    if (onEnd) onEnd();
    if (leaves) c.removeDelegate(this);
  }
};

TEST_F(ConnectionTest, EveryDelegateHearsTheEndOnceAndTheLastOneDropsTheConnection) {
  for (Fault fault : {Fault::None, Fault::MalformedXML}) {
    SCOPED_TRACE(fault == Fault::None ? "read" : "parse failure");
    fake_.service().setFault("ping", fault);
    auto first = std::make_shared<Listener>(), third = std::make_shared<Listener>();
    first->leaves = true;  // leaves during the walk: the next one must not miss its call
    auto module = makeModule(), other = makeModule();
    Outcome o1;
    auto c = lumo::LumoConnection::connectionWithRequest_param(ping(), &o1);
    c->request()->setHost(module->server());
    c->request()->setPath(std::string(lumo::kServicePath));
    c->request()->setCommand(std::string("auth.func"));
    EXPECT_EQ(c->addDelegate(first), 1u);
    EXPECT_EQ(c->addDelegate(module), 2u);
    EXPECT_EQ(c->addDelegate(module), 2u);  // once only
    EXPECT_EQ(c->addDelegate(other), 3u);
    EXPECT_EQ(c->addDelegate(third), 4u);
    EXPECT_EQ(c->addDelegate(nullptr), 0u);
    auto registry = lumo::LumoConnections::connectionManager();
    registry->add(c);
    registry->add(c);
    EXPECT_EQ(registry->count(), 1u);
    std::weak_ptr<lumo::LumoConnection> weak = c;
    ASSERT_TRUE(c->sendRequest(30));
    c.reset();
    EXPECT_EQ(first->sending, 1);
    EXPECT_EQ(third->sending, 1);
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return third->completions > 0; }, 20, 0.25));
    foundation::RunLoop::main().runFor(0.5, 0.25);
    EXPECT_EQ(first->completions, 1);
    EXPECT_EQ(third->completions, 1);
    EXPECT_EQ(o1.calls, 2);  // both modules reported, each once
    EXPECT_EQ(o1.result, fault == Fault::None ? -1 : -65);
    // the modules left; the listener that stays keeps the connection registered
    auto kept = weak.lock();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->delegateCount(), 1u);
    EXPECT_EQ(registry->find(kept.get()), kept);
    if (fault == Fault::MalformedXML) {
      ASSERT_TRUE(third->error);
      EXPECT_EQ(third->error->domain, lumo::LumoError::Domain::XMLParser);
    }
    EXPECT_EQ(kept->removeDelegate(third.get()), 0u);
    registry->remove(kept.get());
    kept.reset();
    EXPECT_TRUE(weak.expired());
  }
}

TEST_F(ConnectionTest, AModuleThatIsTheLastDelegateTakesTheConnectionOutOfTheRegistry) {
  ResultReader::install();
  auto module = makeModule();
  Outcome o;
  ASSERT_EQ(module->sendRequest(ping(), "auth.func", "1.0.0", &o, 30), 0);
  EXPECT_EQ(registered(), 1u);
  ASSERT_TRUE(runUntilCalled(o, 20, 0.25));
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.message, "pong");
  EXPECT_EQ(module->hooks, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(registered(), 0u);
  // what the fake read: the envelope, posted to the service path with the module's language
  auto seen = fake_.service().requestsOfType("ping");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/lumo/func/auth.func");
  EXPECT_EQ(seen[0].ver, "1.0.0");
  EXPECT_EQ(seen[0].lang.size(), 3u);
  EXPECT_TRUE(seen[0].reqkey);
  EXPECT_EQ(seen[0].fields, (lumofake::Fields{{"name", "bob"}}));
}

TEST_F(ConnectionTest, WithoutANetworkTheStartIsRefusedAndNobodyHears) {
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::NotReachable);
  auto module = makeModule();
  auto listener = std::make_shared<Listener>();
  Outcome o;
  EXPECT_EQ(module->sendRequest(ping(), "auth.func", "1.0.0", &o, 30), -1);
  auto c = lumo::LumoConnection::connectionWithURL_param(fake_.url("/x"), nullptr);
  c->addDelegate(listener);
  EXPECT_FALSE(c->sendRequest(30));
  foundation::RunLoop::main().runFor(1, 0.25);
  EXPECT_EQ(o.calls, 0);
  EXPECT_EQ(listener->sending + listener->completions, 0);
  EXPECT_TRUE(module->hooks.empty());
  EXPECT_EQ(registered(), 0u);
  EXPECT_EQ(fake_.service().requestCount(), 0u);
  // nothing to send is refused too
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
  EXPECT_FALSE(lumo::LumoConnection::connectionWithURL_param(std::string(""), nullptr)->sendRequest(30));
  EXPECT_FALSE(lumo::LumoConnection::connectionWithURL_param(std::nullopt, nullptr)->sendRequest(30));
}

TEST_F(ConnectionTest, ATextReplyIsReadFromItsFirstTag) {
  // a byte order mark and white space before the declaration; the content type in capitals with
  // a character set
  ResultReader::install();
  fake_.service().setHandler("ping", [](lumofake::Service&, const lumofake::Request&) {
    return Reply::content("\xef\xbb\xbf \r\n" + lumofake::replyDocument("ping", 100, "ok|fine"),
                          "TEXT/XML; charset=utf-8");
  });
  Outcome o;
  ASSERT_EQ(makeModule()->sendRequest(ping(), "auth.func", "1.0.0", &o, 30), 0);
  ASSERT_TRUE(runUntilCalled(o, 20, 0.25));
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.message, "fine");
}

// A reply the reply parser refuses (far past the shape of anything the service sends) ends as an
// unreadable one does: the same result for the game, with the refusal as the message.
TEST_F(ConnectionTest, ARefusedReplyFailsAsAnUnreadableOne) {
  lumo::LumoReplyParser::install();
  std::string deep = "<orvanelumo type=\"error\">";
  for (size_t i = 0; i < foundation::XMLLimits::kMaxDepth; ++i) deep += "<a>";
  const struct {
    const char* what;
    std::string document;
    const char* message;
  } rows[] = {
      {"unreadable", "<orvanelumo type=\"error\"><result>100</resultmsg></orvanelumo>", "mismatched tag"},
      {"refused", deep, "reply refused: nested deeper than 32"},
      {"entities", "<!DOCTYPE orvanelumo [<!ENTITY e \"eeeeeeee\">]><orvanelumo type=\"error\">&e;&e;</orvanelumo>",
       "reply refused: a document type with declarations of its own"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fake_.service().setHandler("ping", [reply = Reply::content(row.document, "text/xml")](lumofake::Service&,
                                                                                          const lumofake::Request&) {
      return reply;
    });
    auto module = makeModule();
    Outcome o;
    ASSERT_EQ(module->sendRequest(ping(), "auth.func", "1.0.0", &o, 30), 0);
    ASSERT_TRUE(runUntilCalled(o, 20, 0.25));
    EXPECT_EQ(o.result, -65);
    EXPECT_EQ(o.message, row.message);
    EXPECT_EQ(module->hooks, (std::vector<std::string>{"before failed", "after failed"}));
    foundation::RunLoop::main().runFor(0.5, 0.25);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(registered(), 0u);
  }
}

TEST_F(ConnectionTest, AnUnrenderableRequestIsStillPostedEmpty) {
  // The service answers an empty POST with its own refusal; the client does not hold it back.
  ResultReader::install();
  auto request = std::make_shared<KeyedRequest>();  // its required name is missing
  Outcome o;
  ASSERT_EQ(makeModule()->sendRequest(request, "auth.func", "1.0.0", &o, 30), 0);
  ASSERT_TRUE(runUntilCalled(o, 20, 0.25));
  auto seen = fake_.service().requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, "");
  EXPECT_EQ(seen[0].header("Content-Length"), "0");
  EXPECT_EQ(seen[0].header("Content-Type"), "text/xml");
  EXPECT_EQ(o.result, -9);  // the fake's "error" reply
}

TEST_F(ConnectionTest, ACancelledExchangeStillEndsAtItsTimeOut) {
  fake_.service().setFault("ping", Fault::NoAnswer);
  auto module = makeModule();
  Outcome o;
  auto c = lumo::LumoConnection::connectionWithRequest_param(ping(), &o);
  c->request()->setHost(module->server());
  c->request()->setCommand(std::string("auth.func"));
  c->addDelegate(module);
  auto registry = lumo::LumoConnections::connectionManager();
  registry->add(c);
  const double start = foundation::Clocks::monotonic().now();
  ASSERT_TRUE(c->sendRequest(30));
  c->cancel();
  ASSERT_TRUE(runUntilCalled(o, 40, 0.25));
  EXPECT_EQ(o.result, -20);
  EXPECT_NEAR(o.at - start, 30, 0.3);
  EXPECT_EQ(registry->count(), 0u);
  EXPECT_EQ(registry->remove(nullptr), 0);
  EXPECT_FALSE(registry->find(nullptr));
  EXPECT_FALSE(registry->add(nullptr));
}

TEST_F(ConnectionTest, ReachabilityNeverReportsAMobileNetwork) {
  using S = foundation::Reachability::Status;
  const std::pair<S, int> rows[] = {
      {S::NotReachable, -1}, {S::ReachableViaWWAN, 1}, {S::ReachableDirect, 2}, {S::ReachableViaGateway, 1}};
  for (auto [status, answer] : rows) {
    foundation::Reachability::setOverrideForTests(status);
    EXPECT_EQ(lumo::LumoConnection::getDeviceActiveConnect(), answer);
  }
}

TEST_F(ConnectionTest, ATrickleIsCutAtThirtySecondsWhileBytesStillArrive) {
  fake_.service().setFault("ping", Fault::Trickle);
  auto module = makeModule();
  auto listener = std::make_shared<Listener>();
  Outcome o;
  auto c = lumo::LumoConnection::connectionWithRequest_param(ping(), &o);
  c->request()->setHost(module->server());
  c->request()->setPath(std::string(lumo::kServicePath));
  c->request()->setCommand(std::string("auth.func"));
  c->addDelegate(module);
  c->addDelegate(listener);
  lumo::LumoConnections::connectionManager()->add(c);
  const double start = foundation::Clocks::monotonic().now();
  ASSERT_TRUE(c->sendRequest(30));
  foundation::RunLoop::main().runUntil([] { return false; }, 29);
  EXPECT_EQ(o.calls, 0);
  ASSERT_TRUE(c->data());
  // the trickle is arriving, gathered by the transfer: the collector has it only at the end
  EXPECT_TRUE(c->replyBody().empty());
  ASSERT_TRUE(runUntilCalled(o, 5));
  EXPECT_EQ(o.result, -20);
  EXPECT_NEAR(o.at - start, 30, 0.05);
  EXPECT_FALSE(c->data());  // dropped with the failure
  EXPECT_TRUE(c->replyBody().empty());
  EXPECT_EQ(listener->completions, 1);
}

TEST_F(ConnectionTest, OneExchangeOverHttpsWithTheCertificateChecked) {
  testing_support::FakeServiceServer secure(testing_support::LoopbackServer::Scheme::Https);
  secure.service().setHandler("ping", [](lumofake::Service&, const lumofake::Request&) {
    return Reply::document(lumofake::replyDocument("ping", 100, "OK|secure pong"));
  });
  secure.pointSettingsHere();
  ResultReader::install();
  // untrusted: the certificate check refuses the server
  Outcome refused;
  ASSERT_EQ(makeModule()->sendRequest(ping(), "auth.func", "1.0.0", &refused, 30), 0);
  ASSERT_TRUE(runUntilCalled(refused, 20, 0.25));
  EXPECT_EQ(refused.result, -14);
  EXPECT_EQ(secure.service().requestCount(), 0u);
  // trusted through the throwaway authority
  foundation::URLConnection::setTrustedCertificatesForTests(secure.server().caCertificatePem());
  Outcome o;
  ASSERT_EQ(makeModule()->sendRequest(ping(), "auth.func", "1.0.0", &o, 30), 0);
  ASSERT_TRUE(runUntilCalled(o, 20, 0.25));
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.message, "secure pong");
  EXPECT_EQ(secure.service().requestsOfType("ping").size(), 1u);
}

TEST_F(ConnectionTest, RedirectsStayOnHttpOrHttpsAndNeverLeaveHttps) {
  ResultReader::install();
  // http -> http: followed (307 keeps the POST and its body)
  testing_support::LoopbackServer plain;
  testing_support::ScriptedReply moved = testing_support::ScriptedReply::text("", 307);
  moved.headers.emplace_back("Location", fake_.url("/lumo/func/auth.func"));
  plain.route("/lumo/func/auth.func", moved);
  auto module = makeModule();
  module->setServer(plain.url(""));
  Outcome o;
  ASSERT_EQ(module->sendRequest(ping(), "auth.func", "1.0.0", &o, 30), 0);
  ASSERT_TRUE(runUntilCalled(o, 20, 0.25));
  EXPECT_EQ(o.result, 0);
  // https -> http: refused
  testing_support::LoopbackServer secure(testing_support::LoopbackServer::Scheme::Https);
  foundation::URLConnection::setTrustedCertificatesForTests(secure.caCertificatePem());
  secure.route("/lumo/func/auth.func", moved);
  module->setServer(secure.url(""));
  Outcome down;
  const size_t before = fake_.service().requestCount();
  ASSERT_EQ(module->sendRequest(ping(), "auth.func", "1.0.0", &down, 30), 0);
  ASSERT_TRUE(runUntilCalled(down, 20, 0.25));
  EXPECT_EQ(down.result, -14);
  EXPECT_EQ(secure.requestCount(), 1u);
  EXPECT_EQ(fake_.service().requestCount(), before);
}

// Whatever arrives while a long document (200 KB) that arrived before it is still being read or
// applied ends after that document: a reply of bytes, an HTTP status failure and a time-out alike.
// Exchanges end in the order their replies (or failures) arrived.
TEST_F(ConnectionTest, WhatArrivesBehindADocumentStillBeingReadEndsAfterIt) {
  std::string document = lumofake::replyDocument("ping", 100, "OK|pong");
  std::string filler;
  for (int i = 0; i < 50000; ++i) filler += "<x/>";  // many turns' worth of events
  document.insert(document.rfind("</"), filler);
  fake_.service().setHandler("ping", [document](lumofake::Service&, const lumofake::Request&) {
    return Reply::document(document);
  });
  fake_.service().setPage("/pic.png", "PNGBYTES", "image/png");
  fake_.service().setPage("/slow.png", "PNGBYTES", "image/png");
  fake_.service().setFault("/slow.png", Fault::NoAnswer);
  foundation::replies::setSliceSeconds(0);  // the least work a turn
  std::vector<std::string> ended;
  auto listener = [&](const char* name) {
    auto l = std::make_shared<Listener>();
    l->onEnd = [&ended, name] { ended.push_back(name); };
    return l;
  };
  auto onDocument = listener("document");
  auto module = makeModule();
  auto c = lumo::LumoConnection::connectionWithRequest_param(ping(), nullptr);
  c->request()->setHost(module->server());
  c->request()->setPath(std::string(lumo::kServicePath));
  c->request()->setCommand(std::string("auth.func"));
  c->addDelegate(onDocument);
  ASSERT_TRUE(c->sendRequest(30));
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([] { return foundation::replies::pending() > 0; }, 20, 0.25));
  // They arrive one after another while the document is read: a failure before a reply of bytes,
  // then a time-out (virtual time stands still while replies are on their way: it is moved by hand).
  struct Follower {
    const char* name;
    const char* path;
    uint32_t seconds;
    std::optional<int> error;
    double waited;  // virtual seconds passed once it is sent
  } followers[] = {
      {"404", "/missing.png", 30, lumo::LumoError::kClientStatus, 0},
      {"bytes", "/pic.png", 30, std::nullopt, 0},
      {"time-out", "/slow.png", 1, lumo::LumoError::kTimedOut, 1.5},
  };
  auto turnsUntil = [](size_t pending) {
    for (int i = 0; i < 20000 && foundation::replies::pending() != pending; ++i) {
      foundation::RunLoop::main().runOnce();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return foundation::replies::pending() == pending;
  };
  std::vector<std::shared_ptr<Listener>> heard;
  std::vector<std::shared_ptr<lumo::LumoConnection>> downloads;
  bool arrived = true;
  for (const auto& f : followers) {
    auto download = module->sendDownload(fake_.url(f.path), nullptr, f.seconds);
    ASSERT_TRUE(download);
    heard.push_back(listener(f.name));
    download->addDelegate(heard.back());
    downloads.push_back(download);
    clocks_.advance(f.waited);
    arrived = arrived && turnsUntil(downloads.size() + 1);
  }
  const std::vector<std::string> endedBefore = ended;
  const bool all = foundation::RunLoop::main().runUntil([&] { return ended.size() == 4; }, 60, 1.0 / 60);
  foundation::replies::setSliceSeconds(foundation::replies::kSliceSeconds);
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(endedBefore.empty());
  ASSERT_TRUE(all);
  EXPECT_EQ(ended, (std::vector<std::string>{"document", "404", "bytes", "time-out"}));
  EXPECT_FALSE(onDocument->error);
  for (size_t i = 0; i < heard.size(); ++i) {
    SCOPED_TRACE(followers[i].name);
    EXPECT_EQ(heard[i]->completions, 1);
    EXPECT_EQ(heard[i]->error ? std::optional<int>(heard[i]->error->code) : std::nullopt, followers[i].error);
  }
  EXPECT_FALSE(downloads[0]->data());
  EXPECT_EQ(downloads[1]->data(), "PNGBYTES");
}

TEST_F(ConnectionTest, ADownloadNeverReachesTheGamesCallback) {
  fake_.service().setPage("/pic.png", "PNGBYTES", "image/png");
  auto module = makeModule();
  Outcome o;
  module->setCallback(recordOutcome);
  auto ok = module->sendDownload(fake_.url("/pic.png"), &o, 30);
  ASSERT_TRUE(ok);
  auto missing = module->sendDownload(fake_.url("/missing.png"), &o, 30);
  ASSERT_TRUE(missing);
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return module->hooks.size() == 4; }, 20, 0.25));
  EXPECT_EQ(ok->data(), "PNGBYTES");
  EXPECT_FALSE(ok->isXmlData());
  EXPECT_FALSE(missing->data());
  std::vector<std::string> hooks = module->hooks;
  std::sort(hooks.begin(), hooks.end());
  EXPECT_EQ(hooks, (std::vector<std::string>{"after", "after failed", "before", "before failed"}));
  EXPECT_EQ(o.calls, 0);
  EXPECT_EQ(registered(), 0u);
}

}  // namespace
