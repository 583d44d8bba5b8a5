#pragma once
// Horizontally paged strips of banner pictures. IGUIScrollViewImage builds a strip (a paging scroll
// view with one picture a page and an optional page indicator) and can remember the page last shown
// in the user defaults; ScrollBanner is a view that holds one viewer and passes its operations on;
// TapImageView is a picture that opens its link in the browser when tapped. No screen makes one
// yet; they are kept for banner pages to come.
//
// The strip shares its pages with the caller: a viewer may build its strip again (a later build
// moves the same pictures into a new scroll view) and the pictures stay alive as long as either
// holds them.
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"

namespace lumo {

class IGUIScrollViewImage : public ui::ScrollViewDelegate, public std::enable_shared_from_this<IGUIScrollViewImage> {
 public:
  // The viewer is the scroll view's delegate (held weakly), so it lives in a shared_ptr.
  static std::shared_ptr<IGUIScrollViewImage> create();

  // The pages; the page count follows them.
  void setContentArray(std::vector<std::shared_ptr<ui::ImageView>> content);
  // Both non-zero: the strip is (0, 0, width, height); else it takes the application frame.
  void setWidth_andHeight(int width, int height);
  // The page size becomes the view's size, truncated to whole points.
  void setSizeFromParentView(const ui::View& view);
  void setBackGroudColor(ui::Color color) { bcgColor_ = color; }
  void enablePageControlOnTop() { pageControlEnabledTop_ = true; }
  void enablePageControlOnBottom() { pageControlEnabledBottom_ = true; }
  // Stores the page shown under "kIGUIScrollViewImagePageIdentifier" + identifier ("Default" for none).
  void enablePositionMemoryWithIdentifier(const std::optional<std::string>& identifier);
  void enablePositionMemory() { enablePositionMemoryWithIdentifier(std::nullopt); }

  // Builds the strip starting at `page` (page 0 when there is no such page) and answers its
  // container view. A later build replaces scrollView().
  std::shared_ptr<ui::View> getWithPosition(int page);
  std::shared_ptr<ui::View> get() { return getWithPosition(0); }
  // Starts at the page stored under the identifier (0 when none).
  std::shared_ptr<ui::View> getWithPositionMemoryIdentifier(const std::optional<std::string>& identifier);
  // Remembers pages under "Default" but starts at a page drawn at random.
  std::shared_ptr<ui::View> getWithPositionMemory();

  // Outside the pages nothing happens; else the indicator shows it, it is stored (when
  // remembering) and the strip scrolls there, animated.
  void setPage(int page);
  int getCurrentPage() const;
  int getScrollViewWidth() const { return maxPage_ * scrollWidth_; }
  ui::Rect getFrame() const { return ui::Rect(0, 0, float(scrollWidth_), float(scrollHeight_)); }
  // Opens the store page of the maker's other game (the setting "BannerAppPageURL").
  void openAppPage();

  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  // Owned by the strip's container; null when the strip has none (or it went away).
  std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_.lock(); }
  const std::vector<std::shared_ptr<ui::ImageView>>& contentArray() const { return content_; }
  ui::Rect rectScrollView() const { return rectScrollView_; }
  ui::Rect rectPageControl() const { return rectPageControl_; }
  int scrollWidth() const { return scrollWidth_; }
  int scrollHeight() const { return scrollHeight_; }
  int maxPage() const { return maxPage_; }
  bool rememberPosition() const { return rememberPosition_; }
  const std::string& positionIdentifier() const { return positionIdentifier_; }
  std::optional<ui::Color> backgroundColor() const { return bcgColor_; }

  // The user-defaults key of a strip's stored page.
  static std::string pageKey(const std::string& identifier);
  // The page stored under the identifier, if any.
  static std::optional<int> storedPage(const std::string& identifier);

 private:
  void storePage(int page) const;

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<ui::PageControl> pageControl_;
  std::vector<std::shared_ptr<ui::ImageView>> content_;
  ui::Rect rectScrollView_, rectPageControl_;
  int scrollWidth_ = 0, scrollHeight_ = 0, maxPage_ = 0;
  std::optional<ui::Color> bcgColor_;
  bool pageControlEnabledTop_ = false, pageControlEnabledBottom_ = false, rememberPosition_ = false;
  std::string positionIdentifier_ = "Default";
  // The random start page comes from the viewer's own generator: reseeding the process's shared
  // one would make every other user of it repeat the same numbers.
  std::minstd_rand random_{std::random_device{}()};
};

// A view holding one viewer; every operation is passed on to it.
class ScrollBanner : public ui::View {
 public:
  static std::shared_ptr<ScrollBanner> create(const ui::Rect& frame);
  explicit ScrollBanner(const ui::Rect& frame);
  const std::shared_ptr<IGUIScrollViewImage>& imageViewer() const { return imageViewer_; }
  void setImageViewer(std::shared_ptr<IGUIScrollViewImage> viewer) { imageViewer_ = std::move(viewer); }
  // Shows the viewer's strip (started at a random page, remembered under "Default").
  void initializeView();

  int getScrollViewWidth() const { return imageViewer_->getScrollViewWidth(); }
  void setWidth_andHeight(int w, int h) { imageViewer_->setWidth_andHeight(w, h); }
  void setSizeFromParentView(const ui::View& v) { imageViewer_->setSizeFromParentView(v); }
  void setBackGroudColor(ui::Color c) { imageViewer_->setBackGroudColor(c); }
  void setContentArray(std::vector<std::shared_ptr<ui::ImageView>> c) { imageViewer_->setContentArray(std::move(c)); }
  void enablePageControlOnTop() { imageViewer_->enablePageControlOnTop(); }
  void enablePageControlOnBottom() { imageViewer_->enablePageControlOnBottom(); }
  void enablePositionMemory() { imageViewer_->enablePositionMemory(); }
  void enablePositionMemoryWithIdentifier(const std::optional<std::string>& i) { imageViewer_->enablePositionMemoryWithIdentifier(i); }
  std::shared_ptr<ui::View> getWithPosition(int page) { return imageViewer_->getWithPosition(page); }
  std::shared_ptr<ui::View> getWithPositionMemory() { return imageViewer_->getWithPositionMemory(); }
  std::shared_ptr<ui::View> getWithPositionMemoryIdentifier(const std::optional<std::string>& i) {
    return imageViewer_->getWithPositionMemoryIdentifier(i);
  }
  std::shared_ptr<ui::View> get() { return imageViewer_->get(); }
  int getCurrentPage() const { return imageViewer_->getCurrentPage(); }
  void setPage(int page) { imageViewer_->setPage(page); }
  void openAppPage() { imageViewer_->openAppPage(); }
  ui::Rect getFrame() const { return imageViewer_->getFrame(); }

 private:
  std::shared_ptr<IGUIScrollViewImage> imageViewer_;
};

// A picture that opens its link when tapped: the finger must lift inside the picture within 20
// points of where it went down (a swipe of the strip opens nothing).
class TapImageView : public ui::ImageView {
 public:
  static std::shared_ptr<TapImageView> create(std::shared_ptr<ui::Image> image, std::optional<std::string> link);
  TapImageView(std::shared_ptr<ui::Image> image, std::optional<std::string> link);
  const std::optional<std::string>& urlLink() const { return urlLink_; }
  void setUrlLink(std::optional<std::string> link) { urlLink_ = std::move(link); }
  bool isTapOccurredForPoint_andPoint(ui::Point start, ui::Point end) const;

  void touchBegan(ui::Point local) override;
  void touchEnded(ui::Point local) override;

 private:
  ui::Point touchPoint_;
  std::optional<std::string> urlLink_;
};

}  // namespace lumo
