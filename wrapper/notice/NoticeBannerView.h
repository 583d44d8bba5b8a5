#pragma once
// The notice module's banner view as the module sees it.
#include <cstdint>
#include <memory>

namespace notice {

class BannerObject;

// What the module asks of its banner view. OvnNoticeView (OvnNoticeView.h) derives from it
// publicly and is made by
//   static std::shared_ptr<OvnNoticeView> create(const std::shared_ptr<BannerObject>& banner,
//                                                int32_t orientation);
// which runs its building steps; makeNoticeBannerView (NoticeViewFactory.cpp) calls that.
class NoticeBannerView {
 public:
  virtual ~NoticeBannerView() = default;
  // The same view rebuilt for another banner and orientation.
  virtual void updateWithBannerObj_orientation(const std::shared_ptr<BannerObject>& banner, int32_t orientation) = 0;
  virtual void show() = 0;        // opens the banner
  virtual void showTab() = 0;     // shows the closed state (tab only)
  virtual void hideModule() = 0;  // takes everything off the screen at once
  virtual void removeViews() = 0; // removes the subviews and the containers, ends the rotation timer
  virtual bool _blnIsOpen() const = 0;
};

// Makes the banner view for one banner and orientation (closed; hidden unless viewVisible). The
// module uses NoticeModule::viewFactory when a test sets one, else this.
std::shared_ptr<NoticeBannerView> makeNoticeBannerView(const std::shared_ptr<BannerObject>& banner,
                                                       int32_t orientation);

}  // namespace notice
