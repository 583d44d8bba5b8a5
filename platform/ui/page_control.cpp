/*
 * Draws one dot per page in a row centred in the bounds, with the shown page's dot opaque and the
 * others faint. The page count and current page are kept in range, and setting either moves the
 * highlight to the current page. A tap left or right of the centre moves one page and sends
 * ValueChanged; with defers_ set, the highlight stays put until setCurrentPage.
 */
#include "platform/ui/page_control.h"

#include <algorithm>

namespace ui {

namespace {
constexpr float kDot = 7;
// Example: 3 pages are 16 * 2 + 7 = 39 points wide.
constexpr float kPitch = 16;  // from one dot's left edge to the next one's
}  // namespace

std::shared_ptr<PageControl> PageControl::create(const Rect& frame) { return std::make_shared<PageControl>(frame); }

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(0, pages);
  // Clamps the current page into the new count: going from 5 pages to 3 with page 4 current leaves
  // page 2.
  setCurrentPage(current_);
  shown_ = std::clamp(shown_, 0, std::max(0, pages_ - 1));
}

void PageControl::setCurrentPage(int page) {
  // With no pages the page is 0.
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
  shown_ = current_;
}

Size PageControl::sizeForNumberOfPages(int pages) {
  pages = std::max(0, pages);
  return Size(pages > 0 ? kPitch * float(pages - 1) + kDot : 0, 36);
}

Rect PageControl::dotRect(int page) const {
  Rect b = bounds();
  float width = sizeForNumberOfPages(pages_).width;
  // Example: 100 points wide with 3 pages, the row is 39 wide, so dot 0 starts at x 30.5 and dot 2
  // at 62.5.
  float x = b.midX() - width / 2 + kPitch * float(page);
  return Rect(x, b.midY() - kDot / 2, kDot, kDot);
}

void PageControl::drawRect(const DrawContext& c, const Rect& rect) const {
  if (pages_ == 0 || (pages_ == 1 && hidesForSinglePage_)) return;
  for (int i = 0; i < pages_; ++i)
    c.fillRoundedRect(dotRect(i), kDot / 2, Color{255, 255, 255, uint8_t(i == shown_ ? 255 : 90)});
}

void PageControl::endTracking(Point local, bool inside) {
  if (!inside || pages_ == 0) return;
  // A tap on the left half goes back one page; at either end nothing changes and no event is sent.
  int page = current_ + (local.x < bounds().midX() ? -1 : 1);
  if (page < 0 || page >= pages_) return;
  current_ = page;
  if (!defers_) shown_ = page;
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace ui
