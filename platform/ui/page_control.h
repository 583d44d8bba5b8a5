#pragma once
// A row of dots, one a page, with the current page's dot bright: the indicator under a paged strip.
// A tap on the left half of the control turns to the page before, on the right half to the page
// after (within the pages), and sends value-changed. Setting the page from the program sends
// nothing. With deferred display a tap changes currentPage() at once but the dots show it only
// after updateCurrentPageDisplay(), so the owner can scroll first.
#include <memory>

#include "platform/ui/control.h"

namespace ui {

class PageControl : public Control {
 public:
  static std::shared_ptr<PageControl> create(const Rect& frame = Rect());
  explicit PageControl(const Rect& frame = Rect());

  int numberOfPages() const { return pages_; }
  // A negative count is taken as no pages; the current page stays within the pages.
  void setNumberOfPages(int pages);
  int currentPage() const { return current_; }
  // Clamped to 0 .. numberOfPages() - 1 (0 without pages).
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool h) { hidesForSinglePage_ = h; }
  bool defersCurrentPageDisplay() const { return defers_; }
  void setDefersCurrentPageDisplay(bool d) { defers_ = d; }
  void updateCurrentPageDisplay() { shown_ = current_; }
  // The page whose dot is bright.
  int displayedPage() const { return shown_; }
  // The size the dots of that many pages take.
  static Size sizeForNumberOfPages(int pages);

  // The frame of a page's dot in the control's points (tests, drawing).
  Rect dotRect(int page) const;
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 protected:
  void endTracking(Point local, bool inside) override;

 private:
  int pages_ = 0, current_ = 0, shown_ = 0;
  bool hidesForSinglePage_ = false, defers_ = false;
};

}  // namespace ui
