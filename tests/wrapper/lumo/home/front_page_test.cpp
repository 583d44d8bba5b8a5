// The Home tab's front page against the fake service: its sections for each login state, the two
// kinds of news through their states, the news link rule, the login button, the terms page and
// the logout overlay with its 30-second end.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "platform/device/profile.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/settings.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/text_view.h"
#include "support/busy_workers.h"
#include "support/loopback_server.h"
#include "tools/lumofake/pictures.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/home/AgreementViewController.h"
#include "wrapper/lumo/home/GameWebTabController.h"
#include "wrapper/lumo/home/LumoWebViewController.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/lumo/home/MoreNewsPageTableController.h"
#include "wrapper/lumo/model/LumoAvatarConnection.h"
#include "wrapper/lumo/home/home_tab_kit.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/application_version.h"
#include "wrapper/utilities/country_information.h"
#include "wrapper/utilities/widgets.h"
#include "wrapper/lumo/screen_test_kit.h"

using namespace lumo;

namespace {

// Fixture for the Home tab's front page: its helpers call the controller's data source and
// delegate methods directly with index paths, so each check reads exactly what the controller
// answers for that section and row, without scrolling or touching the table view.
class FrontPageTest : public lumo_testing::HomeTabTest {
 protected:
  ui::TableView& table() { return *front().tableView(); }
  // Asks the controller itself for the cell at that path; callers keep the returned shared_ptr
  // alive while they search its subviews.
  std::shared_ptr<ui::TableViewCell> cell(int section, int row) {
    return front().tableView_cellForRowAtIndexPath(table(), ui::IndexPath{section, row});
  }
  // The expectations below show the labels of one cell joined by a vertical bar, as in "News
  // 1|Orvane News".
  static std::string textsOf(ui::View* root) { return lumo_testing::labelTexts(root); }
  // Stands in for a tap: the selection method runs at once, so any push or opened page can be
  // checked on the next line.
  void tapRow(int section, int row) { front().tableView_didSelectRowAtIndexPath(table(), ui::IndexPath{section, row}); }
  // Changes only the shared user record, so the fake service sees no login request and no avatar
  // download is started.
  void logInLocally(const std::string& name) {
    auto me = LumoUserMe::me();
    me->setLogin(true);
    me->setUsername(name);
  }
  // One setting changed, the others (the fake's address among them) kept.
  static void setSetting(const std::string& key, const std::string& value) {
    // overrideForTests takes a whole dictionary, so starting from all() lets two calls in one test
    // build on each other, as the member site and Game tab addresses do further down.
    foundation::Dictionary values = foundation::Settings::shared().all();
    values[key] = foundation::Value(value);
    foundation::Settings::overrideForTests(values);
  }
};

// Each case sets one login state and checks the four sections: the user row with its header, the
// service news picture, the feed rows and the band at the bottom with contact text and logout
// button. The logged-in band is 60 taller (177 against 117) because of the logout button, and its
// contact text moves down by the same 60 (72 against 12).
TEST_F(FrontPageTest, SectionsForLoggedOutTemporaryAndLoggedIn) {
  struct Case {
    const char* state;
    int myRows;
    float myHeader, myRowHeight, bandHeight;
    bool loginButton, logoutButton;
    float contactY;
  } cases[] = {
      {"logged out", 1, 25, 75, 117, true, false, 12},
      {"temporary", 0, 0, 0, 117, false, false, 12},
      {"logged in", 1, 25, 75, 177, false, true, 72},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    auto me = LumoUserMe::me();
    // Resetting the record and the temporary user first keeps each case from inheriting the
    // previous case's login.
    me->reset();
    manager().removeTempUser();
    if (std::string(c.state) == "temporary") {
      // The temporary state is the temporary id and name stored under the manager's keys together
      // with a local login under that same name; the expectations show it hides the user row and
      // its header.
      utilities::ApplicationSetting::processStore()->setAttribute_value(LumoManager::kTempUserUniqueIdKey, std::string("9001"));
      utilities::ApplicationSetting::processStore()->setAttribute_value(LumoManager::kTempUserUsernameKey, std::string("Guest9001"));
      logInLocally("Guest9001");
    } else if (std::string(c.state) == "logged in") {
      logInLocally("Bo");
    }
    // The controller reads the login state when it reloads, so without this the counts below would
    // still describe the previous case.
    front().reloadTable();
    EXPECT_EQ(front().numberOfSectionsInTableView(table()), 4);
    EXPECT_EQ(front().tableView_numberOfRowsInSection(table(), 0), c.myRows);
    EXPECT_EQ(front().tableView_numberOfRowsInSection(table(), 1), 1);
    EXPECT_EQ(front().tableView_numberOfRowsInSection(table(), 3), 1);
    EXPECT_EQ(front().tableView_heightForHeaderInSection(table(), 0), c.myHeader);
    // A header view is only expected when its height is above zero, so the temporary case must
    // return none.
    EXPECT_EQ(front().tableView_viewForHeaderInSection(table(), 0) != nullptr, c.myHeader > 0);
    EXPECT_EQ(front().tableView_heightForHeaderInSection(table(), 3), 0.f);
    EXPECT_EQ(front().tableView_heightForRowAtIndexPath(table(), {0, 0}), c.myRowHeight);
    EXPECT_EQ(front().tableView_heightForRowAtIndexPath(table(), {1, 0}), 88.f);
    EXPECT_EQ(front().tableView_heightForRowAtIndexPath(table(), {2, 0}), 43.f);
    EXPECT_EQ(front().tableView_heightForRowAtIndexPath(table(), {3, 0}), c.bandHeight);
    if (c.myRows) {
      auto my = cell(0, 0);
      EXPECT_EQ(ui::testkit::findViewWithText("Login / Join", my.get()) != nullptr, c.loginButton);
      if (!c.loginButton) {
        EXPECT_EQ(front().usernameLabel()->text(), "Bo");
      }
    }
    auto band = cell(3, 0);
    // Only the logged-in band holds a button titled Logout; the other two states build the band
    // without it.
    EXPECT_EQ(ui::testkit::findViewWithText("Logout", band.get()) != nullptr, c.logoutButton);
    auto* contact = ui::testkit::findView<ui::TextView>(band.get());
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->frame().origin.y, c.contactY);
    // The contact line is built from the LumoSupportEmail setting, so a change to that setting
    // changes the text here.
    EXPECT_EQ(contact->text(), "Any questions?\nEmail: " + foundation::Settings::shared().string("LumoSupportEmail"));
    // The band's last subview sits 60 below the contact text; logged in, that gives 72 + 60 = 132.
    EXPECT_EQ(contact->superview()->subviews().back()->frame().origin.y, c.contactY + 60);  // the band
  }
}

// With no comment the name takes the full 74-high row at 18 points and the comment label has no
// height; a comment of three or more lines of 10-point text shrinks the name to 12 points at y 9
// with the comment from y 26; a short comment gives 16 points, the name at y 18 and the comment at
// y 42.
TEST_F(FrontPageTest, MyRowLaysTheNameOutByTheComment) {
  logInLocally("Bo");
  front().setUsername(std::string("Bo"));
  front().setComment(std::string());
  EXPECT_EQ(front().usernameLabel()->font(), (ui::Font{"Helvetica", 18}));
  EXPECT_EQ(front().usernameLabel()->frame(), ui::Rect(77, 0, 216, 74));
  EXPECT_EQ(front().commentLabel()->frame(), ui::Rect(69, 0, 224, 0));
  // Three lines of the system font 10 measure 38 or more: the small name at the top.
  const std::string threeLines = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                                 "fifteen sixteen seventeen eighteen nineteen twenty twenty-one twenty-two";
  // Measured at the comment label's width of 224, so h is the height the controller itself
  // computes for the comment label.
  const float h = ui::sizeWithFont(threeLines, ui::Font::systemFontOfSize(10), ui::Size(224, 0)).height;
  ASSERT_GE(h, 38);
  front().setComment(threeLines);
  EXPECT_EQ(front().usernameLabel()->font(), (ui::Font{"Helvetica", 12}));
  EXPECT_EQ(front().usernameLabel()->frame().origin, ui::Point(69, 9));
  EXPECT_EQ(front().commentLabel()->frame(), ui::Rect(69, 26, 224, h));
  front().setComment(std::string("fine"));
  EXPECT_EQ(front().usernameLabel()->font(), (ui::Font{"Helvetica", 16}));
  EXPECT_EQ(front().usernameLabel()->frame().origin.y, 18);
  EXPECT_EQ(front().commentLabel()->frame().origin.y, 42);
}

TEST_F(FrontPageTest, ServiceNewsFetchLoadFailAndRefetch) {
  // The news request answers 503, so the first fetch ends in the failed state.
  fake_.service().setFault("lumo_news", lumofake::Fault::Status503);
  // Making the page starts the news fetch, which is why the status row already spins on the next
  // line.
  front();
  // fetching: the status row spins
  EXPECT_TRUE(front().isNewsImageConnecting());
  EXPECT_EQ(textsOf(cell(1, 0).get()), "Receiving data...");
  // The tap lands while the fetch is running; the later count of one news request shows it started
  // nothing.
  tapRow(1, 0);  // a tap while fetching asks nothing more
  ASSERT_TRUE(newsSettled());
  EXPECT_EQ(sent("lumo_news").size(), 1u);
  // failed: the refresh text, nothing kept
  EXPECT_FALSE(front().newsImage());
  EXPECT_EQ(textsOf(cell(1, 0).get()), "Sorry, cannot load image...\nPlease refresh.");
  // a tap fetches again from the start
  fake_.service().clearFaults();
  tapRow(1, 0);
  EXPECT_TRUE(front().isNewsImageConnecting());
  ASSERT_TRUE(newsSettled());
  EXPECT_EQ(sent("lumo_news").size(), 2u);
  ASSERT_TRUE(front().newsImage());
  // 320 by 88 matches the news row's height of 88 checked in the sections test.
  EXPECT_EQ(front().newsImage()->size(), ui::Size(320, 88));
  EXPECT_EQ(front().newsLinkUrl(), world().newsLinkUrl);
  EXPECT_TRUE(ui::testkit::findView<ui::ImageView>(cell(1, 0)->contentView().get()));
  // loaded: a tap opens the page and fetches nothing
  tapRow(1, 0);
  // Each opened page is recorded as its screen title, a space, then the address.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "Lumo News " + world().newsLinkUrl);
  // Still two requests: once a picture is kept, a tap only opens the link.
  EXPECT_EQ(sent("lumo_news").size(), 2u);
}

// A news picture sent far larger than it is drawn is decoded on a background worker and kept at the
// row's size; the row says "Receiving data..." until it has been decoded.
TEST_F(FrontPageTest, ALargeNewsPictureIsDecodedOffTheMainThreadAtTheRowsSize) {
  // A 4096-square picture is far larger than the row that draws it, so it has to be decoded and
  // scaled down.
  fake_.service().setPage("/news/banner.png", lumofake::pngPicture(4096, 4096, 0x8A1C1C), "image/png");
  {
    // BusyWorkers keeps every background worker occupied, so the decode job can only wait in the
    // queue until release() is called.
    testing_support::BusyWorkers busy;
    ASSERT_TRUE(busy.started);
    front();
    // More pending jobs than busy workers, once the picture has been requested, means the decode
    // job is queued behind them.
    ASSERT_TRUE(waitFor([&] {
      bool asked = false;
      for (const auto& r : fake_.service().requests()) asked = asked || r.path == "/news/banner.png";
      return asked && foundation::background::pending() > size_t(testing_support::BusyWorkers::kWorkers);
    }));
    // Half a second of main-thread time passes while the decode is blocked, and the row must still
    // show the connecting text.
    advance(0.5);
    EXPECT_TRUE(front().isNewsImageConnecting());
    EXPECT_FALSE(front().newsImage());
    EXPECT_EQ(textsOf(cell(1, 0).get()), "Receiving data...");
    // Releasing the workers lets the queued decode run; the scope's end then finishes with the
    // busy workers before the wait below.
    busy.release();
  }
  ASSERT_TRUE(newsSettled());
  ASSERT_TRUE(front().newsImage());
  // The kept picture is square at kNewsImageSide whatever the size sent, here 4096.
  EXPECT_EQ(front().newsImage()->size(),
            ui::Size(HomeFrontPageTableController::kNewsImageSide, HomeFrontPageTableController::kNewsImageSide));
  EXPECT_TRUE(ui::testkit::findView<ui::ImageView>(cell(1, 0)->contentView().get()));
}

// Three ways the news picture fails: the picture address answers 404, it answers with HTML, or the
// picture address is not a web address; each ends in the refresh text.
TEST_F(FrontPageTest, ServiceNewsPictureThatDoesNotComeOrIsNoPicture) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"picture missing", [this] { fake_.service().setFault("/news/banner.png", lumofake::Fault::Status404); }},
      {"not a picture",
       [this] { fake_.service().setPage("/news/banner.png", "<html>no</html>", "text/html"); }},
      {"address not on the web", [this] { world().newsImageUrl = "file:///etc/passwd"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    // A fresh page per case starts its own fetch, so the state of one case's page cannot decide
    // the next case.
    auto page = HomeFrontPageTableController::create(mainModule());
    home().setViewControllers({page});
    ASSERT_TRUE(waitFor([&] { return !page->isNewsImageConnecting(); }));
    EXPECT_FALSE(page->newsImage());
    EXPECT_EQ(textsOf(page->tableView_cellForRowAtIndexPath(*page->tableView(), {1, 0}).get()),
              "Sorry, cannot load image...\nPlease refresh.");
    // showLumoNews with no picture kept starts the fetch again from the beginning, just as a tap
    // on the failed row does.
    page->showLumoNews();
    EXPECT_TRUE(page->isNewsImageConnecting());  // a tap starts over
    // Waiting here keeps this case's refetch from overlapping the next case's page.
    ASSERT_TRUE(waitFor([&] { return !page->isNewsImageConnecting(); }));
  }
  // No request path contains the non-web address, so that address was never sent to the service.
  for (const auto& r : fake_.service().requests()) EXPECT_EQ(r.path.find("passwd"), std::string::npos);
}

// Feed rows by item count: no items give one row with "There are no news.", two or three items
// give a row each, and four or more give three item rows plus "More...", for example nine items
// giving four rows.
TEST_F(FrontPageTest, FeedRowsByItemCount) {
  struct Case {
    int items, rows;
    const char* first;
    bool more;
  } cases[] = {{0, 1, "There are no news.", false},
               {2, 2, "News 1|Orvane News", false},
               {3, 3, "News 1|Orvane News", false},
               {4, 4, "News 1|Orvane News", true},
               {9, 4, "News 1|Orvane News", true}};
  // The first page's fetch is settled here so it does not mix with the counts each case takes.
  home();
  ASSERT_TRUE(newsSettled());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    world().newsItems = c.items;
    // Baseline of portal requests before this case's page makes its own.
    const size_t portals = sent("portal_rss").size();
    auto page = HomeFrontPageTableController::create(mainModule());
    home().setViewControllers({page});
    ASSERT_TRUE(waitFor([&] { return !page->isRssConnecting(); }));
    ASSERT_TRUE(page->rssItems());
    EXPECT_EQ(page->rssItems()->size(), size_t(c.items));
    auto& t = *page->tableView();
    EXPECT_EQ(page->tableView_numberOfRowsInSection(t, 2), c.rows);
    EXPECT_EQ(textsOf(page->tableView_cellForRowAtIndexPath(t, {2, 0}).get()), c.first);
    EXPECT_EQ(textsOf(page->tableView_cellForRowAtIndexPath(t, {2, c.rows - 1}).get()) == "More...", c.more);
    if (c.items == 0) {
      // With no items the row opens nothing, and the count shows only the new page's own portal
      // request, not one more for the tap.
      page->showOrvaneNews(0);  // "There are no news." does nothing
      EXPECT_EQ(home().viewControllers().size(), 1u);
      EXPECT_EQ(sent("portal_rss").size(), portals + 1);
    }
  }
}

// A feed's titles show a line each: titles of 300,000 combining accents (which never fill a line,
// and once held the page for a second) come cut to the length of a name, at a character boundary.
TEST_F(FrontPageTest, FeedTitlesOfEndlessAccentsAreCutBeforeTheirRowShowsThem) {
  // 300,000 copies of a two-byte sequence follow the "a", giving a title of 600,001 bytes.
  std::string marks = "a";
  for (int i = 0; i < 300000; ++i) marks += "\xCC\x81";
  // Cutting at byte 255 lands just after a whole two-byte sequence, since the single "a" comes
  // first.
  const std::string cut = marks.substr(0, 255);  // "a" and 127 whole accents
  home();
  ASSERT_TRUE(newsSettled());
  // The channel title and the item title both carry the long text, so both labels of the row are
  // checked to be cut.
  fake_.service().setPage("/news/feed.rss",
                          "<rss><channel><title>" + marks + "</title><item><title>" + marks +
                              "</title><link>http://example.org/1</link></item></channel></rss>",
                          "application/rss+xml");
  auto page = HomeFrontPageTableController::create(mainModule());
  home().setViewControllers({page});
  ASSERT_TRUE(waitFor([&] { return !page->isRssConnecting(); }));
  ASSERT_TRUE(page->rssItems());
  ASSERT_EQ(page->rssItems()->size(), 1u);
  EXPECT_EQ(page->rssItems()->front().at("title"), cut);
  // The row shows the item title and the feed's title, each cut to the same 255 bytes.
  EXPECT_EQ(textsOf(page->tableView_cellForRowAtIndexPath(*page->tableView(), {2, 0}).get()), cut + "|" + cut);
}

// Each failure ends with no items kept and the refresh text; feedGets counts how far the fetch
// got: a refused portal or a non-web feed address never GETs the feed, while a missing or untitled
// feed is fetched once.
TEST_F(FrontPageTest, FeedFailuresAndTheirRefetch) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    size_t feedGets;
  } cases[] = {
      {"portal refused", [this] { fake_.service().setFault("portal_rss", lumofake::Fault::Status503); }, 0},
      {"feed missing", [this] { fake_.service().setFault("/news/feed.rss", lumofake::Fault::Status404); }, 1},
      {"feed without a title",
       [this] {
         fake_.service().setPage("/news/feed.rss", "<rss><channel><item><title>A</title></item></channel></rss>",
                                   "application/rss+xml");
       },
       1},
      {"feed address not on the web", [this] { world().feedUrl = "file:///etc/passwd"; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Faults set by the previous case are cleared so each case fails only in its own way.
    fake_.service().clearFaults();
    c.arrange();
    const size_t before = fake_.service().requestCount();
    auto page = HomeFrontPageTableController::create(mainModule());
    home().setViewControllers({page});
    // Both fetches must end, so a still-running news fetch cannot add requests after the count
    // below is taken.
    ASSERT_TRUE(waitFor([&] { return !page->isRssConnecting() && !page->isNewsImageConnecting(); }));
    EXPECT_FALSE(page->rssItems());
    EXPECT_EQ(textsOf(page->tableView_cellForRowAtIndexPath(*page->tableView(), {2, 0}).get()),
              "Sorry, cannot load posts... Please refresh.");
    size_t gets = 0;
    const auto all = fake_.service().requests();
    // Only GET requests since this case's start whose path contains "feed" are counted.
    for (size_t i = before; i < all.size(); ++i) gets += all[i].method == "GET" && all[i].path.find("feed") != std::string::npos;
    EXPECT_EQ(gets, c.feedGets);
    // a tap on the failed row fetches again
    const size_t portals = sent("portal_rss").size();
    // A tap on the failed feed row starts the feed fetch again; the second tap, while it runs, is
    // ignored, so the portal count rises by only one.
    page->showOrvaneNews(0);
    EXPECT_TRUE(page->isRssConnecting());
    page->showOrvaneNews(0);  // while fetching: nothing more
    ASSERT_TRUE(waitFor([&] { return !page->isRssConnecting(); }));
    EXPECT_EQ(sent("portal_rss").size(), portals + 1);
  }
}

// A feed without a title is not shown, and its items are freed on a worker, as the items a page
// keeps are once it lets go: freeing hundreds of thousands of them would hold the main thread.
TEST_F(FrontPageTest, AFeedWithoutATitleLeavesItsItemsToAWorker) {
  home();
  ASSERT_TRUE(newsSettled());
  // The items the page shows now; the untitled feed below must not replace them.
  const RSSConnection::SharedItems shown = front().rssItems();
  ASSERT_TRUE(shown);
  const size_t jobs = foundation::background::pending();
  // Feeding the result method directly with 1000 items and no title avoids the network and tests
  // the discard path alone.
  front().ResultOfRSSFeed_title(RSSConnection::Items(1000, RSSConnection::Item{{"title", "News"}}), std::nullopt);
  // Exactly one job is added to the background queue, in which the unshown items are freed.
  EXPECT_EQ(foundation::background::pending(), jobs + 1);
  // The page keeps the same shared items object it showed before.
  EXPECT_EQ(front().rssItems(), shown);
}

TEST_F(FrontPageTest, NewsRowsOpenTheirPagesAndMoreOpensTheList) {
  front();
  ASSERT_TRUE(newsSettled());
  // Row 1 of the feed section is the second item, so its link ends in /news/2.
  tapRow(2, 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "Orvane News " + fake_.baseURL() + "/news/2");
  // The back button titled "Back" is set before the push, so the opened page shows it.
  EXPECT_EQ(front().navigationItem()->backBarButtonItem()->title(), "Back");
  home().popToRootViewControllerAnimated(false);
  // Row 3 is "More..." because the fake's feed has more than three items; the list then shows all
  // five.
  tapRow(2, 3);
  auto list = std::dynamic_pointer_cast<MoreNewsPageTableController>(home().topViewController());
  ASSERT_TRUE(list);
  auto& t = *list->tableView();
  EXPECT_EQ(list->tableView_numberOfRowsInSection(t, 0), 5);
  EXPECT_EQ(list->title(), "Orvane News");
  EXPECT_EQ(textsOf(list->tableView_cellForRowAtIndexPath(t, {0, 4}).get()), "News 5|Orvane News");
  list->tableView_didSelectRowAtIndexPath(t, {0, 4});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "Orvane News " + fake_.baseURL() + "/news/5");
}

TEST_F(FrontPageTest, NewsListShowsNoTitleAndOpensOnlyWebLinks) {
  // The three items lack a title, carry a javascript link, and lack a link, in that order.
  RSSConnection::Items items = {{{"link", "http://example.org/a"}},
                                {{"title", "B"}, {"link", "javascript:alert(1)"}},
                                {{"title", "C"}}};
  auto list = MoreNewsPageTableController::create(mainModule(), std::string("http://example.org/feed"),
                                                  RSSConnection::share(items), std::string("Feed"));
  home().pushViewController_animated(list, false);
  auto& t = *list->tableView();
  // An item without a title shows "No title" beside the feed's title.
  EXPECT_EQ(textsOf(list->tableView_cellForRowAtIndexPath(t, {0, 0}).get()), "No title|Feed");
  list->tableView_didSelectRowAtIndexPath(t, {0, 0});
  list->tableView_didSelectRowAtIndexPath(t, {0, 1});  // not a web address
  list->tableView_didSelectRowAtIndexPath(t, {0, 2});  // no link
  // Of the three taps only the item with a web address opens a page.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "Orvane News http://example.org/a");
  // With no items and no feed title the list still has one row, with "No title" and no second
  // label.
  auto empty = MoreNewsPageTableController::create(mainModule(), std::nullopt, RSSConnection::share({}), std::nullopt);
  EXPECT_EQ(empty->tableView_numberOfRowsInSection(*empty->tableView(), 0), 1);
  EXPECT_EQ(textsOf(empty->tableView_cellForRowAtIndexPath(*empty->tableView(), {0, 0}).get()), "No title");
}

// newsLinkFor changes a link only on the tablet. A feed under the feed prefix ending in ".xml"
// with a link under the blog prefix becomes the mobile post view, taking the blog id and post
// number from the link: ".../orvane/220123" becomes "PostView.nhn?blogId=orvane&logNo=220123". A
// feed and link both under the global prefix get "?isMobile=true". Every other pair, and every
// phone link, is returned unchanged.
TEST(NewsLinkTest, RewritesForTheTabletOnly) {
  const NewsLinkPrefixes p{"http://feeds.blog.test/", "http://blog.test/orvane/", "http://m.blog.test/PostView.nhn",
                           "http://global.test/blog/"};
  struct Case {
    const char *feed, *link, *phone, *tablet;
  } cases[] = {
      {"http://feeds.blog.test/orvane.xml", "http://blog.test/orvane/220123", "http://blog.test/orvane/220123",
       "http://m.blog.test/PostView.nhn?blogId=orvane&logNo=220123"},
      // no ".xml" after the feed prefix, or a link of another blog: unchanged
      {"http://feeds.blog.test/orvane", "http://blog.test/orvane/7", "http://blog.test/orvane/7", "http://blog.test/orvane/7"},
      {"http://feeds.blog.test/orvane.xml", "http://other.test/7", "http://other.test/7", "http://other.test/7"},
      // the global blog: a mobile page
      {"http://global.test/blog/rss", "http://global.test/blog/post/3", "http://global.test/blog/post/3",
       "http://global.test/blog/post/3?isMobile=true"},
      {"http://global.test/blog/rss", "http://other.test/3", "http://other.test/3", "http://other.test/3"},
      {"http://elsewhere.test/rss", "http://global.test/blog/post/3", "http://global.test/blog/post/3",
       "http://global.test/blog/post/3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(newsLinkFor(c.link, c.feed, false, p), c.phone);
    EXPECT_EQ(newsLinkFor(c.link, c.feed, true, p), c.tablet);
  }
  // empty settings match nothing
  EXPECT_EQ(newsLinkFor("http://a.test/1", "http://a.test/x.xml", true, NewsLinkPrefixes{}), "http://a.test/1");
}

TEST_F(FrontPageTest, TabletOpensTheRewrittenLinkOfTheFeed) {
  // The saved profile is restored before the assertions, so a failure cannot leave later tests on
  // the tablet model.
  const auto saved = device::DeviceProfile::current();
  auto tablet = saved;
  tablet.model = "iPad";
  device::DeviceProfile::setCurrent(tablet);
  // With the global prefix set to the fake's news path, both the fake's feed and its links fall
  // under it, so the tablet rule appends "?isMobile=true".
  setSetting("NewsGlobalBlogPrefix", fake_.baseURL() + "/news");
  front();
  ASSERT_TRUE(newsSettled());
  tapRow(2, 0);
  device::DeviceProfile::setCurrent(saved);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "Orvane News " + fake_.baseURL() + "/news/1?isMobile=true");
}

TEST_F(FrontPageTest, VersionLineShowsBothVersions) {
  // The expected line joins both versions with a hyphen; the process version is reset to nullptr
  // at the end so other tests do not see it.
  utilities::ApplicationVersion::setProcessVersion(utilities::ApplicationVersion::create());
  EXPECT_EQ(HomeFrontPageTableController::versionLine(), "Orvane Lumo v1.0.6-1.3.26");
  EXPECT_TRUE(ui::testkit::findViewWithText("Orvane Lumo v1.0.6-1.3.26", cell(3, 0).get()));
  utilities::ApplicationVersion::setProcessVersion(nullptr);
}

TEST_F(FrontPageTest, LoginButtonFollowsTheAccountWindow) {
  front();
  // The login button is made with the user row's cell, so the cell has to be built before
  // loginButton() returns it.
  cell(0, 0);
  utilities::ImageButton* button = front().loginButton();
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->isUserInteractionEnabled());
  // Pressing disables the button and asks the manager for the login screens, which leaves a
  // unified id set.
  front().onLoginPressed(*button);
  EXPECT_FALSE(button->isUserInteractionEnabled());
  EXPECT_TRUE(manager().unifiedId());  // the login screens were asked for
  auto& center = foundation::NotificationCenter::defaultCenter();
  // The two notifications turn the button on and off as the account window opens and closes.
  center.post("openLoginButton");
  EXPECT_TRUE(button->isUserInteractionEnabled());
  center.post("closeLoginButton");
  EXPECT_FALSE(button->isUserInteractionEnabled());
  // Posted again so the button ends enabled before the row tap is checked.
  center.post("openLoginButton");
  // a tap on the row itself while logged out does nothing
  tapRow(0, 0);
  EXPECT_EQ(home().viewControllers().size(), 1u);
}

TEST_F(FrontPageTest, LoggedInRowOpensMyPage) {
  logInLocally("Bo");
  tapRow(0, 0);
  EXPECT_TRUE(std::dynamic_pointer_cast<GamerInfoTableController>(home().topViewController()));
}

TEST_F(FrontPageTest, AvatarsThatArriveLaterReachTheTabsTopScreen) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  // A private avatar address is set so the login has a picture to download after the row is built.
  bo.privavatar = fake_.url("/avatars/private/bo_s.png");
  shownModule();
  // The row is built while logged out, so the avatar can only reach the page through the later
  // download.
  front().reloadTable();
  logIn("Bo", "secret");
  window().onLogin();
  auto me = LumoUserMe::me();
  // The login's download comes after the row was built: the front page on top gets the picture.
  ASSERT_TRUE(waitFor([&] { return me->privAvatar() && me->pubAvatar(); }));
  EXPECT_EQ(front().avatar(), me->privAvatar());
  // With My page on top a new public picture goes to its public avatar view.
  tapRow(0, 0);
  auto page = std::dynamic_pointer_cast<GamerInfoTableController>(home().topViewController());
  ASSERT_TRUE(page);
  // Loading the view creates the public avatar content the new picture must reach.
  page->view();
  me->setPubAvatarUrl(fake_.url("/avatars/public/owl_s.png"));
  page->reloadPublicAvatarContent(nullptr);
  // true asks for the public picture; its arrival must update the view of My page, now on top.
  ASSERT_TRUE(LumoAvatarConnection::downloadAvatar(me, true, 0, nullptr));
  ASSERT_TRUE(waitFor([&] { return me->pubAvatar() != nullptr; }));
  EXPECT_EQ(page->getPublicAvatarContent()->image(), me->pubAvatar());
}

TEST_F(FrontPageTest, TermsPageAddressErrorPanelAndRefresh) {
  setSetting("LumoMemberSiteURL", "https://member.test");
  // The first language code of the country information is the lang parameter of the terms address.
  const std::string lang = manager().countryInformation()->getLanguageCode(0).value_or("");
  ASSERT_FALSE(lang.empty());
  // The address is the member site, "/viewterms.ovn?lang=", the code, then "&height=367".
  EXPECT_EQ(AgreementViewController::termsAddress(), "https://member.test/viewterms.ovn?lang=" + lang + "&height=367");
  auto terms = AgreementViewController::create();
  EXPECT_EQ(terms->title(), "Terms & Conditions and Privacy Policy");
  ASSERT_FALSE(terms->agreementWebView()->requestedURLs().empty());
  EXPECT_EQ(terms->agreementWebView()->requestedURLs().back(), terms->urlString());
  struct Case {
    int code;
    bool panel;
  } cases[] = {{-1003, true}, {-1009, true}, {-1001, true}, {-1103, true}, {-999, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Refreshing before each error hides the panel and reloads, so each code starts from the shown
    // page.
    terms->onRefreshPressed(nullptr);
    foundation::URLError error;
    error.code = c.code;
    terms->webView_didFailLoadWithError(*terms->agreementWebView(), error);
    EXPECT_EQ(!terms->errorMsg()->isHidden(), c.panel);
    EXPECT_EQ(terms->agreementWebView()->isHidden(), c.panel);
  }
  foundation::URLError offline;
  offline.code = -1009;
  terms->webView_didFailLoadWithError(*terms->agreementWebView(), offline);
  const size_t loads = terms->agreementWebView()->requestedURLs().size();
  auto* refresh = ui::testkit::findView<utilities::ImageButton>(terms->errorMsg());
  ASSERT_TRUE(refresh);
  // The refresh button sits at y 115 inside the error panel.
  EXPECT_EQ(refresh->frame().origin.y, 115);
  // Refresh hides the panel and requests the terms address once more.
  terms->onRefreshPressed(refresh);
  EXPECT_TRUE(terms->errorMsg()->isHidden());
  EXPECT_EQ(terms->agreementWebView()->requestedURLs().size(), loads + 1);
}

// A terms page that does not come in time says that it could not be loaded, as the news pages do,
// instead of staying blank; the refresh button asks again.
TEST_F(FrontPageTest, TermsPageThatDoesNotComeInTimeSaysSo) {
  setSetting("LumoMemberSiteURL", fake_.baseURL());
  // NoAnswer leaves the request waiting, so only the page's own time limit ends it.
  fake_.service().setFault("/viewterms.ovn", lumofake::Fault::NoAnswer);
  auto terms = AgreementViewController::create();
  // Attaching the view to the window lets the load, the spinner and the saved pictures run as on
  // screen.
  ui::Window::shared().rootView()->addSubview(terms->view());
  EXPECT_TRUE(terms->errorMsg()->isHidden());
  // While it waits, the spinner turns over the white page.
  ASSERT_TRUE(waitFor([&] { return terms->progressView() && terms->progressView()->isAnimating(); }));
  lumo_test::savePortraitPicture(*terms->view(), "terms-page-loading.png");
  ASSERT_TRUE(waitFor([&] { return !terms->errorMsg()->isHidden(); }, 90));
  EXPECT_TRUE(terms->agreementWebView()->isHidden());
  EXPECT_EQ(textsOf(terms->errorMsg()), "Sorry, cannot load page...\nPlease refresh.");
  lumo_test::savePortraitPicture(*terms->view(), "terms-page-timed-out.png");
  // Faults are cleared before the refresh so that load succeeds and the page shows.
  fake_.service().clearFaults();
  auto* refresh = ui::testkit::findView<utilities::ImageButton>(terms->errorMsg());
  ASSERT_TRUE(refresh);
  ASSERT_TRUE(ui::testkit::tap(refresh));
  EXPECT_TRUE(terms->errorMsg()->isHidden());
  ASSERT_TRUE(waitFor([&] { return !terms->agreementWebView()->isLoading(); }));
  EXPECT_TRUE(terms->errorMsg()->isHidden());
  EXPECT_FALSE(terms->agreementWebView()->isHidden());
  terms->view()->removeFromSuperview();
}

// On the tablet a screen's view is made at the screen's size and then takes the popover's: the
// terms page's spinner, made with the view, stays centred in it and shows while the page loads.
TEST_F(FrontPageTest, OnTheTabletTheTermsPagesSpinnerShowsInTheMiddleOfThePage) {
  // useTabletProfile returns the profile in use, which is put back at the end.
  const device::DeviceProfile saved = ui::testkit::useTabletProfile();
  ui::Window::shared().reset();  // the window of the tablet's screen
  setSetting("LumoMemberSiteURL", fake_.baseURL());
  fake_.service().setFault("/viewterms.ovn", lumofake::Fault::NoAnswer);
  front();
  // Scrolling to the bottom and laying out builds the band's cell, where the terms button is
  // found.
  table().scrollRectToVisible_animated(ui::Rect(0, table().contentSize().height - 1, 1, 1), false);
  table().layoutSubviews();
  auto* termsButton = ui::testkit::findViewWithText("Terms & Conditions and Privacy Policy", table().superview());
  ASSERT_TRUE(termsButton);
  ASSERT_TRUE(ui::testkit::tap(termsButton));
  auto terms = std::dynamic_pointer_cast<AgreementViewController>(home().topViewController());
  ASSERT_TRUE(terms);
  // One second of time lets the push finish before the spinner is checked.
  advance(1);  // the push
  ASSERT_TRUE(waitFor([&] { return terms->progressView() && terms->progressView()->isAnimating(); }));
  const ui::View& page = *terms->view();
  // The page has taken the popover's width of 320 rather than the screen's.
  EXPECT_EQ(page.frame().size.width, 320);
  const ui::Rect spinner = terms->progressView()->frame();
  // The spinner stays a direct child of the page and its centre matches the page's centre on both
  // axes.
  EXPECT_EQ(terms->progressView()->superview(), &page);
  EXPECT_FLOAT_EQ(spinner.midX(), page.bounds().midX());
  EXPECT_FLOAT_EQ(spinner.midY(), page.bounds().midY());
  lumo_test::savePortraitPicture(page, "terms-page-loading-tablet.png");
  fake_.service().clearFaults();
  device::DeviceProfile::setCurrent(saved);
}

// A page refused as too long (its length beyond what a page may have) would leave the page screens
// blank with nothing said: the terms page, a news page and the Game tab page show their error
// panel, as for a page that does not come in time, and their refresh button loads the page again.
TEST_F(FrontPageTest, APageRefusedAsTooLongShowsTheErrorPanelAndRefreshLoadsIt) {
  testing_support::LoopbackServer server;
  std::atomic<int> asked = 0;
  // The first request gets only headers claiming a 5,000,000-byte body and a closed connection, so
  // that load is refused as too long; later requests get a short page.
  server.setDefaultHandler([&asked](const testing_support::RecordedRequest&) {
    testing_support::ScriptedReply reply;
    if (asked++ == 0) {
      reply.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000000\r\n\r\n";
      reply.close = true;
      return reply;
    }
    return testing_support::ScriptedReply::text("<title>Page</title><p>Drum on.</p>", 200, "text/html");
  });
  // Both settings point at the loopback server, so all three screens load from it.
  setSetting("LumoMemberSiteURL", server.url(""));
  setSetting("MoreGamesURL", server.url("/link/moregames/"));
  struct Screen {
    std::shared_ptr<ui::ViewController> controller;
    ui::WebView* page;
    ui::View* panel;
  };
  const struct {
    const char* name;
    std::function<Screen()> open;
    const char* picture;
  } cases[] = {
      {"terms page",
       [] {
         auto terms = AgreementViewController::create();
         return Screen{terms, terms->agreementWebView(), terms->errorMsg()};
       },
       "terms-page-too-long.png"},
      {"news page",
       [&] {
         auto news = LumoWebViewController::create(server.url("/news/1.html"), std::string("Orvane News"));
         // Loading the view creates the web view and error panel the Screen holds.
         news->view();
         return Screen{news, news->webView().get(), news->errorMsg().get()};
       },
       nullptr},
      {"Game tab page",
       [&] {
         auto tab = GameNavigationController::create(mainModule());
         auto screen = tab->rootViewController();
         // The Game tab's root screen owns the web view and panel, so its view is loaded before
         // they are read.
         screen->view();
         return Screen{tab, screen->mainWebView().get(), screen->errorMsgView().get()};
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter is reset so each screen's first request is the refused one.
    asked = 0;
    const Screen screen = c.open();
    ui::Window::shared().rootView()->addSubview(screen.controller->view());
    // The refused load must show the panel and hide the page.
    ASSERT_TRUE(waitFor([&] { return !screen.panel->isHidden() && screen.page->isHidden(); }));
    EXPECT_EQ(textsOf(screen.panel), "Sorry, cannot load page...\nPlease refresh.");
    if (c.picture) lumo_test::savePortraitPicture(*screen.controller->view(), c.picture);
    auto* refresh = ui::testkit::findView<utilities::ImageButton>(screen.panel);
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(ui::testkit::tap(refresh));
    // "Drum on." is the paragraph of the second reply, so seeing it means the refresh loaded the
    // short page.
    ASSERT_TRUE(waitFor([&] { return !screen.page->isLoading() && screen.page->pageText() == "Drum on."; }));
    EXPECT_TRUE(screen.panel->isHidden());
    EXPECT_FALSE(screen.page->isHidden());
    // Two requests: the refused one and the one the refresh made.
    EXPECT_EQ(asked, 2);
    screen.controller->view()->removeFromSuperview();
  }
}

// ---------------------------------------------------------------- logout

class LogoutTest : public FrontPageTest {
 protected:
  // Counts each LogOut_Finish post; the fixture is registered as the owner so TearDown can remove
  // it.
  void SetUp() override {
    FrontPageTest::SetUp();
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver("LogOut_Finish", [this](const foundation::Notification&) { ++finishes; }, this);
  }
  void TearDown() override {
    // Observers are removed before the base teardown so no later post reaches this fixture.
    foundation::NotificationCenter::defaultCenter().removeObserversFor(this);
    FrontPageTest::TearDown();
  }
  // The overlay counts as shown only while the tab's progress view exists and holds a current
  // view.
  bool overlayShown() { return home().progressView() && home().progressView()->currentView(); }
  int finishes = 0;
};

TEST_F(LogoutTest, LogoutFromTheFrontPageEndsWithWelcome) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  shownModule();
  logIn("Bo", "secret");
  window().onLogin();
  EXPECT_EQ(front().title(), "Home");
  front().reloadTable();
  auto band = cell(3, 0);
  auto* logout = ui::testkit::findView<utilities::ImageButton>(band.get());
  ASSERT_TRUE(logout);
  EXPECT_EQ(textsOf(logout), "Logout");
  // Pressing logout shows the overlay, turns off input on the window and schedules the time-out.
  front().onLogoutPressed(*logout);
  // begun: the overlay covers the main window
  EXPECT_TRUE(overlayShown());
  EXPECT_FALSE(window().isUserInteractionEnabled());
  EXPECT_TRUE(home().isLogoutTimeoutScheduled());
  // The logout ends when a finish has been posted and the record is logged out.
  ASSERT_TRUE(waitFor([&] { return finishes > 0 && !LumoUserMe::me()->isLogin(); }));
  // A tenth of a second lets work queued by the finish run before the counts are read.
  advance(0.1);
  EXPECT_EQ(sent("logout").size(), 1u);
  // The logout path may post the finish more than once; one to three posts are accepted.
  EXPECT_GE(finishes, 1);
  EXPECT_LE(finishes, 3);
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(window().isUserInteractionEnabled());
  EXPECT_FALSE(home().isLogoutTimeoutScheduled());
  EXPECT_EQ(front().title(), "Welcome");
  // The band is back to its logged-out height of 117.
  EXPECT_EQ(front().tableView_heightForRowAtIndexPath(table(), {3, 0}), 117.f);
}

// One, two or three finish posts each close the overlay, and 31 seconds later the user is still
// logged in, so the time-out was cancelled.
TEST_F(LogoutTest, OneToThreeFinishPostsEndTheOverlayWithoutATimeout) {
  shownModule();
  auto& center = foundation::NotificationCenter::defaultCenter();
  for (int count = 1; count <= 3; ++count) {
    SCOPED_TRACE(count);
    logInLocally("Bo");
    center.post("LogOut_Begin");
    EXPECT_TRUE(overlayShown());
    // Five seconds into the 30-second window, well before the time-out.
    advance(5);
    for (int k = 0; k < count; ++k) center.post("LogOut_Finish");
    EXPECT_FALSE(overlayShown());
    advance(31);
    EXPECT_TRUE(LumoUserMe::me()->isLogin());  // no time-out came
  }
}

TEST_F(LogoutTest, NoFinishWithinThirtySecondsEndsTheLogout) {
  shownModule();
  logInLocally("Bo");
  window().onLogin();
  foundation::NotificationCenter::defaultCenter().post("LogOut_Begin");
  EXPECT_TRUE(overlayShown());
  // At 29.9 seconds the overlay is still up and nothing has ended.
  advance(29.9);
  EXPECT_TRUE(overlayShown());
  EXPECT_TRUE(LumoUserMe::me()->isLogin());
  EXPECT_EQ(finishes, 0);
  // Another 0.2 seconds crosses 30, and the time-out runs.
  advance(0.2);
  // the record cleared, the manager's logout reached the window, which posted the finish
  EXPECT_FALSE(LumoUserMe::me()->isLogin());
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(front().title(), "Welcome");
  EXPECT_FALSE(home().isLogoutTimeoutScheduled());
}

TEST_F(FrontPageTest, ReinitialisingPutsUpANewFrontPage) {
  auto before = home().rootViewController();
  logInLocally("Bo");
  tapRow(0, 0);
  ASSERT_EQ(home().viewControllers().size(), 2u);
  // Reinitialising drops the pushed My page and replaces the root with a new front page.
  mainModule()->reInitializeView();
  ASSERT_EQ(home().viewControllers().size(), 1u);
  EXPECT_NE(home().rootViewController(), before);
  EXPECT_EQ(home().topViewController(), home().rootViewController());
}

}  // namespace

namespace {

// The hide animation in time steps: after 1.05 seconds the table has moved to y -365 while the tab
// is still mostly visible; after 0.55 more the table has faded out; after another 0.55 the window
// no longer holds the tab.
TEST_F(FrontPageTest, AnimatedHideHandsTheTabToTheWindow) {
  auto* nav = &home();
  auto& t = table();
  nav->hide();
  advance(1.05);
  EXPECT_EQ(t.frame().origin.y, -365);
  EXPECT_GT(nav->view()->alpha(), 0.5f);
  advance(0.55);
  EXPECT_EQ(t.alpha(), 0.f);
  advance(0.55);
  // the window let the tab go
  EXPECT_FALSE(window().homeController());
}

}  // namespace
