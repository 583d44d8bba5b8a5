/*
 * Parses contact and group feed pages from JSON and runs two clients behind ContactsClient.
 * HTTPContactsClient signs in once with account and password to get a token. A Fetch then requests
 * the feed page by page; each page is parsed on a replies worker and merged on the main thread
 * into one feed shared through closures, until there is no next link or kMaxPages or kMaxEntries
 * is reached. PhotoFetch runs one photo request. FakeContactsClient checks the credentials against
 * valid ones it was given and answers with a stored feed on a later run-loop turn. Each fetch ends
 * once, through a handler given the ticket and either the feed or an error.
 */
#include "platform/social/contacts_client.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reply_queue.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/social/oauth.h"

namespace social {
namespace {

bool isHttps(const std::string& url) { return url.rfind("https://", 0) == 0; }

// Any non-string value, a missing one included, reads as an empty string.
std::string text(const foundation::Value& v) {
  const std::string* s = v.asString();
  return s ? *s : std::string();
}

// Only a JSON true counts; the string "true" or the number 1 read as false.
bool flag(const foundation::Value& v) { return v.type() == foundation::Value::Type::Boolean && v.boolValue(); }

// The entries array of a page (kept by the caller) and its next link; null when the page is no
// object.
const foundation::Array* pageEntries(const std::optional<foundation::Value>& page, std::string& next) {
  // A page that did not parse or is not an object is null, and each parser turns that into
  // nullopt.
  if (!page || !page->isDictionary()) return nullptr;
  next = text((*page)["next"]);
  // A page with no entries array reads as an empty page, not a damaged one. The static keeps the
  // pointer valid after the return.
  static const foundation::Array none;
  const foundation::Array* entries = (*page)["entries"].asArray();
  return entries ? entries : &none;
}

// The bytes are overwritten before clear(), because clear() alone leaves the old characters in the
// buffer.
void wipe(std::string& secret) {
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

foundation::URLError error(int code, std::string description) {
  foundation::URLError e;
  e.code = code;
  e.description = std::move(description);
  return e;
}

}  // namespace

const ContactEmailAddress* ContactEntry::primaryEmailAddress() const {
  // Returns the first address flagged primary, or null when none is.
  for (const auto& e : emailAddresses)
    if (e.primary) return &e;
  return nullptr;
}

const ContactGroupEntry* ContactGroupFeed::entryForSystemGroup(const std::string& name) const {
  for (const auto& e : entries)
    if (e.systemGroup == name) return &e;
  return nullptr;
}

std::string ContactQuery::url() const {
  std::vector<std::pair<std::string, std::string>> params;
  if (showDeleted) params.emplace_back("show-deleted", "true");
  if (maxResults > 0) params.emplace_back("max-results", std::to_string(maxResults));
  if (!groupIdentifier.empty()) params.emplace_back("group", groupIdentifier);
  if (params.empty()) return feedURL;
  // When the feed URL already has a query, the parameters join it with "&".
  std::string out = feedURL + (feedURL.find('?') == std::string::npos ? "?" : "&");
  for (size_t i = 0; i < params.size(); ++i)
    out += (i ? "&" : "") + params[i].first + "=" + oauth::percentEncode(params[i].second);
  return out;
}

std::optional<ContactFeed> parseContactFeed(std::string_view json) {
  ContactFeed feed;
  const std::optional<foundation::Value> page = foundation::json::parse(json);
  const foundation::Array* entries = pageEntries(page, feed.nextLink);
  if (!entries) return std::nullopt;
  for (const foundation::Value& v : *entries) {
    // Entries that are not objects are skipped, not treated as damage.
    if (!v.isDictionary()) continue;
    ContactEntry e;
    e.identifier = text(v["id"]);
    e.deleted = flag(v["deleted"]);
    e.title = text(v["title"]);
    e.description = text(v["description"]);
    if (const foundation::Array* emails = v["emails"].asArray()) {
      for (const foundation::Value& m : *emails) {
        std::string address = text(m["address"]);
        // Emails without an address are dropped; the primary flag is kept per address.
        if (!address.empty()) e.emailAddresses.push_back({address, flag(m["primary"])});
      }
    }
    // A missing photo object gives an empty href and ETag, which reads as a contact without a
    // photo.
    e.photoLink = {text(v["photo"]["href"]), text(v["photo"]["etag"])};
    feed.entries.push_back(std::move(e));
  }
  return feed;
}

std::optional<ContactGroupFeed> parseContactGroupFeed(std::string_view json) {
  ContactGroupFeed feed;
  const std::optional<foundation::Value> page = foundation::json::parse(json);
  const foundation::Array* entries = pageEntries(page, feed.nextLink);
  if (!entries) return std::nullopt;
  for (const foundation::Value& v : *entries) {
    if (v.isDictionary()) feed.entries.push_back({text(v["id"]), text(v["title"]), text(v["systemGroup"])});
  }
  return feed;
}

std::string ContactsClient::contactFeedURL() {
  // The base address comes from the "ContactsFeedBaseURL" setting, with a local default; both
  // feeds share it.
  return foundation::Settings::shared().string("ContactsFeedBaseURL", "https://127.0.0.1/contacts") + "/default/thin";
}

std::string ContactsClient::groupFeedURL() {
  return foundation::Settings::shared().string("ContactsFeedBaseURL", "https://127.0.0.1/contacts") +
         "/groups/default/thin";
}

// ---------------------------------------------------------------- the real client

struct HTTPContactsClient::Session {
  // Shared between the client and every Fetch, so a token won by one fetch serves later ones, and
  // clearing credentials reaches fetches under way.
  std::string account, password, token;
};

// One fetch: the sign-in exchange when there is no token yet, then the feed's pages one by one.
class HTTPContactsClient::Fetch : public foundation::URLReplyCollector,
                                  public ContactsFetchTicket,
                                  public std::enable_shared_from_this<Fetch> {
 public:
  // Adds what a page read (on the main thread): the next page's link, or none for a damaged page.
  using PageMerge = std::function<std::optional<std::string>()>;
  // Reads a page on a replies' worker, touching nothing the main thread uses; returns its merge.
  using PageReader = std::function<PageMerge(std::string_view page)>;
  using Ending = std::function<void(Fetch&, const foundation::URLError*)>;

  Fetch(std::shared_ptr<Session> session, PageReader read, Ending end)
      : session_(std::move(session)), read_(std::move(read)), end_(std::move(end)) {}

  // self_ keeps the fetch alive until it ends or is cancelled, even if the caller drops the
  // ticket. With a token it goes straight to the feed; otherwise it signs in first.
  void start(const std::string& url) {
    self_ = shared_from_this();
    if (!session_->token.empty()) return get(url);
    if (session_->password.empty()) return fail(error(kSignInRefused, "Not signed in to the contacts service."));
    const std::string signIn =
        foundation::Settings::shared().string("ContactsSignInURL", "https://127.0.0.1/accounts/signin");
    // The password is handed to this one exchange and leaves the session at once.
    std::string password = std::exchange(session_->password, std::string());
    if (!isHttps(signIn)) {
      wipe(password);
      return fail(error(foundation::URLError::UnsupportedURL, "The contacts service signs in over https only."));
    }
    foundation::URLRequest request(signIn, 30);
    request.method = "POST";
    request.setValue_forHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.body = oauth::formEncode({{"account", session_->account}, {"password", password}});
    wipe(password);
    // The feed address waits here while the sign-in exchange runs.
    pendingURL_ = url;
    signingIn_ = true;
    connection_ = foundation::URLConnection::create(request, shared_from_this());
    // The local body holds the encoded password, so it is wiped once the connection has been made
    // from the request.
    wipe(request.body);
  }

  bool isFetching() const override { return self_ != nullptr; }
  // Stops the connection, drops a page still being read, and invalidates a posted ending.
  // Releasing self_ makes a later ending closure find nothing, so end_ is never called after
  // cancel.
  void cancel() override {
    if (connection_) connection_->cancel();
    connection_.reset();
    foundation::replies::drop(std::exchange(reading_, 0));
    if (post_) foundation::RunLoop::main().invalidate(post_);
    self_.reset();
  }

  void connectionDidFinishLoading(foundation::URLConnection&) override {
    connection_.reset();
    const int status = replyStatus();
    std::string body = takeReplyBody();
    if (signingIn_) {
      signingIn_ = false;
      auto reply = foundation::json::parse(body);
      wipe(body);
      // A reply that did not parse, is not an object or has no "token" field gives an empty token
      // and fails below.
      std::string token = reply && reply->isDictionary() ? text((*reply)["token"]) : "";
      if (status != 200 || token.empty())
        return fail(error(kSignInRefused, "The contacts service refused the account or the password."));
      session_->token = std::move(token);
      return get(pendingURL_);
    }
    // The dead token is wiped. Since the password already left the session, the next fetch fails
    // as not signed in until new credentials are set.
    if (status == 401 || status == 403) {
      wipe(session_->token);
      return fail(error(kSignInRefused, "The contacts service asked to sign in again."));
    }
    if (status != 200) return fail(error(foundation::URLError::BadServerResponse, "The contacts feed could not be read."));
    // A page of thousands of contacts is read on a worker, so that no frame carries it; its
    // entries join the feed on the main thread, in the order the replies arrived.
    std::weak_ptr<Fetch> weak = shared_from_this();
    const size_t bytes = foundation::json::treeBytesAtMost(body.size());
    // The worker job holds only a weak pointer, so a finished or cancelled fetch is not kept alive
    // by a page still being read.
    reading_ = foundation::replies::add([read = read_, body = std::move(body), weak] {
      PageMerge merge = read(body);
      return foundation::replies::Apply([weak, merge = std::move(merge)](foundation::replies::Deadline) {
        if (auto self = weak.lock()) self->pageRead(merge());
        return true;
      });
    }, {}, bytes);
  }

  // A network failure ends the fetch with the connection's own error, also during sign-in.
  void connection_didFailWithError(foundation::URLConnection&, const foundation::URLError& e) override {
    connection_.reset();
    signingIn_ = false;
    fail(e);
  }

 private:
  void get(const std::string& url) {
    // The token goes to https addresses only.
    if (!isHttps(url)) return fail(error(foundation::URLError::UnsupportedURL, "The contacts feed is read over https only."));
    foundation::URLRequest request(url, 60);
    request.setValue_forHTTPHeaderField("Token " + session_->token, "Authorization");
    request.setValue_forHTTPHeaderField("application/json", "Accept");
    connection_ = foundation::URLConnection::create(request, shared_from_this());
  }
  // reading_ is cleared first so a later cancel does not drop a finished read. A nullopt link
  // means damage, and an empty one means the last page.
  void pageRead(const std::optional<std::string>& next) {
    reading_ = 0;
    if (!self_) return;  // cancelled meanwhile
    if (!next) return fail(error(foundation::URLError::BadServerResponse, "The contacts feed is damaged."));
    // Pages are counted after each read. With kMaxPages 3, the third page brings pages_ to 3 and
    // ends the fetch, so at most kMaxPages pages are requested.
    if (next->empty() || ++pages_ >= kMaxPages) return finish(nullptr);
    get(*next);
  }
  void fail(const foundation::URLError& e) { finish(&e); }
  void finish(const foundation::URLError* e) {
    // The error is copied because it may point at a temporary that is gone when the ending runs.
    std::optional<foundation::URLError> copy;
    if (e) copy = *e;
    // Always on a later turn, also for a failure found before any request went out.
    post_ = foundation::RunLoop::main().post([this, copy] {
      post_ = 0;
      // Moving self_ out keeps the fetch alive through end_ and lets it go afterwards; a cancel
      // has already emptied self_, which skips end_.
      auto keep = std::move(self_);
      if (keep) end_(*this, copy ? &*copy : nullptr);
    });
  }

  std::shared_ptr<Session> session_;
  PageReader read_;
  Ending end_;
  std::shared_ptr<Fetch> self_;  // alive while running
  std::shared_ptr<foundation::URLConnection> connection_;
  std::string pendingURL_;
  bool signingIn_ = false;
  size_t pages_ = 0;
  foundation::TimerId post_ = 0;
  foundation::replies::Id reading_ = 0;  // a page being read on a worker
};

class HTTPContactsClient::PhotoFetch : public foundation::URLReplyCollector,
                                       public ContactPhotoFetcher,
                                       public std::enable_shared_from_this<PhotoFetch> {
 public:
  PhotoFetch(foundation::URLRequest request, std::weak_ptr<ContactPhotoFetchDelegate> delegate)
      : request_(std::move(request)), delegate_(std::move(delegate)) {}
  void start() {
    self_ = shared_from_this();
    connection_ = foundation::URLConnection::create(request_, shared_from_this());
  }
  bool isFetching() const override { return self_ != nullptr; }
  // After this the delegate hears nothing: connectionDidFinishLoading and the failure path only
  // run through the cancelled connection.
  void stopFetching() override {
    if (connection_) connection_->cancel();
    connection_.reset();
    self_.reset();
  }
  const foundation::URLRequest& request() const override { return request_; }
  void connectionDidFinishLoading(foundation::URLConnection&) override {
    // self_ is moved out first, so isFetching() is false inside the callbacks while the fetch
    // still lives through them.
    auto keep = std::move(self_);
    connection_.reset();
    auto d = delegate_.lock();
    if (!d) return;
    // Only status 200 delivers the body; any other status becomes BadServerResponse.
    if (replyStatus() == 200) {
      d->imageFetcher_finishedWithData(*this, takeReplyBody());
    } else {
      d->imageFetcher_failedWithError(*this, error(foundation::URLError::BadServerResponse,
                                                   "The contact's photo could not be fetched."));
    }
  }
  void connection_didFailWithError(foundation::URLConnection&, const foundation::URLError& e) override {
    auto keep = std::move(self_);
    connection_.reset();
    if (auto d = delegate_.lock()) d->imageFetcher_failedWithError(*this, e);
  }

 private:
  foundation::URLRequest request_;
  std::weak_ptr<ContactPhotoFetchDelegate> delegate_;
  std::shared_ptr<PhotoFetch> self_;
  std::shared_ptr<foundation::URLConnection> connection_;
};

std::shared_ptr<HTTPContactsClient> HTTPContactsClient::shared() {
  static auto client = std::make_shared<HTTPContactsClient>();
  return client;
}

HTTPContactsClient::HTTPContactsClient() : session_(std::make_shared<Session>()) {}
// The destructor wipes the password and token rather than just freeing them.
HTTPContactsClient::~HTTPContactsClient() { clearUserCredentials(); }

const std::string& HTTPContactsClient::account() const { return session_->account; }
bool HTTPContactsClient::holdsPassword() const { return !session_->password.empty(); }

void HTTPContactsClient::setUserCredentials(const std::string& account, const std::string& password) {
  // Clearing first wipes the old token, so the new account signs in afresh on its next fetch.
  clearUserCredentials();
  session_->account = account;
  session_->password = password;
}

void HTTPContactsClient::clearUserCredentials() {
  session_->account.clear();
  wipe(session_->password);
  wipe(session_->token);
}

// A feed gathered whole across its pages, up to kMaxEntries entries.
template <typename Feed, typename Parse, typename Handler>
std::shared_ptr<ContactsFetchTicket> HTTPContactsClient::fetchWholeFeed(const ContactQuery& query, Parse parse,
                                                                       Handler done) {
  // The gathered feed is shared by every page's merge closure and by the ending, and it is touched
  // only on the main thread.
  auto whole = std::make_shared<Feed>();
  auto fetch = std::make_shared<Fetch>(
      session_,
      [whole, parse](std::string_view page) {
        // on the worker: the page alone; the feed gathered so far is the main thread's
        auto feed = std::make_shared<std::optional<Feed>>(parse(page));
        return [whole, feed]() -> std::optional<std::string> {
          if (!*feed) return std::nullopt;
          for (auto& e : (*feed)->entries)
            if (whole->entries.size() < kMaxEntries) whole->entries.push_back(std::move(e));
          // The cap cuts a page short. With a cap of 1000 and 990 entries gathered, a page of 25
          // adds 10, and the empty link returned ends the fetch as complete.
          return whole->entries.size() < kMaxEntries ? (*feed)->nextLink : std::string();
        };
      },
      [whole, done = std::move(done)](Fetch& f, const foundation::URLError* e) {
        // The handler gets the gathered feed only on success; on an error the feed is null, even
        // when some pages were gathered.
        if (done) done(f, e ? nullptr : whole.get(), e);
      });
  fetch->start(query.url());
  return fetch;
}

std::shared_ptr<ContactsFetchTicket> HTTPContactsClient::fetchContactFeed(const ContactQuery& query,
                                                                         ContactFeedHandler done) {
  return fetchWholeFeed<ContactFeed>(query, parseContactFeed, std::move(done));
}

std::shared_ptr<ContactsFetchTicket> HTTPContactsClient::fetchGroupFeed(const ContactQuery& query,
                                                                       ContactGroupFeedHandler done) {
  return fetchWholeFeed<ContactGroupFeed>(query, parseContactGroupFeed, std::move(done));
}

foundation::URLRequest HTTPContactsClient::requestForURL(const std::string& url, const std::string& etag,
                                                        const std::string& method) const {
  foundation::URLRequest request(url, 60);
  request.method = method.empty() ? "GET" : method;
  if (!etag.empty()) request.setValue_forHTTPHeaderField(etag, "If-Match");
  // The token is added only for https addresses and only once a sign-in has won one.
  if (isHttps(url) && !session_->token.empty())
    request.setValue_forHTTPHeaderField("Token " + session_->token, "Authorization");
  return request;
}

std::shared_ptr<ContactPhotoFetcher> HTTPContactsClient::fetchPhoto(const foundation::URLRequest& request,
                                                                   std::weak_ptr<ContactPhotoFetchDelegate> delegate) {
  foundation::URLRequest r = request;
  // Accept defaults to images but a value set by the caller is kept.
  if (!r.valueForHTTPHeaderField("Accept")) r.setValue_forHTTPHeaderField("image/*", "Accept");
  auto fetch = std::make_shared<PhotoFetch>(std::move(r), std::move(delegate));
  fetch->start();
  return fetch;
}

// ---------------------------------------------------------------- the fake

class FakeContactsClient::Ticket : public ContactsFetchTicket {
 public:
  bool isFetching() const override { return running; }
  void cancel() override { running = false; }
  // Cleared by cancel and also when the answer is delivered.
  bool running = true;
};

void FakeContactsClient::setUserCredentials(const std::string& account, const std::string& password) {
  clearUserCredentials();
  account_ = account;
  password_ = password;
}

void FakeContactsClient::clearUserCredentials() {
  account_.clear();
  password_.clear();
  signedIn_ = false;
}

bool FakeContactsClient::signIn() {
  // Once signed in, the client stays signed in until credentials are cleared. An empty valid
  // password never matches, so it always refuses.
  if (!signedIn_ && !password_.empty())
    signedIn_ = account_ == validAccount_ && !validPassword_.empty() && password_ == validPassword_;
  // The password is wiped on every call, so a fetch after a refusal stays refused until new
  // credentials are set.
  wipe(password_);
  return signedIn_;
}

template <typename Feed, typename Handler>
static std::shared_ptr<ContactsFetchTicket> answerLater(bool signedIn, const Feed& feed, Handler done,
                                                        const std::shared_ptr<ContactsFetchTicket>& ticket) {
  // The feed is copied into the closure now, so changes to the stored feed after this call do not
  // reach this answer.
  foundation::RunLoop::main().post([signedIn, feed, done = std::move(done), ticket] {
    if (!ticket->isFetching() || !done) return;
    // The ticket is marked ended before the handler runs, so isFetching() is false inside it and a
    // cancel there does nothing.
    ticket->cancel();  // ended
    if (signedIn) {
      done(*ticket, &feed, nullptr);
    } else {
      foundation::URLError e = error(ContactsClient::kSignInRefused, "The contacts service refused the account or the password.");
      done(*ticket, nullptr, &e);
    }
  });
  return ticket;
}

std::shared_ptr<ContactsFetchTicket> FakeContactsClient::fetchContactFeed(const ContactQuery& query,
                                                                         ContactFeedHandler done) {
  // Each query's URL is recorded in order, whether or not the sign-in succeeds.
  queried_.push_back(query.url());
  return answerLater(signIn(), contacts_, std::move(done), std::make_shared<Ticket>());
}

std::shared_ptr<ContactsFetchTicket> FakeContactsClient::fetchGroupFeed(const ContactQuery& query,
                                                                       ContactGroupFeedHandler done) {
  queried_.push_back(query.url());
  return answerLater(signIn(), groups_, std::move(done), std::make_shared<Ticket>());
}

}  // namespace social
