/*
 * Builds and animates the welcome banner shown after an automatic login. Every maker goes through
 * initFrame(), which centres a 320 x 46 frame at the top of the application frame.
 * initWithFrame_orientation() then adds the logo, the greeting label and the two-colour rule, and
 * turns the banner to the orientation. The maker adds either an image avatar or a small web-page
 * avatar and writes the greeting. show() places the banner in the root view, slides it in and
 * schedules hide(), whose slide ends in onHide() removing it; an attached avatar download ends in
 * responseComplete_error().
 */
#include "wrapper/lumo/account/LumoUIDAutoLoginView.h"

#include <cmath>

#include "platform/device/url_opener.h"
#include "platform/foundation/text.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/account/LumoUIDText.h"
#include "wrapper/lumo/account/LumoUIDTitleView.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/utilities/plain_helpers.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {

constexpr float kWidth = 320, kDepth = 46;
constexpr double kSlideSeconds = 0.3;
const ui::Rect kAvatarFrame(7, 7, 32, 32);

}  // namespace

LumoUIDAutoLoginView::LumoUIDAutoLoginView() : ui::View(ui::Rect()) {}

std::shared_ptr<LumoUIDAutoLoginView> LumoUIDAutoLoginView::initFrame(int32_t orientation) {
  ui::Rect app = ui::Window::shared().applicationFrame();
  auto banner = std::make_shared<LumoUIDAutoLoginView>();
  // On a 480-point-wide application frame the banner starts at x 80, and orgFrame_ keeps that x
  // for the portrait and upside-down places.
  banner->initWithFrame_orientation(ui::Rect((app.size.width - kWidth) / 2, 0, kWidth, kDepth), orientation);
  return banner;
}

void LumoUIDAutoLoginView::initWithFrame_orientation(const ui::Rect& frame, int32_t orientation) {
  orgFrame_ = frame;
  setFrame(frame);
  setBackgroundColor(ui::Color{31, 31, 31, 255});
  auto logo = ui::ImageView::create(LumoImage::imageNamed(std::string("lumo_logo_small.png")));
  logo->setFrame(ui::Rect(259, 2, logo->frame().size.width, logo->frame().size.height));
  addSubview(logo);
  title_ = ui::Label::create(ui::Rect(49, 17, 271, 16));
  title_->setTextAlignment(ui::TextAlignment::Left);
  title_->setFont("Helvetica", 14);
  title_->setTextColor(ui::Color{153, 153, 153, 255});
  title_->setBackgroundColor(ui::kClearColor);
  addSubview(title_);
  addSubview(colouredBar(ui::Rect(0, 43, 155, 1), kAccountRed));
  addSubview(colouredBar(ui::Rect(155, 43, 165, 1), kAccountRuleGrey));
  // Turned so that its top faces the edge that is the top of the game's screen.
  switch (orientation) {
    // Code 1 gives a quarter turn one way, 4 a quarter turn the other way and 2 a half turn. Code
    // 0 and any other code leave the banner upright, matching the default cases in frameOnScreen()
    // and frameOffScreen().
    case 1: setTransform(ui::makeRotation(float(M_PI / 2))); break;
    case 2: setTransform(ui::makeRotation(float(-M_PI))); break;
    case 4: setTransform(ui::makeRotation(float(-M_PI / 2))); break;
    default: break;
  }
  orientation_ = orientation;
}

bool LumoUIDAutoLoginView::initIdentifier(const std::optional<std::string>& identifier) {
  // Without an identifier nothing is written and the maker returns null.
  if (!identifier) return false;
  std::string welcome = accountText("Welcome back");
  auto manager = LumoManager::shared();
  // The device's own temporary account has no name the player chose: the greeting alone.
  title_->setText(manager && manager->isTempUserLoggedin() ? welcome : welcome + ", " + *identifier);
  return true;
}

void LumoUIDAutoLoginView::setAvatar(std::shared_ptr<ui::Image> image) {
  // A null picture falls back to the service's default avatar, shown in the fixed 32-point square
  // at (7, 7).
  if (!image) image = LumoImage::imageNamed(std::string("friend_searchLumoIcon.png"));
  avatarView_ = ui::ImageView::create(kAvatarFrame, std::move(image));
  addSubview(avatarView_);
}

std::shared_ptr<LumoUIDAutoLoginView> LumoUIDAutoLoginView::initWithImage(std::shared_ptr<ui::Image> image,
                                                                          const std::optional<std::string>& identifier,
                                                                          int32_t orientation) {
  if (!identifier) return nullptr;
  auto banner = initFrame(orientation);
  banner->setAvatar(std::move(image));
  if (!banner->initIdentifier(identifier)) return nullptr;
  return banner;
}

std::shared_ptr<LumoUIDAutoLoginView> LumoUIDAutoLoginView::initWithImageData(
    const foundation::Data&, const std::optional<std::string>& identifier, int32_t orientation) {
  return initWithImage(nullptr, identifier, orientation);
}

std::shared_ptr<LumoUIDAutoLoginView> LumoUIDAutoLoginView::initWithImageName(
    const std::optional<std::string>& name, const std::optional<std::string>& identifier, int32_t orientation) {
  std::shared_ptr<ui::Image> image;
  // An empty name, or a name that resolves to no existing resource, leaves the picture null, and
  // setAvatar() turns that into the default.
  if (name && !name->empty())
    if (auto path = OV_utilResolvePathIfExists(name, kOVPathBundle)) image = ui::Image::imageWithContentsOfFile(*path);
  return initWithImage(std::move(image), identifier, orientation);
}

std::string LumoUIDAutoLoginView::avatarPageFor(const std::string& address) {
  // The address is escaped with quotes included, so a double quote in it cannot close the src
  // attribute and add markup.
  return "<html>\r\n<head><title></title></head>\r\n<body>\r\n<img src=\"" +
         foundation::markupEscaped(address, foundation::kEscapeQuotes) + "\" border=\"0\">\r\n</body>\r\n</html>\r\n";
}

std::shared_ptr<LumoUIDAutoLoginView> LumoUIDAutoLoginView::initWithImageURL(
    const std::string& address, const std::optional<std::string>& identifier, int32_t orientation) {
  if (!identifier) return nullptr;
  // The address comes from a server: anything but a web address would let the page reach files
  // or run script, so it gets the default picture instead.
  if (!device::isWebAddress(address)) return initWithImage(nullptr, identifier, orientation);
  auto banner = initFrame(orientation);
  banner->avatarWebView_ = ui::WebView::create(kAvatarFrame);
  // This banner gets no image view, so a later avatar download finds no avatarView_ and its data
  // is never decoded.
  banner->avatarWebView_->loadHTMLString_baseURL(avatarPageFor(address), "");
  banner->addSubview(banner->avatarWebView_);
  if (!banner->initIdentifier(identifier)) return nullptr;
  return banner;
}

ui::Rect LumoUIDAutoLoginView::frameOnScreen() const {
  ui::Rect app = ui::Window::shared().applicationFrame();
  float ah = app.size.height, aw = app.size.width;
  switch (orientation_) {
    // Take a 320 x 480 application frame. Code 4 sits at the left edge at (0, 80) as 46 x 320,
    // code 1 at the right edge at (274, 80), code 2 at the bottom with y 434, and the default at
    // the top with y 0.
    case 4: return ui::Rect(0, (ah - kWidth) / 2, kDepth, kWidth);
    case 2: return ui::Rect(orgFrame_.origin.x, ah - kDepth, kWidth, kDepth);
    case 1: return ui::Rect(aw - kDepth, (ah - kWidth) / 2, kDepth, kWidth);
    default: return ui::Rect(orgFrame_.origin.x, 0, kWidth, kDepth);
  }
}

ui::Rect LumoUIDAutoLoginView::frameOffScreen() const {
  ui::Rect on = frameOnScreen();
  switch (orientation_) {
    // Each off-screen frame is the on-screen one moved past its edge by the depth. In the 320 x
    // 480 example, code 4 goes to x -46, code 1 to x 320, code 2 to y 480 and the default to y
    // -46.
    case 4: on.origin.x -= on.size.width; break;
    case 2: on.origin.y += kDepth; break;
    case 1: on.origin.x += kDepth; break;
    default: on.origin.y = -kDepth; break;
  }
  return on;
}

void LumoUIDAutoLoginView::show(double seconds) {
  auto self = std::static_pointer_cast<LumoUIDAutoLoginView>(shared_from_this());
  // The frame is set before the banner joins the root view, and the slide then moves it from the
  // off-screen to the on-screen frame over kSlideSeconds.
  setFrame(frameOnScreen());
  ui::Window::shared().rootView()->addSubview(self);
  utilities::slideStart_end_duration_target_startSelector_endSelector(*this, frameOffScreen(), frameOnScreen(),
                                                                      kSlideSeconds, {}, nullptr, nullptr);
  // The timer keeps the banner until it has sent it away.
  hideTimer_ = foundation::RunLoop::main().scheduleTimer(seconds, false, [self](foundation::TimerId) {
    // The id is cleared before hide() runs, because this timer has already fired.
    self->hideTimer_ = 0;
    self->hide();
  });
}

void LumoUIDAutoLoginView::hide() {
  auto self = std::static_pointer_cast<LumoUIDAutoLoginView>(shared_from_this());
  // The banner goes to the slide as a weak pointer, so the slide does not hold it. The completion
  // casts the target back to the banner and calls onHide().
  utilities::slideStart_end_duration_target_startSelector_endSelector(
      *this, frameOnScreen(), frameOffScreen(), kSlideSeconds, std::weak_ptr<void>(self), nullptr,
      [](void* target, const std::string&, bool) { static_cast<LumoUIDAutoLoginView*>(target)->onHide(); });
}

// Removing the banner from the root view drops the window's hold on it.
void LumoUIDAutoLoginView::onHide() { removeFromSuperview(); }

void LumoUIDAutoLoginView::responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) {
  // Decoding happens only for a successful download with data, and only when the banner has an
  // image view. In every other case the banner just detaches from the connection.
  if (!error && connection.data() && avatarView_) {
    // Decoded on a worker at the size avatars are kept at; it shows from a later turn on.
    std::weak_ptr<ui::ImageView> view = avatarView_;
    // The data is moved out of the connection. The callback holds the view weakly, so if the view
    // is gone before decoding ends, nothing is set.
    ui::Image::imageWithDataInBackground(std::move(*connection.takeData(*this)), ui::kSmallPictureSide,
                                         [view](std::shared_ptr<ui::Image> image) {
                                           auto shown = view.lock();
                                           if (image && shown) shown->setImage(std::move(image));
                                         });
  }
  // The banner has what it waited for: it leaves the download, and the last one to leave takes
  // the connection out of the registry. The connection holds the banner; keep it until then.
  auto self = shared_from_this();
  // removeDelegate() answers how many delegates remain; at zero the connection is taken out of the
  // registry, when a registry exists.
  if (connection.removeDelegate(this) == 0)
    if (auto registry = LumoConnections::connectionManager()) registry->remove(&connection);
}

}  // namespace lumo
