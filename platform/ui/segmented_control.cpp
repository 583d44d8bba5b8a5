/*
 * Keeps each segment's title, image, width and enabled flag in four parallel vectors indexed by
 * segment, and mirrors them into SegmentView subviews that rebuild() makes anew. The subviews are
 * held in reverse order, so segmentViewAtIndex maps segment i to subview n - 1 - i. Layout gives
 * segments with a set width that width and splits the remaining width equally among those without
 * one. Tracking records the touched segment, and endTracking commits the selection and sends
 * ValueChanged. A selection made by the program sends it only when the device profile's system
 * version is below 5.0.
 */
#include "platform/ui/segmented_control.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/device/profile.h"

namespace ui {

namespace {
// The platform before 5.0 sent value-changed for a selection made by the program.
bool programChangesSendActions() {
  // strtod reads the leading number: "4.3" gives 4.3 (true) and "5.1" gives false; a string with
  // no number reads as 0 and so counts as below 5.
  return std::strtod(device::DeviceProfile::current().systemVersion.c_str(), nullptr) < 5.0;
}
}  // namespace

SegmentView::SegmentView(const std::string& title, const Rect& frame) : View(frame), title_(title) {
  // Segments take no touches themselves; the control finds the one under a finger with
  // segmentIndexAtPoint.
  setUserInteractionEnabled(false);
}

void SegmentView::drawRect(const DrawContext& c, const Rect& rect) const {
  // A selected segment with a selected tint fills with that tint; without one it fills with the
  // normal tint and is darkened by the translucent black on the next line.
  c.fillRect(rect, selected_ && selectedTint_ ? *selectedTint_ : tint_);
  if (selected_ && !selectedTint_) c.fillRect(rect, Color{0, 0, 0, 70});
  c.strokeRect(rect, Color{90, 90, 96, 255});
  Color text = textColor_;
  if (!enabled_) text.a = uint8_t(text.a / 2);
  if (image_) {
    Size is = image_->size();
    // Scales down to fit inside a 2-point padding, never up: a 40 by 20 image in a 30 by 30
    // segment gets min(1, 26/40, 26/20) = 0.65 and shows 26 by 13. The max with 0 covers segments
    // narrower than 4 points.
    float k = std::min({1.0f, is.width > 0 ? (rect.size.width - 4) / is.width : 1.0f,
                        is.height > 0 ? (rect.size.height - 4) / is.height : 1.0f});
    k = std::max(k, 0.0f);
    Size shown(is.width * k, is.height * k);
    Rect r(rect.midX() - shown.width / 2, rect.midY() - shown.height / 2, shown.width, shown.height);
    // A disabled image segment shows its picture faded, as the arrows do at the ends of the history.
    c.drawImage(*image_, r, Color{255, 255, 255, uint8_t(enabled_ ? 255 : 100)});
    return;
  }
  drawTextLine(c, title_, font_, Rect(rect.minX() + 4, rect.minY(), rect.size.width - 8, rect.size.height), text,
               TextAlignment::Center);
}

std::shared_ptr<SegmentedControl> SegmentedControl::create(const std::vector<std::string>& items) {
  return std::make_shared<SegmentedControl>(items);
}

std::shared_ptr<SegmentedControl> SegmentedControl::createWithImages(const std::vector<std::shared_ptr<Image>>& images) {
  // One empty title per image; the constructor has already rebuilt without images, so the control
  // is rebuilt once the images are set.
  auto control = std::make_shared<SegmentedControl>(std::vector<std::string>(images.size()));
  control->images_ = images;
  control->rebuild();
  return control;
}

SegmentedControl::SegmentedControl(const std::vector<std::string>& items)
    : Control(Rect(0, 0, 0, 44)),
      titles_(items),
      images_(items.size()),
      widths_(items.size(), 0),
      enabled_(items.size(), true) {
  rebuild();
}

void SegmentedControl::rebuild() {
  while (!subviews().empty()) subviews().back()->removeFromSuperview();
  // Held in reverse order, as the platform holds them.
  for (int i = numberOfSegments() - 1; i >= 0; --i) {
    // Walking from the last segment to the first makes subviews()[n - 1 - i] segment i.
    auto seg = std::make_shared<SegmentView>(titles_[i], Rect());
    seg->setImage(images_[i]);
    seg->setTintColor(tint_);
    seg->setSelectedTintColor(selectedTint_);
    if (titleFont_) seg->setFont(*titleFont_);
    if (titleColor_) seg->setTextColor(*titleColor_);
    seg->setEnabled(enabled_[i]);
    addSubview(seg);
  }
  layoutSubviews();
  refreshSelection();
}

std::shared_ptr<SegmentView> SegmentedControl::segmentViewAtIndex(int index) const {
  int n = numberOfSegments();
  // Returns null for an index out of range or when the number of subviews no longer matches the
  // number of segments.
  if (index < 0 || index >= n || int(subviews().size()) != n) return nullptr;
  return std::static_pointer_cast<SegmentView>(subviews()[n - 1 - index]);
}

void SegmentedControl::layoutSubviews() {
  int n = numberOfSegments();
  if (n == 0) return;
  Rect b = bounds();
  float fixed = 0;
  int flexible = 0;
  for (float w : widths_) {
    if (w > 0) fixed += w;
    else ++flexible;
  }
  // In a 300-point control with widths {80, 0, 0}, each flexible segment gets (300 - 80) / 2 =
  // 110; when the fixed widths exceed the bounds, the flexible ones get 0.
  float share = flexible > 0 ? std::max(0.0f, b.size.width - fixed) / float(flexible) : 0;
  float x = b.minX();
  for (int i = 0; i < n; ++i) {
    float w = widths_[i] > 0 ? widths_[i] : share;
    if (auto seg = segmentViewAtIndex(i)) seg->setFrame(Rect(x, b.minY(), w, b.size.height));
    x += w;
  }
}

// The given size is ignored: each flexible segment is as wide as the widest title or image plus 10
// points a side, and the height stays the current one.
Size SegmentedControl::sizeThatFits(Size) const {
  constexpr float kMargin = 10;
  float widest = 0;
  for (int i = 0; i < numberOfSegments(); ++i) {
    auto seg = segmentViewAtIndex(i);
    if (!seg) continue;
    const float content = images_[size_t(i)] ? images_[size_t(i)]->size().width : textWidth(titles_[size_t(i)], seg->font());
    widest = std::max(widest, content);
  }
  float width = 0;
  for (float w : widths_) width += w > 0 ? w : widest + 2 * kMargin;
  return Size(std::ceil(width), bounds().size.height);
}

void SegmentedControl::refreshSelection() {
  for (int i = 0; i < numberOfSegments(); ++i) {
    auto seg = segmentViewAtIndex(i);
    if (!seg) continue;
    // A momentary control shows only the touched segment, and only while the finger tracks;
    // otherwise the stored selection shows.
    bool shows = momentary_ ? (i == touched_ && isTracking()) : i == selected_;
    seg->setSelected(shows);
  }
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  // Indexes from kSegmentedControlNoSegment to the last segment are accepted; others are ignored
  // without any change.
  if (index < kSegmentedControlNoSegment || index >= numberOfSegments()) return;
  bool changed = index != selected_;
  selected_ = index;
  refreshSelection();
  if (changed && programChangesSendActions()) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
  return index >= 0 && index < numberOfSegments() ? titles_[index] : std::string();
}

void SegmentedControl::setTitle_forSegmentAtIndex(const std::string& title, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  titles_[index] = title;
  // A title replaces the segment's image, as an image replaces its title below.
  images_[index] = nullptr;
  if (auto seg = segmentViewAtIndex(index)) {
    seg->setTitle(title);
    seg->setImage(nullptr);
  }
}

std::shared_ptr<Image> SegmentedControl::imageForSegmentAtIndex(int index) const {
  return index >= 0 && index < numberOfSegments() ? images_[index] : nullptr;
}

void SegmentedControl::setImage_forSegmentAtIndex(std::shared_ptr<Image> image, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  titles_[index].clear();
  images_[index] = image;
  if (auto seg = segmentViewAtIndex(index)) {
    seg->setTitle("");
    seg->setImage(std::move(image));
  }
}

void SegmentedControl::insertSegmentWithImage_atIndex_animated(std::shared_ptr<Image> image, int index, bool animated) {
  insertSegmentWithTitle_atIndex_animated("", index, animated);
  // Clamping to the new count gives the same position the insertion chose.
  setImage_forSegmentAtIndex(std::move(image), std::clamp(index, 0, numberOfSegments() - 1));
}

void SegmentedControl::insertSegmentWithTitle_atIndex_animated(const std::string& title, int index, bool) {
  index = std::clamp(index, 0, numberOfSegments());
  titles_.insert(titles_.begin() + index, title);
  images_.insert(images_.begin() + index, nullptr);
  widths_.insert(widths_.begin() + index, 0);
  enabled_.insert(enabled_.begin() + index, true);
  // Keeps the same segment selected: with segment 2 selected, an insertion at 1 makes it 3.
  if (selected_ >= index) ++selected_;
  rebuild();
}

void SegmentedControl::removeSegmentAtIndex_animated(int index, bool) {
  if (index < 0 || index >= numberOfSegments()) return;
  titles_.erase(titles_.begin() + index);
  images_.erase(images_.begin() + index);
  widths_.erase(widths_.begin() + index);
  enabled_.erase(enabled_.begin() + index);
  // Removing the selected segment leaves none selected; a selection after it shifts down by one.
  if (selected_ == index) selected_ = kSegmentedControlNoSegment;
  else if (selected_ > index) --selected_;
  rebuild();
}

void SegmentedControl::removeAllSegments() {
  titles_.clear();
  images_.clear();
  widths_.clear();
  enabled_.clear();
  selected_ = kSegmentedControlNoSegment;
  rebuild();
}

void SegmentedControl::setEnabled_forSegmentAtIndex(bool enabled, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  enabled_[index] = enabled;
  if (auto seg = segmentViewAtIndex(index)) seg->setEnabled(enabled);
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const {
  return index >= 0 && index < numberOfSegments() && enabled_[index];
}

void SegmentedControl::setWidth_forSegmentAtIndex(float width, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  widths_[index] = std::max(0.0f, width);
  layoutSubviews();
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle s) {
  style_ = s;
  // The bar style is the platform's short one.
  Rect f = frame();
  // Only a frame still at the default 44-point height is shortened.
  if (s == SegmentedControlStyle::Bar && f.size.height == 44) setFrame(Rect(f.origin, Size(f.size.width, 30)));
}

void SegmentedControl::setTintColor(Color c) {
  tint_ = c;
  for (int i = 0; i < numberOfSegments(); ++i)
    if (auto seg = segmentViewAtIndex(i)) seg->setTintColor(c);
}

void SegmentedControl::setTitleFont(const Font& font) {
  titleFont_ = font;
  for (int i = 0; i < numberOfSegments(); ++i)
    if (auto seg = segmentViewAtIndex(i)) seg->setFont(font);
}

void SegmentedControl::setTitleColor(Color c) {
  titleColor_ = c;
  for (int i = 0; i < numberOfSegments(); ++i)
    if (auto seg = segmentViewAtIndex(i)) seg->setTextColor(c);
}

void SegmentedControl::setSelectedTintColor(std::optional<Color> c) {
  selectedTint_ = c;
  for (int i = 0; i < numberOfSegments(); ++i)
    if (auto seg = segmentViewAtIndex(i)) seg->setSelectedTintColor(c);
}

int SegmentedControl::segmentIndexAtPoint(Point local) const {
  for (int i = 0; i < numberOfSegments(); ++i) {
    auto seg = segmentViewAtIndex(i);
    if (seg && seg->frame().containsPoint(local)) return i;
  }
  return -1;
}

std::string SegmentedControl::visibleText() const {
  std::string all;
  // Titles are joined with "|": {"A", "B"} gives "A|B", and {"", "B"} gives "B", since the
  // separator is left out while the string is still empty.
  for (const auto& t : titles_) all += (all.empty() ? "" : "|") + t;
  return all;
}

void SegmentedControl::beginTracking(Point local) {
  // -1 when the finger is on no segment.
  touched_ = segmentIndexAtPoint(local);
  refreshSelection();
}

void SegmentedControl::endTracking(Point local, bool inside) {
  int index = segmentIndexAtPoint(local);
  touched_ = -1;
  // A finger lifted outside, on no segment or on a disabled one leaves the selection as it was and
  // sends nothing.
  if (!inside || index < 0 || !enabled_[index]) {
    refreshSelection();
    return;
  }
  // A momentary control reports every tap, even one on the segment it last reported.
  bool changed = index != selected_ || momentary_;
  selected_ = index;
  refreshSelection();
  if (changed) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace ui
