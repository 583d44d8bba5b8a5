#pragma once
// The e-mail invitation: the player types (or is handed) an address and taps INVITE. The address
// is first looked up (friend_search, source tag "invite"). No service user behind it: the service
// is asked at once to mail an invitation there (friend_request_invite) and the screen reports
// "Email has been successfully sent." in white. A service user behind it: no mail goes out; the
// screen tells how that user stands to the player and shows the user as one row with the
// relationship buttons, from which a friend request (source tag "invite") can be sent or a pending
// one answered.
#include <memory>
#include <optional>
#include <string>

#include "wrapper/lumo/friends/UserFinderTableController.h"
#include "wrapper/utilities/rounded_rect_text_field.h"

namespace utilities {
class ImageButton;
}  // namespace utilities

namespace lumo {

class InviteTableController : public UserFinderTableController,
                              public utilities::RoundedRectTextFieldDelegate {
 public:
  static constexpr const char* kSourceTag = "invite";

  // From the menu: an empty field.
  static std::shared_ptr<InviteTableController> create(std::shared_ptr<FriendScreenService> service,
                                                       std::weak_ptr<ui::ViewController> root);
  // With an address handed in (none: the empty text), put into the field once, when the field's
  // header is first built.
  static std::shared_ptr<InviteTableController> initWithEmail(const std::optional<std::string>& email,
                                                              std::shared_ptr<FriendScreenService> service,
                                                              std::weak_ptr<ui::ViewController> root);
  InviteTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~InviteTableController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_InviteTableController();
  void uninitUI_InviteTableController();

  // Checks the address and looks it up (also INVITE's action); nothing while a lookup is out.
  void goSearch();
  void ReceiveResultOfSearch_Friendsearch(const std::shared_ptr<LumoResponse>& reply);
  // Asks the service to mail the invitation to the address looked up last.
  void goInvite();
  void ReceiveResultOfInvite_Friendrequestinvite(const std::shared_ptr<LumoResponse>& reply);

  std::shared_ptr<LumoUser> userAtRow(int index) const override;
  // How a user found behind the address stands to the player, as the screen tells it.
  static std::string standingMessage(const LumoUser& user);

  // The keyboard's return key: refused on an empty field, else the lookup.
  bool roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField& field) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  // Table: section 0 only a titled header; section 1 the field and INVITE in its header and the
  // user found as its one row.
  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int tableView_numberOfRowsInSection(ui::TableView&, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  const std::shared_ptr<utilities::RoundedRectTextField>& emailField() const { return emailField_; }
  const std::shared_ptr<utilities::ImageButton>& inviteButton() const { return inviteBtn_; }
  const std::shared_ptr<LumoUser>& user() const { return user_; }
  const std::string& searchedEmail() const { return searchedEmail_; }

 protected:
  ui::View* typingField() const override { return emailField_.get(); }

 private:
  void endEditing();

  std::shared_ptr<utilities::ImageButton> inviteBtn_;
  std::shared_ptr<utilities::RoundedRectTextField> emailField_;
  std::optional<std::string> receivedEmail_;
  std::string searchedEmail_;
  std::shared_ptr<LumoUser> user_;
};

}  // namespace lumo
