// The notice module's plain functions over the module state.
#include "wrapper/notice/OV_notice.h"

#include <string>

#include "platform/device/profile.h"
#include "platform/foundation/log.h"
#include "wrapper/notice/BannerObject.h"
#include "wrapper/notice/NoticeModule.h"
#include "wrapper/notice/NoticeNetModule.h"

namespace notice {

namespace {

constexpr uint32_t kVersionWord = 0x01040003;  // 1.4.3

// Takes the view off the screen and lets it go.
void discardView(NoticeModule& m) {
  if (!m.noticeView) return;
  // The view is moved out first, so m.noticeView is already null while hideModule runs; the local
  // keeps it alive until the function returns.
  auto view = std::move(m.noticeView);
  view->hideModule();
}

}  // namespace

extern "C" {

uint32_t OV_hlpNoticeModuleGetVersion(void) { return kVersionWord; }

void OV_hlpNoticeModulePrepare(void) {}

void OV_hlpNoticeModuleInitialize(int32_t orientation, int32_t positionType, NoticeEventCallback callback,
                                  int32_t edgeOffset) {
  auto& m = NoticeModule::shared();
  // A second Initialize with a view already made only opens it; the callback, position and offset
  // arguments are not used.
  if (m.noticeView) {
    m.noticeView->show();
    return;
  }
  if (!callback) {
    FLOG("Error: Cannot initialize without Callback function");
    return;
  }
  // All three marker files are cleared at start, so a close recorded in an earlier run does not
  // carry over.
  NoticeModule::removeMarkerFile("Ovn_Notice");
  NoticeModule::removeMarkerFile(NoticeModule::kClosedMarker);
  NoticeModule::removeMarkerFile("Ovn_Notice3");
  // The data is loaded once per module life; Finalize drops it, so the next Initialize reads the
  // file again.
  if (!m.noticeData) m.noticeData = NoticeData::initNoticeData();
  m.autoOpen = m.noticeData->shouldOpen();
  // The first orientation given is kept; later changes come through SetOrientation.
  if (m.orientationCode == -1) m.orientationCode = orientation;

  const uint32_t type = uint32_t(positionType);
  m.positionType = type;
  // Types 2, 3, 6 and 9 sit on the left; among 0-3 the odd types are at the bottom, and 7 and
  // above are bottom. E.g. type 3 is left and bottom, while type 4 is neither.
  m.leftSide = type == 2 || type == 3 || type == 6 || type == 9;
  m.bottomSide = type <= 3 ? (type % 2 == 1) : type >= 7;
  m.edgeOffset = float(edgeOffset);
  // Negative offsets are kept only for the centred types 5 and 8; every other type clamps them to
  // 0.
  if (type != 5 && type != 8 && m.edgeOffset < 0) m.edgeOffset = 0;
  m.eventCallback = callback;

  const auto& device = device::DeviceProfile::current();
  // Only a model text starting with "iPad" and with both sides at least 768 counts as large;
  // otherwise largeScreen keeps its earlier value.
  if (device.model.rfind("iPad", 0) == 0)
    m.largeScreen = device.screenWidth >= 768 && device.screenHeight >= 768;

  NoticeNetModule::create()->requestPromo();
}

void OV_hlpNoticeModuleShow(void) {
  auto& m = NoticeModule::shared();
  // There is nothing to show until a banner list has been taken.
  if (m.bannerCount == 0) return;
  if (!m.noticeView) m.noticeView = m.makeView(m.orientationCode);
  if (!m.noticeView) return;
  if (m.autoOpen)
    m.noticeView->show();
  else
    m.noticeView->showTab();
}

void OV_hlpNoticeModuleHide(void) {
  auto& m = NoticeModule::shared();
  if (m.bannerCount == 0) return;
  // The view is dropped rather than hidden, and the next Show builds a fresh one.
  discardView(m);
  m.viewVisible = false;
}

void OV_hlpNoticeModuleRequestOpen(void) {
  auto& m = NoticeModule::shared();
  // This sets autoOpen and shouldOpen but saves nothing; the change reaches the file at the next
  // save.
  NoticeModule::removeMarkerFile(NoticeModule::kClosedMarker);
  m.autoOpen = true;
  if (m.noticeData) m.noticeData->setShouldOpen(true);
  m.viewVisible = true;
}

void OV_hlpNoticeModuleSetOrientation(int32_t orientation) {
  auto& m = NoticeModule::shared();
  m.orientationCode = orientation;
  if (m.bannerCount == 0 || !m.noticeView) return;
  // The old view is taken down and released before one is built for the new orientation, which
  // shows as a tab only if the module was visible.
  auto old = std::move(m.noticeView);
  old->removeViews();
  old.reset();
  m.noticeView = m.makeView(orientation);
  if (m.noticeView && m.viewVisible) m.noticeView->showTab();
}

void OV_hlpNoticeModuleSuspend(void) {
  auto& m = NoticeModule::shared();
  // Once the saved Seoul date is not today, the view is dropped and Resume fetches the list again;
  // otherwise any pending reload is cancelled.
  if (OvnNoticeReload().shouldReloadPromotion()) {
    m.reloadPending = true;
    discardView(m);
    m.viewVisible = false;
  } else {
    m.reloadPending = false;
  }
}

void OV_hlpNoticeModuleResume(void) {
  if (!NoticeModule::shared().reloadPending) return;
  FLOG("Reloading Promotion");
  NoticeNetModule::create()->requestPromo();
}

void OV_hlpNoticeModuleFinalize(void) {
  auto& m = NoticeModule::shared();
  if (!m.noticeView) return;
  // A banner still open at shutdown saves shouldOpen true, so the next launch opens it by itself.
  if (m.noticeView->_blnIsOpen() && m.noticeData) {
    m.noticeData->setShouldOpen(true);
    m.noticeData->saveNoticeData();
  }
  discardView(m);
  for (auto& banner : m.banners)
    if (banner) banner->empty();
  m.banners.clear();
  // With the list gone the module has no banners: a later Show must not reach into an empty list.
  m.bannerCount = 0;
  m.currentBanner = 0;
  // This clears the in-memory object only, after any save above; the file keeps what was last
  // saved.
  if (m.noticeData) m.noticeData->invalidate();
  m.noticeData.reset();
}
}

}  // namespace notice
