#pragma once
// What the screens that find service users share: the service search (an account name or an
// address, any number of users), the e-mail invitation (one address, at most one user), the
// address-book scan and the social-network searches (the player's contacts matched with service
// users). They list the users
// found as searched-user rows (the private avatar for friends and oneself, the public one
// otherwise, the screen's icon until it has arrived), open a user's profile from the row, and
// answer the row's buttons: a friend request under the screen's source tag, or an answer to a
// pending one (accept, deny, cancel). The reply is applied to the user record and the row shows
// the buttons of the user's new relationship. The first two also check the typed text before
// anything is sent.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/navigation_controller.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"

namespace lumo {

// The message of the first check a typed text fails, none when it may be sent. In this order: 3
// characters (UTF-16 units) or fewer; the logged-in player's own e-mail address (exact
// comparison); neither a valid account name nor a valid e-mail address, or with `emailOnly` not a
// valid e-mail address. Messages are the service's texts, the address filled in.
std::optional<std::string> findTextProblem(const std::string& typed, bool emailOnly);

class UserFinderTableController : public FriendBaseTableController, public ui::NavigationControllerDelegate {
 public:
  // `sourceTag`: what the friend requests of the rows are sent with; `iconName`: the picture shown
  // until a user's avatar has arrived, and the screen's title-bar icon.
  UserFinderTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root,
                            std::string sourceTag, std::string iconName);
  ~UserFinderTableController() override;

  // The user that row `index` shows; none beyond the list.
  virtual std::shared_ptr<LumoUser> userAtRow(int index) const = 0;

  // Row buttons and their results.
  void goRequest_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void goAccept_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void goDeny_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void goCancel_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  void ReceiveResultOfRequest_Friendrequest(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfAccept_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfDeny_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  void ReceiveResultOfCancel_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply);
  // A row's avatar arrived: kept on the row's user (private or public by the rule above).
  void didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                             const std::shared_ptr<ui::Image>& image) override;
  // Stops the avatar downloads of the pooled and the visible rows.
  void cancelLoadImageForAllCells();

  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void reloadTable();
  // The Friend tab's navigation controller is about to show this screen: the typing field takes the
  // focus, or, while the screen is not in the window yet, as soon as it has appeared.
  void navigationController_willShowViewController_animated(ui::NavigationController& navigationController,
                                                            ui::ViewController& viewController, bool animated) override;

  const std::string& sourceTag() const { return sourceTag_; }
  int selectedCellIdx() const { return selectedCellIdx_; }
  const std::shared_ptr<ui::Image>& defaultAvatarImage() const { return defaultAvatarImage_; }

 protected:
  // The title, the title-bar icon, the table's look and the red error label in its footer.
  void initFinderUI(const std::string& title);
  void uninitFinderUI();
  // The searched-user row of a user, reused or new. A service user (`member`) shows its avatar by
  // the rule above, loading it when it has none, and can be selected; a contact who is not one
  // shows its public picture (the screen loads it) and offers INVITE.
  std::shared_ptr<LumoFriendMultiPurposeCell> userRow(ui::TableView& table, int index,
                                                      const std::shared_ptr<LumoUser>& user, bool member = true);
  void setErrorColor(ui::Color color);
  // The field the player types in (none on screens without one).
  virtual ui::View* typingField() const { return nullptr; }
  // The row whose button was tapped last, while it lives.
  void rememberRow(int index, LumoFriendMultiPurposeCell& cell);
  std::shared_ptr<LumoFriendMultiPurposeCell> selectedCell() const { return selectedCell_.lock(); }

 private:
  // The answers carry the service's action numbers.
  enum class RowAction { Request = 0, Accept = 1, Deny = 2, Cancel = 3 };
  void rowAction(RowAction action, int index, LumoFriendMultiPurposeCell& cell);
  void rowResult(RowAction action, const std::shared_ptr<LumoResponse>& reply);

  std::string sourceTag_, iconName_;
  std::shared_ptr<ui::Image> defaultAvatarImage_;
  int selectedCellIdx_ = 0;
  bool focusOnAppear_ = false;
  std::weak_ptr<LumoFriendMultiPurposeCell> selectedCell_;
};

}  // namespace lumo
