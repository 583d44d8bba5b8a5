/*
 * Tappable menu items and the menu that dispatches touches to them. A MenuItemSprite holds up to
 * three child images (normal, selected, disabled) and shows one of them, updating visibility
 * whenever its enabled or selected state changes. MenuItemImage builds those images from names.
 * The Menu takes touches from the touch dispatcher, finds the first visible, enabled item under
 * the touch in the order the items were added, and fires that item's action as soon as the touch
 * begins. After that, the finger only moves the highlight until the touch ends or is cancelled.
 */
#include "game/shell/Menu.h"

#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/touch.h"

namespace game {

void MenuItem::activate() {
  // The action runs only when the item is enabled and has an action, so activating a disabled item
  // does nothing.
  if (enabled_ && action_) action_(this);
}

std::shared_ptr<MenuItemSprite> MenuItemSprite::create(std::shared_ptr<engine::Node> normal,
                                                       std::shared_ptr<engine::Node> selected,
                                                       std::shared_ptr<engine::Node> disabled, Action action) {
  std::shared_ptr<MenuItemSprite> item(new MenuItemSprite());
  item->initWithImages(std::move(normal), std::move(selected), std::move(disabled), std::move(action));
  return item;
}

void MenuItemSprite::initWithImages(std::shared_ptr<engine::Node> normal, std::shared_ptr<engine::Node> selected,
                                    std::shared_ptr<engine::Node> disabled, Action action) {
  normal_ = std::move(normal);
  selected_ = std::move(selected);
  disabled_ = std::move(disabled);
  setAction(std::move(action));
  // Every image is anchored and placed at the item's origin, so the three images overlap exactly;
  // a null image is skipped and never added as a child.
  for (auto* image : {&normal_, &selected_, &disabled_}) {
    if (!*image) continue;
    (*image)->setAnchorPoint(engine::Point(0, 0));
    (*image)->setPosition(0, 0);
    addChild(*image);
  }
  // The hit area comes from the normal image alone; without a normal image the item's content size
  // stays as it was.
  if (normal_) setContentSize(normal_->contentSize());
  updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateImages();
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  updateImages();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImages();
}

void MenuItemSprite::updateImages() {
  // Disabled outranks selected: a disabled item that is also selected shows its disabled image, or
  // the normal one when it has no disabled image. At most one image is visible, and none is
  // visible when the chosen image is null.
  engine::Node* shown = normal_.get();
  if (!isEnabled() && disabled_)
    shown = disabled_.get();
  else if (isEnabled() && isSelected() && selected_)
    shown = selected_.get();
  for (auto* image : {normal_.get(), selected_.get(), disabled_.get()})
    if (image) image->setVisible(image == shown);
}

std::shared_ptr<engine::Sprite> MenuItemImage::imageSprite(const std::string& name) {
  // An empty name gives no image, which is how the two-name create leaves the disabled slot empty.
  if (name.empty()) return nullptr;
  auto& frames = engine::SpriteFrameCache::shared();
  // A name found in the shared sprite-frame cache becomes a frame sprite; any other name is loaded
  // as an image file.
  if (frames.hasSpriteFrame(name)) return engine::Sprite::createWithSpriteFrameName(name);
  return engine::Sprite::create(name);
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                                     Action action) {
  return create(normalImage, selectedImage, "", std::move(action));
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                                     const std::string& disabledImage, Action action) {
  std::shared_ptr<MenuItemImage> item(new MenuItemImage());
  item->initWithImages(imageSprite(normalImage), imageSprite(selectedImage), imageSprite(disabledImage),
                       std::move(action));
  return item;
}

Menu::Menu() { setTouchEnabled(true); }

std::shared_ptr<Menu> Menu::create(std::vector<std::shared_ptr<MenuItem>> items) {
  auto menu = std::make_shared<Menu>();
  menu->setPosition(0, 0);
  for (auto& item : items) menu->addItem(item);
  return menu;
}

std::shared_ptr<Menu> Menu::createWithItem(std::shared_ptr<MenuItem> item, engine::Point position) {
  auto menu = create();
  if (item) {
    item->setPosition(0, 0);
    menu->addItem(item);
  }
  menu->setPosition(position);
  return menu;
}

void Menu::addItem(const std::shared_ptr<MenuItem>& item) {
  // An item that already has a parent, in this menu or another, is refused, so no item is listed
  // twice.
  if (!item || item->parent()) return;
  items_.push_back(item);
  addChild(item);
}

void Menu::registerWithTouchDispatcher() {
  engine::TouchDispatcher::shared().addTargetedDelegate(this, kHandlerPriority, true);
}

MenuItem* Menu::itemForTouch(const engine::Touch& touch) const {
  engine::Point world = touch.location();
  for (const auto& item : items_) {
    // The touch is tested in the item's own space against the rectangle from its origin to its
    // content size; when items overlap, the one added first wins.
    if (!item->visible() || !item->isEnabled()) continue;
    engine::Point local = item->convertToNodeSpace(world);
    engine::Rect r(engine::Point(0, 0), item->contentSize());
    if (r.containsPoint(local)) return item.get();
  }
  return nullptr;
}

bool Menu::touchBegan(engine::Touch& touch, const engine::TouchEvent*) {
  // A new touch is refused while another is being tracked, and also when the menu or any of its
  // ancestors is hidden.
  if (state_ != State::Waiting || !visible()) return false;
  for (const engine::Node* up = parent(); up; up = up->parent())
    if (!up->visible()) return false;

  selectedItem_ = itemForTouch(touch);
  if (!selectedItem_) return false;
  state_ = State::Tracking;
  // Keep the item alive through its own action (which may take the menu off the screen).
  auto keep = std::static_pointer_cast<MenuItem>(selectedItem_->shared_from_this());
  auto self = shared_from_this();
  selectedItem_->selected();
  // The action fires on touch down, not on release, so sliding off the item afterwards does not
  // undo it.
  selectedItem_->activate();
  return true;
}

void Menu::touchMoved(engine::Touch& touch, const engine::TouchEvent*) {
  if (state_ != State::Tracking) return;
  MenuItem* current = itemForTouch(touch);
  // Moving the finger only shifts the highlight between items, or clears it off every item; it
  // never fires an action.
  if (current == selectedItem_) return;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = current;
  if (selectedItem_) selectedItem_->selected();
}

void Menu::touchEnded(engine::Touch&, const engine::TouchEvent*) { endTracking(); }

void Menu::touchCancelled(engine::Touch&, const engine::TouchEvent*) { endTracking(); }

void Menu::endTracking() {
  // Clears the highlight and returns the menu to waiting, so the next touch can be accepted.
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = nullptr;
  state_ = State::Waiting;
}

void Menu::onExit() {
  // A menu that leaves the screen mid-touch starts afresh when it comes back.
  endTracking();
  engine::Layer::onExit();
}

}  // namespace game
