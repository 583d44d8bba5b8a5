#pragma once
// The base of every Friend-tab list: the service's main module (what the lists send through it),
// the tab's root screen (whose navigation stack the follow-on screens are pushed on), a spinner
// over the main window while a screen's own request is out, the busy flag, the screens that
// several lists open, and the one place where friend-request replies are applied to a user.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/table_view_controller.h"
#include "wrapper/lumo/friends/LumoFriendMultiPurposeCell.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace lumo {

class LumoMainModule;

class LumoResponse;
class LumoGame;
class LumoUser;
class LumoProgressView;
class LumoMainResponseFriendSearch;
class FriendBaseTableController;

// What the screens hear back: the reply, or none (refused, failed, or the service's error reply).
using FriendReplyHandler = std::function<void(const std::shared_ptr<LumoResponse>& reply)>;

// What the Friend-tab screens need of the service's main module. Every send answers 0 when the
// request went out, -3 when a login value or an argument is missing and -1 when it could not be
// started; only a request that went out calls its handler (later).
class FriendScreenService {
 public:
  using Text = std::optional<std::string>;
  virtual ~FriendScreenService() = default;
  virtual int32_t requestFriendRequest(FriendReplyHandler handler, const Text& opponentuid, const Text& requestfrom) = 0;
  // action 1 accept, 2 deny, 3 cancel, 4 remove
  virtual int32_t requestFriendRequestAction(FriendReplyHandler handler, const Text& opponentuid, int32_t action) = 0;
  virtual int32_t requestUserProfile(FriendReplyHandler handler, const Text& opponentuid, int32_t gamescount,
                                     int32_t friendscount) = 0;
  virtual int32_t requestFriendList(FriendReplyHandler handler, const Text& opponentuid, int32_t count, int32_t offset,
                                    const Text& friendtype) = 0;
  virtual int32_t requestUserGameList(FriendReplyHandler handler, const Text& opponentuid, int32_t count,
                                      int32_t offset) = 0;
  virtual int32_t requestGameFriendList(FriendReplyHandler handler, const Text& gameitem, int32_t count,
                                        int32_t offset) = 0;
  // The finding screens' requests (-1 where a service does not offer them).
  virtual int32_t requestFriendSearch(FriendReplyHandler /*handler*/, const Text& /*requestfrom*/,
                                      const Text& /*keyword*/) {
    return -1;
  }
  virtual int32_t requestFriendRegisterAccount(FriendReplyHandler /*handler*/, const Text& /*requestfrom*/,
                                               const Text& /*account*/) {
    return -1;
  }
  virtual int32_t requestFriendRequestInvite(FriendReplyHandler /*handler*/, const Text& /*email*/) { return -1; }
  virtual int32_t requestFriendRequestList(FriendReplyHandler /*handler*/) { return -1; }
  // `data`: the bytes to keep under the data id.
  virtual int32_t requestUploadData(FriendReplyHandler /*handler*/, const Text& /*dataId*/, const Text& /*data*/) {
    return -1;
  }
  // Hands a search reply to the main module's own list of searched users: true when it took it.
  virtual bool searchUserwithResponse(const std::shared_ptr<LumoMainResponseFriendSearch>& /*reply*/) { return false; }
  // The main module's rules for a friend-request reply: the user's new relationship, and whether
  // the action took effect.
  virtual bool friendRequestResult_user(const std::shared_ptr<LumoResponse>& reply, const std::shared_ptr<LumoUser>& user) = 0;
  virtual bool friendRequestActionAcceptResult_user(const std::shared_ptr<LumoResponse>& reply,
                                                    const std::shared_ptr<LumoUser>& user) = 0;
  virtual bool friendRequestActionDenyResult_user(const std::shared_ptr<LumoResponse>& reply,
                                                  const std::shared_ptr<LumoUser>& user) = 0;
  virtual bool friendRequestActionCancelResult_user(const std::shared_ptr<LumoResponse>& reply,
                                                    const std::shared_ptr<LumoUser>& user) = 0;
  virtual bool friendRequestActionRemoveResult_user(const std::shared_ptr<LumoResponse>& reply,
                                                    const std::shared_ptr<LumoUser>& user) = 0;
  // The module the rows ask for the game's user-interaction records.
  virtual std::weak_ptr<LumoMainModule> mainModule() const = 0;
  // The main window's view, which a spinner keeps from touches while a request is out.
  virtual std::shared_ptr<ui::View> lumoMainView() const = 0;
};

// Makes the screens that lists open, so the lists and the profile page need not know each other's
// classes. The profile page, the paged lists, the Find Friends screens and the
// social searches register their makers; an empty maker opens nothing.
struct FriendScreenFactory {
  std::function<std::shared_ptr<FriendBaseTableController>(const std::shared_ptr<LumoUser>& user,
                                                           std::shared_ptr<FriendScreenService> service,
                                                           std::weak_ptr<ui::ViewController> root)>
      profile;
  std::function<std::shared_ptr<FriendBaseTableController>(const std::optional<std::string>& title,
                                                           const std::string& opponentuid, const std::string& friendtype,
                                                           std::shared_ptr<FriendScreenService> service,
                                                           std::weak_ptr<ui::ViewController> root)>
      moreFriends;
  std::function<std::shared_ptr<FriendBaseTableController>(const std::shared_ptr<LumoGame>& game,
                                                           std::shared_ptr<FriendScreenService> service,
                                                           std::weak_ptr<ui::ViewController> root)>
      gameFriends;
  std::function<std::shared_ptr<ui::ViewController>(const std::string& email, std::shared_ptr<FriendScreenService> service,
                                                    std::weak_ptr<ui::ViewController> root)>
      invite;
  std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<LumoGame>& game)> gameDescription;
  // The social-network searches of the Find Friends menu; an empty maker opens nothing.
  using SearchMaker = std::function<std::shared_ptr<FriendBaseTableController>(
      std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root)>;
  SearchMaker searchFacebook;
  SearchMaker searchTwitter;
  SearchMaker searchGoogle;
  // The Find Friends menu (the Friend tab's Add button) and the device's contacts (its second row).
  SearchMaker findFriends;
  SearchMaker addressBook;

  static FriendScreenFactory& shared();
};

// A pop-up panel of a Friend-tab screen that the tab's root screen holds while it is open and hides
// when the main window closes (the tweet composer, the contacts login).
class FriendTabPanel {
 public:
  virtual ~FriendTabPanel() = default;
  virtual void show(bool shown) = 0;
};

// The Friend tab's root screen as the screens on its stack reach it (through rootController()):
// it holds the panel a screen has open, hiding the one it held before; none lets it go.
class FriendTabRoot {
 public:
  virtual ~FriendTabRoot() = default;
  virtual void setTwitterMsgView(std::shared_ptr<FriendTabPanel> panel) = 0;
  virtual void setGoogleLoginView(std::shared_ptr<FriendTabPanel> panel) = 0;
};

// A Friend-tab list is also a screen the main module can reach when a request of it ends with the
// service's error reply: busy flag cleared, spinner hidden, the reply's message in the error label.
class FriendBaseTableController : public ui::TableViewController, public FriendCellDelegate, public FriendBaseScreen {
 public:
  FriendBaseTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root,
                            ui::TableViewStyle style);
  ~FriendBaseTableController() override;

  const std::shared_ptr<FriendScreenService>& lumoMain() const { return service_; }
  std::shared_ptr<ui::ViewController> rootController() const { return root_.lock(); }
  // A screen that is its own root sets itself once it exists.
  void setRootController(std::weak_ptr<ui::ViewController> root) { root_ = std::move(root); }
  ui::Label* errorBox() const { return errorBox_.get(); }
  LumoProgressView* progressView() const { return progressView_.get(); }
  bool isWorking() const { return isWorking_; }
  void setWorking(bool w) { isWorking_ = w; }

  // ---- what the main module does after an error reply
  void setIsWorking(bool w) override { isWorking_ = w; }
  void hideProgress() override;
  // The text goes into the error label, when the screen has one.
  void setErrorText(const std::string& message) override;

  void LoadInviteTableController(const std::string& email);
  void LoadProfileTableController(const std::shared_ptr<LumoUser>& user);
  void LoadMoreFriendsTableController_opponentuid_friendtype(const std::optional<std::string>& title,
                                                             const std::string& opponentuid, const std::string& friendtype);
  void LoadGameFriendsTableController(const std::shared_ptr<LumoGame>& game);
  void LoadGameDescriptionPage(const std::shared_ptr<LumoGame>& game);

  bool ProcessOfRequest_user(const std::shared_ptr<LumoResponse>& reply, const std::shared_ptr<LumoUser>& user);
  bool ProcessOfAccept_user(const std::shared_ptr<LumoResponse>& reply, const std::shared_ptr<LumoUser>& user);
  bool ProcessOfDeny_user(const std::shared_ptr<LumoResponse>& reply, const std::shared_ptr<LumoUser>& user);
  bool ProcessOfCancel_user(const std::shared_ptr<LumoResponse>& reply, const std::shared_ptr<LumoUser>& user);
  bool ProcessOfRemove_user(const std::shared_ptr<LumoResponse>& reply, const std::shared_ptr<LumoUser>& user);
  static bool ProcessOfRegisterAccount(const std::shared_ptr<LumoResponse>& reply);

  // Removes one row with the sliding animation.
  void deleteRowAtIndexPath(const ui::IndexPath& path);

  // The service's text of a key.
  static std::string text(const std::string& key);
  // A 320 x 25 section header of the service's tables: gradation, red mark and a white title.
  static std::shared_ptr<ui::View> sectionHeader(const std::string& title, ui::Color background);

 protected:
  // A reply handler that reaches this screen only while it lives.
  template <class T>
  FriendReplyHandler handlerFor(void (T::*result)(const std::shared_ptr<LumoResponse>&)) {
    std::weak_ptr<ui::ViewController> self = weak_from_this();
    return [self, result](const std::shared_ptr<LumoResponse>& reply) {
      if (auto s = self.lock()) (static_cast<T*>(s.get())->*result)(reply);
    };
  }
  // Shows the screen's spinner over the main window.
  void showProgress();
  // The look the service's tables share.
  void applyTableLook();
  // Stops the picture loads of the table's reused rows of these kinds and of the rows on screen
  // (nothing before the view is made).
  void cancelLoadImageForRows(const std::vector<std::string>& rowTypes);
  // The same, with the red, centred error label (empty) in the clear table footer.
  void applyTableLookWithErrorBox();
  // A list row on the table's grey that turns black while selected.
  static void applyRowLook(ui::TableViewCell& cell);
  // The "More..." row (its arrow tagged 1300).
  static std::shared_ptr<ui::TableViewCell> moreRow();
  // A plain 320 x 43 row with one grey line of text.
  static std::shared_ptr<ui::TableViewCell> messageRow(const std::string& text, int lines);
  void pushOnRoot(const std::shared_ptr<ui::ViewController>& screen);

  std::shared_ptr<ui::Label> errorBox_;

 private:
  std::shared_ptr<FriendScreenService> service_;
  std::weak_ptr<ui::ViewController> root_;
  std::shared_ptr<LumoProgressView> progressView_;
  bool isWorking_ = false;
};

// The picture and address a list shows for a user: the private avatar for friends and oneself,
// the public one otherwise.
std::shared_ptr<ui::Image> avatarOf(const LumoUser& user);
std::optional<std::string> avatarUrlOf(const LumoUser& user);
void storeAvatar(LumoUser& user, const std::shared_ptr<ui::Image>& image);

}  // namespace lumo
