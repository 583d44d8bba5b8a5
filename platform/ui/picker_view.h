#pragma once
// Spinning-wheel pickers. A picker view shows the rows its data source counts, in columns
// (components), with the selected row of each column in the band across the middle. A date picker
// is a control over three such columns (month, day, year) that keeps its date within a range.
//
// Only the player's choices are reported (the picker view's didSelectRow, the date picker's
// value-changed event); what the program selects is not. A touch on a row above or below the band
// turns that column to it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/font.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView& picker) = 0;
  virtual int pickerView_numberOfRowsInComponent(PickerView& picker, int component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  // The row's text; nullopt shows "?" as the platform does for a row without a title.
  virtual std::optional<std::string> pickerView_titleForRow_forComponent(PickerView& picker, int row, int component) {
    return std::nullopt;
  }
  virtual void pickerView_didSelectRow_inComponent(PickerView& picker, int row, int component) {}
};

class PickerView : public View {
 public:
  static constexpr float kRowHeight = 44;

  static std::shared_ptr<PickerView> create(const Rect& frame);
  explicit PickerView(const Rect& frame = Rect());

  // The platform's pickers come in three heights (162, 180, 216): another height becomes the
  // largest of them that it reaches (162 below 180).
  void setFrame(const Rect& frame) override;
  static float pickerHeightFor(float asked);

  void setDataSource(std::weak_ptr<PickerViewDataSource> d) { dataSource_ = std::move(d); reloadAllComponents(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  bool showsSelectionIndicator() const { return showsSelection_; }
  void setShowsSelectionIndicator(bool s) { showsSelection_ = s; }

  int numberOfComponents() const { return static_cast<int>(rows_.size()); }
  int numberOfRowsInComponent(int component) const;
  // -1 for a column that does not exist or has no rows.
  int selectedRowInComponent(int component) const;
  // Selects a row by program (clamped into the column); the delegate is not told.
  void selectRow_inComponent_animated(int row, int component, bool animated);
  // Asks the data source again; the selections stay where they still fit.
  void reloadAllComponents();
  void reloadComponent(int component);

  // What the player's touch does (tests and the touch handler): turns the column to the row and
  // tells the delegate when the row changed.
  void playerSelectsRow(int row, int component);

  void touchEnded(Point local) override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 private:
  std::string titleFor(int row, int component) const;

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int> rows_;      // rows per column
  std::vector<int> selected_;  // selected row per column
  bool showsSelection_ = false;
};

enum class DatePickerMode { Time, Date, DateAndTime };

// Dates are seconds since 1970 (UTC); the columns show them in the device's time zone.
class DatePicker : public Control {
 public:
  static std::shared_ptr<DatePicker> create(const Rect& frame);
  explicit DatePicker(const Rect& frame = Rect());

  void setFrame(const Rect& frame) override;

  DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(DatePickerMode m) { mode_ = m; }
  double date() const { return date_; }
  // Sets the date by program, kept within the range; no event.
  void setDate(double date);
  void setDate_animated(double date, bool animated) { setDate(date); }
  std::optional<double> minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<double> d);
  std::optional<double> maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<double> d);

  // What the player's spin does (tests and the touch handler): the date it ends on, kept within
  // the range; value-changed is sent when the date changed.
  void playerSpinsTo(double date);
  // The player turns one column (0 month, 1 day, 2 year) by `steps` rows.
  void playerTurnsColumn(int column, int steps);

  // The month, day and year shown (1-12, 1-31, the year), in the device's time zone.
  struct Fields {
    int year, month, day;
  };
  Fields fields() const;

  void touchEnded(Point local) override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 private:
  double clamp(double date) const;

  DatePickerMode mode_ = DatePickerMode::DateAndTime;
  double date_;
  std::optional<double> minimum_, maximum_;
};

}  // namespace ui
