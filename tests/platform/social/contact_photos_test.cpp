// The contact-photo fetch as list rows use it, against the fake contacts service.
#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"
#include "platform/social/contact_photos.h"

namespace {

// Records every photo and failure code the fetcher reports; it is held by shared_ptr because
// fetchPhoto takes shared ownership of its delegate.
struct Row : social::ContactPhotoFetchDelegate {
  std::vector<foundation::Data> photos;
  std::vector<int> failures;
  void imageFetcher_finishedWithData(social::ContactPhotoFetcher&, std::string d) override {
    // Copies the string's bytes into Data so photos can be compared with the Data the service was
    // given.
    photos.emplace_back(d.begin(), d.end());
  }
  void imageFetcher_failedWithError(social::ContactPhotoFetcher&, const foundation::URLError& e) override {
    failures.push_back(e.code);
  }
};

class ContactPhotos : public ::testing::Test {
 protected:
  void SetUp() override { foundation::RunLoop::main().reset(); }
  void TearDown() override { foundation::RunLoop::main().reset(); }
  social::FakeContactsService service;
};

TEST_F(ContactPhotos, FetchesReportOnALaterTurnAndStopSilently) {
  const std::string url = "https://contacts.example/photos/media/default/c1";
  service.setPhoto(url, foundation::Data{1, 2, 3});
  auto row = std::make_shared<Row>();
  auto request = service.requestForURL(url);
  EXPECT_EQ(request.method, "GET");
  // No etag was passed to requestForURL, so no If-Match header is set; the held-fetch test passes
  // one.
  EXPECT_FALSE(request.valueForHTTPHeaderField("If-Match"));
  // The header set on this copy of the request is what the service records, as the last
  // expectation checks.
  request.setValue_forHTTPHeaderField("image/*", "Accept");
  auto fetcher = service.fetchPhoto(request, row);
  EXPECT_TRUE(fetcher->isFetching());
  EXPECT_TRUE(row->photos.empty());  // never inside the call
  foundation::RunLoop::main().runOnce();
  EXPECT_EQ(row->photos, std::vector<foundation::Data>{foundation::Data({1, 2, 3})});
  // After delivering its photo, the fetcher is no longer fetching.
  EXPECT_FALSE(fetcher->isFetching());
  EXPECT_EQ(service.requests().back().valueForHTTPHeaderField("Accept"), "image/*");

  // A missing photo fails with the service's code; a stopped fetch and a row that went away hear nothing.
  service.setFailure(foundation::URLError::CannotFindHost);
  service.fetchPhoto(service.requestForURL("https://contacts.example/none"), row);
  auto stopped = service.fetchPhoto(service.requestForURL(url), row);
  // Stopped before the turn runs, so this fetch reports nothing at all.
  stopped->stopFetching();
  auto gone = std::make_shared<Row>();
  service.fetchPhoto(service.requestForURL(url), gone);
  // The only outside reference to this row is dropped before the turn; the row that remains hears
  // just the one failure.
  gone.reset();
  foundation::RunLoop::main().runOnce();
  EXPECT_EQ(row->failures, std::vector<int>{foundation::URLError::CannotFindHost});
  // Still only the first photo: the stopped fetch and the fetch for the dropped row added nothing.
  EXPECT_EQ(row->photos.size(), 1u);
}

TEST_F(ContactPhotos, HeldFetchesWaitUntilReleased) {
  service.setPhoto("https://contacts.example/p", foundation::Data{9});
  auto row = std::make_shared<Row>();
  // While held, fetches stay active and report nothing, however many turns run.
  service.hold(true);
  // The second argument becomes the If-Match header of the request.
  auto fetcher = service.fetchPhoto(service.requestForURL("https://contacts.example/p", "\"etag-1\""), row);
  EXPECT_EQ(service.requests().back().valueForHTTPHeaderField("If-Match"), "\"etag-1\"");
  foundation::RunLoop::main().runOnce();
  EXPECT_TRUE(row->photos.empty());
  // The held fetch still counts as active after a turn has passed.
  EXPECT_EQ(service.activeFetches(), 1u);
  service.release();
  // After release, one turn delivers the photo and the active count falls to zero.
  foundation::RunLoop::main().runOnce();
  EXPECT_EQ(row->photos.size(), 1u);
  EXPECT_EQ(service.activeFetches(), 0u);
}

}  // namespace
