#pragma once
// The bar at the top of a screen: the top navigation item's title (or title view) in the middle,
// its left and right bar button items at the sides, and, when the item has no left item, a back
// button titled after the item below it. The bar is 44 points high. It stands alone (the sheets'
// "Done" bar) or under a navigation controller. A bar shows its items' changes (title, enabled,
// style) as they are made: an edit button turning into "Done" needs nothing more.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace ui {

enum class BarStyle { Default = 0, Black = 1 };
enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
enum class BarButtonSystemItem { Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4, FlexibleSpace = 5, FixedSpace = 6, Camera = 7 };

class BarButtonItem {
 public:
  using Action = std::function<void(BarButtonItem& sender)>;

  static std::shared_ptr<BarButtonItem> create(const std::string& title, BarButtonItemStyle style, Action action);
  // The platform's own items, titled in English ("Done", "Cancel", "Edit", "Save", "+",
  // "Camera"). The two spaces show nothing: in a toolbar a flexible space takes its share of the
  // room left over, a fixed space its width().
  static std::shared_ptr<BarButtonItem> createWithSystemItem(BarButtonSystemItem item, Action action);
  // An item that shows a view of the caller's.
  static std::shared_ptr<BarButtonItem> createWithCustomView(std::shared_ptr<View> view);
  ~BarButtonItem();

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle s);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  const std::shared_ptr<View>& customView() const { return customView_; }
  // The system item it was made as, if any.
  std::optional<BarButtonSystemItem> systemItem() const { return system_; }
  bool isSpace() const {
    return system_ == BarButtonSystemItem::FlexibleSpace || system_ == BarButtonSystemItem::FixedSpace;
  }
  // A fixed space's width (other items size themselves; 0 there).
  float width() const { return width_; }
  void setWidth(float w);
  void setAction(Action a) { action_ = std::move(a); }
  // What a tap on the item's button does.
  void trigger();

  // Bars that show the item hear its changes (a bar adds itself while it shows the item).
  void addObserver(const void* owner, std::function<void()> changed);
  void removeObserver(const void* owner);

 private:
  void changed();
  std::string title_;
  BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
  bool enabled_ = true;
  float width_ = 0;
  std::optional<BarButtonSystemItem> system_;
  Action action_;
  std::shared_ptr<View> customView_;
  std::vector<std::pair<const void*, std::function<void()>>> observers_;
};

// The button a bar shows for an item (null: the back button): white bold title on a panel that
// follows the item's style, at least 48 x 30 points; both faded while the item is disabled.
std::shared_ptr<Button> makeBarButton(const BarButtonItem* item, const std::string& title);

// What the navigation bar and the toolbar share: a glossy background in a style (a tint colour
// wins). A translucent bar lets the content show through, and a navigation controller lays its
// screens out under it.
class BarView : public View {
 public:
  using View::View;
  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle s) { style_ = s; }
  std::optional<Color> tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> c) { tint_ = c; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) { translucent_ = t; }
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 private:
  BarStyle style_ = BarStyle::Default;
  std::optional<Color> tint_;
  bool translucent_ = false;
};

class NavigationBar;

class NavigationItem {
 public:
  static std::shared_ptr<NavigationItem> create(const std::string& title);

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> v);
  const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) { left_ = std::move(item); changed(); }
  const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { right_ = std::move(item); changed(); }
  // The item that the back button shows when this item is under the top one (none: its title).
  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); changed(); }
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool h) { hidesBack_ = h; changed(); }

 private:
  friend class NavigationBar;
  void changed();
  std::string title_;
  std::shared_ptr<View> titleView_;
  std::shared_ptr<BarButtonItem> left_, right_, back_;
  bool hidesBack_ = false;
  NavigationBar* bar_ = nullptr;  // the bar that shows it, which clears this when it lets go
};

class NavigationBarDelegate {
 public:
  virtual ~NavigationBarDelegate() = default;
  // Asked before the back button pops the top item.
  virtual bool navigationBar_shouldPopItem(NavigationBar& bar, NavigationItem& item) { return true; }
  virtual void navigationBar_didPopItem(NavigationBar& bar, NavigationItem& item) {}
};

class NavigationBar : public BarView {
 public:
  static constexpr float kHeight = 44;

  static std::shared_ptr<NavigationBar> create(const Rect& frame);
  explicit NavigationBar(const Rect& frame = Rect());
  ~NavigationBar() override;

  void setDelegate(std::weak_ptr<NavigationBarDelegate> d) { delegate_ = std::move(d); }

  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems_animated(std::vector<std::shared_ptr<NavigationItem>> items, bool animated);
  void pushNavigationItem_animated(std::shared_ptr<NavigationItem> item, bool animated);
  // The item taken off the top; null for an empty bar.
  std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated);
  std::shared_ptr<NavigationItem> topItem() const;
  std::shared_ptr<NavigationItem> backItem() const;

  // The buttons and title of the top item as shown (tests).
  Button* leftButton() const { return leftButton_.get(); }
  Button* rightButton() const { return rightButton_.get(); }
  Label* titleLabel() const { return titleLabel_.get(); }

  void layoutSubviews() override;

 private:
  friend class NavigationItem;
  void rebuild();
  void backPressed();

  void watchItems(std::vector<std::shared_ptr<BarButtonItem>> items);

  std::weak_ptr<NavigationBarDelegate> delegate_;
  std::vector<std::shared_ptr<BarButtonItem>> watched_;  // the bar button items shown, observed
  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<View> titleView_;  // the top item's own title view while shown
  std::shared_ptr<Button> leftButton_, rightButton_;
  std::shared_ptr<View> leftCustom_, rightCustom_;
};

}  // namespace ui
