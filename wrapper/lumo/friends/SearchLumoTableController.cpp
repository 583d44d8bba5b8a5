/*
 * Runs the free-text member search. The search bar, placed in the section header, takes a keyword;
 * goSearch checks it with findTextProblem, clears the results and sends one friend_search. The
 * reply fills searchedUsers_ sorted by name, or sets the error label. isWorking blocks a second
 * search while one is out, and ending the bar's editing from search, cancel, drag or row tap
 * reloads the table.
 */
#include "wrapper/lumo/friends/SearchLumoTableController.h"

#include "platform/ui/table_view.h"
#include "wrapper/lumo/core/LumoTextFormat.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"

namespace lumo {

namespace {
const ui::Color kTableGrey{31, 31, 31, 255};
}  // namespace

std::shared_ptr<SearchLumoTableController> SearchLumoTableController::create(std::shared_ptr<FriendScreenService> service,
                                                                             std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<SearchLumoTableController>(std::move(service), std::move(root));
}

SearchLumoTableController::SearchLumoTableController(std::shared_ptr<FriendScreenService> service,
                                                     std::weak_ptr<ui::ViewController> root)
    : UserFinderTableController(std::move(service), std::move(root), kSourceTag, "friend_searchLumoIcon.png") {}

SearchLumoTableController::~SearchLumoTableController() {
  uninitUI_SearchLumoTableController();
  if (searchedUsers_) searchedUsers_->reset();
}

// ---------------------------------------------------------------- view life

void SearchLumoTableController::initUI_SearchLumoTableController() {
  initFinderUI(text("Orvane Lumo"));
  // A new bar is made on each load with this screen as its delegate; after sizeToFit only the
  // width is forced to 320, so the fitted height is kept.
  keywordField_ = ui::SearchBar::create();
  keywordField_->setTintColor(ui::Color{0, 0, 0, 255});
  keywordField_->setDelegate(std::dynamic_pointer_cast<ui::SearchBarDelegate>(shared_from_this()));
  keywordField_->setPlaceholder(text("Enter account name or email address"));
  keywordField_->setKeyboardType(ui::KeyboardType::EmailAddress);
  keywordField_->setAutocapitalizationType(ui::AutocapitalizationType::None);
  keywordField_->setAutocorrectionType(ui::AutocorrectionType::No);
  keywordField_->sizeToFit();
  ui::Rect frame = keywordField_->frame();
  frame.size.width = 320;
  keywordField_->setFrame(frame);
}

void SearchLumoTableController::uninitUI_SearchLumoTableController() {
  uninitFinderUI();
  if (!keywordField_) return;
  // The bar gives up the keyboard before it is removed, and the reset lets the next load build a
  // fresh one.
  if (keywordField_->isFirstResponder()) keywordField_->resignFirstResponder();
  keywordField_->removeFromSuperview();
  keywordField_.reset();
}

void SearchLumoTableController::viewDidLoad() {
  UserFinderTableController::viewDidLoad();
  initUI_SearchLumoTableController();
  // The results list is made once and kept across unloads.
  if (!searchedUsers_) searchedUsers_ = LumoSearchUsers::create();
  setWorking(false);
}

void SearchLumoTableController::viewDidUnload() {
  UserFinderTableController::viewDidUnload();
  uninitUI_SearchLumoTableController();
}

// ---------------------------------------------------------------- search

void SearchLumoTableController::goSearch() {
  // Typing search while a search is out, or before the bar exists, does nothing.
  if (isWorking() || !keywordField_) return;
  const std::string typed = keywordField_->text();
  setErrorText("");
  // A rejected keyword empties the list, restores the prompt and raises the keyboard again, so the
  // player can correct it.
  if (auto problem = findTextProblem(typed, false)) {
    setErrorText(*problem);
    searchedUsers_->reset();
    keywordField_->setPlaceholder(text("Enter account name or email address"));
    reloadTable();
    keywordField_->becomeFirstResponder();
    return;
  }
  searchedUsers_->reset();
  // The searched text moves into the placeholder and the field is emptied; the cleared list shows
  // while the reply is out.
  keywordField_->setPlaceholder(fillName(text("Search by '%@'"), typed));
  keywordField_->setText("");
  reloadTable();
  setWorking(true);
  showProgress();
  auto handler = handlerFor(&SearchLumoTableController::ReceiveResultOfSearch_Friendsearch);
  // A missing main object or a nonzero return becomes a null reply, so working and progress always
  // end.
  if (!lumoMain() || lumoMain()->requestFriendSearch(handler, std::string(kSourceTag), typed) != 0) handler(nullptr);
}

void SearchLumoTableController::ReceiveResultOfSearch_Friendsearch(const std::shared_ptr<LumoResponse>& reply) {
  auto search = std::dynamic_pointer_cast<LumoMainResponseFriendSearch>(reply);
  // The main object sees every reply, including a failed or null one, before the screen handles
  // it.
  if (lumoMain()) lumoMain()->searchUserwithResponse(search);
  hideProgress();
  setWorking(false);
  if (search && search->isSucceeded()) {
    if (const auto& found = search->registeredUsers())
      for (const auto& [keyword, user] : *found) searchedUsers_->add_user(keyword, user);
    searchedUsers_->sortByUsername();
    // A non-empty result returns after one reload; an empty success shows "No matches.", and a
    // failure shows the reply's message, or nothing when there was no reply.
    if (searchedUsers_->count() > 0) {
      reloadTable();
      return;
    }
    setErrorText(text("No matches."));
  } else {
    setErrorText(reply ? reply->message().value_or("") : "");
  }
  reloadTable();
}

std::shared_ptr<LumoUser> SearchLumoTableController::userAtRow(int index) const {
  // A list not made yet or a negative index gives null, so every row and tap falls back safely to
  // no user.
  return searchedUsers_ && index >= 0 ? searchedUsers_->userAtIndex(uint32_t(index)) : nullptr;
}

// ---------------------------------------------------------------- search field

void SearchLumoTableController::endEditing() {
  // The table reloads only when the bar was actually editing.
  if (keywordField_ && keywordField_->isFirstResponder()) {
    keywordField_->resignFirstResponder();
    reloadTable();
  }
}

bool SearchLumoTableController::searchBarShouldBeginEditing(ui::SearchBar& searchBar) {
  searchBar.setShowsCancelButton_animated(true, true);
  return true;
}

bool SearchLumoTableController::searchBarShouldEndEditing(ui::SearchBar& searchBar) {
  searchBar.setShowsCancelButton_animated(false, true);
  return true;
}

void SearchLumoTableController::searchBarSearchButtonClicked(ui::SearchBar&) {
  endEditing();
  goSearch();
}

void SearchLumoTableController::searchBarCancelButtonClicked(ui::SearchBar&) { endEditing(); }

void SearchLumoTableController::scrollViewWillBeginDragging(ui::ScrollView&) { endEditing(); }

// ---------------------------------------------------------------- table

int SearchLumoTableController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return searchedUsers_ ? int(searchedUsers_->count()) : 0;
}

std::shared_ptr<ui::View> SearchLumoTableController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  // A header is built on each call, and the one search bar is added to whichever header was made
  // last.
  auto header = ui::View::create(ui::Rect(0, 0, 320, 43));
  header->setBackgroundColor(kTableGrey);
  if (keywordField_) header->addSubview(keywordField_);
  return header;
}

std::shared_ptr<ui::TableViewCell> SearchLumoTableController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                              const ui::IndexPath& path) {
  auto user = userAtRow(path.row);
  // A row with no user shows an empty message row.
  if (!user) return messageRow("", 1);
  return userRow(table, path.row, user);
}

void SearchLumoTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  endEditing();
  if (auto user = userAtRow(path.row)) LoadProfileTableController(user);
}

}  // namespace lumo
