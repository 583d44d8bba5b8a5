#pragma once
// The Home tab's front page: the player's own row (or the "Login / Join" button while nobody is
// logged in), the service's news banner, the first items of the maker's news feed with "More...",
// and a band with the "Logout" button, the support address, the terms link and the version line.
//
// Each kind of news is fetched once per front page: empty -> fetching (the status row spins) ->
// loaded (kept for the page's life) or failed (the status row asks for a refresh; a tap on it
// fetches again).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/runloop.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_controller.h"
#include "wrapper/lumo/core/LumoConnection.h"
#include "wrapper/lumo/core/RSSConnection.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace utilities {
class ImageButton;
}

namespace ui {
class Control;
class Image;
}

namespace lumo {

class LumoMain;
class LumoResponse;

class HomeFrontPageTableController : public ui::TableViewController,
                                     public TableViewScreen<LumoTableScreen>,
                                     public HomeFrontPageScreen {
 public:
  // Section numbers and their fixed heights.
  enum Section { kMyRow = 0, kLumoNews = 1, kOrvaneNews = 2, kBand = 3 };
  static constexpr double kNewsImageTimeout = 60;
  // The longest side, in pixels, the news picture is kept at: it is drawn 320 points wide, at two
  // pixels a point.
  static constexpr int kNewsImageSide = 640;

  // `initWithLumoMain:style:`; the module is not owned (it owns the window that holds the page).
  static std::shared_ptr<HomeFrontPageTableController> create(LumoMain* main,
                                                              ui::TableViewStyle style = ui::TableViewStyle::Plain);
  HomeFrontPageTableController(LumoMain* main, ui::TableViewStyle style);
  ~HomeFrontPageTableController() override;

  LumoMain* lumoMain() const { return lumoMain_; }
  void setLumoMain(LumoMain* main) { lumoMain_ = main; }

  // ---- the player's row
  std::shared_ptr<ui::Image> avatar() const { return avatar_ ? avatar_->image() : nullptr; }
  void setAvatar(const std::shared_ptr<ui::Image>& picture) override;
  std::string username() const { return username_ ? username_->text() : std::string(); }
  void setUsername(const std::optional<std::string>& name);
  std::string comment() const { return comment_ ? comment_->text() : std::string(); }
  // Sets the comment and lays the name and the comment out for it.
  void setComment(const std::optional<std::string>& comment);
  ui::ImageView* avatarView() const { return avatar_.get(); }
  ui::Label* usernameLabel() const { return username_.get(); }
  ui::Label* commentLabel() const { return comment_.get(); }
  utilities::ImageButton* loginButton() const { return loginButton_.get(); }

  // Pushes My page.
  void showGamerInfo(bool animated) override;

  // ---- news
  void refreshLumoNews();
  void refreshOrvaneNews();
  void resultHandlerForLumoNews(const std::shared_ptr<LumoResponse>& reply);
  void resultHandlerForPortalRSS(const std::shared_ptr<LumoResponse>& reply);
  void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error);
  void ResultOfRSSFeed_title(std::optional<RSSConnection::Items> items, std::optional<std::string> title);
  bool isNewsImageConnecting() const { return newsimageConnecting_; }
  bool isRssConnecting() const { return rssConnecting_; }
  const std::shared_ptr<ui::Image>& newsImage() const { return newsimage_; }
  const std::optional<std::string>& newsLinkUrl() const { return newsLinkUrl_; }
  const std::optional<std::string>& rssFeedurl() const { return rssFeedurl_; }
  const RSSConnection::SharedItems& rssItems() const { return RSSitems_; }
  const std::optional<std::string>& rssTitle() const { return RSStitle_; }

  // ---- the screen
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void initUI_HomeFrontPageTableController();
  void uninitUI_HomeFrontPageTableController();

  // ---- the table
  int numberOfSectionsInTableView(ui::TableView&) override { return 4; }
  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  bool tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return false; }


  // ---- actions
  void activationLoginButton();
  void deActivationLoginButton();
  void onLoginPressed(ui::Control& sender);
  void onLogoutPressed(ui::Control& sender);
  void onAgreementView(ui::Control& sender);
  void showLumoNews();
  void showOrvaneNews(int row);

  // The SDK version line: slot 3's version, then slot 0's, of the process's version object.
  static std::string versionLine();

 protected:
  ui::TableView* screenTable() const override {
    return isViewLoaded() ? const_cast<HomeFrontPageTableController*>(this)->tableView().get() : nullptr;
  }

 private:
  bool isLogin() const;
  bool isTempUser() const;
  std::string text(const std::string& key) const;
  std::shared_ptr<ui::TableViewCell> cellForUserSectionInTableView_atIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& path);
  std::shared_ptr<ui::TableViewCell> cellForLumoNewsSectionInTableView_atIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path);
  std::shared_ptr<ui::TableViewCell> cellForOrvaneNewsSectionInTableView_atIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& path);
  std::shared_ptr<ui::TableViewCell> cellForLogoutSectionInTableView_atIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& path);
  // Lets a finished fetcher go on a later turn, never inside its own report.
  template <class T>
  static void dropLater(std::shared_ptr<T>& held);

  LumoMain* lumoMain_ = nullptr;
  bool isNotFirstLoad_ = false;
  std::shared_ptr<utilities::ImageButton> loginButton_;
  std::shared_ptr<ui::ImageView> avatar_;
  std::shared_ptr<ui::Label> username_, comment_;
  std::shared_ptr<LumoConnection> newsimageConnector_;
  std::shared_ptr<LumoConnectionDelegate> newsimageListener_;
  bool newsimageConnecting_ = false;
  // Counts the news pictures asked for: a decode that ends after a newer one was asked for is dropped.
  uint64_t newsimageSerial_ = 0;
  std::shared_ptr<ui::Image> newsimage_;
  std::optional<std::string> newsLinkUrl_, rssFeedurl_;
  std::shared_ptr<RSSConnection> rssConnector_;
  bool rssConnecting_ = false;
  RSSConnection::SharedItems RSSitems_;  // none until the feed has been read
  std::optional<std::string> RSStitle_;
};

}  // namespace lumo
