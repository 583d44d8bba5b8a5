#include "platform/ui/picker_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/clock.h"
#include "platform/foundation/date_formatter.h"

namespace ui {

namespace {

const Color kWheel{236, 236, 240, 255};
const Color kFrame{60, 62, 70, 255};
const Color kBand{150, 170, 220, 110};
const Color kText{20, 20, 20, 255};
const Color kFaded{120, 120, 120, 255};

// The row a touch lands on, relative to the selected one in the band across the middle.
int rowOffsetAt(float y, float height) {
  return static_cast<int>(std::floor((y - (height - PickerView::kRowHeight) / 2) / PickerView::kRowHeight));
}

// Draws one column: the rows around the selected one, moved by the column's shift; the row that
// stands in the band dark, the others faded. A wheel that runs round (months, days) shows the rows
// of its other end beyond its ends.
void drawColumn(const DrawContext& c, const Rect& column, int selected, int count, float shift, bool wraps,
                const std::function<std::string(int)>& title) {
  c.fillRect(column, kWheel);
  c.strokeRect(column, kFrame);
  const float h = PickerView::kRowHeight;
  const float bandY = column.minY() + (column.size.height - h) / 2;
  c.fillRect(Rect(column.minX(), bandY, column.size.width, h), kBand);
  if (count <= 0) return;
  const Font font = Font::boldSystemFontOfSize(20);
  const int first = static_cast<int>(std::floor((column.minY() - bandY - shift) / h)) - 1;
  const int last = static_cast<int>(std::ceil((column.maxY() - bandY - shift) / h)) + 1;
  const int inBand = static_cast<int>(std::lround(-shift / h));
  for (int d = first; d <= last; ++d) {
    int row = selected + d;
    if (wraps) row = (row % count + count) % count;
    else if (row < 0 || row >= count) continue;
    Rect r(column.minX() + 8, bandY + d * h + shift, column.size.width - 16, h);
    if (r.maxY() <= column.minY() || r.minY() >= column.maxY()) continue;
    drawTextLine(c, title(row), font, r, d == inBand ? kText : kFaded, TextAlignment::Center);
  }
}

}  // namespace

// ---------------------------------------------------------------- PickerWheels

void PickerWheels::setColumnCount(int n) {
  n = std::max(0, n);
  while (static_cast<int>(wheels_.size()) > n) wheels_.pop_back();
  while (static_cast<int>(wheels_.size()) < n) wheels_.push_back(std::make_unique<Wheel>());
  if (column_ >= n) column_ = -1;
}

float PickerWheels::shift(int column) const {
  return column >= 0 && column < static_cast<int>(wheels_.size()) ? wheels_[column]->shift : 0;
}

bool PickerWheels::isTurning(int column) const {
  return column >= 0 && column < static_cast<int>(wheels_.size()) && wheels_[column]->coast.isRunning();
}

void PickerWheels::began(int column, float y) {
  column_ = column >= 0 && column < static_cast<int>(wheels_.size()) ? column : -1;
  dragged_ = caught_ = false;
  if (column_ < 0) return;
  Wheel& w = *wheels_[column_];
  // A finger stops a turning column where it shows; one running on after a flick is caught there,
  // while a tap on one that turns to a row still counts rows from the band, as taps in a row do.
  if (w.coast.isRunning()) {
    w.shift = w.coast.position().y;
    w.coast.stop();
    caught_ = w.flung;
  }
  startY_ = y;
  startShift_ = w.shift;
  velocity_.begin(Point(0, y));
}

void PickerWheels::moved(float y) {
  if (column_ < 0) return;
  velocity_.add(Point(0, y));
  if (std::abs(y - startY_) >= kDragDistance) dragged_ = true;
  if (dragged_) wheels_[column_]->shift = startShift_ + (y - startY_);
}

void PickerWheels::ended(float y, int rowOffset, const Turn& turn) {
  if (column_ < 0) return;
  moved(y);
  const int column = column_;
  column_ = -1;
  const float shown = wheels_[column]->shift;
  if (!dragged_ && !caught_) {
    // A touch on a row: the column turns to it (or on to the row it was turning to).
    settle(column, shown, rowOffset, turn);
    return;
  }
  // The row that stands in the band where the column stops: after a flick, further on.
  const float carried = Coast::distanceFor(velocity_.velocity()).y;
  settle(column, shown, -static_cast<int>(std::lround((shown + carried) / PickerView::kRowHeight)), turn);
  wheels_[column]->flung = carried != 0;
}

void PickerWheels::cancelled(const Turn& turn) {
  if (column_ < 0) return;
  const int column = column_;
  column_ = -1;
  const float shown = wheels_[column]->shift;
  settle(column, shown, -static_cast<int>(std::lround(shown / PickerView::kRowHeight)), turn);
}

void PickerWheels::wheel(int column, int notches, const Turn& turn) {
  if (column < 0 || column >= static_cast<int>(wheels_.size()) || notches == 0 || column == column_) return;
  Wheel& w = *wheels_[column];
  const float shown = w.coast.isRunning() ? w.coast.position().y : w.shift;
  settle(column, shown, -notches, turn);
}

void PickerWheels::settle(int column, float shown, int steps, const Turn& turn) {
  Wheel& w = *wheels_[column];
  w.coast.stop();
  w.flung = false;
  const int turned = steps != 0 ? turn(column, steps) : 0;
  // The rows stay where they show: the newly selected row is `turned` rows from the band.
  w.shift = shown + turned * PickerView::kRowHeight;
  if (w.shift == 0) return;
  Wheel* wheel = &w;
  w.coast.start(Point(0, w.shift), Point(), [wheel](Point p) { wheel->shift = p.y; });
}

// ---------------------------------------------------------------- PickerView

std::shared_ptr<PickerView> PickerView::create(const Rect& frame) { return std::make_shared<PickerView>(frame); }

PickerView::PickerView(const Rect& frame) : View(Rect()) {
  setFrame(frame);
  setClipsToBounds(true);
}

float PickerView::pickerHeightFor(float asked) {
  if (asked >= 216) return 216;
  if (asked >= 180) return 180;
  return 162;
}

void PickerView::setFrame(const Rect& frame) {
  Rect f = frame;
  f.size.height = pickerHeightFor(frame.size.height);
  View::setFrame(f);
}

int PickerView::numberOfRowsInComponent(int component) const {
  return component >= 0 && component < numberOfComponents() ? rows_[component] : 0;
}

int PickerView::selectedRowInComponent(int component) const {
  if (numberOfRowsInComponent(component) <= 0) return -1;
  return selected_[component];
}

void PickerView::selectRow_inComponent_animated(int row, int component, bool animated) {
  int n = numberOfRowsInComponent(component);
  if (n <= 0) return;
  selected_[component] = std::clamp(row, 0, n - 1);
}

void PickerView::reloadAllComponents() {
  auto source = dataSource_.lock();
  int n = source ? std::max(0, source->numberOfComponentsInPickerView(*this)) : 0;
  rows_.resize(n, 0);
  selected_.resize(n, 0);
  wheels_.setColumnCount(n);
  for (int i = 0; i < n; ++i) reloadComponent(i);
}

void PickerView::reloadComponent(int component) {
  auto source = dataSource_.lock();
  if (!source || component < 0 || component >= numberOfComponents()) return;
  rows_[component] = std::max(0, source->pickerView_numberOfRowsInComponent(*this, component));
  selected_[component] = rows_[component] == 0 ? 0 : std::clamp(selected_[component], 0, rows_[component] - 1);
}

void PickerView::playerSelectsRow(int row, int component) {
  int n = numberOfRowsInComponent(component);
  if (n <= 0) return;
  row = std::clamp(row, 0, n - 1);
  if (row == selected_[component]) return;
  selected_[component] = row;
  if (auto d = delegate()) d->pickerView_didSelectRow_inComponent(*this, row, component);
}

int PickerView::componentAt(float x) const {
  int n = numberOfComponents();
  return n == 0 ? -1 : std::clamp(static_cast<int>(x / (bounds().size.width / n)), 0, n - 1);
}

int PickerView::turn(int component, int steps) {
  const int before = selected_[component];
  playerSelectsRow(before + steps, component);
  return selected_[component] - before;
}

void PickerView::touchBegan(Point local) {
  if (numberOfComponents() > 0) wheels_.began(componentAt(local.x), local.y);
}

void PickerView::touchMoved(Point local) { wheels_.moved(local.y); }

void PickerView::touchEnded(Point local) {
  // A touch that did not drag turns to the row under it only when it is lifted over the picker.
  int offset = pointInside(local) ? rowOffsetAt(local.y, bounds().size.height) : 0;
  wheels_.ended(local.y, offset, [this](int c, int steps) { return turn(c, steps); });
}

void PickerView::touchCancelled() {
  wheels_.cancelled([this](int c, int steps) { return turn(c, steps); });
}

bool PickerView::wheelScrolled(Point local, Point notches) {
  int component = componentAt(local.x);
  int n = static_cast<int>(std::lround(notches.y));
  if (component < 0 || n == 0) return false;
  wheels_.wheel(component, n, [this](int c, int steps) { return turn(c, steps); });
  return true;
}

std::string PickerView::titleFor(int row, int component) const {
  auto d = delegate_.lock();
  std::optional<std::string> t = d ? d->pickerView_titleForRow_forComponent(const_cast<PickerView&>(*this), row, component)
                                   : std::nullopt;
  return t.value_or("?");
}

void PickerView::drawRect(const DrawContext& c, const Rect& rect) const {
  c.fillRect(rect, kFrame);
  int n = std::max(1, numberOfComponents());
  float w = rect.size.width / n;
  for (int i = 0; i < n; ++i) {
    Rect column(rect.minX() + i * w + 4, rect.minY() + 4, w - 8, rect.size.height - 8);
    if (i >= numberOfComponents()) {
      c.fillRect(column, kWheel);
      continue;
    }
    drawColumn(c, column, selected_[i], rows_[i], wheels_.shift(i), false,
               [this, i](int row) { return titleFor(row, i); });
  }
}

// ---------------------------------------------------------------- DatePicker

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// The last row of the year column: far past any date a player picks.
constexpr int kLastYear = 9999;

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::shared_ptr<DatePicker> DatePicker::create(const Rect& frame) { return std::make_shared<DatePicker>(frame); }

DatePicker::DatePicker(const Rect& frame) : Control(Rect()), date_(foundation::Clocks::wall().now()) {
  setFrame(frame);
  setClipsToBounds(true);
  wheels_.setColumnCount(3);
}

void DatePicker::setFrame(const Rect& frame) {
  Rect f = frame;
  f.size.height = PickerView::pickerHeightFor(frame.size.height);
  View::setFrame(f);
}

double DatePicker::clamp(double date) const {
  if (minimum_ && date < *minimum_) date = *minimum_;
  if (maximum_ && date > *maximum_) date = *maximum_;
  return date;
}

void DatePicker::setDate(double date) { date_ = clamp(date); }

void DatePicker::setMinimumDate(std::optional<double> d) {
  minimum_ = d;
  date_ = clamp(date_);
}

void DatePicker::setMaximumDate(std::optional<double> d) {
  maximum_ = d;
  date_ = clamp(date_);
}

void DatePicker::playerSpinsTo(double date) {
  double next = clamp(date);
  if (next == date_) return;
  date_ = next;
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

DatePicker::Fields DatePicker::fields() const {
  auto f = foundation::calendarFields(date_).value_or(foundation::CalendarFields{});
  return Fields{f.year, f.month, f.day};
}

void DatePicker::playerTurnsColumn(int column, int steps) {
  auto f = foundation::calendarFields(date_);
  if (!f || steps == 0) return;
  switch (column) {
    case 0:  // the month wheel runs round within the year
      f->month = ((f->month - 1 + steps) % 12 + 12) % 12 + 1;
      break;
    case 1: {
      int n = daysInMonth(f->year, f->month);
      f->day = ((f->day - 1 + steps) % n + n) % n + 1;
      break;
    }
    case 2: f->year += steps; break;
    default: return;
  }
  // A day the new month lacks (31 in April) becomes its last day, as the wheels settle.
  f->day = std::min(f->day, daysInMonth(f->year, f->month));
  if (auto d = foundation::dateFromCalendarFields(*f)) playerSpinsTo(*d);
}

int DatePicker::columnAt(float x) const {
  // Columns: month (the left half), day, year.
  float w = bounds().size.width;
  return x < w * 0.5f ? 0 : x < w * 0.72f ? 1 : 2;
}

int DatePicker::turn(int column, int steps) {
  const Fields before = fields();
  playerTurnsColumn(column, steps);
  const Fields after = fields();
  if (column == 2) return after.year - before.year;
  // The month and day wheels run round: a turn that landed where it was asked to went `steps`.
  const int count = column == 0 ? 12 : daysInMonth(before.year, before.month);
  const int was = column == 0 ? before.month : before.day, is = column == 0 ? after.month : after.day;
  if (is == ((was - 1 + steps) % count + count) % count + 1) return steps;
  return is - was;
}

void DatePicker::touchBegan(Point local) {
  Control::touchBegan(local);
  wheels_.began(columnAt(local.x), local.y);
}

void DatePicker::touchMoved(Point local) {
  Control::touchMoved(local);
  wheels_.moved(local.y);
}

void DatePicker::touchEnded(Point local) {
  Control::touchEnded(local);
  int offset = pointInside(local) ? rowOffsetAt(local.y, bounds().size.height) : 0;
  wheels_.ended(local.y, offset, [this](int c, int steps) { return turn(c, steps); });
}

void DatePicker::touchCancelled() {
  Control::touchCancelled();
  wheels_.cancelled([this](int c, int steps) { return turn(c, steps); });
}

bool DatePicker::wheelScrolled(Point local, Point notches) {
  int n = static_cast<int>(std::lround(notches.y));
  if (n == 0 || !isEnabled()) return false;
  wheels_.wheel(columnAt(local.x), n, [this](int c, int steps) { return turn(c, steps); });
  return true;
}

void DatePicker::drawRect(const DrawContext& c, const Rect& rect) const {
  c.fillRect(rect, kFrame);
  Fields f = fields();
  const float w = rect.size.width;
  const float edges[] = {0, w * 0.5f, w * 0.72f, w};
  for (int i = 0; i < 3; ++i) {
    Rect column(rect.minX() + edges[i] + 4, rect.minY() + 4, edges[i + 1] - edges[i] - 8, rect.size.height - 8);
    switch (i) {
      case 0:
        drawColumn(c, column, f.month - 1, 12, wheels_.shift(0), true,
                   [](int row) { return std::string(kMonths[row]); });
        break;
      case 1:
        drawColumn(c, column, f.day - 1, daysInMonth(f.year, f.month), wheels_.shift(1), true,
                   [](int row) { return std::to_string(row + 1); });
        break;
      default:
        // Rows are years from 1; a column turning under the finger shows every year it passes,
        // however far (the date is kept within its range when the finger lifts).
        drawColumn(c, column, f.year - 1, kLastYear, wheels_.shift(2), false,
                   [](int row) { return std::to_string(row + 1); });
    }
  }
}

}  // namespace ui
