/*
 * Builds the Find Friends menu as a plain table of six fixed rows, all driven by the kMenuRows
 * table below. Each cell takes its icon, the icon's position and its translated text from that
 * table. Selecting a row asks screenForRow for a screen and pushes it on this screen's navigation
 * stack. The device-contacts row and the three outside-service searches come from makers stored in
 * the shared screen factory, so a maker that was never set leaves its row opening nothing.
 * viewDidLoad sets the title and the footer error box, and viewDidUnload and the destructor both
 * undo that setup.
 */
#include "wrapper/lumo/friends/AddFriendTableController.h"

#include "platform/device/profile.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "wrapper/lumo/core/LumoTextFormat.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/friends/InviteTableController.h"
#include "wrapper/lumo/friends/SearchLumoTableController.h"

namespace lumo {

namespace {
// One row's look: the icon's file name, where the 37-point icon sits inside the cell, and the key
// for the text in the current language.
struct MenuRow {
  const char* icon;
  ui::Point iconOrigin;
  const char* text;
};
// Indexed by row number. The order must match MenuRowIndex, because rowText and screenForRow pick
// rows by those names while the cell reads this table by raw index.
const MenuRow kMenuRows[AddFriendTableController::kRows] = {
    {"friend_searchLumoIcon.png", {7, 3}, "Search Orvane Lumo"},
    {"friend_scanContactIcon.png", {5, 3}, "Find %@ Contacts"},
    {"friend_facebookIcon.png", {6, 2}, "Facebook Friends"},
    {"friend_twitterIcon.png", {6, 2}, "Twitter Friends"},
    {"friend_googleIcon.png", {6, 2}, "Google Contacts"},
    {"friend_inviteIcon.png", {6, 2}, "Invite Friends"},
};
// Names for the row numbers. Reordering kMenuRows without reordering this enum sends rows to the
// wrong screen and gives the model name to the wrong text.
enum MenuRowIndex { kServiceSearch, kContacts, kFacebook, kTwitter, kGoogle, kInvite };
}  // namespace

std::shared_ptr<AddFriendTableController> AddFriendTableController::create(std::shared_ptr<FriendScreenService> service,
                                                                           std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<AddFriendTableController>(std::move(service), std::move(root));
}

// A plain-style table. The base class puts the progress view on the service's main view.
AddFriendTableController::AddFriendTableController(std::shared_ptr<FriendScreenService> service,
                                                   std::weak_ptr<ui::ViewController> root)
    : FriendBaseTableController(std::move(service), std::move(root), ui::TableViewStyle::Plain) {}

// Undoes the UI setup for the case where viewDidUnload never ran.
AddFriendTableController::~AddFriendTableController() { uninitUI_AddFriendTableController(); }

// Runs from viewDidLoad. It replaces the base footer with one that holds errorBox_.
void AddFriendTableController::initUI_AddFriendTableController() {
  setTitle(text("Find Friends"));
  applyTableLookWithErrorBox();
}

// Can run twice, from viewDidUnload and again from the destructor. The second pass finds errorBox_
// empty and only clears the title again.
void AddFriendTableController::uninitUI_AddFriendTableController() {
  setTitle("");
  if (errorBox_) errorBox_->removeFromSuperview();
  errorBox_.reset();
}

void AddFriendTableController::viewDidLoad() {
  FriendBaseTableController::viewDidLoad();
  initUI_AddFriendTableController();
  setWorking(false);
}

void AddFriendTableController::viewWillAppear(bool animated) {
  FriendBaseTableController::viewWillAppear(animated);
  // Reloads every time the menu appears, so each row's text is looked up again in the current
  // language.
  tableView()->reloadData();
}

void AddFriendTableController::viewDidUnload() {
  FriendBaseTableController::viewDidUnload();
  uninitUI_AddFriendTableController();
}

std::string AddFriendTableController::rowIconName(int row) {
  // An out-of-range row gets an empty name, so LumoImage receives an empty string rather than no
  // name.
  return row >= 0 && row < kRows ? kMenuRows[row].icon : "";
}

std::string AddFriendTableController::rowText(int row) {
  if (row < 0 || row >= kRows) return "";
  // Only the contacts row's text goes through fillName with the device's model name. The other
  // rows return their translated text unchanged.
  const std::string looked = text(kMenuRows[row].text);
  return row == kContacts ? fillName(looked, device::DeviceProfile::current().model) : looked;
}

// The service search and the invitation are built directly. The other four rows depend on makers
// in the shared factory. Any other row, or a maker that is unset, gives null, which
// tableView_didSelectRowAtIndexPath treats as nothing to open.
std::shared_ptr<ui::ViewController> AddFriendTableController::screenForRow(int row) {
  auto& factory = FriendScreenFactory::shared();
  const auto& service = lumoMain();
  const std::weak_ptr<ui::ViewController> root = rootController();
  // Captures by reference. It is only called inside the switch below, while service and root are
  // still alive.
  auto made = [&](const FriendScreenFactory::SearchMaker& maker) -> std::shared_ptr<ui::ViewController> {
    return maker ? maker(service, root) : nullptr;
  };
  switch (row) {
    case kServiceSearch: return SearchLumoTableController::create(service, root);
    case kContacts: return made(factory.addressBook);
    case kFacebook: return made(factory.searchFacebook);
    case kTwitter: return made(factory.searchTwitter);
    case kGoogle: return made(factory.searchGoogle);
    case kInvite: return InviteTableController::create(service, root);
    default: return nullptr;
  }
}

std::shared_ptr<ui::TableViewCell> AddFriendTableController::tableView_cellForRowAtIndexPath(ui::TableView&,
                                                                                             const ui::IndexPath& path) {
  // a new row every time: six fixed rows are not worth a pool
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  // The 43-point height matches the fixed height that tableView_heightForRowAtIndexPath reports.
  cell->setFrame(ui::Rect(0, 0, 320, 43));
  // A row outside the table gets no icon, and its label below gets an empty text.
  if (path.row >= 0 && path.row < kRows) {
    const ui::Point origin = kMenuRows[path.row].iconOrigin;
    cell->contentView()->addSubview(
        ui::ImageView::create(ui::Rect(origin.x, origin.y, 37, 37), LumoImage::imageNamed(rowIconName(path.row))));
  }
  // The text starts at x 61, to the right of the icon column.
  auto label = ui::Label::create(ui::Rect(61, 0, 220, 43), rowText(path.row));
  label->setFont(ui::Font{"Helvetica", 14});
  label->setTextColor(ui::Color{255, 255, 255, 255});
  label->setBackgroundColor(ui::kClearColor);
  cell->contentView()->addSubview(label);
  applyRowLook(*cell);
  return cell;
}

void AddFriendTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Deselects first, so the row is not left highlighted when this menu shows again.
  table.deselectRowAtIndexPath_animated(path, true);
  // The back item set on this screen's navigation item is the one the pushed screen offers for
  // returning here.
  navigationItem()->setBackBarButtonItem(ui::BarButtonItem::create(text("Back"), ui::BarButtonItemStyle::Plain, nullptr));
  auto screen = screenForRow(path.row);
  // A null screen or a missing navigation controller means nothing opens.
  if (screen && navigationController()) navigationController()->pushViewController_animated(screen, true);
}

}  // namespace lumo
