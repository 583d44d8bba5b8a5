#pragma once
// The account settings table ("My Account"): the logged-in player's account data, one row per
// item, and the change screen of each changeable item. My page pushes it on the Home tab; the
// change screens keep it as their root controller and ask it for the account data again after a
// change.
//
//   auto settings = lumo::AccountSettingTableController::create(lumoMain);
//   navigationController->pushViewController_animated(settings, true);
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/text_field.h"
#include "wrapper/lumo/core/CountryPickers.h"
#include "wrapper/lumo/home/ChangeBaseTableController.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace lumo {

class AccountSettingTableController : public ui::TableViewController,
                                      public ChangeRootController,
                                      public LumoTableScreen {
 public:
  // Row numbers.
  enum Row { kName = 0, kGender, kEmail, kPhone, kRegion, kBirthday, kPassword, kPrivacy, kCash };

  // `initWithLumoMain:style:` (plain style); the module is not owned.
  static std::shared_ptr<AccountSettingTableController> create(LumoMain* lumoMain);
  explicit AccountSettingTableController(LumoMain* lumoMain);

  LumoMain* lumoMain() const { return lumoMain_; }
  LumoMain* lumoMainForChanges() const override { return lumoMain_; }
  void setLumoMain(LumoMain* main) { lumoMain_ = main; }
  // account_info; the reply refreshes the record and the rows.
  void requestAccountInfo() override;
  void updatePlayerInfo(const std::shared_ptr<LumoResponse>& reply);
  // The values of the logged-in user record into the value views.
  void applyUpdatedInfo();
  bool isAllowedChangeGenderContent() const;

  // Each opens its change screen.
  void changeEmail();
  void changePhone();
  void changeRegion();
  void changeBirthday();
  void changePassword();
  void changeAuth();
  void changeGender();

  // The value views (made on first use).
  ui::Label* getNameContent();
  ui::Label* getGenderContent();
  ui::Label* getEmailContent();
  ui::Label* getPhoneContent();
  ui::Label* getRegionContent();
  FlagView* getRegionImage();
  ui::Label* getBirthdayContent();
  ui::Label* getAuthContent();
  ui::ImageView* getRightArrowAtGenderCell();
  ui::Label* getCashContent();
  ui::Label* getCashErrorMessage();
  ui::ImageView* getCashIcon();
  ui::ImageView* getRefreshImage();
  // Hidden and stopped each time it is asked for, the refresh icon shown.
  ui::ActivityIndicatorView* getRefreshIndicator();
  // The masked password placeholder of the last password row built.
  ui::TextField* passwordContent() const { return passwordContent_.get(); }
  // The country code the region row stands for (the stored one, else the device's).
  const std::optional<std::string>& regionCode() const { return regionCode_; }

  // LumoTableScreen
  bool isTableDecelerating() const override;
  bool isTableDragging() const override;
  bool isTableEditing() const override;
  void reloadTable() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  int tableView_numberOfRowsInSection(ui::TableView&, int) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  std::optional<float> tableView_heightForHeaderInSection(ui::TableView&, int) override { return 25; }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::shared_ptr<ChangeRootController> asRoot();
  void push(const std::shared_ptr<ui::ViewController>& screen);
  std::shared_ptr<ui::Label> valueLabel(const ui::Rect& frame) const;

  bool isNotFirstLoad_ = false;
  LumoMain* lumoMain_ = nullptr;
  std::optional<std::string> regionCode_;
  std::shared_ptr<ui::Label> nameContent_, genderContent_, emailContent_, phoneContent_, regionContent_,
      birthdayContent_, authContent_, cashContent_, cashErrorMessage_;
  std::shared_ptr<FlagView> regionImage_;
  std::shared_ptr<ui::TextField> passwordContent_;
  std::shared_ptr<ui::ImageView> rightArrowAtGenderCell_, cashIcon_, refreshIcon_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};

}  // namespace lumo
