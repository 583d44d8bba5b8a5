#pragma once
// Changing the logged-in player's avatars, opened from My page's avatar sheets: a public avatar
// from the service's catalogue (public_avatar_modify), a picture from the picture folder as the
// private or public avatar (private_avatar_modify, the JPEG in Base64), and My page's "Use Public
// Avatar" (private_avatar_modify with the public avatar's address). A successful reply stores the
// returned addresses in the logged-in user's record and has My page download each changed picture.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/view_controller.h"
#include "wrapper/lumo/main/LumoAvatarPicker.h"
#include "wrapper/lumo/main/LumoPublicAvatarPicker.h"

namespace lumo {

class LumoMain;
class LumoProgressView;
class LumoResponse;

// What the avatar screens need of My page, their root.
class AvatarChangeRoot {
 public:
  virtual ~AvatarChangeRoot() = default;
  virtual LumoMain* lumoMain() const = 0;
  virtual void requestPublicAvatarImage(const std::string& url) = 0;
  virtual void requestPrivateAvatarImage(const std::string& url) = 0;
};

// A private_avatar_modify reply: for a successful one, the address of the avatar it changed (the
// public one for the avatar type "public", else the private one) goes into my record unless it is
// already there, and the root downloads its picture. False for none or an unsuccessful one.
bool applyModifyPrivateAvatarReply(const std::shared_ptr<LumoResponse>& reply, AvatarChangeRoot* root);

// My page's "Use Public Avatar": one request at a time (a second tap while one is out sends
// nothing), none without a public avatar address.
class UsePublicAvatar : public std::enable_shared_from_this<UsePublicAvatar> {
 public:
  static std::shared_ptr<UsePublicAvatar> create() { return std::make_shared<UsePublicAvatar>(); }
  ~UsePublicAvatar();
  // `onRemovePhoto:`; the spinner stands over `spinnerOver` (the Home tab's navigation view).
  void onRemovePhoto(const std::weak_ptr<AvatarChangeRoot>& root, const std::shared_ptr<ui::View>& spinnerOver);
  bool isWorking() const { return isWorking_; }

 private:
  void resultHandlerForPrivateAvatarInfo(const std::shared_ptr<LumoResponse>& reply);
  std::weak_ptr<AvatarChangeRoot> root_;
  std::shared_ptr<LumoProgressView> progress_;
  bool isWorking_ = false;
};

class ChangePublicAvatarController : public LumoPublicAvatarPicker {
 public:
  // `initWithRootController:`, with the service's shared catalogue.
  static std::shared_ptr<ChangePublicAvatarController> create(std::weak_ptr<AvatarChangeRoot> root);
  explicit ChangePublicAvatarController(std::weak_ptr<AvatarChangeRoot> root) : root_(std::move(root)) {}
  ~ChangePublicAvatarController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void onPublicAvatarViewSelected() override;
  // The Save button.
  void savePublicAvatar();

  bool isWorking() const { return isWorking_; }
  const std::shared_ptr<LumoProgressView>& progress() const { return progress_; }
  const std::shared_ptr<ui::BarButtonItem>& saveButton() const { return saveButton_; }

 private:
  void initUI_ChangePublicAvatarController();
  void uninitUI_ChangePublicAvatarController();
  void requestPublicAvatarList();
  void resultHandlerForPublicAvatarListInfo(const std::shared_ptr<LumoResponse>& reply);
  void resultHandlerForPublicAvatarInfo(const std::shared_ptr<LumoResponse>& reply);
  LumoMain* lumoMain() const;

  bool isNotFirstLoad_ = false;
  std::weak_ptr<AvatarChangeRoot> root_;
  std::shared_ptr<LumoProgressView> progress_;
  std::shared_ptr<ui::BarButtonItem> saveButton_;
  bool isWorking_ = false;
};

class ChangeAvatarWithSourcesController : public ui::ViewController, public LumoAvatarPickerDelegate {
 public:
  // `initWithRootController:isPrivate:`: null when the avatar picker cannot be made. `sources`
  // stands for the device's (tests give others).
  static std::shared_ptr<ChangeAvatarWithSourcesController> create(
      const std::weak_ptr<AvatarChangeRoot>& root, bool isPrivate,
      std::optional<LumoAvatarSourcesViewController::Sources> sources = std::nullopt);
  ChangeAvatarWithSourcesController(std::shared_ptr<AvatarChangeRoot> root, bool isPrivate)
      : root_(std::move(root)), isPrivate_(isPrivate) {}
  ~ChangeAvatarWithSourcesController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;

  // On the tablet pushed onto the service popover's stack, else presented by `presenter`.
  void PresentViewControllerAnimated(const std::shared_ptr<ui::ViewController>& presenter);

  void onSave() override;
  void onCancel() override;
  // Sends the picture shown in the picker; nothing while a save is out or without a picture.
  void savePrivateAvatar();

  const std::shared_ptr<LumoAvatarPicker>& avatarPicker() const { return avatarPicker_; }
  bool isPrivate() const { return isPrivate_; }
  bool isWorking() const { return isWorking_; }
  const std::shared_ptr<LumoProgressView>& progress() const { return progress_; }

 private:
  void DismissViewControllerAnimated();
  void resultHandlerForPrivateAvatarInfo(const std::shared_ptr<LumoResponse>& reply);
  void initUI_ChangeAvatarWithSourcesController();
  void uninitUI_ChangeAvatarWithSourcesController();

  std::shared_ptr<AvatarChangeRoot> root_;
  std::shared_ptr<LumoAvatarPicker> avatarPicker_;
  bool isPrivate_;
  std::shared_ptr<LumoProgressView> progress_;
  bool isWorking_ = false;
  std::weak_ptr<ui::ViewController> presenter_;
};

}  // namespace lumo
