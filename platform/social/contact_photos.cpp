/*
 * Implements the fake contacts service. Each fetchPhoto call records its request and makes a
 * Fetch. The Fetch's answer is either posted to the main run loop at once or, while the service is
 * held, parked in waiting_ until release(). The answer is the bytes set for the request's exact
 * URL, or a failure carrying the current failure code, both taken when the fetch is scheduled. The
 * posted closure owns the Fetch until it reports, while fetches_ keeps weak pointers only, for
 * counting.
 */
#include "platform/social/contact_photos.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/runloop.h"

namespace social {

class FakeContactsService::Fetch : public ContactPhotoFetcher, public std::enable_shared_from_this<Fetch> {
 public:
  Fetch(foundation::URLRequest request, std::weak_ptr<ContactPhotoFetchDelegate> delegate)
      : request_(std::move(request)), delegate_(std::move(delegate)) {}
  bool isFetching() const override { return running_; }
  void stopFetching() override { running_ = false; }
  const foundation::URLRequest& request() const override { return request_; }

  // Null data means failure with the given code. A fetch that was stopped or has already ended
  // returns here and reports nothing.
  void finish(std::string* data, int failureCode) {
    if (!running_) return;
    // Cleared before the delegate runs, so isFetching() is already false inside the callback.
    running_ = false;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (data) {
      delegate->imageFetcher_finishedWithData(*this, std::move(*data));
    } else {
      foundation::URLError error;
      error.code = failureCode;
      error.description = "The contact's photo could not be fetched.";
      delegate->imageFetcher_failedWithError(*this, error);
    }
  }

 private:
  foundation::URLRequest request_;
  std::weak_ptr<ContactPhotoFetchDelegate> delegate_;
  bool running_ = true;
};

foundation::URLRequest FakeContactsService::requestForURL(const std::string& url, const std::string& etag,
                                                          const std::string& method) const {
  foundation::URLRequest request(url);
  // An empty method becomes GET; unlike a signed request, no token header is added.
  request.method = method.empty() ? "GET" : method;
  if (!etag.empty()) request.setValue_forHTTPHeaderField(etag, "If-Match");
  return request;
}

std::shared_ptr<ContactPhotoFetcher> FakeContactsService::fetchPhoto(const foundation::URLRequest& request,
                                                                     std::weak_ptr<ContactPhotoFetchDelegate> delegate) {
  requests_.push_back(request);
  auto fetch = std::make_shared<Fetch>(request, std::move(delegate));
  fetches_.push_back(fetch);
  // While held, waiting_ owns the fetch so it survives even if the caller drops it.
  if (held_) waiting_.push_back(fetch);
  else schedule(fetch);
  return fetch;
}

void FakeContactsService::schedule(const std::shared_ptr<Fetch>& fetch) {
  // The lookup needs the exact URL string passed to setPhoto; any other address fails.
  auto photo = photos_.find(fetch->request().url);
  std::shared_ptr<std::string> data =
      photo == photos_.end() ? nullptr : std::make_shared<std::string>(photo->second.begin(), photo->second.end());
  // The code is taken now, so a setFailure call after scheduling does not change this fetch's
  // error.
  int code = failureCode_;
  // A running fetch lives until it ends, like a connection; only its delegate is held weakly.
  foundation::RunLoop::main().post([fetch, data, code] { fetch->finish(data.get(), code); });
}

void FakeContactsService::release() {
  held_ = false;
  // exchange empties waiting_ first and keeps the order the fetches were made.
  for (auto& fetch : std::exchange(waiting_, {})) schedule(fetch);
}

size_t FakeContactsService::activeFetches() const {
  // Expired fetches and stopped or ended ones are not counted, though fetches_ itself only grows.
  return size_t(std::count_if(fetches_.begin(), fetches_.end(), [](const std::weak_ptr<Fetch>& w) {
    auto f = w.lock();
    return f && f->isFetching();
  }));
}

}  // namespace social
