/*
 * Holds the one NoticeModule of the process and its small helpers: bounds-checked access to the
 * current banner, view creation through an optional test factory, event forwarding to the game,
 * and marker files in Documents.
 */
#include "wrapper/notice/NoticeModule.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "wrapper/notice/BannerObject.h"

namespace notice {

NoticeModule& NoticeModule::shared() {
  static NoticeModule module;
  return module;
}

std::shared_ptr<BannerObject> NoticeModule::current() const {
  // Null both when there are no banners and when currentBanner has run past the list, so callers
  // never index out of range.
  if (bannerCount == 0 || currentBanner >= banners.size()) return nullptr;
  return banners[currentBanner];
}

std::shared_ptr<NoticeBannerView> NoticeModule::makeView(int32_t orientation) const {
  auto banner = current();
  if (!banner) return nullptr;
  // A set viewFactory takes precedence over makeNoticeBannerView.
  return viewFactory ? viewFactory(banner, orientation) : makeNoticeBannerView(banner, orientation);
}

void NoticeModule::sendEvent(int32_t event) const {
  if (eventCallback) eventCallback(event);
}

void NoticeModule::clearAutoOpen() {
  autoOpen = false;
  if (noticeData) {
    noticeData->setShouldOpen(false);
    // Saving here carries the cleared flag over to the next launch.
    noticeData->saveNoticeData();
  }
}

void NoticeModule::resetForTests() {
  if (noticeView) noticeView->removeViews();
  // The factory is moved out before the reassignment and put back afterwards, so tests keep it
  // across the reset.
  auto factory = std::move(viewFactory);
  *this = NoticeModule();
  viewFactory = std::move(factory);
}

void NoticeModule::makeMarkerFile(const char* name) {
  const auto path = foundation::paths::documentPath(name);
  if (!path || !foundation::files::writeAtomically(*path, "")) FLOG("Cannot make %s", name);
}

void NoticeModule::removeMarkerFile(const char* name) {
  const auto path = foundation::paths::documentPath(name);
  std::error_code ec;
  // A missing file and a failed removal are both ignored.
  if (path) std::filesystem::remove(*path, ec);
}

}  // namespace notice
