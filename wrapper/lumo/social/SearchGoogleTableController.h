#pragma once
// The contacts search of the Friend tab: the player signs in to the contacts service in the
// contacts login panel; the screen reads the account's contacts, registers the account with the
// service, asks the service which contacts' addresses belong to members, and lists the members
// above the other contacts, whose INVITE opens the e-mail invitation with the contact's address.
//
// Matching rests on a contact's key: its primary (else first) address with every "." before the
// "@" removed; "NO_EMAIL" for a contact without an address. Only keys of addresses with an "@" are
// searched. The password goes to the contacts client for the sign-in exchange only: the panel's
// field is emptied as it is handed over, the client forgets it once the exchange has ended, and a
// logout forgets the account too.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/contacts_client.h"
#include "wrapper/lumo/social/GoogleLoginView.h"
#include "wrapper/lumo/social/SocialSearchTableController.h"

namespace lumo {

// The name a contact is listed and sorted by.
std::string entryDisplayName(const social::ContactEntry& entry);
// A contact's key (see above).
std::string contactKey(const social::ContactEntry& entry);

class SearchGoogleTableController : public SocialSearchTableController {
 public:
  static constexpr const char* kLoginFailed = "Login failed : check your account name or password";

  static std::shared_ptr<SearchGoogleTableController> create(std::shared_ptr<FriendScreenService> service,
                                                             std::weak_ptr<ui::ViewController> root);
  SearchGoogleTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~SearchGoogleTableController() override;

  // The contacts client every contacts screen shares (the HTTP client unless one is set).
  static std::shared_ptr<social::ContactsClient> contactService();
  static void setContactService(std::shared_ptr<social::ContactsClient> client);

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_SearchGoogleTableController();
  void uninitUI_SearchGoogleTableController();

  void goGoogleLogin();
  void goGoogleLogout();
  void onReleasedLoginButton();
  void onReleasedCancelButton();
  void fetchAllContacts();
  void fetchAllGroupsAndContacts();
  void contactsFetchTicket_finishedWithFeed_error(const social::ContactFeed* feed, const foundation::URLError* error);
  void groupsFetchTicket_finishedWithFeed_error(const social::ContactGroupFeed* feed, const foundation::URLError* error);
  void goInvite_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;

  bool ggLoggedin() const { return ggLoggedin_; }
  const std::vector<social::ContactEntry>& sortedContactEntries() const { return mSortedContacts_; }
  const std::shared_ptr<GoogleLoginView>& googleLoginView() const { return googleLoginView_; }
  bool isFetching() const { return contactFetchTicket_ || groupFetchTicket_; }

 protected:
  bool isLoggedIn() const override { return ggLoggedin_; }
  void loginButtonPressed() override { goGoogleLogin(); }
  void logoutButtonPressed() override { goGoogleLogout(); }
  void registrationEnded(bool succeeded) override;
  void invitableRemovedAt(uint32_t index) override;
  std::shared_ptr<ui::TableViewCell> invitableRow(ui::TableView& table, int index) override;

 private:
  void loginFailed();

  bool ggLoggedin_ = false;
  bool mShowDeletedCheck_ = false;
  bool mMyContactsCheck_ = true;
  std::string account_;  // the normalised account of the last login
  std::vector<social::ContactEntry> mSortedContacts_;
  std::optional<social::ContactFeed> contactFeed_;
  std::optional<social::ContactGroupFeed> groupFeed_;
  std::shared_ptr<social::ContactsFetchTicket> contactFetchTicket_, groupFetchTicket_;
  std::optional<foundation::URLError> contactFetchError_, groupFetchError_;
  std::shared_ptr<GoogleLoginView> googleLoginView_;
};

}  // namespace lumo
