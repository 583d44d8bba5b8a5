/*
 * The home tab's front page is a grouped table with four sections: the player's row (avatar, name
 * and comment, or a "Login / Join" button), one Lumo News picture, the first Orvane News feed
 * items with a "More..." row, and a bottom band with Logout, a contact line, the terms link and
 * the version. Each news source is fetched in two steps: the module is asked for a record, then a
 * connection reads the picture or the feed the record points to. The picture is decoded on a
 * worker. The connecting flags pick the "Receiving data..." row or the failure row, and
 * newsimageSerial_ discards decodes that belong to an older refresh. Connections are released on
 * the next run-loop turn through dropLater. Pages must come from create, which registers the
 * notifications that enable and disable the login button.
 */
#include "wrapper/lumo/home/HomeFrontPageTableController.h"

#include <algorithm>

#include "platform/device/url_opener.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/settings.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/home/AgreementViewController.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/HomeScreens.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/lumo/home/MoreNewsPageTableController.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/application_version.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {

const ui::Color kDarkGrey{31, 31, 31, 255};
const ui::Color kStatusGrey{22, 22, 22, 255};
const ui::Color kSeparatorGrey{62, 62, 62, 255};
const ui::Color kGrey04{102, 102, 102, 255};
const ui::Color kGrey06{153, 153, 153, 255};
const ui::Color kVersionGrey{68, 68, 68, 255};
const ui::Color kWhite{255, 255, 255, 255};
const ui::Color kBlack{0, 0, 0, 255};
constexpr uint32_t kWhiteWord = 0xFFFFFFFFu;
constexpr int kFeedRowsShown = 3;  // item rows before "More..."

// A plain coloured view, used as a cell's background or selected background.
std::shared_ptr<ui::View> viewWith(ui::Color colour) {
  auto v = ui::View::create();
  v->setBackgroundColor(colour);
  return v;
}

// The background is clear so the cell's dark background shows through. One line unless the caller
// asks for more, as the comment label does with 3.
std::shared_ptr<ui::Label> labelIn(const ui::Rect& frame, const ui::Font& font, ui::Color colour, int lines = 1) {
  auto label = ui::Label::create(frame);
  label->setFont(font);
  label->setTextColor(colour);
  label->setBackgroundColor(ui::kClearColor);
  label->setNumberOfLines(lines);
  return label;
}

// A picture of the service's bundle at a point, at its own size.
std::shared_ptr<ui::ImageView> pictureAt(float x, float y, const char* name) {
  // A missing picture gives a zero-size frame, so nothing is drawn.
  auto picture = LumoImage::imageNamed(std::string(name));
  return ui::ImageView::create(ui::Rect(ui::Point(x, y), picture ? picture->size() : ui::Size()), picture);
}

std::shared_ptr<ui::TableViewCell> plainCell() {
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  // 43 is the height of an Orvane News row, so these cells fit that section.
  cell->setFrame(ui::Rect(0, 0, 320, 43));
  return cell;
}

// The row of a fetch that has not brought anything: "Receiving data..." with a spinner while it
// runs, else the failure text with the refresh picture.
std::shared_ptr<ui::TableViewCell> statusCell(float height, float labelWidth, bool connecting, const std::string& busy,
                                              const std::string& failed, int failedLines) {
  auto cell = plainCell();
  cell->setFrame(ui::Rect(0, 0, 320, height));
  auto label = labelIn(ui::Rect(11, 0, labelWidth, height), ui::Font{"Helvetica", 12}, kGrey06);
  // Centres the 17-high spinner and refresh picture vertically: a row of 88 gives y 35, and a row
  // of 43 gives y 13.
  const float y = height > 43 ? 35 : 13;
  // The spinner and the refresh picture share one 17x17 spot, and only one of them is visible in
  // each state.
  auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
  spinner->setFrame(ui::Rect(296, y, 17, 17));
  auto refresh = ui::ImageView::create(ui::Rect(296, y, 17, 17), LumoImage::imageNamed(std::string("home_Refresh.png")));
  if (connecting) {
    label->setText(busy);
    spinner->setHidden(false);
    spinner->startAnimating();
    refresh->setHidden(true);
  } else {
    label->setText(failed);
    label->setNumberOfLines(failedLines);
    spinner->stopAnimating();
    spinner->setHidden(true);
    refresh->setHidden(false);
  }
  cell->contentView()->addSubview(label);
  cell->contentView()->addSubview(spinner);
  cell->contentView()->addSubview(refresh);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

// The gray button of the front page ("Login / Join", "Logout").
std::shared_ptr<utilities::ImageButton> grayButton(const std::string& title, const std::shared_ptr<void>& target,
                                        utilities::ActionSelector selector, const ui::Rect& frame) {
  return utilities::ImageButton::create(title, std::nullopt, target, std::move(selector), frame, ui::Size(4, 4),
                             ui::Font{"HelveticaNeue-Bold", 12}, kWhiteWord, std::string("lumo_gray_button.png"),
                             std::nullopt, std::nullopt, true);
}

// Hears the news picture's download for the page, which it does not keep alive.
class NewsImageListener : public LumoConnectionDelegate {
 public:
  // Holds the page weakly, so the connection's delegate list never keeps the page alive. A report
  // that arrives after the page is gone is dropped.
  explicit NewsImageListener(std::weak_ptr<ui::ViewController> page) : page_(std::move(page)) {}
  void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) override {
    // The cast holds because only the page builds this listener, passing weak_from_this of itself.
    if (auto page = page_.lock()) static_cast<HomeFrontPageTableController*>(page.get())->responseComplete_error(connection, error);
  }

 private:
  std::weak_ptr<ui::ViewController> page_;
};

}  // namespace

std::shared_ptr<HomeFrontPageTableController> HomeFrontPageTableController::create(LumoMain* main,
                                                                                   ui::TableViewStyle style) {
  // The observers are registered here, so a page made with the constructor alone never reacts to
  // the login-button notifications.
  auto page = std::make_shared<HomeFrontPageTableController>(main, style);
  auto& center = foundation::NotificationCenter::defaultCenter();
  std::weak_ptr<HomeFrontPageTableController> weak = page;
  // The closures hold the page weakly. page.get() is the key that the destructor uses to remove
  // both observers.
  center.addObserver(
      "openLoginButton",
      [weak](const foundation::Notification&) {
        if (auto p = weak.lock()) p->activationLoginButton();
      },
      page.get());
  center.addObserver(
      "closeLoginButton",
      [weak](const foundation::Notification&) {
        if (auto p = weak.lock()) p->deActivationLoginButton();
      },
      page.get());
  return page;
}

HomeFrontPageTableController::HomeFrontPageTableController(LumoMain* main, ui::TableViewStyle style)
    : ui::TableViewController(style), lumoMain_(main) {}

HomeFrontPageTableController::~HomeFrontPageTableController() {
  // Removes the observers first so no notification can reach a page that is being destroyed.
  foundation::NotificationCenter::defaultCenter().removeObserversFor(this);
  if (rssConnector_) rssConnector_->cancel();
  if (newsimageConnector_) {
    newsimageConnector_->cancel();
    // The listener is detached as well as cancelled, so a cancelled download cannot report back to
    // this page.
    newsimageConnector_->removeDelegate(newsimageListener_.get());
  }
  uninitUI_HomeFrontPageTableController();
}

// Every user-facing string of the page goes through homeText.
std::string HomeFrontPageTableController::text(const std::string& key) const { return homeText(key); }

bool HomeFrontPageTableController::isLogin() const {
  auto me = LumoUserMe::me();
  return me && me->isLogin();
}

bool HomeFrontPageTableController::isTempUser() const {
  // Uses the module's manager when there is a module, and the shared manager otherwise. No manager
  // at all counts as not a temporary user.
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : LumoManager::shared().get();
  return manager && manager->isTempUserLoggedin();
}

// ---------------------------------------------------------------- the screen

void HomeFrontPageTableController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  initUI_HomeFrontPageTableController();
  // News is fetched only on the first load. When the view is rebuilt after an unload, the members
  // still hold the earlier news and fetch state.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    refreshLumoNews();
    refreshOrvaneNews();
  }
}

void HomeFrontPageTableController::viewDidUnload() {
  ui::TableViewController::viewDidUnload();
  uninitUI_HomeFrontPageTableController();
}

void HomeFrontPageTableController::viewWillAppear(bool animated) {
  ui::TableViewController::viewWillAppear(animated);
  // Reloading on every appearance keeps the player row in step with login changes made on other
  // screens.
  tableView()->reloadData();
}

void HomeFrontPageTableController::initUI_HomeFrontPageTableController() {
  // The title follows the login also when the view is made again after a memory warning: the
  // login that retitled the page "Home" is not repeated then.
  setTitle(text(isLogin() ? "Home" : "Welcome"));
  // The avatar, name and comment views are made once and shared by every player cell. Each is
  // created only when missing, so its content survives later calls.
  if (!avatar_) {
    avatar_ = ui::ImageView::create(ui::Rect(10, 12, 50, 50), LumoImage::imageNamed(std::string("friend_searchLumoIcon.png")));
    avatar_->setBackgroundColor(ui::kClearColor);
  }
  if (!username_) username_ = labelIn(ui::Rect(), ui::Font{"Helvetica", 16}, kWhite);
  if (!comment_) comment_ = labelIn(ui::Rect(), ui::Font::systemFontOfSize(10), kGrey06, 3);
  auto table = tableView();
  table->setSeparatorColor(kSeparatorGrey);
  table->setBackgroundColor(kDarkGrey);
}

void HomeFrontPageTableController::uninitUI_HomeFrontPageTableController() {
  // The views leave their cell but are kept, so the next init finds them and reuses them.
  setTitle("");
  for (const auto& v : {std::static_pointer_cast<ui::View>(avatar_), std::static_pointer_cast<ui::View>(username_),
                        std::static_pointer_cast<ui::View>(comment_)})
    if (v) v->removeFromSuperview();
}

// ---------------------------------------------------------------- the player's row

void HomeFrontPageTableController::setAvatar(const std::shared_ptr<ui::Image>& picture) {
  // The setters build the views on demand, so they also work before viewDidLoad.
  if (!avatar_) initUI_HomeFrontPageTableController();
  avatar_->setImage(picture);
}

void HomeFrontPageTableController::setUsername(const std::optional<std::string>& name) {
  if (!username_) initUI_HomeFrontPageTableController();
  username_->setText(name.value_or(""));
}

void HomeFrontPageTableController::setComment(const std::optional<std::string>& comment) {
  if (!comment_) initUI_HomeFrontPageTableController();
  const std::string shown = comment.value_or("");
  comment_->setText(shown);
  // Lays out the name and comment by the comment's wrapped height at width 224. For example, a
  // measured height of 30 falls in the 25-to-38 band, giving the name 16 pt at y 13 and the
  // comment at y 35 with height 30.
  const float h = shown.empty() ? 0 : ui::sizeWithFont(shown, comment_->font(), ui::Size(224, 0)).height;
  if (shown.empty()) {
    // With no comment, the name takes the whole 74-high row in 18 pt and the comment label shrinks
    // to zero height.
    username_->setFont(ui::Font{"Helvetica", 18});
    username_->setFrame(ui::Rect(77, 0, 216, 74));
    comment_->setFrame(ui::Rect(69, 0, 224, 0));
    return;
  }
  float nameY = 0, commentY = 0;
  if (h >= 38) {
    username_->setFont(ui::Font{"Helvetica", 12});
    nameY = 9, commentY = 26;
  } else if (h >= 25) {
    username_->setFont(ui::Font{"Helvetica", 16});
    nameY = 13, commentY = 35;
  } else if (h >= 12) {
    username_->setFont(ui::Font{"Helvetica", 16});
    nameY = 18, commentY = 42;
  }
  // The name is measured with the font chosen just above, so its frame matches the new size.
  const float nameHeight = ui::sizeWithFont(username_->text(), username_->font()).height;
  username_->setFrame(ui::Rect(69, nameY, 224, nameHeight));
  comment_->setFrame(ui::Rect(69, commentY, 224, h));
}

void HomeFrontPageTableController::showGamerInfo(bool animated) {
  auto nav = navigationController();
  if (!nav) return;
  // A new My page controller is pushed on each call. Without a navigation controller, nothing
  // happens.
  nav->pushViewController_animated(GamerInfoTableController::create(lumoMain_), animated);
}

// ---------------------------------------------------------------- the table

int HomeFrontPageTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  switch (section) {
    // For a temporary user, this section has no rows, a zero header and no header view, so it
    // disappears entirely.
    case kMyRow: return isTempUser() ? 0 : 1;
    case kLumoNews: return 1;
    case kOrvaneNews:
      if (!RSSitems_ || RSSitems_->empty()) return 1;
      // Shows at most three items plus "More...". With 10 items it gives min(10, 4) = 4 rows,
      // where row 3 is "More...". With 3 items it gives 3 rows and no "More...". A missing or
      // empty list still gets one status row.
      return std::min<int>(int(RSSitems_->size()), kFeedRowsShown + 1);
    case kBand: return 1;
    default: return 0;
  }
}

std::optional<float> HomeFrontPageTableController::tableView_heightForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath& path) {
  switch (path.section) {
    case kMyRow: return isTempUser() ? 0.f : 75.f;
    case kLumoNews: return 88.f;
    case kOrvaneNews: return 43.f;
    // 177 with the Logout button and 117 without it. The difference of 60 is the shift d in the
    // band's cell.
    case kBand: return isLogin() && !isTempUser() ? 177.f : 117.f;
    default: return 0.f;
  }
}

std::optional<float> HomeFrontPageTableController::tableView_heightForHeaderInSection(ui::TableView&, int section) {
  if (section == kMyRow) return isTempUser() ? 0.f : 25.f;
  // The band has no header. The player's header disappears for a temporary user, as its rows do.
  return section == kBand ? 0.f : 25.f;
}

std::shared_ptr<ui::View> HomeFrontPageTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  static const char* const titles[] = {"My page", "Lumo News", "Orvane News"};
  // The band and any unknown section get no header view.
  if (section < kMyRow || section > kOrvaneNews) return nullptr;
  if (section == kMyRow && isTempUser()) return nullptr;
  return homeSectionHeader(text(titles[section]));
}

std::shared_ptr<ui::TableViewCell> HomeFrontPageTableController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  std::shared_ptr<ui::TableViewCell> cell;
  switch (path.section) {
    case kMyRow: cell = cellForUserSectionInTableView_atIndexPath(table, path); break;
    case kLumoNews: cell = cellForLumoNewsSectionInTableView_atIndexPath(table, path); break;
    case kOrvaneNews: cell = cellForOrvaneNewsSectionInTableView_atIndexPath(table, path); break;
    case kBand: cell = cellForLogoutSectionInTableView_atIndexPath(table, path); break;
    default: return nullptr;
  }
  // The page's rows stand on the table's dark grey (their white texts need it).
  if (cell && !cell->backgroundView()) cell->setBackgroundView(viewWith(kDarkGrey));
  return cell;
}

std::shared_ptr<ui::TableViewCell> HomeFrontPageTableController::cellForUserSectionInTableView_atIndexPath(
    ui::TableView&, const ui::IndexPath&) {
  // A fresh cell is made on each call. The shared avatar, name and comment views are added into
  // it.
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  cell->setFrame(ui::Rect(0, 0, 320, 75));
  if (isTempUser()) return cell;
  cell->setBackgroundView(viewWith(kDarkGrey));
  if (!avatar_) initUI_HomeFrontPageTableController();
  if (isLogin()) {
    auto me = LumoUserMe::me();
    cell->contentView()->setBackgroundColor(ui::kClearColor);
    auto picture = me ? me->privAvatar() : nullptr;
    // Falls back to the search icon when the user record has no private avatar.
    avatar_->setImage(picture ? picture : LumoImage::imageNamed(std::string("friend_searchLumoIcon.png")));
    cell->contentView()->addSubview(avatar_);
    username_->setText(me && me->username() ? *me->username() : "");
    // The name is first sized to its text at its current origin. setComment then places it
    // according to the comment's height.
    const ui::Size nameSize = ui::sizeWithFont(username_->text(), username_->font());
    username_->setFrame(ui::Rect(username_->frame().origin, nameSize));
    cell->contentView()->addSubview(username_);
    setComment(me ? me->comment() : std::nullopt);
    cell->contentView()->addSubview(comment_);
    cell->contentView()->addSubview(pictureAt(301, 30, "common_rightArrow.png"));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    cell->setSelectedBackgroundView(viewWith(kBlack));
    return cell;
  }
  // The login button is made once and kept, so the enabled state set by the notifications and by
  // onLoginPressed survives table reloads.
  if (!loginButton_) {
    // shared_from_this needs the page to be owned by a shared_ptr, as pages made by create are.
    std::shared_ptr<void> self = std::static_pointer_cast<HomeFrontPageTableController>(shared_from_this());
    loginButton_ = grayButton(text("Login / Join"), self, utilities::selectorOf(&HomeFrontPageTableController::onLoginPressed),
                              ui::Rect(6, 23, 308, 28));
  }
  cell->contentView()->addSubview(loginButton_);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

std::shared_ptr<ui::TableViewCell> HomeFrontPageTableController::cellForLumoNewsSectionInTableView_atIndexPath(
    ui::TableView&, const ui::IndexPath&) {
  // Once the picture has arrived, the row shows only the picture at 320x88. A tap still reaches
  // showLumoNews, which opens the link.
  if (newsimage_) {
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
    cell->setFrame(ui::Rect(0, 0, 320, 88));
    cell->contentView()->addSubview(ui::ImageView::create(ui::Rect(0, 0, 320, 88), newsimage_));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
  }
  // Until a picture exists, this row shows the fetch state. The failure text wraps onto two lines
  // inside a 150-wide label.
  auto cell = statusCell(88, 150, newsimageConnecting_, text("Receiving data..."),
                         text("Sorry, cannot load image...\nPlease refresh."), 2);
  cell->setBackgroundView(viewWith(kStatusGrey));
  return cell;
}

std::shared_ptr<ui::TableViewCell> HomeFrontPageTableController::cellForOrvaneNewsSectionInTableView_atIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
  // No list at all means the fetch is still running or has failed. An empty list means the feed
  // came with no items, which gets its own "no news" row.
  if (!RSSitems_)
    return statusCell(43, 280, rssConnecting_, text("Receiving data..."),
                      text("Sorry, cannot load posts... Please refresh."), 1);
  if (RSSitems_->empty()) {
    auto cell = plainCell();
    auto label = labelIn(ui::Rect(11, 0, 280, 43), ui::Font{"Helvetica", 12}, kGrey04);
    label->setText(text("There are no news."));
    cell->contentView()->addSubview(label);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
  }
  // Row 3 is the "More..." row, and showOrvaneNews routes it to the full list.
  if (path.row == kFeedRowsShown) {
    auto cell = plainCell();
    auto label = labelIn(ui::Rect(10, 0, 300, 43), ui::Font{"Helvetica", 12}, kGrey04);
    label->setText(text("More..."));
    cell->contentView()->addSubview(label);
    cell->contentView()->addSubview(pictureAt(301, 15, "common_rightArrow.png"));
    cell->setSelectedBackgroundView(viewWith(kBlack));
    return cell;
  }
  // Passes the item in place, out of the shared list, together with the feed's title.
  return newsItemCell(nullptr, &(*RSSitems_)[size_t(path.row)], RSStitle_.value_or(""));
}

std::shared_ptr<ui::TableViewCell> HomeFrontPageTableController::cellForLogoutSectionInTableView_atIndexPath(
    ui::TableView&, const ui::IndexPath&) {
  const bool member = isLogin() && !isTempUser();
  // Without the Logout button, the contact line and the band move up by 60, matching the 117-high
  // row.
  const float d = member ? 0 : -60;
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  cell->setFrame(ui::Rect(0, 0, 320, member ? 177 : 117));
  std::shared_ptr<void> self = std::static_pointer_cast<HomeFrontPageTableController>(shared_from_this());
  if (member)
    cell->contentView()->addSubview(grayButton(text("Logout"), self,
                                               utilities::selectorOf(&HomeFrontPageTableController::onLogoutPressed),
                                               ui::Rect(6, 16, 308, 28)));
  auto contact = ui::TextView::create(ui::Rect(0, 72 + d, 320, 40));
  contact->setEditable(false);
  contact->setTextAlignment(ui::TextAlignment::Center);
  contact->setScrollEnabled(false);
  contact->setBackgroundColor(ui::kClearColor);
  contact->setFont(ui::Font{"Helvetica", 12});
  contact->setTextColor(kGrey06);
  // Link detection makes the support address in the text tappable.
  contact->setDataDetectorTypes(ui::DataDetector::Link);
  const std::string address = text(foundation::Settings::shared().string("LumoSupportEmail"));
  contact->setText(text("Any questions?") + "\n" + text("Email") + ": " + address);
  cell->contentView()->addSubview(contact);

  auto band = ui::View::create(ui::Rect(0, 132 + d, 320, 48));
  band->setBackgroundColor(kDarkGrey);
  const std::string terms = text("Terms & Conditions and Privacy Policy");
  const ui::Font termsFont{"Helvetica", 12};
  const ui::Size termsSize = ui::sizeWithFont(terms, termsFont);
  auto termsButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // Centres the button on the 320-wide row: text 200 wide gives x = (320 - 200) / 2 = 60. The
  // extra 4 points of height go below the text.
  termsButton->setFrame(ui::Rect((320 - termsSize.width) / 2, 0, termsSize.width, termsSize.height + 4));
  termsButton->setBackgroundColor(ui::kClearColor);
  // The action holds the page weakly, so the button never keeps the page alive.
  std::weak_ptr<HomeFrontPageTableController> weak = std::static_pointer_cast<HomeFrontPageTableController>(shared_from_this());
  ui::Button* sender = termsButton.get();
  termsButton->setAction([weak, sender] {
    if (auto p = weak.lock()) p->onAgreementView(*sender);
  });
  auto termsLabel = labelIn(ui::Rect(0, 0, termsSize.width, termsSize.height + 4), termsFont, ui::Color{255, 255, 0, 255});
  termsLabel->setTextAlignment(ui::TextAlignment::Center);
  termsLabel->setText(terms);
  termsButton->addSubview(termsLabel);
  band->addSubview(termsButton);
  auto version = labelIn(ui::Rect(), ui::Font{"Helvetica", 10}, kVersionGrey);
  version->setTextAlignment(ui::TextAlignment::Right);
  version->setText(versionLine());
  const float h = ui::sizeWithFont(version->text(), version->font()).height;
  // Bottom-aligns the version 5 points above the band's lower edge: a text height of 12 gives y =
  // 48 - 12 - 5 = 31.
  version->setFrame(ui::Rect(10, 48 - h - 5, 300, h));
  band->addSubview(version);
  cell->contentView()->addSubview(band);
  cell->setBackgroundView(viewWith(kDarkGrey));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

std::string HomeFrontPageTableController::versionLine() {
  auto versions = utilities::ApplicationVersion::processVersion();
  // Reads version entries 3 and 0 as sdk and service. Without process versions, both become 0 and
  // the line reads all zeros.
  const uint32_t sdk = versions ? versions->getVersion(3) : 0, service = versions ? versions->getVersion(0) : 0;
  return fillNumberList(homeText("Orvane Lumo v%d.%d.%d-%d.%d.%d"),
                        {int(utilities::ApplicationVersion::major(sdk)), int(utilities::ApplicationVersion::minor(sdk)),
                         int(utilities::ApplicationVersion::patch(sdk)), int(utilities::ApplicationVersion::major(service)),
                         int(utilities::ApplicationVersion::minor(service)), int(utilities::ApplicationVersion::patch(service))});
}

void HomeFrontPageTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // The row is deselected first, then the tap is routed by section. The player row opens My page
  // only when logged in; the login-button row does nothing on tap.
  table.deselectRowAtIndexPath_animated(path, true);
  if (path.section == kOrvaneNews) showOrvaneNews(path.row);
  else if (path.section == kLumoNews) showLumoNews();
  else if (path.section == kMyRow && path.row == 0 && isLogin()) showGamerInfo(true);
}


// ---------------------------------------------------------------- actions

void HomeFrontPageTableController::activationLoginButton() {
  // The button is re-enabled by the "openLoginButton" notification, after onLoginPressed has
  // disabled it.
  if (loginButton_) loginButton_->setUserInteractionEnabled(true);
}

void HomeFrontPageTableController::deActivationLoginButton() {
  if (loginButton_) loginButton_->setUserInteractionEnabled(false);
}

void HomeFrontPageTableController::onLoginPressed(ui::Control&) {
  // Scrolls back to the top before asking the module for login. The button stays disabled until a
  // notification enables it again, so repeated taps do not call login twice.
  tableView()->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), true);
  if (isLogin()) return;
  if (loginButton_) loginButton_->setUserInteractionEnabled(false);
  if (lumoMain_) lumoMain_->callLogin();
}

void HomeFrontPageTableController::onLogoutPressed(ui::Control&) {
  if (lumoMain_) lumoMain_->callLogout();
}

void HomeFrontPageTableController::onAgreementView(ui::Control&) {
  if (auto nav = navigationController()) nav->pushViewController_animated(AgreementViewController::create(), true);
}

void HomeFrontPageTableController::showLumoNews() {
  // Taps during a fetch are ignored. Once both the link and the picture exist, the news page
  // opens; otherwise the tap starts a new fetch.
  if (newsimageConnecting_) return;
  if (newsLinkUrl_ && newsimage_) pushWebPage(*this, *newsLinkUrl_, text("Lumo News"));
  else refreshLumoNews();
}

void HomeFrontPageTableController::showOrvaneNews(int row) {
  // A tap during a fetch is ignored. With no list yet, the tap retries the fetch. An empty list or
  // a negative row opens nothing, and row 3 pushes the full list, which shares the same items.
  if (rssConnecting_) return;
  if (!RSSitems_) {
    refreshOrvaneNews();
    return;
  }
  if (RSSitems_->empty() || row < 0) return;
  if (row == kFeedRowsShown) {
    auto nav = navigationController();
    if (!nav) return;
    setBackButton(*this);
    nav->pushViewController_animated(
        MoreNewsPageTableController::create(lumoMain_, rssFeedurl_, RSSitems_, RSStitle_), true);
    return;
  }
  // Guards the row against a list shorter than the table expects.
  if (size_t(row) >= RSSitems_->size()) return;
  const auto& item = (*RSSitems_)[size_t(row)];
  auto link = item.find("link");
  if (link == item.end()) return;  // an item without a page opens nothing
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : LumoManager::shared().get();
  // The link is built from the item, the feed's address and whether the manager reports an iPad.
  pushWebPage(*this, newsLinkFor(link->second, rssFeedurl_.value_or(""), manager && manager->isiPad()), text("Orvane News"));
}

// ---------------------------------------------------------------- news

template <class T>
void HomeFrontPageTableController::dropLater(std::shared_ptr<T>& held) {
  // Moves the object into a task posted on the main run loop, so it is destroyed on the next turn,
  // after the current call has returned. held is empty on return.
  if (!held) return;
  foundation::RunLoop::main().post([keep = std::move(held)] {});
  held.reset();
}

void HomeFrontPageTableController::refreshLumoNews() {
  // Does nothing while both the link and the picture exist. Otherwise it clears them and bumps the
  // serial, so a decode from an earlier fetch is thrown away when it lands.
  if (newsLinkUrl_ && newsimage_) return;
  newsLinkUrl_.reset();
  newsimage_.reset();
  ++newsimageSerial_;
  newsimageConnecting_ = true;
  // The reload shows the spinner row before the request goes out.
  reloadTable();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto handler = [weak](const std::shared_ptr<LumoResponse>& reply) {
    if (auto p = weak.lock()) static_cast<HomeFrontPageTableController*>(p.get())->resultHandlerForLumoNews(reply);
  };
  // With no module, or a non-zero result from the request, the call is handled at once as a failed
  // reply, which clears the flag and shows the refresh row.
  if (!lumoMain_ || lumoMain_->requestLumoNews(handler, nullptr) != 0) resultHandlerForLumoNews(nullptr);
}

void HomeFrontPageTableController::resultHandlerForLumoNews(const std::shared_ptr<LumoResponse>& reply) {
  // A reply of any other type counts as a failure, the same as none.
  auto news = std::dynamic_pointer_cast<LumoMainResponseLumoNews>(reply);
  if (!news || !news->isSucceeded()) {
    newsimageConnecting_ = false;
    reloadTable();
    return;
  }
  newsLinkUrl_ = news->linkUrl();
  // An earlier download is cancelled and detached before it is replaced, so only the newest
  // connection can report.
  if (newsimageConnector_) {
    newsimageConnector_->cancel();
    newsimageConnector_->removeDelegate(newsimageListener_.get());
    dropLater(newsimageConnector_);
  }
  const std::optional<std::string> address = news->newsimageurl();
  if (!newsimageListener_) newsimageListener_ = std::make_shared<NewsImageListener>(weak_from_this());
  // The connection is built before the address is checked. The check below tears it down again for
  // an address it will not fetch.
  newsimageConnector_ = LumoConnection::connectionWithURL_param(address, nullptr);
  newsimageConnector_->addDelegate(newsimageListener_);
  // The picture's address comes from the service: only a web address is fetched.
  if (!address || !device::isWebAddress(*address) || !newsimageConnector_->sendRequest(uint32_t(kNewsImageTimeout))) {
    newsimageConnector_->removeDelegate(newsimageListener_.get());
    newsimageConnector_.reset();
    newsimageConnecting_ = false;
    reloadTable();
  }
}

void HomeFrontPageTableController::responseComplete_error(LumoConnection& connection,
                                                          const std::optional<LumoError>& error) {
  // Reports from any connection other than the current one are ignored.
  if (&connection != newsimageConnector_.get()) return;
  std::optional<std::string> bytes;
  // Data is taken only when there is no error. Missing or empty data leads to the failure row
  // below.
  if (!error) bytes = connection.takeData(*newsimageListener_);
  const bool decode = bytes && !bytes->empty();
  if (decode) {
    // Moved to a worker and decoded there at the size it is drawn; the cell says "Receiving
    // data..." until then.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::Image::imageWithDataInBackground(
        std::move(*bytes), kNewsImageSide,
        [weak, serial = newsimageSerial_](std::shared_ptr<ui::Image> picture) {
          auto p = weak.lock();
          if (!p) return;
          auto* self = static_cast<HomeFrontPageTableController*>(p.get());
          if (self->newsimageSerial_ != serial) return;
          self->newsimage_ = std::move(picture);
          self->newsimageConnecting_ = false;
          self->reloadTable();
        });
  }
  // The listener is detached and the connector released on both paths, decoded or not.
  connection.removeDelegate(newsimageListener_.get());
  // The connection is reporting: it goes on the next turn, not under its own feet.
  dropLater(newsimageConnector_);
  // On the decode path, the connecting flag stays set until the worker hands back the picture.
  if (decode) return;
  newsimageConnecting_ = false;
  reloadTable();
}

void HomeFrontPageTableController::refreshOrvaneNews() {
  // A list once received is never fetched again. After a failure the list stays unset, so a tap
  // retries.
  if (RSSitems_) return;
  rssConnecting_ = true;
  reloadTable();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto handler = [weak](const std::shared_ptr<LumoResponse>& reply) {
    if (auto p = weak.lock()) static_cast<HomeFrontPageTableController*>(p.get())->resultHandlerForPortalRSS(reply);
  };
  if (!lumoMain_ || lumoMain_->requestPortalRSS(handler, nullptr) != 0) resultHandlerForPortalRSS(nullptr);
}

void HomeFrontPageTableController::resultHandlerForPortalRSS(const std::shared_ptr<LumoResponse>& reply) {
  auto portal = std::dynamic_pointer_cast<LumoMainResponsePortalRSS>(reply);
  if (!portal || !portal->isSucceeded()) {
    rssConnecting_ = false;
    reloadTable();
    return;
  }
  // Any earlier reader is cancelled and released on the next turn before it is replaced.
  if (rssConnector_) {
    rssConnector_->cancel();
    dropLater(rssConnector_);
  }
  const std::string feed = portal->feedurl().value_or("");
  // The feed address is stored even when it is rejected below. The "More..." page and the item
  // links read it.
  rssFeedurl_ = portal->feedurl();
  // The feed's address comes from the service: only a web address is read.
  if (!device::isWebAddress(feed)) {
    rssConnecting_ = false;
    reloadTable();
    return;
  }
  // The reader's result is delivered to ResultOfRSSFeed_title, which clears the connecting flag.
  rssConnector_ = RSSConnection::initWithURLString(feed);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  ui::ViewController* self = this;
  rssConnector_->requestRSS_selector(
      weak, [self](std::optional<RSSConnection::Items> items, std::optional<std::string> title) {
        static_cast<HomeFrontPageTableController*>(self)->ResultOfRSSFeed_title(std::move(items), std::move(title));
      });
}

void HomeFrontPageTableController::ResultOfRSSFeed_title(std::optional<RSSConnection::Items> items,
                                                         std::optional<std::string> title) {
  // The items are kept as they come, shared with the news list rather than copied: a feed of
  // hundreds of thousands of items costs this turn nothing in proportion to them.
  if (items && title) {
    // Moves the items into shared storage, which the "More..." page receives rather than a copy.
    RSSitems_ = RSSConnection::share(std::move(*items));
    RSStitle_ = std::move(title);
  } else if (items) {
    // A feed without a title is not shown; its items are freed on a worker all the same.
    foundation::background::letGo(std::make_shared<RSSConnection::Items>(std::move(*items)));
  }
  if (rssConnector_) {
    // The reader is cancelled and released on the next turn, so it is not destroyed while its
    // callback is still running.
    rssConnector_->cancel();
    // The reader is reporting: it goes on the next turn, not under its own feet.
    dropLater(rssConnector_);
  }
  // The flag is cleared in every case. With no items, the row shows the failure text and a tap
  // fetches again.
  rssConnecting_ = false;
  reloadTable();
}

}  // namespace lumo
