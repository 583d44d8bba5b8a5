#pragma once
// Changing the logged-in player's avatars, opened from My page's avatar sheets: a public avatar
// from the service's catalogue (public_avatar_modify) and a picture from the picture folder as the
// private or public avatar (private_avatar_modify, the JPEG in Base64). A successful reply stores
// the returned addresses in the logged-in user's record and has My page download each changed
// picture; My page's own "Use Public Avatar" reply goes the same way.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/view_controller.h"
#include "wrapper/lumo/main/LumoAvatarPicker.h"
#include "wrapper/lumo/main/LumoPublicAvatarPicker.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace lumo {

class LumoMain;
class LumoProgressView;
class LumoResponse;

// What the avatar screens need of My page, their root.
class AvatarChangeRoot {
 public:
  virtual ~AvatarChangeRoot() = default;
  virtual LumoMain* lumoMainModule() const = 0;
  virtual void requestPublicAvatarImage(const std::optional<std::string>& url) = 0;
  virtual void requestPrivateAvatarImage(const std::optional<std::string>& url) = 0;
};

// A private_avatar_modify reply: for a successful one, the address of the avatar it changed (the
// public one for the avatar type "public", else the private one) goes into my record unless it is
// already there, and the root downloads its picture. False for none or an unsuccessful one.
bool applyModifyPrivateAvatarReply(const std::shared_ptr<LumoResponse>& reply, AvatarChangeRoot* root);

class ChangePublicAvatarController : public LumoPublicAvatarPicker, public LumoScreen {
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

// My page's avatar screens in the Home tab's screen factory.
void registerAvatarScreens();

}  // namespace lumo
