#pragma once
// The client of the contacts service: the signed-in account's contacts and contact groups, read as
// feeds, and their photos (the ContactsService of contact_photos.h).
//
// Signing in: setUserCredentials(account, password) keeps them until the next fetch, whose first
// step is the sign-in exchange: a POST of the form "account=<account>&password=<password>"
// (percent-encoded) to the setting "ContactsSignInURL". The exchange is made over https only (an
// http address fails with UnsupportedURL and sends nothing); the password is cleared as soon as
// the exchange ends, whatever its outcome, and is never logged. The reply is a JSON object
// {"token": "<text>"}; every later request carries "Authorization: Token <text>", and only to
// https addresses. clearUserCredentials() (logout) forgets account, password and token.
//
// Feeds are JSON (the service's own format):
//   {"entries": [<entry>...], "next": "<address of the next page>"}      ("next" absent at the end)
//   contact entry: {"id": "...", "deleted": false, "title": "...", "description": "...",
//                   "emails": [{"address": "a@x", "primary": true}...],
//                   "photo": {"href": "...", "etag": "..."}}
//   group entry:   {"id": "...", "title": "...", "systemGroup": "Contacts"}
// Every member is optional; a member of the wrong kind counts as absent; an entry that is not an
// object is skipped. The client follows next links (https only, at most kMaxPages pages and
// kMaxEntries entries), so a fetch hands over the whole feed. Queries add "show-deleted=true",
// "max-results=<n>" and "group=<id>" to the feed's address.
//
// Feed addresses: contactFeedURL() and groupFeedURL(), under the setting "ContactsFeedBaseURL".
// Results reach the handler once, on a later turn of the main run loop; nothing after cancel().
//
//   auto client = social::HTTPContactsClient::shared();
//   client->setUserCredentials(account, password);
//   social::ContactQuery query(social::ContactsClient::contactFeedURL());
//   query.maxResults = 2000;
//   ticket = client->fetchContactFeed(query, [](social::ContactsFetchTicket&, const social::ContactFeed* feed,
//                                               const foundation::URLError* error) { ... });
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/url_connection.h"
#include "platform/social/contact_photos.h"

namespace social {

struct ContactEmailAddress {
  std::string address;
  bool primary = false;
};

struct ContactEntry {
  std::string identifier;
  bool deleted = false;
  std::string title;
  std::string description;
  std::vector<ContactEmailAddress> emailAddresses;
  ContactPhotoLink photoLink;  // no ETag: no photo
  // The address marked primary, or null.
  const ContactEmailAddress* primaryEmailAddress() const;
};

struct ContactGroupEntry {
  std::string identifier;
  std::string title;
  std::string systemGroup;  // "Contacts", "Friends" ... for the service's own groups, else empty
};

struct ContactFeed {
  std::vector<ContactEntry> entries;
  std::string nextLink;
};

struct ContactGroupFeed {
  std::vector<ContactGroupEntry> entries;
  std::string nextLink;
  const ContactGroupEntry* entryForSystemGroup(const std::string& name) const;
};

struct ContactQuery {
  explicit ContactQuery(std::string feed) : feedURL(std::move(feed)) {}
  std::string feedURL;
  bool showDeleted = false;
  int maxResults = 0;  // 0: the service's default
  std::string groupIdentifier;
  // The feed's address with the query's options.
  std::string url() const;
};

// One page of a feed; nullopt when the text is not a JSON object.
std::optional<ContactFeed> parseContactFeed(std::string_view json);
std::optional<ContactGroupFeed> parseContactGroupFeed(std::string_view json);

class ContactsFetchTicket {
 public:
  virtual ~ContactsFetchTicket() = default;
  virtual bool isFetching() const = 0;
  // The handler hears nothing more.
  virtual void cancel() = 0;
};

// Either the feed or the error is given.
using ContactFeedHandler =
    std::function<void(ContactsFetchTicket& ticket, const ContactFeed* feed, const foundation::URLError* error)>;
using ContactGroupFeedHandler =
    std::function<void(ContactsFetchTicket& ticket, const ContactGroupFeed* feed, const foundation::URLError* error)>;

class ContactsClient : public ContactsService {
 public:
  static constexpr size_t kMaxPages = 100;
  static constexpr size_t kMaxEntries = 20000;
  // The code of a failed sign-in (the service refused the account or the password).
  static constexpr int kSignInRefused = -1013;

  static std::string contactFeedURL();
  static std::string groupFeedURL();

  virtual void setUserCredentials(const std::string& account, const std::string& password) = 0;
  virtual void clearUserCredentials() = 0;
  virtual const std::string& account() const = 0;
  // Whether a password waits for the sign-in exchange (for tests: it must not outlive it).
  virtual bool holdsPassword() const = 0;
  virtual std::shared_ptr<ContactsFetchTicket> fetchContactFeed(const ContactQuery& query, ContactFeedHandler done) = 0;
  virtual std::shared_ptr<ContactsFetchTicket> fetchGroupFeed(const ContactQuery& query,
                                                              ContactGroupFeedHandler done) = 0;
};

class HTTPContactsClient : public ContactsClient {
 public:
  // One per process.
  static std::shared_ptr<HTTPContactsClient> shared();
  HTTPContactsClient();
  ~HTTPContactsClient() override;

  void setUserCredentials(const std::string& account, const std::string& password) override;
  void clearUserCredentials() override;
  const std::string& account() const override;
  bool holdsPassword() const override;
  std::shared_ptr<ContactsFetchTicket> fetchContactFeed(const ContactQuery& query, ContactFeedHandler done) override;
  std::shared_ptr<ContactsFetchTicket> fetchGroupFeed(const ContactQuery& query, ContactGroupFeedHandler done) override;

  foundation::URLRequest requestForURL(const std::string& url, const std::string& etag = "",
                                       const std::string& method = "") const override;
  std::shared_ptr<ContactPhotoFetcher> fetchPhoto(const foundation::URLRequest& request,
                                                  std::weak_ptr<ContactPhotoFetchDelegate> delegate) override;

 private:
  struct Session;
  class Fetch;
  class PhotoFetch;
  template <typename Feed, typename Parse, typename Handler>
  std::shared_ptr<ContactsFetchTicket> fetchWholeFeed(const ContactQuery& query, Parse parse, Handler done);
  std::shared_ptr<Session> session_;
};

// A client for tests and screens run without the service: feeds from memory, photos from a
// FakeContactsService. A fetch fails with kSignInRefused unless the credentials given match
// setAccount() (the password is cleared by the fetch, as with the real client).
class FakeContactsClient : public ContactsClient {
 public:
  void setAccount(std::string account, std::string password) {
    validAccount_ = std::move(account);
    validPassword_ = std::move(password);
  }
  void setContactFeed(ContactFeed feed) { contacts_ = std::move(feed); }
  void setGroupFeed(ContactGroupFeed feed) { groups_ = std::move(feed); }
  FakeContactsService& photos() { return photos_; }
  const std::vector<std::string>& queriedURLs() const { return queried_; }

  void setUserCredentials(const std::string& account, const std::string& password) override;
  void clearUserCredentials() override;
  const std::string& account() const override { return account_; }
  bool holdsPassword() const override { return !password_.empty(); }
  std::shared_ptr<ContactsFetchTicket> fetchContactFeed(const ContactQuery& query, ContactFeedHandler done) override;
  std::shared_ptr<ContactsFetchTicket> fetchGroupFeed(const ContactQuery& query, ContactGroupFeedHandler done) override;
  foundation::URLRequest requestForURL(const std::string& url, const std::string& etag = "",
                                       const std::string& method = "") const override {
    return photos_.requestForURL(url, etag, method);
  }
  std::shared_ptr<ContactPhotoFetcher> fetchPhoto(const foundation::URLRequest& request,
                                                  std::weak_ptr<ContactPhotoFetchDelegate> delegate) override {
    return photos_.fetchPhoto(request, std::move(delegate));
  }

 private:
  class Ticket;
  bool signIn();
  std::string validAccount_, validPassword_, account_, password_;
  bool signedIn_ = false;
  ContactFeed contacts_;
  ContactGroupFeed groups_;
  FakeContactsService photos_;
  std::vector<std::string> queried_;
};

}  // namespace social
