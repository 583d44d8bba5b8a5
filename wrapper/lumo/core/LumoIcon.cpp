// The service's floating icon and its "new" badge: a host application may show the icon in a
// corner of its screen; a tap opens the main window (at the friend requests when new ones came).
// Both live in the first window and are turned with the manager's orientation code, so that they
// stand upright for a host that draws in landscape. The game only uses the icon as the anchor of
// the tablet's popover and never shows it.
#include <cmath>

#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoDataModel.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {

struct IconImages {
  const char* icon;
  const char* badge;
};
// By position type 0..3; any other type uses type 1's.
constexpr IconImages kIconImages[] = {
    {"lumo_icon_top_left.png", "main_new_top_left.png"},
    {"lumo_icon.png", "main_new.png"},
    {"lumo_icon_bottom_left.png", "main_new_bottom_left.png"},
    {"lumo_icon_bottom_right.png", "main_new_bottom_right.png"},
};
const IconImages& imagesOf(int32_t type) { return kIconImages[type >= 0 && type <= 3 ? type : 1]; }

// The rotation that makes a view stand upright for the orientation code.
ui::AffineTransform rotationFor(int32_t code) {
  switch (code) {
    case 1: return ui::makeRotation(float(M_PI / 2));
    case 2: return ui::makeRotation(float(M_PI));
    case 4: return ui::makeRotation(float(-M_PI / 2));
    default: return ui::AffineTransform();
  }
}

// Adds the view to the first window (the game's root view), once.
void addToFirstWindow(const std::shared_ptr<ui::View>& view) {
  const auto& root = ui::Window::shared().rootView();
  if (root && view->superview() != root.get()) root->addSubview(view);
}

constexpr double kBlinkDelay = 1.5, kBlinkSeconds = 0.8;

}  // namespace

int32_t LumoManager::iconCornerFor(int32_t code, int32_t type) {
  static constexpr int32_t kCorners[4][4] = {
      {1, 3, 0, 2},  // code 1
      {3, 2, 1, 0},  // code 2
      {2, 0, 3, 1},  // code 4
      {0, 1, 2, 3},  // any other code
  };
  const int row = code == 1 ? 0 : code == 2 ? 1 : code == 4 ? 2 : 3;
  if (type < 0 || type > 3) return type;
  return kCorners[row][type];
}

utilities::ImageButton* LumoManager::getLumoIcon() {
  if (icon_) return icon_.get();
  iconPositionType_ = 1;
  auto onTap = [](void* target, ui::Control&) { static_cast<LumoManager*>(target)->onLumoIcon(); };
  // The manager outlives its icon (it removes the icon when it goes), so a plain pointer will do.
  std::shared_ptr<void> target(static_cast<void*>(this), [](void*) {});
  icon_ = utilities::ImageButton::create("", std::nullopt, target, onTap, ui::Rect(), ui::Size(-1, -1), std::nullopt,
                                         0xFF000000u, std::string(kIconImages[1].icon),
                                         std::string(kIconImages[1].icon), std::nullopt, true);
  icon_->setCenter(ui::Point(0, 0));
  icon_->setTransform(rotationFor(orientation_));
  icon_->setHidden(true);
  addToFirstWindow(icon_);
  adjustLumoIconPosition(1);
  return icon_.get();
}

ui::ImageView* LumoManager::getLumoIconNew() {
  if (iconNew_) return iconNew_.get();
  iconNew_ = ui::ImageView::create(LumoImage::imageNamed(std::string(imagesOf(iconPositionType_).badge)));
  iconNew_->setCenter(ui::Point(0, 0));
  iconNew_->setTransform(rotationFor(orientation_));
  iconNew_->setHidden(true);
  addToFirstWindow(iconNew_);
  return iconNew_.get();
}

bool LumoManager::showIcon(int32_t type) {
  utilities::ImageButton* icon = getLumoIcon();
  ui::ImageView* badge = getLumoIconNew();
  icon->setHidden(false);
  if (numberOfNewRequests_ != 0) showIconNew();
  if (const auto& root = ui::Window::shared().rootView()) {
    root->bringSubviewToFront(icon);
    root->bringSubviewToFront(badge);
    // The service window stays above the icon.
    if (!isiPad() && isShowMain() && lumoViewController_) root->bringSubviewToFront(lumoViewController_->view().get());
  }
  if (type == iconPositionType_) return true;
  iconPositionType_ = type;
  for (ui::View* v : {static_cast<ui::View*>(icon), static_cast<ui::View*>(badge)}) {
    v->setCenter(ui::Point(0, 0));
    v->setTransform(ui::AffineTransform());
    v->setFrame(ui::Rect());
  }
  const IconImages& images = imagesOf(type);
  icon->setNormalImage_stretchableSize(std::string(images.icon), ui::Size(-1, -1));
  icon->setPressedImage_stretchableSize(std::string(images.icon), ui::Size(-1, -1));
  badge->setImage(LumoImage::imageNamed(std::string(images.badge)));
  if (auto picture = icon->backgroundImageForState(ui::ControlStates::Normal))
    icon->setFrame(ui::Rect(0, 0, picture->size().width, picture->size().height));
  if (badge->image()) badge->setFrame(ui::Rect(0, 0, badge->image()->size().width, badge->image()->size().height));
  placeIcons();
  return true;
}

void LumoManager::placeIcons() {
  for (ui::View* v : {static_cast<ui::View*>(icon_.get()), static_cast<ui::View*>(iconNew_.get())}) {
    if (!v) continue;
    v->setCenter(ui::Point(0, 0));
    v->setTransform(rotationFor(orientation_));
  }
  adjustLumoIconPosition(iconPositionType_);
}

bool LumoManager::hideIcon() {
  if (icon_) icon_->setHidden(true);
  hideIconNew();
  return true;
}

bool LumoManager::isShowIcon() const { return icon_ && !icon_->isHidden(); }

void LumoManager::showIconNew() {
  if (!isShowIcon()) return;
  getLumoIconNew()->setHidden(false);
  if (!iconAnimating_) new_icon_animate_alpha_1_to_0();
}

void LumoManager::hideIconNew() {
  if (iconNew_) iconNew_->setHidden(true);
}

// One half of the blinking: from one alpha to the other, then the other half. The cycle ends at
// the first half that finds the badge hidden.
void LumoManager::blinkIconNew(float from, float to, const char* name, double delay, void (LumoManager::*next)()) {
  if (!iconNew_ || iconNew_->isHidden()) {
    iconAnimating_ = false;
    return;
  }
  iconAnimating_ = true;
  iconNew_->setAlpha(from);
  ui::View::beginAnimations(name);
  ui::View::setAnimationDelay(delay);
  ui::View::setAnimationDuration(kBlinkSeconds);
  ui::View::setAnimationDidStop([this, next](const std::string&, bool) { (this->*next)(); });
  iconNew_->setAlpha(to);
  ui::View::commitAnimations();
}

void LumoManager::new_icon_animate_alpha_1_to_0() {
  blinkIconNew(1, 0, "new_icon_animate_alpha_1_to_0", kBlinkDelay, &LumoManager::new_icon_animate_alpha_0_to_1);
}

void LumoManager::new_icon_animate_alpha_0_to_1() {
  blinkIconNew(0, 1, "new_icon_animate_alpha_0_to_1", 0, &LumoManager::new_icon_animate_alpha_1_to_0);
}

void LumoManager::adjustLumoIconPosition(int32_t type) {
  if (!icon_) return;
  const int32_t corner = iconCornerFor(orientation_, type);
  const ui::Rect app = ui::Window::shared().applicationFrame();
  const float w = app.size.width, h = app.size.height;
  const ui::Size is = icon_->frame().size;
  const ui::Size ns = iconNew_ ? iconNew_->frame().size : ui::Size();
  ui::Point iconOrigin, badgeOrigin;
  switch (corner) {
    case 0: iconOrigin = {0, 0}; badgeOrigin = {is.width - 12, 2}; break;
    case 2: iconOrigin = {0, h - is.height}; badgeOrigin = {is.width - 12, h - ns.height - 2}; break;
    case 3:
      iconOrigin = {w - is.width, h - is.height};
      badgeOrigin = {w - is.width - ns.width + 12, h - ns.height - 2};
      break;
    default: iconOrigin = {w - is.width, 0}; badgeOrigin = {w - is.width - ns.width + 12, 2}; break;
  }
  icon_->setFrame(ui::Rect(iconOrigin.x, iconOrigin.y, is.width, is.height));
  if (iconNew_) iconNew_->setFrame(ui::Rect(badgeOrigin.x, badgeOrigin.y, ns.width, ns.height));
}

void LumoManager::onLumoIcon() {
  const bool loggedIn = me_ && isLoggedIn(*me_);
  if (!main()) {
    initializeMain(1);
    // A module made now missed the login: it hears of it here.
    if (loggedIn && main()) main()->initDefaultInfo();
  }
  checkMainValidity();
  if (loggedIn && numberOfNewRequests_ != 0) showFriendRequests(0.1);
  else if (LumoMainModule* m = main()) m->changeTab(1);
  showMain(true);
}

}  // namespace lumo
