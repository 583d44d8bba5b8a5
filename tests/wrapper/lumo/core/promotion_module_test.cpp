// The cross-promotion module against the fake service: the list reply's alert, the join and the
// download page, the reward check and its confirmation, a list for another game, the page view.
#include <gtest/gtest.h>

#include "platform/device/url_opener.h"
#include "platform/foundation/clock.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "tools/lumofake/promotions.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoPromotion.h"
#include "wrapper/lumo/service_flow_kit.h"

namespace {

using lumo::LumoPromotion;

struct Events {
  std::vector<int32_t> codes;
};
// Global because recordEvent is a plain function. SetUp resets it for each test.
Events events;
void recordEvent(void*, int32_t event, void*) { events.codes.push_back(event); }
// Counts every module callback, and waitForReplies measures against it.
int callbacks = 0;
void recordCallback(void*, int32_t, int32_t, void*) { ++callbacks; }

class PromotionTest : public lumo_testing::ServiceFlowTest {
 protected:
  // The order matters here. The fake promotions are installed on the service before any request,
  // the game code 1024 is set before the list request reads it, and the maker is registered before
  // initializePromotion uses it.
  void SetUp() override {
    ServiceFlowTest::SetUp();
    // Virtual time: the waits below run on the loop's clock, which stands still while a reply is on
    // its way, so a loaded machine that is slow to answer does not run out a real-time limit.
    clocks_ = foundation::Clocks::useManual();
    ui::Window::shared().reset();
    device::clearOpenedURLs();
    events = {};
    callbacks = 0;
    promotions_.install(fake_.service());
    lumo::LumoManager::shared()->setGameCode(1024);
    LumoPromotion::registerMaker();
    ASSERT_TRUE(lumo::LumoManager::shared()->initializePromotion());
    // The cast relies on the registered maker having produced a LumoPromotion.
    module_ = static_cast<LumoPromotion*>(lumo::LumoManager::shared()->promotion());
    module_->setCallback(recordCallback);
  }
  void TearDown() override {
    ui::Window::shared().reset();
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Promotion, nullptr);
    ServiceFlowTest::TearDown();
    // The clocks are reset after the base teardown, so that teardown still runs on the manual
    // clock.
    foundation::Clocks::reset();
  }
  // Runs until `n` more replies reached the callback.
  void waitForReplies(int n) {
    // The target is relative to the current count, so earlier replies do not count toward it.
    const int target = callbacks + n;
    foundation::RunLoop::main().runUntil([&] { return callbacks >= target; }, 10, 1.0 / 60);
    // An exact match, so one reply too many fails as well. A failed ASSERT in a helper returns
    // only from the helper.
    ASSERT_EQ(callbacks, target);
  }
  // Counts the requests of one type that the fake service has received.
  size_t seen(const std::string& type) { return fake_.service().requestsOfType(type).size(); }

  lumofake::Promotions promotions_;
  LumoPromotion* module_ = nullptr;
  foundation::Clocks::ManualPair clocks_;
};

TEST(PromotionAlert, TitleAndMessageOfThePromotionText) {
  const struct {
    const char *text, *title, *message;
  } cases[] = {
      {"Drum Star|Play it today", "Drum Star", "Play it today"},
      {"Play it today", "Cross Promotion", "Play it today"},
      {"|Play it today", "Cross Promotion", "Play it today"},
      {"A|b|c", "A", "b|c"},
  };
  // The text splits at its first bar. Without a bar, or with an empty part before it, the title
  // falls back to "Cross Promotion". For example, "A|b|c" gives "A" and "b|c".
  for (const auto& c : cases) {
    auto [title, message] = LumoPromotion::alertTextsOf(c.text);
    EXPECT_EQ(title, c.title) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
}

TEST_F(PromotionTest, MessagePromotionAsksAndYesJoinsOnceAndOpensTheDownloadPage) {
  // The entry's fields: type, promotion code, alert text and download address. The join below
  // sends promotionindex 7 and opens that address.
  promotions_.byGame["1024"] = {"MSG", "7", "Drum Star|Play it today", "http://127.0.0.1/drumstar"};
  // The width and height become the module's viewRect, (0, 0, 280, 360).
  ASSERT_EQ(module_->getPromotionListWithParam_width_height_enableCloseWhileLoading(nullptr, 280, 360, false), 0);
  waitForReplies(1);
  // The module writes the manager's game code.
  ASSERT_EQ(seen("crosspromotion_list"), 1u);
  EXPECT_EQ(fake_.service().requestsOfType("crosspromotion_list")[0].field("gameindex"), "1024");
  EXPECT_TRUE(module_->promotionInfo().isExist());
  EXPECT_EQ(module_->viewRect(), ui::Rect(0, 0, 280, 360));
  ASSERT_TRUE(module_->alert());
  EXPECT_EQ(module_->alert()->title(), "Drum Star");
  EXPECT_EQ(module_->alert()->message(), "Play it today");

  // Answering "Yes" sends exactly one join, and then the download page is opened once.
  ASSERT_TRUE(ui::testkit::answerAlert("Yes"));
  waitForReplies(1);
  const auto joins = fake_.service().requestsOfType("crosspromotion_join_try");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].field("promotionindex"), "7");
  EXPECT_EQ(device::openedURLs(), std::vector<std::string>{"http://127.0.0.1/drumstar"});
}

TEST_F(PromotionTest, NoSendsNothingAndADownloadAddressThatIsNoWebAddressIsNotOpened) {
  promotions_.byGame["1024"] = {"MSG", "7", "Play it today", "file:///etc/passwd"};
  module_->getPromotionListWithParam_width_height_enableCloseWhileLoading(nullptr, 280, 360, false);
  waitForReplies(1);
  ASSERT_TRUE(module_->alert());
  EXPECT_EQ(module_->alert()->title(), "Cross Promotion");
  ASSERT_TRUE(ui::testkit::answerAlert("No"));
  // Runs the loop for a while to show that "No" sends no join at all.
  foundation::RunLoop::main().runFor(0.5);
  EXPECT_EQ(seen("crosspromotion_join_try"), 0u);

  // Even a join started directly gets its reply, yet the file: address is not opened.
  EXPECT_EQ(module_->joinPromotion(nullptr), 0);
  waitForReplies(1);
  EXPECT_TRUE(device::openedURLs().empty());
}

TEST_F(PromotionTest, AListForAnotherGameClearsExistOnly) {
  promotions_.byGame["1024"] = {"URL", "7", "http://127.0.0.1/promo", "http://127.0.0.1/drumstar"};
  module_->getPromotionListWithParam_width_height_enableCloseWhileLoading(nullptr, 280, 360, false);
  waitForReplies(1);
  ASSERT_TRUE(module_->promotionInfo().isExist());
  EXPECT_FALSE(module_->alert());  // a URL promotion asks nothing

  promotions_.byGame["1024"] = {"MSG", "9", "Other|text", "http://127.0.0.1/other"};
  // The second list is answered as game 2048, so it only clears isExist. The earlier code, type
  // and info stay, and no alert appears.
  promotions_.answerAsGame = "2048";
  module_->getPromotionListWithParam_width_height_enableCloseWhileLoading(nullptr, 280, 360, false);
  waitForReplies(1);
  EXPECT_FALSE(module_->promotionInfo().isExist());
  EXPECT_EQ(module_->promotionInfo().promotionCode, "7");
  EXPECT_EQ(module_->promotionInfo().type(), 2);
  EXPECT_EQ(module_->promotionInfo().info, "http://127.0.0.1/promo");
  EXPECT_FALSE(module_->alert());
}

TEST_F(PromotionTest, RewardCheckConfirmsAJoinIndexAtOnce) {
  const struct {
    const char* joinIndex;
    size_t confirmations;
  } cases[] = {{"17", 1}, {"0", 0}, {"", 0}, {"x", 0}};
  // The service keeps every request, so the expected count grows from row to row.
  size_t before = 0;
  for (const auto& c : cases) {
    promotions_.rewards["1024"] = {"100 coins", c.joinIndex};
    ASSERT_EQ(module_->getPromotionReward(nullptr), 0);
    waitForReplies(c.confirmations ? 2 : 1);
    const auto received = fake_.service().requestsOfType("crosspromotion_reward_recv");
    ASSERT_EQ(received.size(), before + c.confirmations) << c.joinIndex;
    if (c.confirmations) {
      EXPECT_EQ(received.back().field("promotionjoinidx"), "17");
    } else {
      EXPECT_EQ(module_->promotionInfo().joinCode, "0") << c.joinIndex;
      EXPECT_EQ(module_->promotionRewardReceived(nullptr), -4);
    }
    before = received.size();
  }
  char buffer[32];
  // A null buffer gives 10, one more than the nine characters of "100 coins", and the call with a
  // large enough buffer returns 0 and copies the text.
  EXPECT_EQ(LumoGetPromotionReward(module_, nullptr, 0), 10);
  EXPECT_EQ(LumoGetPromotionReward(module_, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "100 coins");
}

TEST_F(PromotionTest, PageLoadsInTheWebViewAndTellsShowingAndHiding) {
  fake_.service().setPage("/promo", "<html><head><title>Drum Star</title></head><body>Play</body></html>",
                          "text/html");
  promotions_.byGame["1024"] = {"URL", "7", fake_.url("/promo"), "http://127.0.0.1/drumstar"};
  // 0x2000 is fired on showing and 0x2001 on hiding, both through recordEvent.
  module_->setLumoEvent_callback_param(0x2000, recordEvent, nullptr);
  module_->setLumoEvent_callback_param(0x2001, recordEvent, nullptr);
  // The last argument, enableCloseWhileLoading, is true here, unlike in the other tests.
  module_->getPromotionListWithParam_width_height_enableCloseWhileLoading(nullptr, 280, 200, true);
  waitForReplies(1);

  auto page = lumo::LumoPromotionView::create(module_->viewRect(), module_);
  module_->setView(page);
  ui::Window::shared().rootView()->addSubview(page);
  // Showing fires only 0x2000 before the page loads.
  page->show(nullptr);
  EXPECT_EQ(events.codes, std::vector<int32_t>{0x2000});
  foundation::RunLoop::main().runUntil([&] { return !page->webView()->isLoading(); }, 10, 1.0 / 60);
  EXPECT_EQ(page->webView()->requestedURLs(), std::vector<std::string>{fake_.url("/promo")});
  // The title label takes the page's HTML title.
  EXPECT_EQ(page->titleLabel()->text(), "Drum Star");
  EXPECT_TRUE(page->webView()->isUserInteractionEnabled());

  module_->userTouchEnded();  // a touch on the page joins and closes it
  EXPECT_EQ(events.codes, (std::vector<int32_t>{0x2000, 0x2001}));
  EXPECT_TRUE(page->isHidden());
  waitForReplies(1);
  // The join sent on the touch gets its own reply.
  EXPECT_EQ(seen("crosspromotion_join_try"), 1u);
}

}  // namespace
