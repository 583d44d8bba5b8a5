/*
 * Builds the terms screen in one pass in create. After the base view sets up the title bar, it
 * reads the licence text, sizes a non-interactive text view to fit it at the screen's width and
 * puts a logo container under it, both inside a scroll view below the title bar. The layout is
 * fixed at creation; nothing lays it out again later. The parent view's touches are turned off at
 * creation and back on in the destructor, through a weak reference.
 */
#include "wrapper/lumo/account/LumoUIDUserAgreementTextView.h"

#include <limits>

#include "platform/foundation/files.h"
#include "platform/foundation/paths.h"
#include "platform/ui/font.h"
#include "wrapper/lumo/account/LumoUnifiedIDView.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/utilities/plain_helpers.h"

namespace lumo {

namespace {
// One background for the text and the scroll view, so the area a short text is stretched over
// matches the text.
constexpr ui::Color kText{153, 153, 153, 255}, kBackground{31, 31, 31, 255};
}

std::optional<std::string> LumoUIDUserAgreementTextView::licenseText() {
  std::optional<std::filesystem::path> path = foundation::paths::pathForResource("License", "txt",
                                                                                 LumoImage::kResourceBundle);
  // The service bundle is searched first; the fallback lookup runs only when it finds nothing.
  if (!path) {
    if (auto resolved = OV_utilResolvePathIfExists(std::string("License.txt"), 1)) path = *resolved;
  }
  if (!path) return std::nullopt;
  return foundation::files::read(*path);
}

std::shared_ptr<LumoUIDUserAgreementTextView> LumoUIDUserAgreementTextView::create(
    const ui::Rect& frame, const std::string& title, const std::shared_ptr<LumoUnifiedIDView>& parentView) {
  auto screen = std::make_shared<LumoUIDUserAgreementTextView>(frame);
  const float W = frame.size.width, H = frame.size.height;
  screen->initBase(title, {});
  // The close button keeps its distance from the right edge, and closes through the parent.
  if (const auto& close = screen->titleView()->close()) {
    const ui::Rect c = close->frame();
    // The button keeps its distance from the right edge of a 320-wide bar: at x 290 on a 480-wide
    // frame it moves to 480 - 30 = 450.
    close->setFrame(ui::Rect(W - (320 - c.origin.x), c.origin.y, c.size.width, c.size.height));
  }
  if (parentView)
    screen->titleView()->setCloseTarget_action(std::static_pointer_cast<void>(parentView),
                                               utilities::selectorOf(&LumoUnifiedIDView::onCloseUserAgreement));

  screen->text_ = ui::TextView::create(ui::Rect());
  screen->text_->setUserInteractionEnabled(false);
  screen->text_->setEditable(false);
  screen->text_->setScrollsToTop(false);
  screen->text_->setShowsHorizontalScrollIndicator(false);
  screen->text_->setShowsVerticalScrollIndicator(false);
  screen->text_->setTextColor(kText);
  screen->text_->setBackgroundColor(kBackground);
  screen->text_->setText(licenseText().value_or(""));
  // The whole text is measured at width W with no height limit, and the result becomes the text
  // view's frame; its width may be less than W.
  const ui::Size textSize = ui::sizeWithFont(screen->text_->text(), screen->text_->font(), ui::Size(W, 0));
  screen->text_->setFrame(ui::Rect(0, 0, textSize.width, textSize.height));

  auto logo = ui::ImageView::create(LumoImage::imageNamed(std::string("lumo_logo.png")));
  const float logoHeight = logo->frame().size.height;
  // The container's y is provisional; it is placed again once the text's final height is known.
  screen->logoContainer_ = ui::View::create(ui::Rect(0, textSize.height, W, logoHeight + 20));
  // The logo is centred across the width, with 10 points above and below it.
  logo->setCenter(ui::Point(W / 2, (logoHeight + 20) / 2));
  screen->logoContainer_->addSubview(logo);

  const float titleHeight = screen->titleView()->frame().size.height;
  screen->scroll_ = ui::ScrollView::create(ui::Rect(0, titleHeight, W, H - titleHeight));
  screen->scroll_->setScrollsToTop(false);
  screen->scroll_->setScrollEnabled(true);
  screen->scroll_->setShowsHorizontalScrollIndicator(false);
  screen->scroll_->setShowsVerticalScrollIndicator(true);
  screen->scroll_->setBackgroundColor(kBackground);

  // A short text is stretched so that the logo sits at the bottom of the visible area; a long one
  // is lengthened by the share the title bar takes, and the logo follows it.
  const float visible = screen->scroll_->frame().size.height;
  const float container = screen->logoContainer_->frame().size.height;
  ui::Rect t = screen->text_->frame();
  // Example with H 480, a 30-point title bar and a 60-point container: visible is 450, so a
  // 300-point text becomes 390; a 900-point text becomes 900 * 480 / 450 + 60 = 1020.
  if (t.size.height < visible - container) t.size.height = visible - container;
  else t.size.height = t.size.height * H / (H - titleHeight) + container;
  screen->text_->setFrame(t);
  const ui::Rect c = screen->logoContainer_->frame();
  screen->logoContainer_->setFrame(ui::Rect(c.origin.x, t.origin.y + t.size.height, c.size.width, c.size.height));
  // The content ends at the logo container's bottom edge, so the scroll stops with the logo fully
  // in view.
  screen->scroll_->setContentSize(ui::Size(screen->scroll_->frame().size.width, t.size.height + container));

  screen->scroll_->addSubview(screen->text_);
  screen->scroll_->addSubview(screen->logoContainer_);
  screen->addSubview(screen->scroll_);
  if (parentView) {
    screen->parentView_ = parentView;
    // Touches stay off for as long as this screen lives; only the destructor turns them back on.
    parentView->setUserInteractionEnabled(false);
  }
  return screen;
}

LumoUIDUserAgreementTextView::~LumoUIDUserAgreementTextView() {
  // A parent that no longer exists is skipped.
  if (auto parent = parentView_.lock()) parent->setUserInteractionEnabled(true);
}

}  // namespace lumo
