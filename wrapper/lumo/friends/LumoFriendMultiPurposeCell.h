#pragma once
// The one row of every friend, game, request, search and contact list: an avatar, a name line and a
// description line and, by row kind, an online mark, a right arrow, the profile marks (gender, blood
// type, flag), a spinner and one of eight sets of action buttons. The row never sends a request:
// a button tap goes to its list screen with the row's index; the screen sends the request, shows
// the row's spinner while it waits, and asks the row to show the buttons of the user's new
// relationship. The row also loads its avatar (by address, or as a contact photo) and reports it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/url_connection.h"
#include "platform/social/contact_photos.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/control.h"
#include "platform/ui/table_view_cell.h"
#include "wrapper/lumo/model/LumoUser.h"

namespace utilities {
class ImageButton;
}  // namespace utilities

namespace lumo {

class LumoMainModule;

class LumoUser;
class LumoGame;
class LumoProgressView;
class FlagView;
class LumoFriendMultiPurposeCell;

// Every operation is optional: a screen answers those its rows offer.
class FriendCellButtonDelegate {
 public:
  virtual ~FriendCellButtonDelegate() = default;
  virtual void goRequest_tableCell(int index, LumoFriendMultiPurposeCell& cell) {}
  virtual void goAccept_tableCell(int index, LumoFriendMultiPurposeCell& cell) {}
  virtual void goDeny_tableCell(int index, LumoFriendMultiPurposeCell& cell) {}
  virtual void goCancel_tableCell(int index, LumoFriendMultiPurposeCell& cell) {}
  virtual void goInvite_tableCell(int index, LumoFriendMultiPurposeCell& cell) {}
  virtual void goRemove_tableCell(int index, LumoFriendMultiPurposeCell& cell) {}
};

class FriendCellImageDelegate {
 public:
  virtual ~FriendCellImageDelegate() = default;
  virtual void didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                                     const std::shared_ptr<ui::Image>& image) {}
};

// A list screen is both (held weakly by its rows).
class FriendCellDelegate : public FriendCellButtonDelegate, public FriendCellImageDelegate {};

// The row kinds (reuse identifiers).
inline constexpr const char* kCellIdFriend = "Cell_ID_MultiPurpose_Friend";
inline constexpr const char* kCellIdGame = "Cell_ID_MultiPurpose_Game";
inline constexpr const char* kCellIdSearchedUser = "Cell_ID_MultiPurpose_Searched_User";
inline constexpr const char* kCellIdProfile = "Cell_ID_MultiPurpose_Prifile";

// The button sets a row shows.
enum FriendCellButtons : int {
  kButtonsNone = 0,
  kButtonsAdded = 1,
  kButtonsRequest = 2,
  kButtonsAcceptDeny = 3,
  kButtonsCancel = 4,
  kButtonsInvite = 5,
  kButtonsRemove = 6,
  kButtonsSent = 7,
};

// A row's user or game.
using FriendCellData = std::variant<std::monostate, std::shared_ptr<LumoUser>, std::shared_ptr<LumoGame>>;

// The game's removal test (the first entry of its user-interaction record of type 1): a result of
// 0 or less keeps a friend from being removed.
using FriendRemovalTest = int32_t (*)(int32_t tag, int64_t uniqueId, int32_t relationship);

class LumoFriendMultiPurposeCell : public ui::TableViewCell,
                                   public foundation::URLReplyCollector,
                                   public social::ContactPhotoFetchDelegate {
 public:
  static std::shared_ptr<LumoFriendMultiPurposeCell> create(std::weak_ptr<LumoMainModule> lumoMain,
                                                            std::shared_ptr<ui::Image> image,
                                                            std::weak_ptr<FriendCellDelegate> delegate,
                                                            const std::string& cellType, int cellIdx,
                                                            bool isAlreadyLumoUser, FriendCellData data);
  LumoFriendMultiPurposeCell(const std::string& cellType);
  ~LumoFriendMultiPurposeCell() override;

  // Refills a row taken from the pool for another index and data; the delegate stays.
  void ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(std::weak_ptr<LumoMainModule> lumoMain,
                                                                        std::shared_ptr<ui::Image> image,
                                                                        const std::string& cellType, int cellIdx,
                                                                        bool isAlreadyLumoUser, FriendCellData data);
  void ShowButtonTypeWith_animated(int set, bool animated);
  // Shows no buttons and the spinner; the view takes no touches until the spinner goes.
  void ShowProgressView(const std::shared_ptr<ui::View>& view);
  // Hides the spinner and shows the buttons of the user's relationship now (INVITE for none).
  void HideProgressView(const std::shared_ptr<LumoUser>& user);
  // Fades the arrow and the online mark (hidden while the table edits).
  void ShowArrow_animated(bool show, bool animated);
  void loadImage(const std::optional<std::string>& url);
  void cancelLoadImage();
  void loadImageForGoogleContact_ContactService(const std::optional<social::ContactPhotoLink>& contact,
                                                const std::shared_ptr<social::ContactsService>& service);
  void cancelLoadImageForGoogleContact();
  // The user's name, with the address-book name after it when the contact cache knows one.
  static std::string refinedUsername(const LumoUser& user);
  void refineProfileCell_nameFrame_descFrame(const LumoUser& user, const ui::Rect& nameFrame, const ui::Rect& descFrame);

  void goRequest(ui::Control& sender);
  void goAccept(ui::Control& sender);
  void goDeny(ui::Control& sender);
  void goCancel(ui::Control& sender);
  void goInvite(ui::Control& sender);
  void goRemove(ui::Control& sender);
  void onStopAnimation();

  void willTransitionToState(ui::TableViewCellStateMask state) override;

  // avatar download
  void connectionDidFinishLoading(foundation::URLConnection& connection) override;
  void connection_didFailWithError(foundation::URLConnection& connection, const foundation::URLError& error) override;
  // contact photo
  void imageFetcher_finishedWithData(social::ContactPhotoFetcher& fetcher, std::string data) override;
  void imageFetcher_failedWithError(social::ContactPhotoFetcher& fetcher, const foundation::URLError& error) override;

  const std::string& cellType() const { return cellType_; }
  int cellIdx() const { return cellIdx_; }
  const FriendCellData& cellData() const { return cellData_; }
  std::shared_ptr<LumoUser> user() const;
  const std::optional<std::string>& contactImageETag() const { return contactImageETag_; }
  void setDelegate(std::weak_ptr<FriendCellDelegate> d) { delegate_ = std::move(d); }

  // The row's views, for its screens and tests (null where the kind has none).
  ui::ImageView* avatarView() const { return image_.get(); }
  ui::Label* nameLabel() const { return name_.get(); }
  ui::Label* descLabel() const { return desc_.get(); }
  ui::ImageView* rightArrow() const { return rightArrow_.get(); }
  ui::ImageView* onlineStatus() const { return onlineStatus_.get(); }
  ui::ImageView* checkMark() const { return checkyellow_.get(); }
  ui::Label* addedLabel() const { return addedLabel_.get(); }
  ui::Label* sentLabel() const { return sentLabel_.get(); }
  utilities::ImageButton* requestButton() const { return requestBtn_.get(); }
  utilities::ImageButton* acceptButton() const { return acceptBtn_.get(); }
  utilities::ImageButton* denyButton() const { return denyBtn_.get(); }
  utilities::ImageButton* cancelButton() const { return cancelBtn_.get(); }
  utilities::ImageButton* inviteButton() const { return inviteBtn_.get(); }
  utilities::ImageButton* removeButton() const { return removeBtn_.get(); }
  LumoProgressView* progressView() const { return progress_.get(); }
  ui::ImageView* genderView() const { return genderView_.get(); }
  ui::ImageView* bloodtypeView() const { return bloodtypeView_.get(); }
  FlagView* flagView() const { return flagView_.get(); }
  bool isDownloadingImage() const { return imageDownloadConnection_ != nullptr; }
  bool isFetchingContactPhoto() const { return fetcher_ != nullptr; }

 protected:
  bool collectsFrom(const foundation::URLConnection& connection) const override {
    return &connection == imageDownloadConnection_.get();
  }

 private:
  enum class Kind { Other, Friend, Game, SearchedUser, Profile };
  void build(bool isAlreadyLumoUser);
  void buildSearchedUser(bool isAlreadyLumoUser);
  void buildGame();
  void buildFriend();
  void buildProfile();
  std::shared_ptr<utilities::ImageButton> makeButton(const std::string& title,
                                                     void (LumoFriendMultiPurposeCell::*action)(ui::Control&),
                                                     const ui::Rect& frame, uint32_t color);
  void applyNameHeightRule(const std::optional<std::string>& description);
  void fillUserLines(const LumoUser& user);
  void fillGameLines(const LumoGame& game);
  void showOnlineMark(const LumoUser& user);
  int firstSearchedUserSet(bool isAlreadyLumoUser) const;
  bool removalAllowed(const LumoUser& user) const;
  void setLineWidths(float width);
  void profileRuleA();
  void profileRuleB();
  void setProfileMarksHidden(bool hidden);
  // Visible ones go from opaque to transparent over 0.2 s, then onStopAnimation().
  template <size_t N>
  void fadeOut(ui::View* (&views)[N]);
  void showBitmap(std::string data);
  static Kind kindOf(const std::string& cellType);

  std::weak_ptr<LumoMainModule> lumoMain_;
  std::shared_ptr<ui::ImageView> image_;
  std::shared_ptr<ui::Label> name_, desc_;
  std::shared_ptr<ui::ImageView> rightArrow_, checkyellow_;
  std::shared_ptr<ui::Label> addedLabel_, sentLabel_;
  std::shared_ptr<utilities::ImageButton> requestBtn_, acceptBtn_, denyBtn_, cancelBtn_, inviteBtn_, removeBtn_;
  std::shared_ptr<LumoProgressView> progress_;
  std::shared_ptr<ui::ImageView> genderView_, bloodtypeView_;
  std::shared_ptr<FlagView> flagView_;
  std::shared_ptr<ui::ImageView> onlineStatus_;
  std::weak_ptr<FriendCellDelegate> delegate_;
  std::string cellType_;
  Kind kind_ = Kind::Other;
  int cellIdx_ = 0;
  FriendCellData cellData_;
  std::shared_ptr<foundation::URLConnection> imageDownloadConnection_;
  std::shared_ptr<social::ContactPhotoFetcher> fetcher_;
  std::optional<std::string> contactImageETag_;
  uint64_t bitmapSerial_ = 0;  // moves on with each picture load started or cancelled
  unsigned buttonSets_ = 0;  // sets shown so far (a fade-out ends only the set that began it)
};

}  // namespace lumo
