/*
 * Builds horizontally paged picture strips and tappable banner pictures. An IGUIScrollViewImage is
 * first set up (pages, size, colour, indicator, page memory) and then built by one of its get
 * calls, all of which go through getWithPosition and make a new scroll view inside a new
 * container. Later page changes come back through setPage or the scroll view's end-of-deceleration
 * callback; these move the indicator and, when remembering, write the page as text into the user
 * defaults under a key made from the identifier. ScrollBanner only forwards to its viewer.
 * TapImageView opens its link when a touch begins and ends close together inside it.
 */
#include "wrapper/lumo/home/BannerScrollViews.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/device/url_opener.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/window.h"

namespace lumo {

namespace {
constexpr float kTapSlop = 20;
const char* const kPageKeyPrefix = "kIGUIScrollViewImagePageIdentifier";
}  // namespace

std::shared_ptr<IGUIScrollViewImage> IGUIScrollViewImage::create() {
  return std::make_shared<IGUIScrollViewImage>();
}

void IGUIScrollViewImage::setContentArray(std::vector<std::shared_ptr<ui::ImageView>> content) {
  content_ = std::move(content);
  // maxPage_ bounds setPage until the next build, which counts the pages again.
  maxPage_ = int(content_.size());
}

void IGUIScrollViewImage::setWidth_andHeight(int width, int height) {
  scrollWidth_ = width;
  scrollHeight_ = height;
  // Either side zero leaves scrollWidth_ or scrollHeight_ at zero, so getWithPosition takes the
  // application frame's size itself and rebuilds the rect at origin 0, 0.
  if (width != 0 && height != 0) rectScrollView_ = ui::Rect(0, 0, float(width), float(height));
  else rectScrollView_ = ui::Window::shared().applicationFrame();
}

void IGUIScrollViewImage::setSizeFromParentView(const ui::View& view) {
  scrollWidth_ = int(view.frame().size.width);
  scrollHeight_ = int(view.frame().size.height);
  // Sizes are truncated: a 320.6-point-wide view gives 320-point pages.
  rectScrollView_ = ui::Rect(0, 0, float(scrollWidth_), float(scrollHeight_));
}

void IGUIScrollViewImage::enablePositionMemoryWithIdentifier(const std::optional<std::string>& identifier) {
  rememberPosition_ = true;
  positionIdentifier_ = identifier ? *identifier : "Default";
}

std::string IGUIScrollViewImage::pageKey(const std::string& identifier) { return kPageKeyPrefix + identifier; }

std::optional<int> IGUIScrollViewImage::storedPage(const std::string& identifier) {
  foundation::Value v = foundation::UserDefaults::standard().objectForKey(pageKey(identifier));
  if (const std::string* text = v.asString()) {
    int page = 0;
    // std::from_chars reads a leading integer: "3" and "3x" give 3, while "x" or a number beyond
    // int gives none. A negative or too-large page later falls back to page 0 in getWithPosition.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), page);
    if (ec != std::errc()) return std::nullopt;
    return page;
  }
  return std::nullopt;
}

void IGUIScrollViewImage::storePage(int page) const {
  auto& defaults = foundation::UserDefaults::standard();
  // The page is written as text, which storedPage parses back. synchronize writes it out at once.
  defaults.setObject(pageKey(positionIdentifier_), std::to_string(page));
  defaults.synchronize();
}

std::shared_ptr<ui::View> IGUIScrollViewImage::getWithPosition(int page) {
  const int pages = int(content_.size());
  maxPage_ = pages;
  // A page outside the strip starts it at 0: with 5 pages, page 7 or -1 gives 0.
  const int start = page >= 0 && page < pages ? page : 0;
  if (scrollWidth_ == 0 || scrollHeight_ == 0) {
    ui::Rect app = ui::Window::shared().applicationFrame();
    scrollWidth_ = int(app.size.width);
    scrollHeight_ = int(app.size.height);
  }
  const float w = float(scrollWidth_), h = float(scrollHeight_);
  rectScrollView_ = ui::Rect(0, 0, w, h);
  scrollView_ = ui::ScrollView::create(rectScrollView_);
  // The content is one strip width per page: 3 pages of 320 give 960 points.
  scrollView_->setContentSize(ui::Size(float(pages) * w, h));
  if (!bcgColor_) bcgColor_ = ui::Color{31, 31, 31, 255};
  scrollView_->setBackgroundColor(*bcgColor_);
  scrollView_->setBounces(true);
  scrollView_->setPagingEnabled(true);
  scrollView_->setContentOffset(ui::Point(w * float(start), 0));

  auto container = ui::View::create(rectScrollView_);
  float x = 0;
  for (const auto& imageView : content_) {
    if (!imageView) {
      // A null entry still takes its slot, so the pages after it stay at the offsets their indices
      // give.
      x += w;
      continue;
    }
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    imageView->setBackgroundColor(ui::kClearColor);
    const float pageWidth = rectScrollView_.size.width;
    float pageHeight = h;  // a page without a picture (or an empty one) fills the strip
    if (const auto& image = imageView->image(); image && image->size().width > 0)
      pageHeight = image->size().height * pageWidth / image->size().width;
    imageView->setFrame(ui::Rect(x, 0, pageWidth, pageHeight));
    scrollView_->addSubview(imageView);  // moves it out of an earlier build's strip
    x += w;
  }
  container->addSubview(scrollView_);

  // The old indicator is dropped on every build so that pageControl() never reports one from an
  // earlier strip; the container holds the new one and the member only watches it.
  pageControl_.reset();
  if (pageControlEnabledTop_ || pageControlEnabledBottom_) {
    // The top indicator sits at y 5; the bottom one 25 points above the foot, so y 75 for a
    // 100-point strip. Top wins when both are enabled.
    rectPageControl_ = pageControlEnabledTop_ ? ui::Rect(0, 5, w, 15) : ui::Rect(0, h - 25, w, 15);
    auto indicator = ui::PageControl::create(rectPageControl_);
    indicator->setNumberOfPages(pages);
    indicator->setCurrentPage(start);
    pageControl_ = indicator;
    container->addSubview(indicator);
  }
  if (pageControlEnabledTop_ || pageControlEnabledBottom_ || rememberPosition_)
    scrollView_->setDelegate(weak_from_this());
  return container;
}

std::shared_ptr<ui::View> IGUIScrollViewImage::getWithPositionMemoryIdentifier(const std::optional<std::string>& identifier) {
  enablePositionMemoryWithIdentifier(identifier);
  return getWithPosition(storedPage(positionIdentifier_).value_or(0));
}

std::shared_ptr<ui::View> IGUIScrollViewImage::getWithPositionMemory() {
  enablePositionMemoryWithIdentifier("Default");
  const int pages = int(content_.size());
  // The start page is drawn evenly from 0 to pages - 1; an empty strip starts at 0.
  const int page = pages > 0 ? int(std::uniform_int_distribution<int>(0, pages - 1)(random_)) : 0;
  return getWithPosition(page);
}

void IGUIScrollViewImage::setPage(int page) {
  if (page < 0 || page >= maxPage_) return;
  if (auto indicator = pageControl_.lock()) indicator->setCurrentPage(page);
  if (rememberPosition_) storePage(page);
  if (scrollView_) {
    // The offset uses the scroll view's own width, so page 2 of a 320-point strip scrolls to x
    // 640.
    const float x = float(page) * scrollView_->frame().size.width;
    scrollView_->setContentOffset_animated(ui::Point(x, scrollView_->contentOffset().y), true);
  }
}

int IGUIScrollViewImage::getCurrentPage() const {
  if (!scrollView_ || scrollView_->frame().size.width <= 0) return 0;
  // The page is the offset divided by the width, truncated: offset 479 in a 320-point strip gives
  // page 1.
  return int(scrollView_->contentOffset().x / scrollView_->frame().size.width);
}

void IGUIScrollViewImage::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  const float width = scrollView.frame().size.width;
  // A zero-width strip reports page 0 rather than dividing by zero.
  const int page = width > 0 ? int(scrollView.contentOffset().x / width) : 0;
  if (auto indicator = pageControl_.lock()) indicator->setCurrentPage(page);
  if (rememberPosition_) storePage(page);
}

void IGUIScrollViewImage::openAppPage() {
  device::openURL(foundation::Settings::shared().string("BannerAppPageURL"));
}

std::shared_ptr<ScrollBanner> ScrollBanner::create(const ui::Rect& frame) {
  return std::make_shared<ScrollBanner>(frame);
}

ScrollBanner::ScrollBanner(const ui::Rect& frame) : ui::View(frame), imageViewer_(IGUIScrollViewImage::create()) {}

// Each call builds a new strip and adds it as another subview.
void ScrollBanner::initializeView() { addSubview(imageViewer_->getWithPositionMemory()); }

std::shared_ptr<TapImageView> TapImageView::create(std::shared_ptr<ui::Image> image, std::optional<std::string> link) {
  return std::make_shared<TapImageView>(std::move(image), std::move(link));
}

TapImageView::TapImageView(std::shared_ptr<ui::Image> image, std::optional<std::string> link)
    : ui::ImageView(image ? ui::Rect(ui::Point(), image->size()) : ui::Rect()), urlLink_(std::move(link)) {
  setImage(std::move(image));
  setUserInteractionEnabled(true);
}

bool TapImageView::isTapOccurredForPoint_andPoint(ui::Point start, ui::Point end) const {
  // The frame is truncated to whole points before the touch points are tested against it.
  const float w = float(int(frame().size.width)), h = float(int(frame().size.height));
  auto inside = [&](ui::Point p) { return p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h; };
  if (!inside(start) || !inside(end)) return false;
  // Differences are truncated to int before the 20-point test: start (10, 10) and end (25, 30.9)
  // give 15 and 20, which counts as a tap.
  return std::abs(int(end.x - start.x)) <= kTapSlop && std::abs(int(end.y - start.y)) <= kTapSlop;
}

void TapImageView::touchBegan(ui::Point local) {
  ui::ImageView::touchBegan(local);
  touchPoint_ = local;
}

void TapImageView::touchEnded(ui::Point local) {
  ui::ImageView::touchEnded(local);
  // A tap on a picture without a link opens nothing.
  if (isTapOccurredForPoint_andPoint(touchPoint_, local) && urlLink_) device::openURL(*urlLink_);
}

}  // namespace lumo
