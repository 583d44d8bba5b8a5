#pragma once
// The address-book scan of the Find Friends menu. At its first load the screen asks the player
// whether the address book may be read; only after a yes does it read every person, ask the
// service in one friend_search ("addressbook") which of their first usable e-mail addresses
// belong to members, and list the members found ("Already a member", with the row's relationship
// buttons) above the other people ("Invite to Orvane Lumo", each with INVITE). A no reads nothing,
// sends nothing and says so in the error label.
//
// A successful scan rewrites the contact-name cache in one save ("uid_<member id>" -> the
// person's name, the empty text for a person without one) and uploads its sealed bytes as
// "addressbookData", so that the names follow the account; the rows of the Friend tab show them.
//
// Only valid e-mail addresses without "|", "," or blanks are used: "|" joins the keyword's
// addresses, and ", " joins a person's addresses in the row and is where INVITE splits them.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/address_book.h"
#include "platform/ui/action_sheet.h"
#include "wrapper/lumo/friends/UserFinderTableController.h"

namespace lumo {

class LumoSearchUsers;

class ScanContactsTableController : public UserFinderTableController, public ui::ActionSheetDelegate {
 public:
  static constexpr const char* kSourceTag = "addressbook";
  static constexpr const char* kCacheDataId = "addressbookData";
  static constexpr size_t kMaxAddressesShown = 4;

  using AddressBookMaker = std::function<std::shared_ptr<services::AddressBook>()>;
  // The book the screens read (tests set a fake); none goes back to the folder of vCard files.
  static void setAddressBookMaker(AddressBookMaker maker);

  static std::shared_ptr<ScanContactsTableController> create(std::shared_ptr<FriendScreenService> service,
                                                             std::weak_ptr<ui::ViewController> root);
  ScanContactsTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~ScanContactsTableController() override;

  // Whether an address may go into the search keyword and the row's address list.
  static bool isUsableAddress(std::string_view address);
  // A person's usable addresses in the card's order.
  static std::vector<std::string> usableAddresses(const services::Person& person);
  // The record a person is listed with: unique id "0", the person's name (none without one), the
  // first usable addresses joined by ", " as comment. The person's picture becomes its public
  // avatar once the screen has it decoded off the main thread.
  static std::shared_ptr<LumoUser> personRecord(const services::Person& person);
  // The record a member found under a person is listed with: "<member> (<person>)", or the
  // member's name alone when the person has no name (or none matched); avatars, comment and
  // relationship copied from the member. Null for a member without a unique id.
  static std::shared_ptr<LumoUser> memberRecord(const LumoUser& serviceUser, const std::optional<std::string>& personName);
  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_ScanContactsTableController();
  void uninitUI_ScanContactsTableController();

  // Asks for the address book; once allowed, reads it and sends the search.
  void goSearch();
  void ReceiveResultOfSearch_Friendsearch(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfUploadDataResponse(const std::shared_ptr<LumoResponse>& reply);

  // The member rows' buttons act on the members found.
  std::shared_ptr<LumoUser> userAtRow(int index) const override;
  // The person's addresses: none or one open the invitation at once, more a sheet to choose.
  void goInvite_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void actionSheet_clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

  int numberOfSectionsInTableView(ui::TableView&) override;
  int tableView_numberOfRowsInSection(ui::TableView&, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int) override { return 25; }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  const std::shared_ptr<LumoSearchUsers>& allUsers() const { return allUsers_; }
  const std::shared_ptr<LumoSearchUsers>& searchedUsers() const { return searchedUsers_; }
  // The keyword of the last search ("a@x.org|b@y.org"); none when no person had a usable address.
  const std::optional<std::string>& keyword() const { return keyword_; }
  bool accessRefused() const { return accessRefused_; }
  const std::shared_ptr<ui::ActionSheet>& addressSheet() const { return addressSheet_; }

  static constexpr const char* kAccessRefused = "Contacts were not read: access to them was not allowed.";

 private:
  void accessAnswered(bool granted);
  void readAndSearch();
  // Decodes a person's photo on the decoding worker; it becomes the record's public avatar.
  void decodePhoto(std::string bytes, const std::shared_ptr<LumoUser>& record);
  void photoDecoded(const LumoUser& person, const std::shared_ptr<ui::Image>& picture);
  // Rewrites the contact-name cache with the members found, in one save.
  static void rewriteContactCache(const std::map<std::string, std::string>& names);
  void uploadContactCache();
  bool hasMembers() const;

  bool isNotFirstLoad_ = false;
  bool accessRefused_ = false;
  std::shared_ptr<LumoSearchUsers> allUsers_, searchedUsers_;
  std::shared_ptr<services::AddressBook> addressBook_;
  std::optional<std::string> keyword_;
  std::shared_ptr<ui::ActionSheet> addressSheet_;
};

// Puts the scan into the Friend tab's screen factory (its `addressBook` maker); harmless twice.
void registerScanContactsScreen();

}  // namespace lumo
