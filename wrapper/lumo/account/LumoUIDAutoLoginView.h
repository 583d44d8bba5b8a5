#pragma once
// The welcome banner shown after an automatic login: a dark band of 320 x 46 points with the
// player's avatar, a greeting and the small service logo. It slides in from the edge that is the
// top for the game's orientation, stays for the given time and slides out again, then leaves the
// window. Until then the window and its timer keep it alive; the one who made it may let it go.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/runloop.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/web_view.h"
#include "wrapper/lumo/core/LumoConnection.h"

namespace lumo {

class LumoUIDAutoLoginView : public ui::View, public LumoConnectionDelegate {
 public:
  // Every maker answers null without an identifier (the account name in the greeting).
  // `orientation` is the manager's code: 0 portrait, 1 landscape right, 2 upside down, 4 landscape
  // left; the banner is turned to match.
  // With a picture, or the service's default avatar picture when there is none.
  static std::shared_ptr<LumoUIDAutoLoginView> initWithImage(std::shared_ptr<ui::Image> image,
                                                             const std::optional<std::string>& identifier,
                                                             int32_t orientation);
  // The data is not used: the default avatar picture.
  static std::shared_ptr<LumoUIDAutoLoginView> initWithImageData(const foundation::Data& data,
                                                                 const std::optional<std::string>& identifier,
                                                                 int32_t orientation);
  // The picture of the application's resource of that name (a name starting with "/" is a full
  // path); the default picture when there is no name or no such file.
  static std::shared_ptr<LumoUIDAutoLoginView> initWithImageName(const std::optional<std::string>& name,
                                                                 const std::optional<std::string>& identifier,
                                                                 int32_t orientation);
  // A small page showing the picture at that address. Only an http or https address is put into
  // the page, escaped as an attribute value; any other address gives the default picture.
  static std::shared_ptr<LumoUIDAutoLoginView> initWithImageURL(const std::string& address,
                                                                const std::optional<std::string>& identifier,
                                                                int32_t orientation);
  LumoUIDAutoLoginView();

  // Puts the banner into the application's window, slides it in (0.3 s) and slides it out after
  // `seconds`.
  void show(double seconds);
  // The avatar download has ended: a picture that decodes (on a background worker, fitted to
  // ui::kSmallPictureSide) replaces the shown one at a later turn; a failure leaves it as it is.
  void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) override;

  // The banner's place while shown and where it slides from and to, for its orientation, in the
  // application frame.
  ui::Rect frameOnScreen() const;
  ui::Rect frameOffScreen() const;
  int32_t orientation() const { return orientation_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  // Null for a banner made from an address.
  const std::shared_ptr<ui::ImageView>& avatarView() const { return avatarView_; }
  // Null unless made from an address.
  const std::shared_ptr<ui::WebView>& avatarWebView() const { return avatarWebView_; }

  // The page the web avatar shows for an address (which the caller has checked).
  static std::string avatarPageFor(const std::string& address);

 private:
  static std::shared_ptr<LumoUIDAutoLoginView> initFrame(int32_t orientation);
  void initWithFrame_orientation(const ui::Rect& frame, int32_t orientation);
  bool initIdentifier(const std::optional<std::string>& identifier);
  void setAvatar(std::shared_ptr<ui::Image> image);
  void hide();
  void onHide();

  ui::Rect orgFrame_;
  int32_t orientation_ = 0;
  std::shared_ptr<ui::ImageView> avatarView_;
  std::shared_ptr<ui::WebView> avatarWebView_;
  std::shared_ptr<ui::Label> title_;
  foundation::TimerId hideTimer_ = 0;
};

}  // namespace lumo
