#pragma once
// What the Facebook, Twitter and contacts search screens share: the invitable list (the player's
// social contacts not found among service users) and the member list (the service users found),
// the registration of the player's own social account and the one search request, the table with
// its Login / Logout header buttons, titled sections and rows, and the pop-up panels' host; the
// member rows and their actions come from the finders' base.
//
// A screen is busy (no sections at all) while a step runs; logged out it shows only its Login
// button; logged in, its lists: members ("Already a member") above the invitable contacts
// ("Invite to Orvane Lumo", or "There is no one to invite."), with the Logout button last.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapper/lumo/friends/UserFinderTableController.h"
#include "wrapper/lumo/social/SocialPopupPanel.h"
#include "wrapper/sns/OV_sns.h"

namespace lumo {

class LumoSearchUsers;
class LumoUser;

class SocialSearchTableController : public UserFinderTableController, public SocialPanelDelegate {
 public:
  // The table's sections, top to bottom.
  enum class Section { Tweet, Members, Invitable, Login, Logout };

  SocialSearchTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root,
                              std::string sourceTag, std::string defaultImageName);
  ~SocialSearchTableController() override;

  // The member made from a service user found under a key: "<service name> (<contact name>)", or
  // the service name alone when the contact list has no name for the key; avatars, comment and
  // relationship copied from the service user.
  static std::shared_ptr<LumoUser> memberUser(const LumoUser& serviceUser, const std::shared_ptr<LumoUser>& contact);

  // Registration of the player's own account and the search ("friend_register_account" and
  // "friend_search" with the screen's source tag). A request not sent ends at once as a failure.
  void goRegisterAccount(const std::optional<std::string>& account);
  void ReceiveResultOfRegisterAccount_Friendregisteraccount(const std::shared_ptr<LumoResponse>& reply);
  void goSearch(const std::optional<std::string>& keyword);
  void ReceiveResultOfSearch_Friendsearch(const std::shared_ptr<LumoResponse>& reply);

  // The member a member row shows (the row actions of the base answer for it).
  std::shared_ptr<LumoUser> userAtRow(int index) const override;

  // The table.
  std::vector<Section> sections() const;
  int numberOfSectionsInTableView(ui::TableView&) override;
  int tableView_numberOfRowsInSection(ui::TableView&, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  // The panels' host: the service's host view, the main window's tabs and this table's scrolling.
  std::shared_ptr<ui::View> panelHostView() override;
  void panelShown(bool shown) override;

  const std::shared_ptr<LumoSearchUsers>& allUsers() const { return allUsers_; }
  const std::shared_ptr<LumoSearchUsers>& searchedUsers() const { return searchedUsers_; }
  const std::optional<std::string>& keyword() const { return keyword_; }
  void setKeyword(const std::optional<std::string>& k) { keyword_ = k; }

 protected:
  // Whether the player's social account is known to be logged in (decides Login or the lists).
  virtual bool isLoggedIn() const = 0;
  virtual bool hasTweetRow() const { return false; }
  virtual std::shared_ptr<ui::TableViewCell> tweetRow() { return nullptr; }
  virtual void loginButtonPressed() = 0;
  virtual void logoutButtonPressed() = 0;
  // A member row opens the member's profile (the Twitter screen not while its composer shows).
  virtual bool profilesOpen() const { return true; }
  // After the registration's reply: succeeded or not.
  virtual void registrationEnded(bool succeeded);
  // A matched key left the invitable list at this position.
  virtual void invitableRemovedAt(uint32_t index) {}
  // The row of invitable contact `index` (a friend row with its INVITE button).
  virtual std::shared_ptr<ui::TableViewCell> invitableRow(ui::TableView& table, int index);
  // The game's record for a main-module event (0x1004 the wall post's texts, 0x1005 and 0x1006 the
  // tweets): the event slot's callback runs first (the extended one when set), then the record its
  // parameter points at is copied. None without a slot or without a parameter.
  std::optional<_SnsProperty> gameSnsRecord(int32_t event) const;
  // The dialogs' orientation code: on the tablet the service's orientation (4 -> 3, 2 -> 1, 1 -> 2,
  // others 0), else 0.
  static int32_t dialogOrientation();
  // The account subsystem's flags in the service's attribute store ("YES" / "NO").
  static bool flagIsYes(const std::string& key);
  static void setFlag(const std::string& key, bool yes);
  // Runs a step of this screen after `seconds` (0: on the next turn), unless the screen has gone.
  template <class T>
  void after(double seconds, void (T::*step)()) {
    std::weak_ptr<ui::ViewController> self = weak_from_this();
    runAfter(seconds, [self, step] {
      if (auto s = self.lock()) (static_cast<T*>(s.get())->*step)();
    });
  }
  static void runAfter(double seconds, std::function<void()> call);
  // The screen is going: the Friend tab's root lets the panel go (hiding it), the panel leaves the
  // screen, and tab changes are allowed again when it was up.
  void letPanelGo(const std::shared_ptr<SocialPopupPanel>& panel,
                  void (FriendTabRoot::*holdPanel)(std::shared_ptr<FriendTabPanel>));

  std::shared_ptr<LumoSearchUsers> allUsers_, searchedUsers_;
  std::optional<std::string> keyword_;
  bool isNotFirstLoad_ = false;

 private:
  std::shared_ptr<ui::View> buttonHeader(bool login);
  // Stops (true) or allows (false) the main window's tab changes.
  void blockTabs(bool blocked);
};

}  // namespace lumo
