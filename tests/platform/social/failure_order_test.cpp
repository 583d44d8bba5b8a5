// The social clients against loopback servers: a failure ends in the order it arrived, behind the
// replies before it that are still being read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/background_work.h"
#include "platform/foundation/reply_queue.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/social/facebook_request.h"
#include "platform/social/facebook_session.h"
#include "platform/social/twitter_engine.h"
#include "support/social_servers.h"
#include "support/temp_dir.h"

namespace {

using foundation::RunLoop;

// A reply that arrived first and is still being read until `read` is set; applied, it says so.
void addEarlierReply(std::atomic<bool>& read, std::vector<std::string>& ended) {
  // The reader below blocks until the test sets read, which keeps this reply in its reading stage;
  // the Apply it then returns records "earlier reply" when the main loop applies it.
  foundation::replies::add([&] {
    while (!read) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return foundation::replies::Apply([&](foundation::replies::Deadline) {
      ended.push_back("earlier reply");
      return true;
    });
  });
}

// Records successes and failures in the shared ended list, so their order can be compared with the
// earlier reply.
struct Heard : social::TwitterEngineDelegate {
  std::vector<std::string>* ended;
  std::vector<social::TwitterError> failures;
  explicit Heard(std::vector<std::string>* e) : ended(e) {}
  void requestSucceeded(const std::string& identifier) override { ended->push_back("ok " + identifier); }
  void requestFailed_withError(const std::string& identifier, const social::TwitterError& error) override {
    ended->push_back("failed " + identifier);
    failures.push_back(error);
  }
  // Gives the engine stored OAuth data for any user name, taken from the loopback server's
  // scripted access reply.
  std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string&) override {
    return std::string(testing_support::LoopbackTwitter::kAccessReply);
  }
};

// A failure (a status with an error body, a closed connection) that arrives while a reply before it
// is still being read waits for it: the delegate hears them in the order they arrived. The error
// body is read like a reply, its message in the failure.
TEST(TwitterEngineTest, FailuresArriveBehindAReplyStillBeingRead) {
  testing_support::LoopbackTwitter twitter;
  twitter.pointSettingsHere();
  twitter.server.route("/1.1/users/show.json",
                       testing_support::jsonReply("{\"errors\":[{\"code\":34,\"message\":\"Sorry, no page\"}]}", 404));
  testing_support::ScriptedReply closed;
  // The server closes the connection without answering, which the engine reports as
  // NetworkConnectionLost.
  closed.closeWithoutReply = true;
  twitter.server.route("/1.1/followers/list.json", closed);
  std::vector<std::string> ended;
  Heard heard(&ended);
  auto engine = social::TwitterEngine::create(&heard);
  std::atomic<bool> read{false};
  addEarlierReply(read, ended);
  const std::string missing = engine->getUserInformationFor("nobody");
  // Two pending replies: the one still being read and the failure that has just been queued behind
  // it.
  ASSERT_TRUE(RunLoop::main().runUntil([] { return foundation::replies::pending() == 2; }, 10));
  const std::string lost = engine->getFollowersIncludingStatus(false);
  ASSERT_TRUE(RunLoop::main().runUntil([] { return foundation::replies::pending() == 3; }, 10));
  // An extra tenth of a second shows that the queued failures stay undelivered while the earlier
  // reply is being read.
  RunLoop::main().runFor(0.1);
  EXPECT_TRUE(ended.empty());
  read = true;
  // Once reading finishes, all three are delivered in the order they arrived.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return ended.size() == 3; }, 10));
  EXPECT_EQ(ended, (std::vector<std::string>{"earlier reply", "failed " + missing, "failed " + lost}));
  ASSERT_EQ(heard.failures.size(), 2u);
  EXPECT_EQ(heard.failures[0].code, 404);
  EXPECT_EQ(heard.failures[0].description, "The server answered with status 404 (Sorry, no page)");
  EXPECT_EQ(heard.failures[1].code, foundation::URLError::NetworkConnectionLost);
  // The engine is released before the settings are reloaded.
  engine.reset();
  foundation::Settings::reload();
}

struct FacebookHeard : social::FacebookRequestDelegate {
  std::vector<std::string>* ended;
  explicit FacebookHeard(std::vector<std::string>* e) : ended(e) {}
  void request_didLoad(social::FacebookRequest&, const foundation::Value&) override { ended->push_back("loaded"); }
  void request_didFailWithError(social::FacebookRequest&, const social::FacebookError& error) override {
    ended->push_back("failed " + std::to_string(error.code));
  }
};

TEST(FacebookRequestOrderTest, AConnectionFailureArrivesBehindAReplyStillBeingRead) {
  testing_support::TempDataDir data;
  testing_support::LoopbackFacebook facebook;
  facebook.pointSettingsHere();
  testing_support::ScriptedReply closed;
  closed.closeWithoutReply = true;
  facebook.rest.route("/restserver.php", closed);
  std::vector<std::string> ended;
  auto heard = std::make_shared<FacebookHeard>(&ended);
  auto session = social::FacebookSession::sessionForApplication_secret_delegate_name("key", "secret", nullptr, "T");
  // The delegate is passed as a shared_ptr; a request object exists only because the settings give
  // a web address.
  auto request = social::FacebookRequest::requestWithDelegate_session(heard, session);
  ASSERT_TRUE(request);
  std::atomic<bool> read{false};
  addEarlierReply(read, ended);
  request->fql("select 1");
  ASSERT_TRUE(RunLoop::main().runUntil([] { return foundation::replies::pending() == 2; }, 10));
  RunLoop::main().runFor(0.1);
  EXPECT_TRUE(ended.empty());
  // The request still counts as loading while its failure waits behind the earlier reply.
  EXPECT_TRUE(request->isLoading());
  read = true;
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return ended.size() == 2; }, 10));
  EXPECT_EQ(ended, (std::vector<std::string>{"earlier reply",
                                             "failed " + std::to_string(foundation::URLError::NetworkConnectionLost)}));
  // Loading ends once the failure has been delivered.
  EXPECT_FALSE(request->isLoading());
  foundation::Settings::reload();
}

}  // namespace
