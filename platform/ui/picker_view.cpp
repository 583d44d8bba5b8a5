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

// Draws one column: the selected row in the band, its neighbours above and below.
void drawColumn(const DrawContext& c, const Rect& column, int selected, int count,
                const std::function<std::string(int)>& title) {
  c.fillRect(column, kWheel);
  c.strokeRect(column, kFrame);
  const float bandY = column.minY() + (column.size.height - PickerView::kRowHeight) / 2;
  c.fillRect(Rect(column.minX(), bandY, column.size.width, PickerView::kRowHeight), kBand);
  const Font font = Font::boldSystemFontOfSize(20);
  for (int d = -3; d <= 3; ++d) {
    int row = selected + d;
    if (row < 0 || row >= count) continue;
    Rect r(column.minX() + 8, bandY + d * PickerView::kRowHeight, column.size.width - 16, PickerView::kRowHeight);
    if (r.maxY() <= column.minY() || r.minY() >= column.maxY()) continue;
    drawTextLine(c, title(row), font, r, d == 0 ? kText : kFaded, TextAlignment::Center);
  }
}

}  // namespace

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

void PickerView::touchEnded(Point local) {
  int n = numberOfComponents();
  if (n == 0 || !pointInside(local)) return;
  int component = std::clamp(static_cast<int>(local.x / (bounds().size.width / n)), 0, n - 1);
  int offset = rowOffsetAt(local.y, bounds().size.height);
  if (offset != 0) playerSelectsRow(selected_[component] + offset, component);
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
    drawColumn(c, column, selected_[i], rows_[i], [this, i](int row) { return titleFor(row, i); });
  }
}

// ---------------------------------------------------------------- DatePicker

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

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

void DatePicker::touchEnded(Point local) {
  if (!pointInside(local)) return;
  // Columns: month (the left half), day, year.
  float w = bounds().size.width;
  int column = local.x < w * 0.5f ? 0 : local.x < w * 0.72f ? 1 : 2;
  int offset = rowOffsetAt(local.y, bounds().size.height);
  if (offset != 0) playerTurnsColumn(column, offset);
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
        drawColumn(c, column, f.month - 1, 12, [](int row) { return std::string(kMonths[row]); });
        break;
      case 1:
        drawColumn(c, column, f.day - 1, daysInMonth(f.year, f.month),
                   [](int row) { return std::to_string(row + 1); });
        break;
      default:
        // Years around the shown one (rows are years from 1).
        drawColumn(c, column, f.year - 1, f.year + 3, [](int row) { return std::to_string(row + 1); });
    }
  }
}

}  // namespace ui
