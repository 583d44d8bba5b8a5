#pragma once
// The avatar source screen: a large preview, guides that explain what the device offers, a
// toolbar with a photo-library button and a camera button (each only when the device has that
// source), Cancel and Save in the bar. A picked picture (cropped by the image picker) shows in the
// preview; Save hands it to the screen's owner through the delegate. LumoAvatarPicker is the
// navigation controller around it that the owner makes and shows.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/notifications.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"

namespace lumo {

class LumoAvatarPickerDelegate {
 public:
  virtual ~LumoAvatarPickerDelegate() = default;
  virtual void onSave() {}
  virtual void onCancel() {}
  // Whether the delegate handles Cancel; without it the source screen dismisses itself.
  virtual bool respondsToOnCancel() const { return true; }
};

// The platform's image picker with the tablet's orientation watch for the camera.
class LumoImagePickerController : public ui::ImagePickerController {
 public:
  static std::shared_ptr<LumoImagePickerController> create() { return std::make_shared<LumoImagePickerController>(); }
  ~LumoImagePickerController() override;
  // Which sources the device has (the photo library is the picture folder; there is no camera).
  static bool isSourceTypeAvailable(ui::ImagePickerControllerSourceType type) {
    return ui::ImagePickerController::isSourceTypeAvailable(type);
  }
  bool setNoti() const { return setNoti_; }
  // On a tablet only, once: listens to the device's orientation changes.
  void setNotificationCenter();
  void unsetNotificationCenter();
  // The service popover back to 320 x 480.
  void returnToPortrait();

 private:
  void notificationCallback(const foundation::Notification& notification);
  bool setNoti_ = false;
  foundation::NotificationCenter::ObserverId observer_ = 0;
};

class LumoAvatarSourcesViewController : public ui::ViewController, public ui::ImagePickerControllerDelegate {
 public:
  // The sources a device offers.
  struct Sources {
    bool photoLibrary = false, camera = false, cameraTakesStills = false;
    // What this device has.
    static Sources ofDevice();
  };

  // `initWithIsPrivate:`; `sources` stands for the device's (tests give others).
  static std::shared_ptr<LumoAvatarSourcesViewController> create(bool isPrivate,
                                                                 std::optional<Sources> sources = std::nullopt);
  LumoAvatarSourcesViewController(bool isPrivate, Sources sources) : isPrivate_(isPrivate), sources_(sources) {}
  ~LumoAvatarSourcesViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  void setPickerDelegate(std::weak_ptr<LumoAvatarPickerDelegate> d) { pickerDelegate_ = std::move(d); }
  std::shared_ptr<LumoAvatarPickerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
  bool isPrivate() const { return isPrivate_; }
  const Sources& sources() const { return sources_; }

  const std::shared_ptr<ui::ImageView>& avatarView() const { return avatarView_; }
  const std::shared_ptr<ui::Label>& guideText1() const { return guideText1_; }
  const std::shared_ptr<ui::Label>& guideText2() const { return guideText2_; }
  const std::shared_ptr<ui::ImageView>& guideImage1() const { return guideImage1_; }
  const std::shared_ptr<ui::ImageView>& guideImage2() const { return guideImage2_; }
  const std::shared_ptr<ui::ImageView>& guideArrowLeft() const { return guideArrowLeft_; }
  const std::shared_ptr<ui::ImageView>& guideArrowRight() const { return guideArrowRight_; }
  const std::shared_ptr<ui::BarButtonItem>& saveButton() const { return saveButton_; }
  // The image picker on show, if any.
  const std::shared_ptr<LumoImagePickerController>& imagePicker() const { return imagePicker_; }

  void onCancel();
  void onSave();
  void onPhotoLibrary();
  void onCamera();
  void setEnableSaveButton(bool enabled);

  void imagePickerController_didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                           const ui::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

 protected:
  void initUI_LumoAvatarSourcesViewController();
  void uninitUI_LumoAvatarSourcesViewController();

 private:
  void openPicker(ui::ImagePickerControllerSourceType source);
  void presentPicker(const std::shared_ptr<LumoImagePickerController>& picker);
  void dismissPicker(ui::ImagePickerController& picker);
  void layoutGuides();
  void hideGuides();

  bool isPrivate_;
  Sources sources_;
  std::weak_ptr<LumoAvatarPickerDelegate> pickerDelegate_;
  std::shared_ptr<ui::ImageView> avatarView_;
  std::shared_ptr<ui::Label> guideText1_, guideText2_;
  std::shared_ptr<ui::ImageView> guideImage1_, guideImage2_, guideArrowLeft_, guideArrowRight_;
  std::shared_ptr<ui::BarButtonItem> saveButton_;
  std::shared_ptr<LumoImagePickerController> imagePicker_;
};

class LumoAvatarPicker : public ui::NavigationController {
 public:
  // `initLumoAvatarPicker:`: null when the source screen cannot be made.
  static std::shared_ptr<LumoAvatarPicker> initLumoAvatarPicker(
      bool isPrivate, std::optional<LumoAvatarSourcesViewController::Sources> sources = std::nullopt);
  ~LumoAvatarPicker() override;

  void viewDidLoad() override;
  const std::shared_ptr<LumoAvatarSourcesViewController>& avatarViewController() const { return avatarViewController_; }
  void setPickerDelegate(std::weak_ptr<LumoAvatarPickerDelegate> d);
  // The preview's picture.
  std::shared_ptr<ui::Image> avatarImage() const;
  void setAvatarImage(std::shared_ptr<ui::Image> image);

 private:
  std::shared_ptr<LumoAvatarSourcesViewController> avatarViewController_;
  std::weak_ptr<LumoAvatarPickerDelegate> pickerDelegate_;
};

}  // namespace lumo
