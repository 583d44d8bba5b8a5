// The module makes its banner views here, so that it depends on the view only through
// NoticeBannerView.
#include "wrapper/notice/NoticeModule.h"

#if __has_include("wrapper/notice/OvnNoticeView.h")
#include "wrapper/notice/OvnNoticeView.h"

std::shared_ptr<NoticeBannerView> makeNoticeBannerView(const std::shared_ptr<BannerObject>& banner,
                                                       int32_t orientation) {
  return OvnNoticeView::create(banner, orientation);
}
#else
#include "platform/foundation/log.h"

std::shared_ptr<NoticeBannerView> makeNoticeBannerView(const std::shared_ptr<BannerObject>&, int32_t) {
  FLOG("No banner view in this build");
  return nullptr;
}
#endif
