#pragma once
// The four change screens where the player picks the new value: the friends-list privacy and the
// gender (a small table of choices inside the screen's row), the region (a country from the slide-in
// country sheet) and the birthday (a date from the slide-in date sheet). The values sent are the
// rules of ChangeScreenChecks.h.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/picker_view.h"
#include "wrapper/lumo/core/CountryPickers.h"
#include "wrapper/lumo/home/ChangeBaseTableController.h"
#include "wrapper/lumo/home/HomeNavigationController.h"

namespace utilities {
class RoundedRectImageTextButton;
}

namespace lumo {

// One choice of the inner table: its icon, text and where they stand.
struct ChangeChoiceRow {
  const char* icon;
  const char* textKey;
  float iconX;
  ui::Rect labelFrame;
};

// The privacy and gender screens: one caption row beside an inner table of choices (64 high each).
class ChangeSegmentTableController : public ChangeBaseTableController, public HomeChoiceScreen {
 public:
  // The chosen row, -1 for none.
  int selectedIndex() const { return selectedIndex_; }
  // The inner table (made once, when the view is built).
  const std::shared_ptr<ui::TableView>& segTable() const { return segTable_; }
  // Once the screen has shown on the Home tab: the current choice is selected and marked.
  void markCurrentChoice() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  std::optional<ui::IndexPath> tableView_willSelectRowAtIndexPath(ui::TableView& table,
                                                                  const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 protected:
  ChangeSegmentTableController(std::shared_ptr<ChangeRootController> root, const char* titleKey, const char* captionKey,
                               float innerHeight, std::vector<ChangeChoiceRow> choices);
  // The choice of a text as the settings table showed it, -1 for none.
  virtual int indexFromText(const std::optional<std::string>& text) const = 0;
  virtual const std::optional<std::string>& originalText() const = 0;
  // The screen's own rows: the caption row first.
  virtual int ownRowCount() const { return 1; }
  virtual std::shared_ptr<ui::TableViewCell> ownRow(int row);
  virtual void choiceSelected(int row) {}
  void sendChoice(const ChoiceSave& choice);

 private:
  const char* titleKey_;
  const char* captionKey_;
  float innerHeight_;
  std::vector<ChangeChoiceRow> choices_;
  std::shared_ptr<ui::TableView> segTable_;
  int selectedIndex_ = -1;
};

class ChangeAuthTableController : public ChangeSegmentTableController {
 public:
  static std::shared_ptr<ChangeAuthTableController> create(std::shared_ptr<ChangeRootController> root);
  explicit ChangeAuthTableController(std::shared_ptr<ChangeRootController> root);

  const std::optional<std::string>& orgAuth() const { return orgAuth_; }
  void setOrgAuth(const std::optional<std::string>& text) { orgAuth_ = text; }
  const std::shared_ptr<ui::TableView>& authSegTable() const { return segTable(); }
  // The line that explains the chosen setting (made on first use).
  ui::Label* guideText() const { return guideText_.get(); }

  void save() override { saveAuth(); }
  void saveAuth() { sendChoice(privacySave(selectedIndex())); }

 protected:
  int indexFromText(const std::optional<std::string>& text) const override { return privacyIndexFromText(text); }
  const std::optional<std::string>& originalText() const override { return orgAuth_; }
  int ownRowCount() const override { return 2; }
  std::shared_ptr<ui::TableViewCell> ownRow(int row) override;
  void choiceSelected(int row) override;

 private:
  void makeGuideText();
  std::optional<std::string> orgAuth_;
  std::shared_ptr<ui::Label> guideText_;
};

class ChangeGenderTableController : public ChangeSegmentTableController {
 public:
  static std::shared_ptr<ChangeGenderTableController> create(std::shared_ptr<ChangeRootController> root);
  explicit ChangeGenderTableController(std::shared_ptr<ChangeRootController> root);

  const std::optional<std::string>& orgGender() const { return orgGender_; }
  void setOrgGender(const std::optional<std::string>& text) { orgGender_ = text; }
  const std::shared_ptr<ui::TableView>& genderSegTable() const { return segTable(); }

  void save() override { saveGender(); }
  void saveGender() { sendChoice(genderSave(selectedIndex())); }

 protected:
  int indexFromText(const std::optional<std::string>& text) const override { return genderIndexFromText(text); }
  const std::optional<std::string>& originalText() const override { return orgGender_; }

 private:
  std::optional<std::string> orgGender_;
};

// The region and birthday screens: one row, 43 high, and a slide-in sheet that rises over the main
// window. While the sheet shows, the navigation view takes no touches and the window changes no
// tabs; both come back once it has slid out.
class ChangeSheetTableController : public ChangeBaseTableController {
 public:
  // The window's reset (or the screen going) takes an open sheet away.
  void removeSheets() override;

  void viewWillAppear(bool animated) override;
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }

 protected:
  using ChangeBaseTableController::ChangeBaseTableController;
  virtual PickerSheet* sheet() const = 0;
  // Puts the sheet on the main window; the view it then shows over (none: it cannot show).
  ui::View* addSheetToWindow();
  void sheetWillShow();
  void sheetDidDone();
};

// The region screen. It carries the country's two-letter code with its name, so the code sent is
// the one of the row the player picked (or the one it opened with), never a name looked up again.
class ChangeRegionTableController : public ChangeSheetTableController,
                                    public CountryPickerViewDelegate,
                                    public ui::PickerViewDataSource,
                                    public ui::PickerViewDelegate {
 public:
  // `initWithRootController:countryName:style:` with the code of that country.
  static std::shared_ptr<ChangeRegionTableController> create(std::shared_ptr<ChangeRootController> root,
                                                             const std::string& countryName,
                                                             const std::optional<std::string>& countryCode);
  ChangeRegionTableController(std::shared_ptr<ChangeRootController> root, const std::string& countryName,
                              const std::optional<std::string>& countryCode);
  ~ChangeRegionTableController() override;

  const std::string& curCountryName() const { return curCountryName_; }
  // Upper case; "US" when the screen opened with a code outside the country table.
  const std::string& curCountryCode() const { return curCountryCode_; }
  const std::shared_ptr<CountryPickerView>& countryPicker() const { return countryPicker_; }
  FlagView* countryFlag() const { return countryFlag_.get(); }
  utilities::RoundedRectImageTextButton* countryButton() const { return countryButton_.get(); }

  void save() override { saveRegion(); }
  void saveRegion();
  // The country button: the sheet rises over the main window.
  void selectCountry();

  // The sheet's news, passed on to the screen.
  void willShowCountryPickerView() override { willShowPickerView(); }
  void willDoneCountryPickerView() override { willDonePickerView(); }
  void didDoneCountryPickerView() override { didDonePickerView(); }
  void willShowPickerView();
  void willDonePickerView();
  void didDonePickerView();

  int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
  int pickerView_numberOfRowsInComponent(ui::PickerView&, int) override { return static_cast<int>(countryList_.size()); }
  std::optional<std::string> pickerView_titleForRow_forComponent(ui::PickerView&, int row, int) override;
  void pickerView_didSelectRow_inComponent(ui::PickerView& picker, int row, int component) override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;

 protected:
  PickerSheet* sheet() const override { return countryPicker_.get(); }

 private:
  void makeRowViews();
  void setCaption(const std::string& name);

  std::string curCountryName_;
  std::string curCountryCode_;
  std::vector<std::string> countryList_;
  std::shared_ptr<ui::Label> countryTitle_;
  std::shared_ptr<ui::ImageView> countryDotbar_;
  std::shared_ptr<FlagView> countryFlag_;
  std::shared_ptr<utilities::RoundedRectImageTextButton> countryButton_;
  std::shared_ptr<CountryPickerView> countryPicker_;
};

// The birthday screen. The date is kept as a value (none when no birthday is stored and the player
// has not turned the sheet yet); Save is enabled only while there is one.
class ChangeBirthdayTableController : public ChangeSheetTableController, public DatePickerViewDelegate {
 public:
  // `initWithRootController:birthday:style:` with the stored "yyyy-MM-dd" text.
  static std::shared_ptr<ChangeBirthdayTableController> create(std::shared_ptr<ChangeRootController> root,
                                                               const std::optional<std::string>& birthday);
  ChangeBirthdayTableController(std::shared_ptr<ChangeRootController> root, const std::optional<std::string>& birthday);
  ~ChangeBirthdayTableController() override;

  // The birthday the screen opened with; none when the text was no date.
  const std::optional<double>& curBirthday() const { return curBirthday_; }
  // The date Save sends.
  const std::optional<double>& date() const { return date_; }
  const std::shared_ptr<DatePickerView>& birthdayPicker() const { return birthdayPicker_; }
  utilities::RoundedRectImageTextButton* birthdayButton() const { return birthdayButton_.get(); }
  // The date in the medium style of the device's locale.
  static std::string displayText(double date);

  void save() override { saveBirthday(); }
  void saveBirthday();
  void onChangeBirthday();

  void willShowPickerView() override;
  void dateChanged() override;
  void didDonePickerView() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;

 protected:
  PickerSheet* sheet() const override { return birthdayPicker_.get(); }

 private:
  void updateSaveButton();

  std::optional<double> curBirthday_;
  std::optional<double> date_;
  std::shared_ptr<ui::Label> birthdayTitle_;
  std::shared_ptr<ui::ImageView> birthdayDotbar_;
  std::shared_ptr<utilities::RoundedRectImageTextButton> birthdayButton_;
  std::shared_ptr<DatePickerView> birthdayPicker_;
};

}  // namespace lumo
