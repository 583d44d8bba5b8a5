#pragma once
// A row of segments, one of which may be selected. A touch lifted on a segment selects it and sends
// value-changed (a momentary control shows the selection only while touched, but still reports the
// segment in selectedSegmentIndex()). Selecting from the program does not send value-changed on
// system version 5.0 and later; the older platform did, and the device profile's version decides.
//
// A segment shows a title or an image (an image segment shows the picture centred in its own size,
// scaled down when it is larger than the segment), as the web page's back and forward arrows do.
//
// The segment views are subviews of the control in reverse order: segment i is subview
// (count - 1 - i), as the platform holds them; each has a tint.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"

namespace ui {

inline constexpr int kSegmentedControlNoSegment = -1;

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

// One segment's view.
class SegmentView : public View {
 public:
  SegmentView(const std::string& title, const Rect& frame);
  const std::string& title() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; }
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
  Color tintColor() const { return tint_; }
  void setTintColor(Color c) { tint_ = c; }
  // The face while selected: this colour when set, else the tint darkened.
  std::optional<Color> selectedTintColor() const { return selectedTint_; }
  void setSelectedTintColor(std::optional<Color> c) { selectedTint_ = c; }
  bool isSelected() const { return selected_; }
  void setSelected(bool s) { selected_ = s; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  Font font() const { return font_; }
  void setFont(const Font& f) { font_ = f; }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  std::string visibleText() const override { return title_; }
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 private:
  std::string title_;
  std::shared_ptr<Image> image_;
  Color tint_{180, 180, 186, 255};
  std::optional<Color> selectedTint_;
  Color textColor_{255, 255, 255, 255};
  Font font_ = Font::boldSystemFontOfSize(13);
  bool selected_ = false, enabled_ = true;
};

class SegmentedControl : public Control {
 public:
  static std::shared_ptr<SegmentedControl> create(const std::vector<std::string>& items);
  // One image segment for each picture (a null picture gives an empty segment).
  static std::shared_ptr<SegmentedControl> createWithImages(const std::vector<std::shared_ptr<Image>>& images);
  explicit SegmentedControl(const std::vector<std::string>& items = {});

  int numberOfSegments() const { return int(titles_.size()); }
  int selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int index);
  std::string titleForSegmentAtIndex(int index) const;
  void setTitle_forSegmentAtIndex(const std::string& title, int index);
  void insertSegmentWithTitle_atIndex_animated(const std::string& title, int index, bool animated);
  // A segment's image, or null for a title segment. Setting an image makes the segment an image
  // segment (its title is dropped); setting a title makes it a title segment again.
  std::shared_ptr<Image> imageForSegmentAtIndex(int index) const;
  void setImage_forSegmentAtIndex(std::shared_ptr<Image> image, int index);
  void insertSegmentWithImage_atIndex_animated(std::shared_ptr<Image> image, int index, bool animated);
  void removeSegmentAtIndex_animated(int index, bool animated);
  void removeAllSegments();
  void setEnabled_forSegmentAtIndex(bool enabled, int index);
  bool isEnabledForSegmentAtIndex(int index) const;
  // 0: the segments share the width.
  void setWidth_forSegmentAtIndex(float width, int index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool m) { momentary_ = m; }
  SegmentedControlStyle segmentedControlStyle() const { return style_; }
  void setSegmentedControlStyle(SegmentedControlStyle s);
  Color tintColor() const { return tint_; }
  void setTintColor(Color c);
  // What every segment shows, kept for segments added later: the titles' font and colour (bold 13
  // points, white, by default) and the face of the selected segment (see SegmentView).
  void setTitleFont(const Font& font);
  void setTitleColor(Color c);
  void setSelectedTintColor(std::optional<Color> c);
  // The view of segment i (subview count - 1 - i).
  std::shared_ptr<SegmentView> segmentViewAtIndex(int index) const;
  // The segment under a point of the control, or -1.
  int segmentIndexAtPoint(Point local) const;

  std::string visibleText() const override;
  void layoutSubviews() override;
  // The size that shows every segment whole: each segment as wide as the widest title (or picture)
  // with a margin on both sides, unless its width is set; the height as it is.
  Size sizeThatFits(Size size) const override;

 protected:
  void endTracking(Point local, bool inside) override;
  void beginTracking(Point local) override;

 private:
  void rebuild();
  void refreshSelection();

  std::vector<std::string> titles_;
  std::vector<std::shared_ptr<Image>> images_;
  std::vector<float> widths_;
  std::vector<bool> enabled_;
  int selected_ = kSegmentedControlNoSegment;
  int touched_ = -1;
  bool momentary_ = false;
  SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
  Color tint_{180, 180, 186, 255};
  std::optional<Font> titleFont_;
  std::optional<Color> titleColor_, selectedTint_;
};

}  // namespace ui
