#pragma once
// The game's button menus. A menu holds image items, each with a normal and a selected image (and
// optionally a disabled one) and an action. Unlike the usual button, which acts when the finger is
// lifted over it, every menu of the game acts at once when the finger goes down on an item, and it
// keeps that touch away from every other handler (other menus and the screen's own touch handling).
//
// A menu registers, while it is in the running screen, as a one-touch handler of priority -128
// that swallows the touches it claims; of two menus over the same place, the one that entered the
// screen later, drawn over the other, is asked first. It claims a touch only when the touch begins
// on a visible, enabled item while the menu, and each of its ancestors, is visible and the menu
// tracks no other touch. The item then shows its selected image and runs its action; while the
// finger moves the item under it is highlighted instead (nothing runs); when the touch ends or is
// cancelled the highlighted item shows its normal image again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene.h"

namespace engine {
class Sprite;
}

namespace game {

class MenuItem : public engine::Node {
 public:
  using Action = std::function<void(MenuItem* sender)>;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return selected_; }
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  // Runs the action (only when enabled).
  virtual void activate();
  void setAction(Action action) { action_ = std::move(action); }

 protected:
  MenuItem() { setAnchorPoint(engine::Point(0.5f, 0.5f)); }

 private:
  Action action_;
  bool enabled_ = true;
  bool selected_ = false;
};

// An item shown by one of its images: normal, selected (when highlighted) or disabled.
class MenuItemSprite : public MenuItem {
 public:
  static std::shared_ptr<MenuItemSprite> create(std::shared_ptr<engine::Node> normal,
                                                std::shared_ptr<engine::Node> selected,
                                                std::shared_ptr<engine::Node> disabled, Action action);
  void setEnabled(bool enabled) override;
  void selected() override;
  void unselected() override;
  const std::shared_ptr<engine::Node>& normalImage() const { return normal_; }
  const std::shared_ptr<engine::Node>& selectedImage() const { return selected_; }
  const std::shared_ptr<engine::Node>& disabledImage() const { return disabled_; }

 protected:
  MenuItemSprite() = default;
  void initWithImages(std::shared_ptr<engine::Node> normal, std::shared_ptr<engine::Node> selected,
                      std::shared_ptr<engine::Node> disabled, Action action);
  void updateImages();
  std::shared_ptr<engine::Node> normal_, selected_, disabled_;
};

// The usual image button: each image is a frame of the shared sprite-frame cache when one has that
// name, else an image file of the bundle. An empty name gives no image of that kind.
class MenuItemImage : public MenuItemSprite {
 public:
  static std::shared_ptr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                               Action action);
  static std::shared_ptr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                               const std::string& disabledImage, Action action);
  // The sprite of a frame of the shared cache when one has the name, else of the image file.
  static std::shared_ptr<engine::Sprite> imageSprite(const std::string& name);

 protected:
  MenuItemImage() = default;
};

class Menu : public engine::Layer {
 public:
  static constexpr int kHandlerPriority = -128;
  enum class State { Waiting, Tracking };

  // A menu at (0, 0) holding `items` in this order (each at its own position).
  static std::shared_ptr<Menu> create(std::vector<std::shared_ptr<MenuItem>> items = {});
  // A menu at `position` with one item at the menu's origin, the usual way a screen places a button.
  static std::shared_ptr<Menu> createWithItem(std::shared_ptr<MenuItem> item, engine::Point position);

  void addItem(const std::shared_ptr<MenuItem>& item);
  const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
  State state() const { return state_; }
  MenuItem* selectedItem() const { return selectedItem_; }

  // The first visible, enabled item (in the order added) whose rectangle holds the touch.
  MenuItem* itemForTouch(const engine::Touch& touch) const;

  void registerWithTouchDispatcher() override;
  bool touchBegan(engine::Touch& touch, const engine::TouchEvent* event) override;
  void touchMoved(engine::Touch& touch, const engine::TouchEvent* event) override;
  void touchEnded(engine::Touch& touch, const engine::TouchEvent* event) override;
  void touchCancelled(engine::Touch& touch, const engine::TouchEvent* event) override;
  void onExit() override;

  Menu();

 private:
  void endTracking();
  std::vector<std::shared_ptr<MenuItem>> items_;
  State state_ = State::Waiting;
  MenuItem* selectedItem_ = nullptr;  // one of items_
};

}  // namespace game
