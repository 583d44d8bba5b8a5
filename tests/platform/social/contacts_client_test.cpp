/*
 * Tests HTTPContactsClient against an https loopback server, plus the contact-feed parsers, the
 * query URL builder and FakeContactsClient. The client signs in once with the stored account and
 * password to get a token. It then reads every page of the contact feed by following each page's
 * "next" link, sending the token in an Authorization header, and calls the handler once, on a
 * later turn. The fixture trusts the server's certificate authority and points the sign-in and
 * feed settings at the server. The scripted sign-in accepts only one form body, and the feed has
 * two pages.
 */
#include "platform/social/contacts_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "tests/support/loopback_server.h"

using testing_support::LoopbackServer;
using testing_support::RecordedRequest;
using testing_support::ScriptedReply;

namespace {

// ended shows the handler ran; errorCode stays empty when no error was passed.
struct Result {
  bool ended = false;
  std::vector<std::string> titles;
  std::optional<int> errorCode;
};

// Captures r by reference, so the Result must outlive the fetch. The titles of a feed and the code
// of an error are each recorded when present.
social::ContactFeedHandler recordInto(Result& r) {
  return [&r](social::ContactsFetchTicket&, const social::ContactFeed* feed, const foundation::URLError* e) {
    r.ended = true;
    if (feed)
      for (const auto& entry : feed->entries) r.titles.push_back(entry.title);
    if (e) r.errorCode = e->code;
  };
}

class ContactsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loopback server's certificate chain is accepted only while this is set; TearDown clears
    // it again.
    foundation::URLConnection::setTrustedCertificatesForTests(server.caCertificatePem());
    useSignIn(server.url("/accounts/signin"));
    server.handle("/accounts/signin", [](const RecordedRequest& r) {
      // The body is form-encoded, so '@' becomes %40 and '&' becomes %26. Any other body gets a
      // 403.
      return r.body == "account=ann%40example.com&password=p%26ss"
                 ? ScriptedReply::text(R"({"token":"t0k"})", 200, "application/json")
                 : ScriptedReply::text("{}", 403, "application/json");
    });
    // Page one has entry "Bo" and an absolute next link to page two.
    server.route("/contacts/default/thin", ScriptedReply::text(R"({"entries":[{"title":"Bo"}],"next":")" +
                                                               server.url("/contacts/page2") + "\"}"));
    // Page two ends the chain. The bare 7 among its entries is skipped, so only "Al" is added.
    server.route("/contacts/page2", ScriptedReply::text(R"({"entries":[{"title":"Al"}, 7]})"));
  }
  void TearDown() override {
    // Lets replies still in flight finish before the certificates and settings they depend on are
    // reset.
    foundation::RunLoop::main().runFor(0.1);
    foundation::URLConnection::setTrustedCertificatesForTests("");
    foundation::Settings::reload();
  }
  void useSignIn(const std::string& url) {
    foundation::Settings::overrideForTests({{"ContactsSignInURL", foundation::Value(url)},
                                            {"ContactsFeedBaseURL", foundation::Value(server.url("/contacts"))}});
  }
  // Fails the test if the handler has not run within 20 seconds.
  void run(Result& r) { ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return r.ended; }, 20)); }

  LoopbackServer server{LoopbackServer::Scheme::Https};
  std::shared_ptr<social::HTTPContactsClient> client = std::make_shared<social::HTTPContactsClient>();
};

TEST_F(ContactsClientTest, SignsInOnceThenReadsEveryPageWithTheToken) {
  client->setUserCredentials("ann@example.com", "p&ss");
  Result r;
  social::ContactQuery query(social::ContactsClient::contactFeedURL());
  client->fetchContactFeed(query, recordInto(r));
  // The password is gone as soon as the fetch starts, before any turn has run.
  EXPECT_FALSE(client->holdsPassword()) << "the password leaves the client with the sign-in exchange";
  run(r);
  EXPECT_FALSE(r.errorCode);
  EXPECT_EQ(r.titles, (std::vector<std::string>{"Bo", "Al"}));
  auto requests = server.requests();
  // One sign-in POST followed by one GET for each of the two pages.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[1].header("Authorization"), "Token t0k");
  EXPECT_EQ(requests[2].header("Authorization"), "Token t0k");
  // The next fetch uses the token; no second sign-in.
  Result again;
  client->fetchContactFeed(query, recordInto(again));
  run(again);
  // Two more page requests and no second sign-in: 3 + 2 = 5.
  EXPECT_EQ(server.requests().size(), 5u);
  EXPECT_EQ(client->account(), "ann@example.com");
  // The photo request carries the token too.
  EXPECT_EQ(client->requestForURL(server.url("/photo/1"), "e1").valueForHTTPHeaderField("Authorization"), "Token t0k");
  client->clearUserCredentials();
  // After clearUserCredentials the token is no longer attached.
  EXPECT_FALSE(client->requestForURL(server.url("/photo/1")).valueForHTTPHeaderField("Authorization"));
}

TEST_F(ContactsClientTest, RefusedOrUnsafeSignInsFailAndClearThePassword) {
  struct Case {
    const char* name;
    std::string signInURL;
    std::string password;
    int code;
    size_t requests;
  } cases[] = {
      {"wrong password", server.url("/accounts/signin"), "nope", social::ContactsClient::kSignInRefused, 1},
      {"plain http sign-in", "http://127.0.0.1:9/accounts/signin", "p&ss", foundation::URLError::UnsupportedURL, 0},
      {"no credentials", server.url("/accounts/signin"), "", social::ContactsClient::kSignInRefused, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useSignIn(c.signInURL);
    const size_t before = server.requests().size();
    // A new client for each case, so no token or credentials carry over between cases.
    auto fresh = std::make_shared<social::HTTPContactsClient>();
    fresh->setUserCredentials("ann@example.com", c.password);
    Result r;
    fresh->fetchContactFeed(social::ContactQuery(social::ContactsClient::contactFeedURL()), recordInto(r));
    EXPECT_FALSE(r.ended) << "results come on a later turn";
    EXPECT_FALSE(fresh->holdsPassword());
    run(r);
    EXPECT_EQ(r.errorCode, c.code);
    EXPECT_TRUE(r.titles.empty());
    // Counts only this case's requests, because the server keeps all of them.
    EXPECT_EQ(server.requests().size() - before, c.requests);
  }
}

TEST_F(ContactsClientTest, ACancelledFetchHearsNothing) {
  client->setUserCredentials("ann@example.com", "p&ss");
  Result r;
  // The returned ticket is the caller's handle for cancelling the fetch.
  auto ticket = client->fetchContactFeed(social::ContactQuery(social::ContactsClient::contactFeedURL()), recordInto(r));
  EXPECT_TRUE(ticket->isFetching());
  ticket->cancel();
  EXPECT_FALSE(ticket->isFetching());
  foundation::RunLoop::main().runFor(0.3);
  // Even after 0.3 seconds of turns, a cancelled ticket never calls its handler.
  EXPECT_FALSE(r.ended);
}

TEST(ContactFeedTest, EntriesOfAPageAndItsDamage) {
  auto feed = social::parseContactFeed(R"({"entries":[
      {"id":"c1","title":"Ann","deleted":false,"description":"d",
       "emails":[{"address":"a.nn@x.org"},{"address":"ann@y.org","primary":true},{"primary":true},"junk"],
       "photo":{"href":"https://h/p/c1","etag":"\"e1\""}},
      {"id":"c2","deleted":true,"title":5,"emails":"none","photo":[]},
      null],
      "next":"https://h/contacts?page=2"})");
  // The null entry is dropped, and so are the email items that lack an address or are not objects,
  // leaving 2 entries and 2 addresses. The primary address is the one marked primary that has an
  // address. Fields of the wrong type read as empty: title 5 becomes "", and "emails":"none" gives
  // no primary address.
  ASSERT_TRUE(feed);
  ASSERT_EQ(feed->entries.size(), 2u);
  const auto& ann = feed->entries[0];
  EXPECT_EQ(ann.emailAddresses.size(), 2u);
  ASSERT_TRUE(ann.primaryEmailAddress());
  EXPECT_EQ(ann.primaryEmailAddress()->address, "ann@y.org");
  EXPECT_EQ(ann.photoLink.etag, "\"e1\"");
  EXPECT_TRUE(feed->entries[1].deleted);
  EXPECT_EQ(feed->entries[1].title, "");
  EXPECT_EQ(feed->entries[1].primaryEmailAddress(), nullptr);
  EXPECT_EQ(feed->nextLink, "https://h/contacts?page=2");
  // Empty text, a top-level array, broken JSON and a bare string all give no feed, while "{}"
  // gives an empty one.
  for (const char* bad : {"", "[]", "{", "\"x\""}) EXPECT_FALSE(social::parseContactFeed(bad)) << bad;
  EXPECT_EQ(social::parseContactFeed("{}")->entries.size(), 0u);

  auto groups = social::parseContactGroupFeed(R"({"entries":[{"id":"g1","title":"Mine"},{"id":"g6","systemGroup":"Contacts"}]})");
  ASSERT_TRUE(groups && groups->entryForSystemGroup("Contacts"));
  EXPECT_EQ(groups->entryForSystemGroup("Contacts")->identifier, "g6");
  EXPECT_EQ(groups->entryForSystemGroup("Friends"), nullptr);

  social::ContactQuery query("https://h/contacts/default/thin");
  EXPECT_EQ(query.url(), "https://h/contacts/default/thin");
  query.showDeleted = true;
  query.maxResults = 2000;
  query.groupIdentifier = "g 6/x";
  // With no options set, the URL is returned unchanged. Options are appended as show-deleted,
  // max-results, group, and the group identifier is percent-escaped: the space becomes %20 and the
  // slash %2F.
  EXPECT_EQ(query.url(), "https://h/contacts/default/thin?show-deleted=true&max-results=2000&group=g%206%2Fx");
}

TEST(FakeContactsClientTest, ServesItsFeedsToTheRightAccountOnly) {
  social::FakeContactsClient fake;
  fake.setAccount("ann@example.com", "pw");
  social::ContactFeed feed;
  feed.entries.push_back({});
  feed.entries.back().title = "Bo";
  fake.setContactFeed(feed);
  // Only the password set with setAccount yields entries; a wrong one still ends the fetch, but
  // with no titles.
  for (const char* password : {"bad", "pw"}) {
    fake.setUserCredentials("ann@example.com", password);
    Result r;
    fake.fetchContactFeed(social::ContactQuery("https://h/f"), recordInto(r));
    EXPECT_FALSE(fake.holdsPassword());
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return r.ended; }, 5));
    EXPECT_EQ(r.titles.size(), std::string(password) == "pw" ? 1u : 0u);
  }
  // Both queries are recorded, including the one with the wrong password.
  EXPECT_EQ(fake.queriedURLs().size(), 2u);
}

}  // namespace
