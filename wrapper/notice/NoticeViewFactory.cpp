// The module makes its banner views here, so that the rest of it depends on the view only
// through NoticeBannerView.
#include "wrapper/notice/NoticeModule.h"
#include "wrapper/notice/OvnNoticeView.h"

namespace notice {

std::shared_ptr<NoticeBannerView> makeNoticeBannerView(const std::shared_ptr<BannerObject>& banner,
                                                       int32_t orientation) {
  return OvnNoticeView::create(banner, orientation);
}

}  // namespace notice
