/*
 * Shows the news items handed over at construction as a one-section table; nothing here fetches or
 * refreshes them. newsItemCell builds a row once, or reuses one, and finds its labels again by
 * tag. The data source answers one placeholder row when there are no items. A tap turns the item's
 * link into an address with newsLinkFor and opens it as a web page. The LumoMain pointer is not
 * owned; without it, the shared manager decides whether the device is a tablet.
 */
#include "wrapper/lumo/home/MoreNewsPageTableController.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/home/HomeScreens.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/lumo/main/LumoMain.h"

namespace lumo {

namespace {
constexpr const char* kNewsCell = "Cell_ID_News";
// These tags find a reused cell's two labels again, so they must differ from each other.
constexpr int kTitleTag = 1, kFeedTitleTag = 2;

// The image view is sized to the picture, or to zero when the picture is missing.
std::shared_ptr<ui::ImageView> pictureAt(float x, float y, const std::shared_ptr<ui::Image>& picture) {
  return ui::ImageView::create(ui::Rect(ui::Point(x, y), picture ? picture->size() : ui::Size()), picture);
}
}  // namespace

std::shared_ptr<ui::TableViewCell> newsItemCell(ui::TableView* table, const RSSConnection::Item* item,
                                                const std::string& feedTitle) {
  // Without a table nothing is reused, and the new cell gets no reuse identifier.
  std::shared_ptr<ui::TableViewCell> cell = table ? table->dequeueReusableCellWithIdentifier(kNewsCell) : nullptr;
  if (!cell) {
    // The arrow, icon, labels and backgrounds are built only for a new cell; a reused cell only
    // has its two texts replaced below.
    cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, table ? kNewsCell : "");
    cell->setFrame(ui::Rect(0, 0, 320, 43));
    cell->contentView()->addSubview(pictureAt(301, 15, LumoImage::imageNamed(std::string("common_rightArrow.png"))));
    auto icon = LumoImage::imageNamed(std::string("rss_icon.png"));
    const float iconHeight = icon ? icon->size().height : 0;
    // The icon is centred vertically and cut to whole points: a 16-high icon gives (43 - 16) / 2 =
    // 13.5, placed at y 13.
    cell->contentView()->addSubview(pictureAt(10, float(int((43 - iconHeight) / 2)), icon));
    auto title = ui::Label::create(ui::Rect(34, 0, 260, 28));
    title->setFont(ui::Font{"Helvetica", 14});
    title->setTextColor(ui::Color{255, 255, 255, 255});
    title->setBackgroundColor(ui::kClearColor);
    title->setTag(kTitleTag);
    cell->contentView()->addSubview(title);
    auto feed = ui::Label::create(ui::Rect(33, 19, 260, 24));
    feed->setFont(ui::Font{"Helvetica", 10});
    feed->setTextColor(ui::Color{153, 153, 153, 255});
    feed->setBackgroundColor(ui::kClearColor);
    feed->setTag(kFeedTitleTag);
    cell->contentView()->addSubview(feed);
    auto selected = ui::View::create();
    selected->setBackgroundColor(ui::Color{0, 0, 0, 255});
    cell->setSelectedBackgroundView(selected);
    // The white title needs the tables' dark grey under it.
    auto background = ui::View::create();
    background->setBackgroundColor(ui::Color{31, 31, 31, 255});
    cell->setBackgroundView(background);
  }
  // With no item, a default iterator stands in; it is compared only when an item exists.
  const auto title = item ? item->find("title") : RSSConnection::Item::const_iterator();
  // The placeholder row and an item without a "title" entry both show "No title".
  if (auto* label = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(kTitleTag)))
    label->setText(item && title != item->end() ? title->second : homeText("No title"));
  // The feed label is set on every call, so a reused cell never keeps a previous feed's title.
  if (auto* label = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(kFeedTitleTag))) label->setText(feedTitle);
  return cell;
}

std::shared_ptr<MoreNewsPageTableController> MoreNewsPageTableController::create(
    LumoMain* main, std::optional<std::string> feedUrl, RSSConnection::SharedItems items,
    std::optional<std::string> title, ui::TableViewStyle style) {
  return std::make_shared<MoreNewsPageTableController>(main, std::move(feedUrl), std::move(items), std::move(title),
                                                       style);
}

MoreNewsPageTableController::MoreNewsPageTableController(LumoMain* main, std::optional<std::string> feedUrl,
                                                         RSSConnection::SharedItems items,
                                                         std::optional<std::string> title, ui::TableViewStyle style)
    : ui::TableViewController(style),
      lumoMain_(main),
      rssFeedurl_(std::move(feedUrl)),
      RSSitems_(std::move(items)),
      RSStitle_(std::move(title)) {}

void MoreNewsPageTableController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  initUI_MoreNewsPageTableController();
}

void MoreNewsPageTableController::viewDidUnload() {
  ui::TableViewController::viewDidUnload();
  uninitUI_MoreNewsPageTableController();
}

void MoreNewsPageTableController::initUI_MoreNewsPageTableController() {
  setTitle(homeText("Orvane News"));
  tableView()->setSeparatorColor(ui::Color{62, 62, 62, 255});
  tableView()->setBackgroundColor(ui::Color{31, 31, 31, 255});
}

void MoreNewsPageTableController::uninitUI_MoreNewsPageTableController() { setTitle(""); }

int MoreNewsPageTableController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  // A missing or empty list still answers one row, the "No title" placeholder: 0 items give 1 row,
  // and 3 items give 3.
  return !RSSitems_ || RSSitems_->empty() ? 1 : int(RSSitems_->size());
}

std::shared_ptr<ui::View> MoreNewsPageTableController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  return homeSectionHeader(homeText("Orvane News"));
}

std::shared_ptr<ui::TableViewCell> MoreNewsPageTableController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  // A row outside the list, including the placeholder row, gets the placeholder cell instead of an
  // out-of-range read.
  const bool has = RSSitems_ && path.row >= 0 && size_t(path.row) < RSSitems_->size();
  return newsItemCell(&table, has ? &(*RSSitems_)[size_t(path.row)] : nullptr, RSStitle_.value_or(""));
}

void MoreNewsPageTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // The row is deselected first, so its highlight clears even when the tap opens nothing.
  table.deselectRowAtIndexPath_animated(path, true);
  // A tap on the placeholder row, or on any row beyond the list, ends here.
  if (!RSSitems_ || RSSitems_->empty() || path.row < 0 || size_t(path.row) >= RSSitems_->size()) return;
  const auto& item = (*RSSitems_)[size_t(path.row)];
  auto link = item.find("link");
  if (link == item.end()) return;  // an item without a page opens nothing
  // The main screen's manager is preferred, then the shared one; with neither, the link is built
  // as for a phone.
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : LumoManager::shared().get();
  // With no feed address, newsLinkFor receives an empty string.
  const std::string url = newsLinkFor(link->second, rssFeedurl_.value_or(""), manager && manager->isiPad());
  pushWebPage(*this, url, homeText("Orvane News"));
}

}  // namespace lumo
