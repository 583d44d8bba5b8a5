#pragma once
// Fetching a contact's photo from the contacts service: what a list row needs to show the picture
// of an address-book contact. The contacts service (the signed-in account's client) makes the
// photo request and runs the fetch; the row keeps the fetcher to stop it when the row is reused.
// A fetch reports once, on a later turn of the main run loop, to a delegate held weakly (a row
// that went away hears nothing), and nothing after stopFetching(). A running fetch keeps itself
// alive until it ends, so a caller may drop the fetcher.
//
// FakeContactsService answers from photos it was given, for tests and for screens run without the
// service.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/url_connection.h"
#include "platform/foundation/value.h"

namespace social {

// A contact entry's photo link: where the picture is and the ETag of its current version. A link
// without an ETag means the contact has no photo.
struct ContactPhotoLink {
  std::string href;
  std::string etag;
};

class ContactPhotoFetcher;

class ContactPhotoFetchDelegate {
 public:
  virtual ~ContactPhotoFetchDelegate() = default;
  // `data` is the reply's body, the delegate's to keep (moved, not copied, from the connection).
  virtual void imageFetcher_finishedWithData(ContactPhotoFetcher& fetcher, std::string data) {}
  virtual void imageFetcher_failedWithError(ContactPhotoFetcher& fetcher, const foundation::URLError& error) {}
};

class ContactPhotoFetcher {
 public:
  virtual ~ContactPhotoFetcher() = default;
  // Whether the fetch is still under way (not finished, failed or stopped).
  virtual bool isFetching() const = 0;
  // Ends the fetch; the delegate hears nothing more.
  virtual void stopFetching() = 0;
  virtual const foundation::URLRequest& request() const = 0;
};

class ContactsService {
 public:
  virtual ~ContactsService() = default;
  // A request for an address of the service, signed for the account. `etag` (when not empty) asks
  // for If-Match; an empty method is GET.
  virtual foundation::URLRequest requestForURL(const std::string& url, const std::string& etag = "",
                                               const std::string& method = "") const = 0;
  // Starts fetching; the result reaches the delegate on a later turn.
  virtual std::shared_ptr<ContactPhotoFetcher> fetchPhoto(const foundation::URLRequest& request,
                                                          std::weak_ptr<ContactPhotoFetchDelegate> delegate) = 0;
};

class FakeContactsService : public ContactsService {
 public:
  // The picture bytes served for an address; an address without one fails with the given code.
  void setPhoto(const std::string& url, foundation::Data data) { photos_[url] = std::move(data); }
  void setFailure(int urlErrorCode) { failureCode_ = urlErrorCode; }
  // While held, fetches wait until release() (a slow network), so tests can stop or reuse a row
  // whose fetch is under way.
  void hold(bool held) { held_ = held; }
  // Delivers the results of held fetches on the next turn.
  void release();

  foundation::URLRequest requestForURL(const std::string& url, const std::string& etag = "",
                                       const std::string& method = "") const override;
  std::shared_ptr<ContactPhotoFetcher> fetchPhoto(const foundation::URLRequest& request,
                                                  std::weak_ptr<ContactPhotoFetchDelegate> delegate) override;

  // Every request fetched, in order.
  const std::vector<foundation::URLRequest>& requests() const { return requests_; }
  // Fetches started and not yet ended or stopped.
  size_t activeFetches() const;

 private:
  class Fetch;
  void schedule(const std::shared_ptr<Fetch>& fetch);

  std::map<std::string, foundation::Data> photos_;
  int failureCode_ = foundation::URLError::BadServerResponse;
  bool held_ = false;
  std::vector<foundation::URLRequest> requests_;
  std::vector<std::weak_ptr<Fetch>> fetches_;
  std::vector<std::shared_ptr<Fetch>> waiting_;
};

}  // namespace social
