/*
 * Screens for choosing an avatar picture from the photo library or the camera. LumoAvatarPicker is
 * a navigation controller that holds one LumoAvatarSourcesViewController. That screen shows a
 * full-screen preview with guide pictures and text, which depend on the sources the device offers,
 * plus Cancel and Save buttons and a toolbar with one button per source. A source button opens a
 * LumoImagePickerController. On tablets the picker is pushed into the manager's popover; otherwise
 * it is presented modally. A picked image goes into the preview, enables Save and hides the
 * guides. Save and Cancel are forwarded to the delegate set through LumoAvatarPicker.
 */
#include "wrapper/lumo/main/LumoAvatarPicker.h"

#include <algorithm>

#include "platform/device/profile.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/font.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/core/image/LumoImage.h"

namespace lumo {

namespace {

// Looks a key up in the current language; without a shared manager, the key itself is shown.
std::string text(const std::string& key) {
  auto manager = LumoManager::shared();
  return manager ? manager->stringWithCurrentLanguageForKey(key) : key;
}

// Asks the manager first and falls back to the device profile when there is no manager.
bool onTablet() {
  auto manager = LumoManager::shared();
  return manager ? manager->isiPad() : device::DeviceProfile::current().isPad();
}

std::shared_ptr<ui::Image> picture(const char* name) { return LumoImage::imageNamed(std::string(name)); }

// A guide picture at a point, at its picture's own size, shown.
void placeGuide(ui::ImageView& view, const char* name, float x, float y) {
  // A missing picture still gets shown, with an empty image and a zero-size frame at the given
  // point.
  auto image = picture(name);
  view.setImage(image);
  const ui::Size size = image ? ui::Size(image->size().width, image->size().height) : ui::Size();
  view.setFrame(ui::Rect(x, y, size.width, size.height));
  view.setHidden(false);
}

void placeText(ui::Label& label, const std::string& key, const ui::Rect& frame) {
  label.setText(text(key));
  label.setFrame(frame);
  label.setHidden(false);
}

constexpr ui::Color kGuideGrey{153, 153, 153, 255};
constexpr ui::Color kBubbleText{61, 61, 61, 255};

}  // namespace

// ---------------------------------------------------------------- LumoImagePickerController

LumoImagePickerController::~LumoImagePickerController() { unsetNotificationCenter(); }

// Registers only on tablets and only once; setNoti_ prevents a second observer. The handler holds
// a weak pointer, so the observer never keeps the controller alive, and after destruction the lock
// fails and nothing runs.
void LumoImagePickerController::setNotificationCenter() {
  if (!onTablet() || setNoti_) return;
  setNoti_ = true;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  observer_ = foundation::NotificationCenter::defaultCenter().addObserver(
      "UIDeviceOrientationDidChangeNotification", [weak](const foundation::Notification& n) {
        if (auto self = std::static_pointer_cast<LumoImagePickerController>(weak.lock())) self->notificationCallback(n);
      });
}

// Does nothing unless an observer was registered. Besides removing it, this also puts the popover
// back at its portrait size.
void LumoImagePickerController::unsetNotificationCenter() {
  if (!onTablet() || !setNoti_) return;
  foundation::NotificationCenter::defaultCenter().removeObserver(observer_);
  setNoti_ = false;
  returnToPortrait();
}

// Sets the popover content to 320 by 480 without animation. With no manager or no popover, nothing
// changes.
void LumoImagePickerController::returnToPortrait() {
  auto manager = LumoManager::shared();
  if (!manager) return;
  if (const auto& popover = manager->lumoPopoverController())
    popover->setPopoverContentSize_animated(ui::Size(320, 480), false);
}

// Ignores phones, other notifications and portrait orientations, so only a turn into landscape
// leads to a resize.
void LumoImagePickerController::notificationCallback(const foundation::Notification& notification) {
  if (!onTablet() || notification.name != "UIDeviceOrientationDidChangeNotification") return;
  // The device's turn shows in the window's orientation on this system.
  if (!ui::isLandscape(ui::Window::shared().statusBarOrientation())) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The resize runs 0.05 seconds later on the main run loop rather than inside the notification.
  // The weak pointer skips it if the picker is gone by then.
  foundation::RunLoop::main().performAfter(0.05, [weak] {
    if (auto self = std::static_pointer_cast<LumoImagePickerController>(weak.lock())) self->returnToPortrait();
  });
}

// ---------------------------------------------------------------- LumoAvatarSourcesViewController

LumoAvatarSourcesViewController::Sources LumoAvatarSourcesViewController::Sources::ofDevice() {
  using T = ui::ImagePickerControllerSourceType;
  // The camera counts as taking stills only when the image media type is among its available
  // types. onCamera requires both camera and cameraTakesStills.
  Sources s;
  s.photoLibrary = LumoImagePickerController::isSourceTypeAvailable(T::PhotoLibrary);
  s.camera = LumoImagePickerController::isSourceTypeAvailable(T::Camera);
  const auto types = ui::ImagePickerController::availableMediaTypesForSourceType(T::Camera);
  s.cameraTakesStills = std::find(types.begin(), types.end(), ui::kMediaTypeImage) != types.end();
  return s;
}

std::shared_ptr<LumoAvatarSourcesViewController> LumoAvatarSourcesViewController::create(bool isPrivate,
                                                                                         std::optional<Sources> sources) {
  // Sources passed by the caller replace the device query entirely, so a caller can offer fewer
  // sources than the device has.
  return std::make_shared<LumoAvatarSourcesViewController>(isPrivate, sources ? *sources : Sources::ofDevice());
}

LumoAvatarSourcesViewController::~LumoAvatarSourcesViewController() { uninitUI_LumoAvatarSourcesViewController(); }

void LumoAvatarSourcesViewController::loadView() {
  // The preview is the screen's whole view; it is kept when the view is let go and made again.
  if (!avatarView_) {
    // Created once with the application frame and flexible width and height, so it follows the
    // window's size.
    avatarView_ = ui::ImageView::create(ui::Window::shared().applicationFrame());
    avatarView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    avatarView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    avatarView_->setBackgroundColor(ui::Color{31, 31, 31, 255});
    avatarView_->setUserInteractionEnabled(true);
  }
  setView(avatarView_);
}

// viewDidLoad and viewDidUnload form a pair. Unloading tears down what init built, so a later load
// builds it again.
void LumoAvatarSourcesViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initUI_LumoAvatarSourcesViewController();
}

void LumoAvatarSourcesViewController::viewDidUnload() {
  ui::ViewController::viewDidUnload();
  uninitUI_LumoAvatarSourcesViewController();
}

void LumoAvatarSourcesViewController::initUI_LumoAvatarSourcesViewController() {
  setTitle(text(isPrivate_ ? "Private Avatar" : "Public Avatar"));
  bool guides = false;
  // Guides are built only while the preview has no image. After a reload with a picked picture,
  // they are not made again and the guide pointers stay null.
  if (!avatarView_->image()) {
    guides = true;
    guideImage1_ = ui::ImageView::create(ui::Rect());
    guideImage2_ = ui::ImageView::create(ui::Rect());
    guideImage1_->setHidden(true);
    guideImage2_->setHidden(true);
    // Both arrows sit above the toolbar at y 414. layoutGuides later moves the left one under the
    // Photo Library button.
    guideArrowLeft_ = ui::ImageView::create(ui::Rect(45, 414, 20, 20), picture("home_arrow_down.png"));
    guideArrowRight_ = ui::ImageView::create(ui::Rect(284, 414, 20, 20), picture("home_arrow_down.png"));
    guideArrowLeft_->setHidden(true);
    guideArrowRight_->setHidden(true);
    guideText1_ = ui::Label::create(ui::Rect());
    guideText1_->setFont(ui::Font::fontWithName_size("Helvetica", 12));
    guideText1_->setTextColor(kGuideGrey);
    guideText1_->setBackgroundColor(ui::kClearColor);
    guideText1_->setTextAlignment(ui::TextAlignment::Center);
    guideText1_->setNumberOfLines(2);
    guideText2_ = ui::Label::create(ui::Rect());
    guideText2_->setBackgroundColor(ui::kClearColor);
    guideText2_->setTextAlignment(ui::TextAlignment::Center);
    guideText2_->setNumberOfLines(1);
    guideText2_->setHidden(true);
    // The guides are subviews of the preview itself, so uninit must remove each one from its
    // superview.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{guideImage1_, guideImage2_, guideArrowLeft_,
                                                                          guideArrowRight_, guideText1_, guideText2_})
      avatarView_->addSubview(v);
  }
  // The buttons' actions capture only a weak pointer, so the bar buttons this screen owns never
  // keep it alive. A tap after destruction does nothing.
  std::weak_ptr<LumoAvatarSourcesViewController> weak =
      std::static_pointer_cast<LumoAvatarSourcesViewController>(shared_from_this());
  auto call = [weak](void (LumoAvatarSourcesViewController::*op)()) {
    return [weak, op](ui::BarButtonItem&) {
      if (auto self = weak.lock()) ((*self).*op)();
    };
  };
  navigationItem()->setLeftBarButtonItem(
      ui::BarButtonItem::createWithSystemItem(ui::BarButtonSystemItem::Cancel, call(&LumoAvatarSourcesViewController::onCancel)));
  saveButton_ = ui::BarButtonItem::create(text("Save"), ui::BarButtonItemStyle::Bordered,
                                          call(&LumoAvatarSourcesViewController::onSave));
  // Save starts disabled and is enabled only when the picker returns an image.
  saveButton_->setEnabled(false);
  navigationItem()->setRightBarButtonItem(saveButton_);

  // The toolbar is the library button, then a flexible space, then the camera button. With only a
  // camera it reads space then camera, which puts the camera on the right. With neither source it
  // is empty.
  std::vector<std::shared_ptr<ui::BarButtonItem>> items;
  if (sources_.photoLibrary)
    items.push_back(ui::BarButtonItem::create(text("Photo Library"), ui::BarButtonItemStyle::Bordered,
                                              call(&LumoAvatarSourcesViewController::onPhotoLibrary)));
  if (sources_.photoLibrary || sources_.camera)
    items.push_back(ui::BarButtonItem::createWithSystemItem(ui::BarButtonSystemItem::FlexibleSpace, nullptr));
  if (sources_.camera) {
    auto camera = ui::BarButtonItem::createWithSystemItem(ui::BarButtonSystemItem::Camera,
                                                          call(&LumoAvatarSourcesViewController::onCamera));
    camera->setStyle(ui::BarButtonItemStyle::Bordered);
    items.push_back(camera);
  }
  setToolbarItems(items);
  // Runs only after the guide views exist, because layoutGuides dereferences them without
  // checking.
  if (guides) layoutGuides();
}

void LumoAvatarSourcesViewController::layoutGuides() {
  const bool library = sources_.photoLibrary, camera = sources_.camera;
  // The bubble caption takes the bubble picture's width, a height of 41 and y 386, so it sits
  // inside the bubble placed at y 387.
  auto bubbleText = [this](const char* bubble, const std::string& key, float x) {
    auto image = picture(bubble);
    const float width = image ? image->size().width : 0;
    placeText(*guideText2_, key, ui::Rect(x, 386, width, 41));
    guideText2_->setFont(ui::Font::fontWithName_size("HelveticaNeue-Bold", 12));
    guideText2_->setTextColor(kBubbleText);
  };
  // There are four layouts: camera only, library only, both, and neither. Each shows only the
  // guides it places; the rest stay hidden from init.
  if (camera && !library) {
    placeGuide(*guideImage1_, "home_avatar_camera.png", 135, 208);
    placeGuide(*guideImage2_, "home_avatar_comment_bubble_right.png", 207, 387);
    placeText(*guideText1_, "Take a picture for your avatar image.", ui::Rect(75, 147, 170, 35));
    bubbleText("home_avatar_comment_bubble_right.png", "Take a picture.", 207);
  } else if (library && !camera) {
    placeGuide(*guideImage1_, "home_avatar_photo.png", 123, 195);
    placeGuide(*guideImage2_, "home_avatar_comment_bubble_left.png", 6, 387);
    placeText(*guideText1_, "Choose a picture for your avatar image.", ui::Rect(90, 147, 140, 35));
    bubbleText("home_avatar_comment_bubble_left.png", "Choose a photo from your library.", 6);
  } else if (library && camera) {
    // With both sources, the "or" word is centred in a 320-point width and the pictures are placed
    // around it. For example, a word 14 wide sits at x 153; the photo ends 5 points left of it and
    // the camera starts 10 points right of its end, at x 177.
    placeText(*guideText1_, "Take or choose a picture from your library.", ui::Rect(45, 147, 230, 35));
    const ui::Font small = ui::Font::fontWithName_size("Helvetica", 12);
    const std::string orText = text("or");
    const float w = ui::textWidth(orText, small);
    guideText2_->setFont(small);
    guideText2_->setTextColor(kGuideGrey);
    // The label height is 1.2 times the point size, so 14.4 for this 12-point font.
    placeText(*guideText2_, "or", ui::Rect((320 - w) / 2, 222, w, small.pointSize * 1.2f));
    auto photo = picture("home_avatar_photo.png");
    const float photoWidth = photo ? photo->size().width : 0;
    placeGuide(*guideImage1_, "home_avatar_photo.png", (320 - w) / 2 - 5 - photoWidth, 195);
    placeGuide(*guideImage2_, "home_avatar_camera.png", (320 + w) / 2 + 10, 208);
    auto arrow = picture("home_arrow_down.png");
    // A missing arrow picture is treated as 20 wide, the arrow's frame width.
    const float arrowWidth = arrow ? arrow->size().width : 20;
    const float titleWidth = ui::textWidth(text("Photo Library"), ui::Font::fontWithName_size("Helvetica", 12.2f));
    // Centres the left arrow under the Photo Library button, taken as the title width plus 20. For
    // example, a title 80 wide and an arrow 20 wide give (80 + 20 - 20) / 2 + 6 = 46. The right
    // arrow keeps x 284 from init.
    guideArrowLeft_->setFrame(ui::Rect((titleWidth + 20 - arrowWidth) / 2 + 6, 414, 20, 20));
    guideArrowLeft_->setHidden(false);
    guideArrowRight_->setHidden(false);
  } else {
    // With no source, only the unavailable picture and its text are shown; there is no bubble and
    // no arrow.
    placeGuide(*guideImage1_, "home_avatar_unavailable.png", 116, 190);
    placeText(*guideText1_, "Your device does not support a camera or photo library.", ui::Rect(75, 147, 170, 35));
  }
}

// Null checks let this run after uninit has released the guides, or when they were never built.
void LumoAvatarSourcesViewController::hideGuides() {
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{guideImage1_, guideImage2_, guideArrowLeft_,
                                                                        guideArrowRight_, guideText1_, guideText2_})
    if (v) v->setHidden(true);
}

// Undoes init: clears the title, removes the guides from the preview, releases them and removes
// both navigation buttons. The preview itself and its image are kept.
void LumoAvatarSourcesViewController::uninitUI_LumoAvatarSourcesViewController() {
  setTitle("");
  for (auto* v : {&guideImage1_, &guideImage2_, &guideArrowLeft_, &guideArrowRight_}) {
    if (*v) (*v)->removeFromSuperview();
    v->reset();
  }
  for (auto* v : {&guideText1_, &guideText2_}) {
    if (*v) (*v)->removeFromSuperview();
    v->reset();
  }
  navigationItem()->setLeftBarButtonItem(nullptr);
  navigationItem()->setRightBarButtonItem(nullptr);
}

// A delegate that answers onCancel takes over closing. Otherwise the screen closes itself.
void LumoAvatarSourcesViewController::onCancel() {
  auto d = pickerDelegate_.lock();
  if (d && d->respondsToOnCancel()) {
    d->onCancel();
    return;
  }
  // Without a delegate that closes it, the screen (with its navigation controller) goes itself.
  ui::ViewController* presented = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
  // On tablets, the screen is popped from the manager's popover. Otherwise the modal is dismissed
  // from the navigation controller, or from this screen when it has none.
  if (onTablet()) {
    if (auto manager = LumoManager::shared())
      if (const auto& popover = manager->lumoPopoverController()) popover->popViewControllerAnimated(true);
  } else {
    presented->dismissModalViewControllerAnimated(true);
  }
}

void LumoAvatarSourcesViewController::onSave() {
  // With no delegate, or one that is gone, Save does nothing.
  if (auto d = pickerDelegate_.lock()) d->onSave();
}

void LumoAvatarSourcesViewController::presentPicker(const std::shared_ptr<LumoImagePickerController>& picker) {
  // The picker is held here for as long as it is shown; dismissPicker releases it.
  imagePicker_ = picker;
  if (onTablet()) {
    if (auto manager = LumoManager::shared())
      if (const auto& popover = manager->lumoPopoverController()) popover->pushViewController_animated(picker, true);
    return;
  }
  ui::ViewController* presenter = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
  presenter->presentModalViewController_animated(picker, true);
}

void LumoAvatarSourcesViewController::dismissPicker(ui::ImagePickerController& picker) {
  // This mirrors presentPicker: pop from the popover on tablets, otherwise dismiss the modal
  // picker.
  if (onTablet()) {
    if (auto manager = LumoManager::shared())
      if (const auto& popover = manager->lumoPopoverController()) popover->popViewControllerAnimated(true);
  } else {
    picker.dismissModalViewControllerAnimated(true);
  }
  imagePicker_.reset();
}

void LumoAvatarSourcesViewController::onPhotoLibrary() {
  // A source that has gone meanwhile does nothing.
  if (sources_.photoLibrary) openPicker(ui::ImagePickerControllerSourceType::PhotoLibrary);
}

void LumoAvatarSourcesViewController::onCamera() {
  // A camera without still pictures is never opened.
  if (sources_.camera && sources_.cameraTakesStills) openPicker(ui::ImagePickerControllerSourceType::Camera);
}

// An editing image picker of that source, told to this screen.
void LumoAvatarSourcesViewController::openPicker(ui::ImagePickerControllerSourceType source) {
  // Availability is checked again at the moment of opening, beyond what sources_ recorded.
  if (!LumoImagePickerController::isSourceTypeAvailable(source)) return;
  auto picker = LumoImagePickerController::create();
  // The delegate is held weakly, so the picker does not keep this screen alive.
  picker->setDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(
      std::static_pointer_cast<LumoAvatarSourcesViewController>(shared_from_this())));
  picker->setAllowsEditing(true);
  picker->setSourceType(source);
  // Only the camera picker watches the device's orientation. Its destructor removes the observer.
  if (source == ui::ImagePickerControllerSourceType::Camera) picker->setNotificationCenter();
  presentPicker(picker);
}

void LumoAvatarSourcesViewController::setEnableSaveButton(bool enabled) {
  if (saveButton_) saveButton_->setEnabled(enabled);
}

void LumoAvatarSourcesViewController::imagePickerController_didFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::ImagePickerMediaInfo& info) {
  // The edited image is preferred over the original. When neither is there, the preview is emptied
  // and Save is disabled again.
  auto chosen = info.editedImage ? info.editedImage : info.originalImage;
  if (avatarView_) avatarView_->setImage(chosen);
  if (chosen) {
    setEnableSaveButton(true);
    hideGuides();
  } else {
    setEnableSaveButton(false);
  }
  // Dismisses the picker in either case, after the preview has been updated.
  dismissPicker(picker);
}

void LumoAvatarSourcesViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
  dismissPicker(picker);
}

// ---------------------------------------------------------------- LumoAvatarPicker

std::shared_ptr<LumoAvatarPicker> LumoAvatarPicker::initLumoAvatarPicker(
    bool isPrivate, std::optional<LumoAvatarSourcesViewController::Sources> sources) {
  // Returns null when the screen cannot be made, so callers must check for null.
  auto screen = LumoAvatarSourcesViewController::create(isPrivate, sources);
  if (!screen) return nullptr;
  auto picker = std::make_shared<LumoAvatarPicker>();
  picker->avatarViewController_ = screen;
  // The screen is the navigation stack's only and root controller; avatarViewController_ keeps a
  // direct pointer to it for the delegate and the image.
  picker->setViewControllers({screen});
  return picker;
}

LumoAvatarPicker::~LumoAvatarPicker() = default;

// Both bars are black and translucent. The toolbar is shown, without animation, because it carries
// the source buttons.
void LumoAvatarPicker::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  navigationBar()->setBarStyle(ui::BarStyle::Black);
  navigationBar()->setTranslucent(true);
  setToolbarHidden_animated(false, false);
  toolbar()->setBarStyle(ui::BarStyle::Black);
  toolbar()->setTranslucent(true);
}

// The delegate is also passed down to the screen, which is what calls onSave and onCancel.
void LumoAvatarPicker::setPickerDelegate(std::weak_ptr<LumoAvatarPickerDelegate> d) {
  pickerDelegate_ = d;
  if (avatarViewController_) avatarViewController_->setPickerDelegate(std::move(d));
}

std::shared_ptr<ui::Image> LumoAvatarPicker::avatarImage() const {
  // Returns the preview's current image, or null before anything is picked, or when there is no
  // screen or no preview.
  return avatarViewController_ && avatarViewController_->avatarView() ? avatarViewController_->avatarView()->image()
                                                                       : nullptr;
}

void LumoAvatarPicker::setAvatarImage(std::shared_ptr<ui::Image> image) {
  // Sets the preview's image, but has no effect on the Save button or the guides.
  if (avatarViewController_ && avatarViewController_->avatarView())
    avatarViewController_->avatarView()->setImage(std::move(image));
}

}  // namespace lumo
