#pragma once
// What the data model needs of the Home tab's screens, which come with the tabs' own library: the
// front page shows the logged-in user's private avatar, the user's own page both avatars.
#include <memory>

namespace ui {
class Control;
class Image;
}

namespace lumo {

class HomeFrontPageScreen {
 public:
  virtual ~HomeFrontPageScreen() = default;
  virtual void setAvatar(const std::shared_ptr<ui::Image>& picture) = 0;
  // Pushes the logged-in user's own page.
  virtual void showGamerInfo(bool /*animated*/) {}
};

class GamerInfoScreen {
 public:
  virtual ~GamerInfoScreen() = default;
  virtual void reloadPrivateAvatarContent(const std::shared_ptr<ui::Image>& picture) = 0;
  virtual void reloadPublicAvatarContent(const std::shared_ptr<ui::Image>& picture) = 0;
  // Open the sheet that chooses where the private / public avatar comes from.
  virtual void changePrivateAvatar(ui::Control* sender) = 0;
  virtual void changePublicAvatar(ui::Control* sender) = 0;
};

}  // namespace lumo
