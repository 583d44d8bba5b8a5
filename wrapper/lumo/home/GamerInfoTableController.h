#pragma once
// My page: the logged-in player's private and public avatars, status comment and "Account
// Settings" button, then the first three recently played games and friends with "More..." rows
// that open the full lists. It shows what the logged-in user record holds; it asks the service
// for the account again only when a change screen says something changed.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/action_sheet.h"
#include "platform/ui/image_view.h"
#include "wrapper/lumo/core/LumoConnection.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/home/ChangeAvatarControllers.h"
#include "wrapper/lumo/home/ChangeBaseTableController.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace ui {
class Control;
}

namespace lumo {

class LumoMain;
class LumoUserMe;
class LumoCommentTextView;
class LumoMainResponseAccountInfo;

// Stores an account_info reply in the logged-in user record (name, address, phone, country,
// comment, privacy, gender, blood type, cash, birthday): the step My page and the account
// settings share. Nothing for a missing or unsuccessful reply; whether it stored.
bool storeAccountInfo(const std::shared_ptr<LumoResponse>& reply, LumoUserMe& me);

class GamerInfoTableController : public FriendBaseTableController,
                                 public TableViewScreen<GamerInfoTableScreen>,
                                 public GamerInfoScreen,
                                 public AvatarChangeRoot,
                                 public ChangeRootController,
                                 public ui::ActionSheetDelegate {
 public:
  enum Section { kAvatars = 0, kGames = 1, kFriends = 2 };
  static constexpr int kRowsShown = 3;  // item rows before "More..."
  static constexpr double kAvatarTimeout = 60;

  // `initWithLumoMain:style:`; the module is not owned.
  static std::shared_ptr<GamerInfoTableController> create(LumoMain* main);
  GamerInfoTableController(LumoMain* main, std::shared_ptr<FriendScreenService> service);
  ~GamerInfoTableController() override;

  LumoMain* lumoMainModule() const override { return lumoMain_; }
  LumoMain* lumoMainForChanges() const override { return lumoMain_; }

  // ---- entry points of the change screens and the main window
  void requestAccountInfo() override;
  void updatePlayerInfo(const std::shared_ptr<LumoResponse>& reply);
  void applyUpdatedInfo();
  void changePrivateAvatar(ui::Control* sender) override;
  void changePublicAvatar(ui::Control* sender) override;
  void changeComment(ui::Control* sender);
  void reloadPrivateAvatarContent(const std::shared_ptr<ui::Image>& picture) override;
  void reloadPublicAvatarContent(const std::shared_ptr<ui::Image>& picture) override;
  void requestPrivateAvatarImage(const std::optional<std::string>& url) override;
  void requestPublicAvatarImage(const std::optional<std::string>& url) override;
  void updatePrivateAvatar(const std::shared_ptr<ui::Image>& picture);
  void updatePublicAvatar(const std::shared_ptr<ui::Image>& picture);
  void onRemovePhoto(ui::Control* sender);
  void onChooseFromImage(bool isPrivate);
  void onAccountSettingPressed(ui::Control& sender);
  void resultHandlerForPrivateAvatarInfo(const std::shared_ptr<LumoResponse>& reply);
  void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error);

  ui::ImageView* getPrivateAvatarContent();
  ui::ImageView* getPublicAvatarContent();
  LumoCommentTextView* getCommentContent() override;
  // The sheet shown last (none before the first).
  ui::ActionSheet* actionSheet() const { return sheet_.get(); }

  // ---- the screen
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void initUI_GamerInfoTableController();
  void uninitUI_GamerInfoTableController();

  // ---- the table
  int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  bool tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }
  void didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                             const std::shared_ptr<ui::Image>& image) override;


  // ---- the sheets
  void actionSheet_clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

 protected:
  ui::TableView* screenTable() const override {
    return isViewLoaded() ? const_cast<GamerInfoTableController*>(this)->tableView().get() : nullptr;
  }

 private:
  std::shared_ptr<ui::TableViewCell> cellForAvatarSectionInTableView_atIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& path);
  std::shared_ptr<ui::TableViewCell> cellForListSection(ui::TableView& table, const ui::IndexPath& path);
  void showSheet(const std::string& titleKey, const std::string& firstKey);
  void requestAvatarImage(const std::optional<std::string>& url, bool isPublic);
  std::string myName() const;

  LumoMain* lumoMain_;
  bool isNotFirstLoad_ = false;
  std::shared_ptr<ui::ImageView> publicAvatarContent_, privateAvatarContent_;
  std::shared_ptr<LumoCommentTextView> commentContent_;
  std::shared_ptr<ui::ActionSheet> sheet_;
  std::shared_ptr<LumoConnectionDelegate> avatarListener_;
};

}  // namespace lumo
