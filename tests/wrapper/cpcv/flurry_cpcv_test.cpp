/*
 * Tests the C-style functions and the two wrapper classes around the shared video-ad client.
 * Initialising registers an offer as the client's video delegate, and showing schedules a
 * takeover; the client's reports reach the game's callback only on later run-loop turns. The
 * fixture resets the module, the shared client and the settings before and after each test, so no
 * offer, callback or scheduled work carries over. Each recorded event keeps the number of
 * rotations the client had been asked for when it arrived. Tests can therefore check the order of
 * rotation requests against reports, and they drive all deferred work through turns().
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/services/video_ads.h"
#include "support/temp_dir.h"
#include "wrapper/cpcv/FlurryCPCV.h"

using namespace cpcv;

namespace {

using foundation::RunLoop;
using services::VideoAdClient;
using testing_support::TempDataDir;

// One event as the game's callback saw it, with the number of offer rotations asked for by then.
struct Seen {
  int32_t code;
  std::optional<std::string> text;
  // The client's rotation count at the moment the callback ran; onOtherEvent stores 0 here, so
  // only events from onEvent carry timing.
  size_t rotationsBefore;
  // All three fields are compared, so an EXPECT_EQ on whole vectors checks the order, the texts
  // and the rotation timing at once.
  bool operator==(const Seen& o) const {
    return code == o.code && text == o.text && rotationsBefore == o.rotationsBefore;
  }
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.code << ", " << s.text.value_or("<none>") << ", " << s.rotationsBefore << "}";
}

// Globals, because the callback is a plain function pointer taking only a code and a text, with no
// context argument. onEvent fills gEvents and onOtherEvent fills gOtherEvents, so tests can tell
// which registered callback heard a report.
std::vector<Seen> gEvents;
std::vector<Seen> gOtherEvents;
void onEvent(int32_t code, const char* text) {
  // A null text becomes nullopt rather than an empty string, so "no text" and "" compare as
  // different events.
  gEvents.push_back({code, text ? std::optional<std::string>(text) : std::nullopt,
                     VideoAdClient::shared().rotations().size()});
}
void onOtherEvent(int32_t code, const char* text) {
  gOtherEvents.push_back({code, text ? std::optional<std::string>(text) : std::nullopt, 0});
}

// A two-by-two PNG.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00"
    "\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x84\x41\x08\x0c\x01"
    "\x45\xcc\x07\xf9\xca\x27\x19\xcf\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

class CpcvTest : public ::testing::Test {
 protected:
  // The data directory is made with a bundle, so tests can drop files such as CPCV_image.png where
  // the module looks for its reward image.
  CpcvTest() : dirs_(/*withBundle=*/true) {
    cpcv::resetForTests();
    VideoAdClient::shared().reset();
    foundation::Settings::overrideForTests({{"VideoAdStandInAvailable", true}});
    gEvents.clear();
    gOtherEvents.clear();
  }
  // The run loop is also reset here, so work scheduled but never run cannot fire into the next
  // test; Settings::reload drops the overrides.
  ~CpcvTest() override {
    cpcv::resetForTests();
    VideoAdClient::shared().reset();
    RunLoop::main().reset();
    foundation::Settings::reload();
  }
  // A few turns of the run loop: every report that is due arrives.
  static void turns(int n = 3) {
    // Three turns by default: enough for a scheduled step and any report it schedules in turn to
    // arrive.
    for (int i = 0; i < n; ++i) RunLoop::main().runOnce();
  }
  // Runs turns() so the availability report from init arrives, then clears it, leaving tests to
  // see only the events they cause.
  void initDefault() {
    OV_adCpcvFlurryInit("Gold", 10, "10 Free Gold", onEvent);
    turns();
    gEvents.clear();
  }

  TempDataDir dirs_;
  // The same shared client the module talks to, so the test can inspect the takeovers, rotations
  // and delegate it set.
  VideoAdClient& client_ = VideoAdClient::shared();
};

TEST_F(CpcvTest, VersionWordAndText) {
  EXPECT_EQ(OV_adCpcvFlurryGetVersion(), 0x01010001u);
  // Both wrapper classes report the same version text.
  EXPECT_EQ(Ovn_adFlurryCpcv().getVersion(), "ver: 1.1.1");
  EXPECT_EQ(Ovn_adFlurryCpcvEx().getVersion(), "ver: 1.1.1");
}

TEST_F(CpcvTest, InitWithMissingArgumentsRegistersNothing) {
  struct Case {
    const char* currency;
    int32_t amount;
    const char* message;
    CpcvEventCallback callback;
  };
  // Each case drops exactly one argument: a zero amount, a null currency, a null message or a null
  // callback. Every case must log the failure, and afterwards no callback, offer or video-ad
  // switch may be left behind, and no event may arrive later.
  const Case cases[] = {{"Gold", 0, "m", onEvent},
                        {nullptr, 10, "m", onEvent},
                        {"Gold", 10, nullptr, onEvent},
                        {"Gold", 10, "m", nullptr}};
  for (const Case& c : cases) {
    foundation::log::Capture log;
    OV_adCpcvFlurryInit(c.currency, c.amount, c.message, c.callback);
    EXPECT_TRUE(log.contains("OV_adCpcvFlurryInit: Failed to initialize."));
  }
  EXPECT_EQ(cpcv::currentCallback(), nullptr);
  EXPECT_EQ(cpcv::singleOffer(), nullptr);
  EXPECT_FALSE(client_.videoAdsEnabled());
  turns();
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(CpcvTest, InitMakesTheOfferTheDelegateAndReportsAvailabilityLater) {
  // Runs once with video available and once without; the loop body resets the module, the client
  // and the events itself, because the fixture resets only once per test.
  for (bool available : {true, false}) {
    SCOPED_TRACE(available);
    cpcv::resetForTests();
    client_.reset();
    gEvents.clear();
    foundation::Settings::overrideForTests({{"VideoAdStandInAvailable", available}});
    foundation::log::Capture log;
    OV_adCpcvFlurryInit("Gold", 10, "10 Free Gold", onEvent);
    // No image was written to the bundle, so init logs a warning but still makes the offer.
    EXPECT_TRUE(log.contains("OV_adCpcvFlurryInit: WARNING! Image not found: CPCV_image.png."));
    auto offer = cpcv::singleOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->identifier(), "DEFAULT_ADS_HOOK");
    EXPECT_EQ(offer->rewardCurrency(), "Gold");
    EXPECT_EQ(offer->rewardAmount(), "10");
    EXPECT_EQ(offer->rewardMessage(), "10 Free Gold");
    EXPECT_EQ(offer->rewardImageName(), "CPCV_image.png");
    EXPECT_EQ(client_.videoDelegate(), offer);
    EXPECT_TRUE(gEvents.empty());  // never inside the call
    turns();
    // The single availability report carries code 1 when video exists and -2 when not, with no
    // text and no rotation yet.
    EXPECT_EQ(gEvents, (std::vector<Seen>{{available ? 1 : -2, std::nullopt, 0}}));
    EXPECT_EQ(Ovn_adFlurryCpcv().isAvailable(), available);
  }
}

TEST_F(CpcvTest, SecondInitKeepsTheFirstRewardAndReplacesOnlyTheCallback) {
  dirs_.writeBundle("CPCV_image.png", kPng);
  OV_adCpcvFlurryInit("Gold", 10, "10 Free Gold", onOtherEvent);
  auto first = cpcv::singleOffer();
  foundation::log::Capture log;
  // The second init finds an offer already there: its reward stays at 10 Gold and only the
  // callback changes.
  OV_adCpcvFlurryInit("Gems", 99, "99 Gems", onEvent);
  EXPECT_FALSE(log.contains("Image not found"));
  EXPECT_EQ(cpcv::singleOffer(), first);
  EXPECT_EQ(first->rewardAmount(), "10");
  EXPECT_EQ(first->rewardCurrency(), "Gold");
  EXPECT_EQ(cpcv::currentCallback(), &onEvent);
  turns();
  // The availability report is scheduled but runs only after the second init, so it reaches the
  // replacing callback and none goes to the first.
  EXPECT_TRUE(gOtherEvents.empty());
  EXPECT_FALSE(gEvents.empty());
}

TEST_F(CpcvTest, ShowOpensTheTakeoverOnTheNextTurnInTheOrientationOfTheTable) {
  dirs_.writeBundle("CPCV_image.png", kPng);
  initDefault();
  // Orientation codes map to the client's names; 3 and the out-of-range -1 both fall back to
  // portrait.
  const std::pair<int32_t, const char*> table[] = {{0, "portrait"},           {1, "landscapeRight"},
                                                   {2, "portraitUpsideDown"}, {3, "portrait"},
                                                   {4, "landscapeLeft"},      {-1, "portrait"}};
  for (const auto& [code, text] : table) {
    SCOPED_TRACE(code);
    size_t before = client_.takeovers().size();
    EXPECT_EQ(OV_adCpcvFlurryShow(code, code % 2), 1);
    EXPECT_EQ(client_.takeovers().size(), before);  // not inside the call
    turns();
    ASSERT_EQ(client_.takeovers().size(), before + 1);
    const services::VideoTakeover& t = client_.takeovers().back();
    EXPECT_EQ(t.hook, "DEFAULT_ADS_HOOK");
    EXPECT_EQ(t.orientation, text);
    EXPECT_EQ(t.rewardMessage, "10 Free Gold");
    EXPECT_NE(t.rewardImage, nullptr);
    EXPECT_FALSE(t.userCookies);
    EXPECT_EQ(t.autoPlay, code % 2 != 0);
    // Each takeover is ended before the next row, because the client keeps only one open at a
    // time.
    ASSERT_TRUE(client_.endTakeover(true));
    turns();
  }
}

TEST_F(CpcvTest, TakeoverReportsInOrderWithTheRotationBeforeTheEnd) {
  initDefault();
  struct Case {
    bool watched;
    int32_t endCode;
  };
  // A watched takeover ends with code 0 and an unwatched one with -1; both then get the close
  // report 5.
  for (const Case c : {Case{true, 0}, Case{false, -1}}) {
    SCOPED_TRACE(c.watched);
    gEvents.clear();
    size_t rotations = client_.rotations().size();
    ASSERT_EQ(OV_adCpcvFlurryShow(4, 1), 1);
    turns();
    ASSERT_TRUE(client_.endTakeover(c.watched));
    turns();
    // The display report (4) comes before any rotation; the end report already sees one more
    // rotation, so the rotation is requested before the end is reported.
    EXPECT_EQ(gEvents, (std::vector<Seen>{{4, "DEFAULT_ADS_HOOK", rotations},
                                          {c.endCode, "DEFAULT_ADS_HOOK", rotations + 1},
                                          {5, "DEFAULT_ADS_HOOK", rotations + 1}}));
    EXPECT_EQ(client_.rotations().back(), "DEFAULT_ADS_HOOK");
  }
}

TEST_F(CpcvTest, ShowWithoutVideoKeepsOrientationAndAutoPlayAndReportsNothing) {
  // With video off, show fails at once and returns 0. It still stores the orientation and autoPlay
  // it was given on the offer, and it schedules no takeover and no report.
  foundation::Settings::overrideForTests({{"VideoAdStandInAvailable", false}});
  initDefault();
  foundation::log::Capture log;
  EXPECT_EQ(OV_adCpcvFlurryShow(1, 1), 0);
  EXPECT_TRUE(log.contains("showCPCV: Video not available."));
  EXPECT_EQ(cpcv::singleOffer()->orientation(), 1);
  EXPECT_TRUE(cpcv::singleOffer()->blnAutoPlay());
  turns();
  EXPECT_TRUE(client_.takeovers().empty());
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(CpcvTest, ShowBeforeInitAndAfterDestroy) {
  {
    foundation::log::Capture log;
    // Before any init there is no offer, so show returns 0 and logs that the module is not
    // initialized.
    EXPECT_EQ(OV_adCpcvFlurryShow(1, 1), 0);
    EXPECT_TRUE(log.contains("OV_adCpcvFlurryShow: Module not initialized."));
  }
  initDefault();
  // Destroy releases the offer, and with it the client's delegate, but keeps the registered
  // callback, so show fails again and a later init makes a fresh offer.
  OV_adCpcvFlurryDestroy();
  EXPECT_EQ(cpcv::singleOffer(), nullptr);
  EXPECT_EQ(client_.videoDelegate(), nullptr);  // a released offer is no delegate
  EXPECT_EQ(cpcv::currentCallback(), &onEvent);  // the callback stays
  EXPECT_EQ(OV_adCpcvFlurryShow(1, 1), 0);
  // A later initialisation makes a new offer with the new reward.
  OV_adCpcvFlurryInit("Gems", 5, "5 Gems", onEvent);
  EXPECT_EQ(cpcv::singleOffer()->rewardAmount(), "5");
}

TEST_F(CpcvTest, OfferReleasedBeforeTheScheduledShowOpensNothing) {
  initDefault();
  // Show succeeds and only schedules the takeover; the destroy before the next turn leaves nothing
  // to open, so no takeover and no event follow.
  EXPECT_EQ(OV_adCpcvFlurryShow(1, 0), 1);
  OV_adCpcvFlurryDestroy();
  turns();
  EXPECT_TRUE(client_.takeovers().empty());
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(CpcvTest, MissingRewardImageShowsWithoutIt) {
  initDefault();
  foundation::log::Capture log;
  ASSERT_EQ(OV_adCpcvFlurryShow(1, 0), 1);
  turns();
  // The image is looked up when the takeover is actually opened, after the turns, and the takeover
  // then opens with no image.
  EXPECT_TRUE(log.contains("showCPCV: Image not found: CPCV_image.png."));
  ASSERT_EQ(client_.takeovers().size(), 1u);
  EXPECT_EQ(client_.takeovers()[0].rewardImage, nullptr);
}

TEST_F(CpcvTest, SingleOfferObjectForm) {
  {
    Ovn_adFlurryCpcv ad;
    foundation::log::Capture log;
    // A null amount text fails; the object form then still counts as uninitialised, so show
    // returns false.
    ad.initWithCurrency_amount_message_callback("Gold", nullptr, "m", onEvent);
    EXPECT_TRUE(log.contains("Ovn_adFlurryCpcv init: Failed to initialize."));
    EXPECT_FALSE(ad.showWithOrientation_autoPlay(1, true));
    EXPECT_TRUE(log.contains("Ovn_adFlurryCpcv show: Module not initialized."));
    // In this form the amount is text and "0" is accepted as given, unlike the C form, where an
    // amount of 0 is refused.
    ad.initWithCurrency_amount_message_callback("Gold", "0", "m", onEvent);  // text amount: taken as given
    EXPECT_TRUE(log.contains("Ovn_adFlurryCpcv init: WARNING! Image not found: CPCV_image.png."));
    ASSERT_NE(cpcv::singleOffer(), nullptr);
    EXPECT_EQ(cpcv::singleOffer()->rewardAmount(), "0");
    turns();
    EXPECT_TRUE(ad.isAvailable());
    EXPECT_TRUE(ad.showWithOrientation_autoPlay(2, false));
    turns();
    ASSERT_EQ(client_.takeovers().size(), 1u);
    EXPECT_EQ(client_.takeovers()[0].orientation, "portraitUpsideDown");
  }
  // Leaving the scope destroys the wrapper object, which releases the single offer.
  EXPECT_EQ(cpcv::singleOffer(), nullptr);  // destruction releases the single offer
}

TEST_F(CpcvTest, IdentifierFormKeepsOneOfferPerIdentifier) {
  dirs_.writeBundle("b.png", kPng);
  // Marks hook "C" as having no video while the default stays on, so availability differs per
  // identifier.
  client_.setOfferAvailable("C", false);
  {
    Ovn_adFlurryCpcvEx ads;
    foundation::log::Capture log;
    EXPECT_FALSE(ads.showWithOrientation_identifier_autoPlay(1, "A", false));
    EXPECT_TRUE(log.contains("Ovn_adFlurryCpcvEx show: Module not initialized."));
    // A null identifier is refused and no offer is added.
    ads.initWithCurrency_amount_message_identifier_imageName_callback("Gold", "1", "m", nullptr, nullptr, onEvent);
    EXPECT_TRUE(log.contains("Ovn_adFlurryCpcvEx init: Failed to initialize."));
    EXPECT_FALSE(cpcv::offerListSize());

    ads.initWithCurrency_amount_message_identifier_imageName_callback("Gold", "1", "m", "A", nullptr, onOtherEvent);
    // A null image name is allowed; the warning prints it as "(null)".
    EXPECT_TRUE(log.contains("Ovn_adFlurryCpcvEx init: WARNING! Image not found: (null)."));
    ads.initWithCurrency_amount_message_identifier_imageName_callback("Gold", "2", "m", "B", "b.png", onOtherEvent);
    ads.initWithCurrency_amount_message_identifier_imageName_callback("Gold", "3", "m", "C", "c.png", onEvent);
    EXPECT_TRUE(log.contains("Ovn_adFlurryCpcvEx init: WARNING! Image not found: c.png."));
    log.clear();
    // A second init with an existing identifier is refused: the offer list, the rewards and the
    // current callback all stay as they were.
    ads.initWithCurrency_amount_message_identifier_imageName_callback("Gems", "9", "m", "B", nullptr, onOtherEvent);
    EXPECT_TRUE(log.contains("Ovn_adFlurryCpcvEx init: Identifier already in use."));
    EXPECT_EQ(cpcv::currentCallback(), &onEvent);  // not replaced by the refused one
    EXPECT_EQ(cpcv::offerListSize(), 3u);
    // isAvailable answers for the offer added last, and "C" is the hook marked without video.
    EXPECT_FALSE(ads.isAvailable());  // "C", the offer added last, has no video

    EXPECT_FALSE(ads.showWithOrientation_identifier_autoPlay(1, "Z", false));
    EXPECT_TRUE(log.contains("Ovn_adFlurryCpcvEx show: Identifier not found."));
    // "C" was made last: it hears the reports of every offer. The client names the hook it
    // showed; the close report and the rotation use the delegate's own hook.
    turns();
    gEvents.clear();
    EXPECT_TRUE(ads.showWithOrientation_identifier_autoPlay(4, "B", true));
    turns();
    ASSERT_EQ(client_.takeovers().size(), 1u);
    EXPECT_EQ(client_.takeovers()[0].hook, "B");
    EXPECT_NE(client_.takeovers()[0].rewardImage, nullptr);
    ASSERT_TRUE(client_.endTakeover(true));
    turns();
    // The display and end reports name the shown hook "B", while the close report comes from the
    // delegate "C". The rotation counts start from 0 because the fixture reset the client.
    EXPECT_EQ(gEvents, (std::vector<Seen>{{4, "B", 0}, {0, "B", 1}, {5, "C", 1}}));
    EXPECT_EQ(client_.rotations(), std::vector<std::string>{"C"});
  }
  // Destroying the wrapper empties the offer list rather than dropping it, so its size reads 0.
  EXPECT_EQ(cpcv::offerListSize(), 0u);  // emptied, the list stays
}

// The stand-in client the module runs on: nothing is available before video ads are on, a hook's
// own entry wins over the default, a change of the default is reported, one take-over at a time.
TEST_F(CpcvTest, VideoAdStandInRules) {
  // Records each delegate report as a string, so the order of reports can be compared.
  struct Recorder : services::VideoAdDelegate {
    std::vector<std::string> reports;
    void videoAdsAvailable() override { reports.push_back("available"); }
    void videoAdsUnavailable() override { reports.push_back("unavailable"); }
    void takeoverWillDisplay(const std::string& hook) override { reports.push_back("display " + hook); }
  };
  auto recorder = std::make_shared<Recorder>();
  client_.setVideoDelegate(recorder);
  // Before enableVideoAds no hook has video, whatever the defaults say.
  EXPECT_FALSE(client_.videoAdIsAvailable("X"));
  client_.enableVideoAds();
  client_.setOfferAvailable("X", false);
  EXPECT_TRUE(client_.videoAdIsAvailable("Y"));
  EXPECT_FALSE(client_.videoAdIsAvailable("X"));
  // Turning the default off does not touch hook entries: "X" was then set on and stays available
  // while "Y" follows the default.
  client_.setOffersAvailable(false);
  client_.setOfferAvailable("X", true);
  EXPECT_FALSE(client_.videoAdIsAvailable("Y"));
  EXPECT_TRUE(client_.videoAdIsAvailable("X"));
  // Availability reports are never delivered inside the calls. After turns, the default going on
  // and then off gives exactly "available" then "unavailable".
  EXPECT_TRUE(recorder->reports.empty());
  turns();
  EXPECT_EQ(recorder->reports, (std::vector<std::string>{"available", "unavailable"}));
  client_.openVideoTakeover("X", "portrait", nullptr, "m", std::nullopt, false);
  // A second takeover while one is open is refused; only "X" is displayed.
  client_.openVideoTakeover("Y", "portrait", nullptr, "m", std::nullopt, false);  // refused
  turns();
  EXPECT_EQ(client_.takeovers().size(), 1u);
  EXPECT_EQ(recorder->reports.back(), "display X");
  EXPECT_TRUE(client_.endTakeover(true));
  // Ending again with nothing open returns false.
  EXPECT_FALSE(client_.endTakeover(true));
}

TEST_F(CpcvTest, EventsWithoutAReceiverGoNowhere) {
  // The client's reports reach no one before an offer exists.
  client_.enableVideoAds();
  ASSERT_TRUE(client_.videoAdIsAvailable("DEFAULT_ADS_HOOK"));
  client_.openVideoTakeover("DEFAULT_ADS_HOOK", "portrait", nullptr, "m", std::nullopt, false);
  client_.endTakeover(false);
  turns();
  EXPECT_TRUE(gEvents.empty());
}

}  // namespace
