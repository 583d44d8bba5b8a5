/*
 * Builds a navigation bar from a stack of navigation items. The top item supplies the title or
 * title view and its left and right bar button items, and the item below supplies the back button
 * when the top has no left item. Each item holds a plain pointer back to the bar, so its changes
 * call rebuild(). The bar also observes the shown bar button items, so their changes rebuild it
 * too. The bar cuts both links when items leave and when it is destroyed; rebuild() swaps in fresh
 * subviews and ends by laying them out.
 */
#include "platform/ui/navigation_bar.h"

#include <algorithm>

#include "platform/ui/font.h"

namespace ui {

// ---------------------------------------------------------------- BarButtonItem

std::shared_ptr<BarButtonItem> BarButtonItem::create(const std::string& title, BarButtonItemStyle style,
                                                     Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = title;
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithSystemItem(BarButtonSystemItem system, Action action) {
  // Titles are picked by the enumerator's position in this table.
  static const char* const kTitles[] = {"Done", "Cancel", "Edit", "Save", "+", "", "", "Camera"};
  // Done and Save get the done style, the two spaces plain, and every other system item bordered.
  auto style = system == BarButtonSystemItem::Done || system == BarButtonSystemItem::Save ? BarButtonItemStyle::Done
                                                                                         : BarButtonItemStyle::Bordered;
  if (system == BarButtonSystemItem::FlexibleSpace || system == BarButtonSystemItem::FixedSpace)
    style = BarButtonItemStyle::Plain;
  auto item = create(kTitles[static_cast<int>(system)], style, std::move(action));
  item->system_ = system;
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

BarButtonItem::~BarButtonItem() = default;

void BarButtonItem::setTitle(const std::string& t) {
  title_ = t;
  changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle s) {
  style_ = s;
  changed();
}

void BarButtonItem::setEnabled(bool e) {
  enabled_ = e;
  changed();
}

void BarButtonItem::setWidth(float w) {
  width_ = w;
  changed();
}

void BarButtonItem::addObserver(const void* owner, std::function<void()> changed) {
  // Owners are keyed by pointer, so adding again for the same owner replaces its callback rather
  // than doubling it.
  removeObserver(owner);
  observers_.emplace_back(owner, std::move(changed));
}

void BarButtonItem::removeObserver(const void* owner) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [owner](const auto& o) { return o.first == owner; }),
                   observers_.end());
}

void BarButtonItem::changed() {
  // A bar rebuilds itself on a change, which may add or drop observers: walk a copy.
  auto observers = observers_;
  for (auto& [owner, call] : observers) call();
}

void BarButtonItem::trigger() {
  // A disabled item or one with no action does nothing.
  if (!enabled_ || !action_) return;
  // The action may replace or drop this item (and its bar): it runs on a copy.
  Action action = action_;
  action(*this);
}

// ---------------------------------------------------------------- NavigationItem

std::shared_ptr<NavigationItem> NavigationItem::create(const std::string& title) {
  auto item = std::make_shared<NavigationItem>();
  item->title_ = title;
  return item;
}

void NavigationItem::setTitle(const std::string& t) {
  title_ = t;
  changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> v) {
  titleView_ = std::move(v);
  changed();
}

void NavigationItem::changed() {
  // An item on no bar changes only its own fields.
  if (bar_) bar_->rebuild();
}

// ---------------------------------------------------------------- NavigationBar

namespace {
const Color kBlackBar{24, 24, 24, 255};
const Color kDefaultBar{110, 132, 162, 255};
}  // namespace

std::shared_ptr<Button> makeBarButton(const BarButtonItem* item, const std::string& title) {
  auto button = Button::create(Rect(), title);
  button->setTitleColor_forState(Color{255, 255, 255, 255}, ControlStates::Normal);
  button->titleLabel()->setFont(Font::boldSystemFontOfSize(12));
  // Bordered items and the back button sit on a light panel, done items on blue, plain ones on
  // the bar itself.
  Color fill{255, 255, 255, 40};
  // Fill alphas are 40 for bordered, 255 for done and 0 for plain; a disabled item divides by
  // three, so bordered drops to 13 and done to 85.
  if (item && item->style() == BarButtonItemStyle::Done) fill = Color{40, 90, 200, 255};
  if (item && item->style() == BarButtonItemStyle::Plain) fill = kClearColor;
  // A disabled item stays in its place, faded: its title and its panel show through to the bar.
  const bool enabled = !item || item->isEnabled();
  button->setTitleColor_forState(Color{255, 255, 255, 80}, ControlStates::Disabled);
  if (!enabled) fill.a = static_cast<uint8_t>(fill.a / 3);
  button->setBackgroundColor(fill);
  button->setHighlightedBackgroundColor(Color{255, 255, 255, 90});
  button->setEnabled(enabled);
  Size text = sizeWithFont(title, Font::boldSystemFontOfSize(12));
  // At least 48 wide and always 30 high: a title 20 wide gives 48, one 60 wide gives 80.
  button->setFrame(Rect(0, 0, std::max(48.0f, text.width + 20), 30));
  return button;
}

void BarView::drawRect(const DrawContext& c, const Rect& rect) const {
  // An explicit tint wins over the style.
  Color base = tint_ ? *tint_ : style_ == BarStyle::Black ? kBlackBar : kDefaultBar;
  if (translucent_) base.a = 190;
  c.fillRect(rect, base);
  if (translucent_) {
    // Tinted glass: one piece from edge to edge under a light top line. A lighter upper half would
    // take the page's own grey over a dark page, leaving the bar a strip under its buttons.
    c.fillRect(Rect(rect.minX(), rect.minY(), rect.size.width, 1), Color{255, 255, 255, 70});
  } else {
    // A lighter upper half, as the platform's glossy bars have.
    c.fillRect(Rect(rect.minX(), rect.minY(), rect.size.width, rect.size.height / 2), Color{255, 255, 255, 28});
  }
  // Every bar, glossy or glass, ends in a dark line along its bottom edge.
  c.fillRect(Rect(rect.minX(), rect.maxY() - 1, rect.size.width, 1), Color{0, 0, 0, 160});
}

std::shared_ptr<NavigationBar> NavigationBar::create(const Rect& frame) {
  return std::make_shared<NavigationBar>(frame);
}

NavigationBar::NavigationBar(const Rect& frame) : BarView(frame) {
  titleLabel_ = Label::create(Rect());
  titleLabel_->setFont(Font::boldSystemFontOfSize(20));
  titleLabel_->setTextColor(Color{255, 255, 255, 255});
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setBackgroundColor(kClearColor);
  addSubview(titleLabel_);
}

NavigationBar::~NavigationBar() {
  // Both links point at this bar, so they are cut before it goes; otherwise items would rebuild a
  // freed bar and observers would call into it.
  for (auto& item : items_) item->bar_ = nullptr;
  for (auto& item : watched_) item->removeObserver(this);
}

void NavigationBar::watchItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  // The old items stop calling this bar before the new ones start; each observer captures the bar
  // as a plain pointer.
  for (auto& item : watched_) item->removeObserver(this);
  watched_ = std::move(items);
  for (auto& item : watched_) item->addObserver(this, [this] { rebuild(); });
}

void NavigationBar::setItems_animated(std::vector<std::shared_ptr<NavigationItem>> items, bool animated) {
  // Items leaving the bar lose their link first, so a later change to them no longer rebuilds it.
  for (auto& item : items_) item->bar_ = nullptr;
  items_ = std::move(items);
  for (auto& item : items_) item->bar_ = this;
  rebuild();
}

void NavigationBar::pushNavigationItem_animated(std::shared_ptr<NavigationItem> item, bool animated) {
  if (!item) return;
  item->bar_ = this;
  items_.push_back(std::move(item));
  rebuild();
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool animated) {
  // An empty stack returns null; the popped item is unlinked before rebuilding.
  if (items_.empty()) return nullptr;
  auto item = items_.back();
  items_.pop_back();
  item->bar_ = nullptr;
  rebuild();
  return item;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::rebuild() {
  // Every previous button, custom view and title view leaves the bar first, so nothing from the
  // former top item stays.
  for (auto* v : {&leftButton_, &rightButton_}) {
    if (*v) (*v)->removeFromSuperview();
    v->reset();
  }
  for (auto* v : {&leftCustom_, &rightCustom_, &titleView_}) {
    if (*v) (*v)->removeFromSuperview();
    v->reset();
  }
  auto top = topItem();
  titleLabel_->setText(top ? top->title() : "");
  // A title view hides the label, but the label still keeps the title text.
  titleLabel_->setHidden(top && top->titleView());
  if (top && top->titleView()) {
    titleView_ = top->titleView();
    addSubview(titleView_);
  }
  // An item shows its own view, or a button that triggers it.
  auto place = [this](const std::shared_ptr<BarButtonItem>& item, std::shared_ptr<Button>& button,
                      std::shared_ptr<View>& custom) {
    if (item->customView()) {
      custom = item->customView();
      addSubview(custom);
      return;
    }
    button = makeBarButton(item.get(), item->title());
    // The button holds the item weakly, so it does not keep a removed item alive and does nothing
    // once the item is gone.
    std::weak_ptr<BarButtonItem> weak = item;
    button->setAction([weak] {
      if (auto it = weak.lock()) it->trigger();
    });
  };
  if (top) {
    if (auto left = top->leftBarButtonItem()) {
      place(left, leftButton_, leftCustom_);
    } else if (auto below = backItem(); below && !top->hidesBackButton()) {
      // The back title is the lower item's back button title, else its title, else "Back".
      const std::string title = below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
      leftButton_ = makeBarButton(nullptr, title.empty() ? "Back" : title);
      leftButton_->setAction([this] { backPressed(); });
    }
    if (auto right = top->rightBarButtonItem()) place(right, rightButton_, rightCustom_);
  }
  if (leftButton_) addSubview(leftButton_);
  if (rightButton_) addSubview(rightButton_);
  std::vector<std::shared_ptr<BarButtonItem>> shown;
  if (top) {
    // Custom-view items are watched as well, so a change to them rebuilds the bar too.
    for (const auto& item : {top->leftBarButtonItem(), top->rightBarButtonItem()})
      if (item) shown.push_back(item);
  }
  watchItems(std::move(shown));
  layoutSubviews();
}

void NavigationBar::backPressed() {
  auto top = topItem();
  // Going back needs an item to return to; the delegate may refuse before anything changes.
  if (!top || items_.size() < 2) return;
  auto d = delegate_.lock();
  if (d && !d->navigationBar_shouldPopItem(*this, *top)) return;
  popNavigationItemAnimated(true);
  // The local pointer keeps the popped item alive for the delegate's did-pop call.
  if (d) d->navigationBar_didPopItem(*this, *top);
}

void NavigationBar::layoutSubviews() {
  const Size size = bounds().size;
  float leftEdge = 5, rightEdge = size.width - 5;
  for (View* v : {static_cast<View*>(leftButton_.get()), leftCustom_.get()}) {
    if (!v) continue;
    Rect f = v->frame();
    v->setFrame(Rect(5, (size.height - f.size.height) / 2, f.size.width, f.size.height));
    // After rebuild() there is at most one left view and one right view, so each edge is set at
    // most once.
    leftEdge = 5 + f.size.width + 5;
  }
  for (View* v : {static_cast<View*>(rightButton_.get()), rightCustom_.get()}) {
    if (!v) continue;
    Rect f = v->frame();
    v->setFrame(Rect(size.width - 5 - f.size.width, (size.height - f.size.height) / 2, f.size.width, f.size.height));
    rightEdge = size.width - 5 - f.size.width - 5;
  }
  // The title is centred on the bar as long as it clears the buttons.
  float margin = std::max(leftEdge, size.width - rightEdge);
  titleLabel_->setFrame(Rect(margin, 0, std::max(0.0f, size.width - 2 * margin), size.height));
  if (titleView_) {
    Rect f = titleView_->frame();
    // The title view is centred on the whole bar, without regard to the buttons.
    titleView_->setFrame(Rect((size.width - f.size.width) / 2, (size.height - f.size.height) / 2, f.size.width,
                              f.size.height));
  }
}

}  // namespace ui
