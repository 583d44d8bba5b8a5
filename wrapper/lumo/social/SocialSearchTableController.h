#pragma once
// What the Facebook, Twitter and contacts search screens share: the invitable list (the player's
// social contacts not found among service users) and the member list (the service users found),
// the registration of the player's own social account and the one search request, the table with
// its Login / Logout header buttons, titled sections and rows, the row actions of the friend rows
// and the pop-up panels' host.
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

#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/social/SocialPopupPanel.h"
#include "wrapper/sns/OV_sns.h"

namespace lumo {

class LumoSearchUsers;
class LumoUser;

class SocialSearchTableController : public FriendBaseTableController, public SocialPanelDelegate {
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

  // Row actions on member rows, and their results.
  void goRequest_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void goAccept_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void goDeny_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void goCancel_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void ReceiveResultOfRequest_Friendrequest(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfAccept_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfDeny_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfCancel_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                             const std::shared_ptr<ui::Image>& image) override;
  void cancelLoadImageForAllCells();

  // The table.
  std::vector<Section> sections() const;
  int numberOfSectionsInTableView(ui::TableView&) override;
  int tableView_numberOfRowsInSection(ui::TableView&, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void viewWillAppear(bool animated) override;
  void reloadTable();

  // The panels' host: the service's host view, the main window's tabs and this table's scrolling.
  std::shared_ptr<ui::View> panelHostView() override;
  void panelShown(bool shown) override;

  const std::shared_ptr<LumoSearchUsers>& allUsers() const { return allUsers_; }
  const std::shared_ptr<LumoSearchUsers>& searchedUsers() const { return searchedUsers_; }
  const std::optional<std::string>& keyword() const { return keyword_; }
  void setKeyword(const std::optional<std::string>& k) { keyword_ = k; }
  int selectedCellIdx() const { return selectedCellIdx_; }
  const std::string& sourceTag() const { return sourceTag_; }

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
  // The friend row for a user, reused or new, its avatar loading when it has none.
  std::shared_ptr<LumoFriendMultiPurposeCell> userRow(ui::TableView& table, int index, const std::shared_ptr<LumoUser>& user,
                                                      bool member);
  // The screen's title, its title-bar icon, the table's look and the error label.
  void commonInitUI(const std::string& title);
  void commonUninitUI();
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
  // The remembered row of the last row button, while it lives.
  std::shared_ptr<LumoFriendMultiPurposeCell> selectedCell() const { return selectedCell_.lock(); }
  void rememberRow(int index, LumoFriendMultiPurposeCell& cell);

  std::shared_ptr<LumoSearchUsers> allUsers_, searchedUsers_;
  std::optional<std::string> keyword_;
  std::shared_ptr<ui::Image> defaultAvatarImage_;
  bool isNotFirstLoad_ = false;

 private:
  void rowAction(int index, LumoFriendMultiPurposeCell& cell,
                 int32_t (SocialSearchTableController::*send)(FriendReplyHandler, const std::string&));
  int32_t sendRequest(FriendReplyHandler handler, const std::string& uid);
  int32_t sendAccept(FriendReplyHandler handler, const std::string& uid);
  int32_t sendDeny(FriendReplyHandler handler, const std::string& uid);
  int32_t sendCancel(FriendReplyHandler handler, const std::string& uid);
  void rowResult(const std::shared_ptr<LumoResponse>& reply,
                 bool (FriendBaseTableController::*apply)(const std::shared_ptr<LumoResponse>&, const std::shared_ptr<LumoUser>&));
  std::shared_ptr<ui::View> buttonHeader(bool login);

  std::string sourceTag_, defaultImageName_;
  int selectedCellIdx_ = 0;
  std::weak_ptr<LumoFriendMultiPurposeCell> selectedCell_;
};

}  // namespace lumo
