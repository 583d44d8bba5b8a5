#pragma once
// Spinning-wheel pickers. A picker view shows the rows its data source counts, in columns
// (components), with the selected row of each column in the band across the middle. A date picker
// is a control over three such columns (month, day, year) that keeps its date within a range.
//
// Only the player's choices are reported (the picker view's didSelectRow, the date picker's
// value-changed event); what the program selects is not. A column follows a finger that drags it;
// when the finger lifts, the row nearest the band (or, after a flick, the row the column coasts
// to) is selected and reported at once, and the column shows turning on to it. A touch on a row
// above or below the band that does not drag turns the column to that row; a mouse wheel over a
// column turns it a row a notch.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/deceleration.h"
#include "platform/ui/font.h"

namespace ui {

class PickerView;

// The columns of a picker as the finger turns them (the picker view's and the date picker's).
// Each column shows its rows moved by a shift (points, positive: down, towards the earlier rows)
// from where its selected row sits in the band; the shift follows the finger and runs back to
// nothing once the selection has been turned.
class PickerWheels {
 public:
  // Turns a column by `steps` rows as the player would (the picker's own rules: its ends, a
  // date's range) and answers how many rows it really turned.
  using Turn = std::function<int(int column, int steps)>;
  // A finger that moves less than this is a touch on a row, not a drag.
  static constexpr float kDragDistance = 8;

  void setColumnCount(int n);
  float shift(int column) const;
  bool isTurning(int column) const;

  void began(int column, float y);
  void moved(float y);
  // `rowOffset` is the row under the finger counted from the band (a touch that did not drag
  // turns to it).
  void ended(float y, int rowOffset, const Turn& turn);
  void cancelled(const Turn& turn);
  // The wheel turned over a column: a row a notch (towards the earlier rows for positive notches).
  void wheel(int column, int notches, const Turn& turn);

 private:
  struct Wheel {
    float shift = 0;
    Coast coast;
    bool flung = false;  // the coast carries on a flick (a finger catches it), not a turn to a row
  };
  // Turns the column by the steps and lets it run on from where it shows to its new row.
  void settle(int column, float shown, int steps, const Turn& turn);

  std::vector<std::unique_ptr<Wheel>> wheels_;
  int column_ = -1;  // the column under the finger
  float startY_ = 0, startShift_ = 0;
  bool dragged_ = false, caught_ = false;  // the finger moved; it caught a turning column
  VelocityTracker velocity_;
};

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

  void touchBegan(Point local) override;
  void touchMoved(Point local) override;
  void touchEnded(Point local) override;
  void touchCancelled() override;
  bool wheelScrolled(Point local, Point notches) override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;
  // Points a column shows moved from its selected row (0 once it stands).
  float columnShift(int component) const { return wheels_.shift(component); }

 private:
  std::string titleFor(int row, int component) const;
  int componentAt(float x) const;
  int turn(int component, int steps);

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int> rows_;      // rows per column
  std::vector<int> selected_;  // selected row per column
  bool showsSelection_ = false;
  PickerWheels wheels_;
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

  void touchBegan(Point local) override;
  void touchMoved(Point local) override;
  void touchEnded(Point local) override;
  void touchCancelled() override;
  bool wheelScrolled(Point local, Point notches) override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;
  float columnShift(int column) const { return wheels_.shift(column); }

 private:
  double clamp(double date) const;
  int columnAt(float x) const;
  // Turns a column and answers the rows it really turned (the month and day wheels run round).
  int turn(int column, int steps);

  DatePickerMode mode_ = DatePickerMode::DateAndTime;
  double date_;
  std::optional<double> minimum_, maximum_;
  PickerWheels wheels_;
};

}  // namespace ui
