#include "wrapper/notice/NoticeNetModule.h"

#include "platform/device/url_opener.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/url_connection.h"
#include "wrapper/notice/BannerObject.h"
#include "wrapper/notice/NoticeModule.h"

namespace notice {

namespace {

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

std::shared_ptr<NoticeNetModule> NoticeNetModule::create() {
  return std::shared_ptr<NoticeNetModule>(new NoticeNetModule);
}

void NoticeNetModule::send(Kind kind, const char* path, std::string body) {
  _NetModuleType = kind;
  requestData_ = std::move(body);
  // The request keeps itself alive until its reply or failure has been handled.
  sendRequest(path, requestData_, foundation::URLConnection::DelegateHold::Strong);
}

void NoticeNetModule::requestPromo() {
  send(kBannerList, backoffice::kPromotionRequestPath,
       backoffice::fillTemplate(kListTemplate, {backoffice::applicationIdentifier(), backoffice::deviceIdentifier()}));
}

void NoticeNetModule::onBannerOpened() {
  const auto banner = NoticeModule::shared().current();
  if (!banner) return;  // no banners: nothing was shown
  send(kOpenReport, backoffice::kPromotionOpenPath,
       backoffice::fillTemplate(kOpenTemplate, {backoffice::applicationIdentifier(), backoffice::deviceIdentifier(),
                                                int32_t(banner->pid()), int32_t(banner->bid())}));
}

void NoticeNetModule::onPromoTouched(bool autoOpened) {
  const auto& m = NoticeModule::shared();
  // The acknowledgement is applied to the banner that was touched, even when the rotation has
  // moved on by the time it arrives.
  clickedBid_ = m.touchedBid;
  clickedURL_.clear();
  for (const auto& banner : m.banners)
    if (banner && banner->pid() == m.touchedPid && banner->bid() == m.touchedBid) {
      clickedURL_ = banner->downURL();
      break;
    }
  send(kClickReport, backoffice::kPromotionActionPath,
       backoffice::fillTemplate(kClickTemplate,
                                {backoffice::applicationIdentifier(), backoffice::deviceIdentifier(),
                                 int32_t(m.touchedPid), int32_t(m.touchedBid), int32_t(autoOpened ? 0 : 1)}));
}

void NoticeNetModule::didReceiveStatus(int32_t status) {
  if (status < 200 || status > 299) NoticeModule::shared().sendEvent(POST_NOTICE_FAIL_HTTP);
}

void NoticeNetModule::didFinish(const std::string& text) {
  auto& m = NoticeModule::shared();
  if (text.empty()) return;
  if (contains(text, "FAIL") || contains(text, "ERROR")) {
    FLOG(contains(text, "FAIL") ? "FAIL: %s" : "ERROR: %s", text.c_str());
    m.bannerCount = 0;
    m.reloadPending = false;
    m.sendEvent(POST_NOTICE_FAIL_NO_BANNER);
    return;
  }
  if (contains(text, "OK")) {
    if (_NetModuleType == kClickReport) {
      FLOG("Promo click OK");
      if (m.noticeData) m.noticeData->saveClicked(clickedBid_);
      if (clickedURL_.empty() || !device::openURL(clickedURL_)) FLOG("Cannot open URL");
      m.sendEvent(POST_NOTICE_SUCCESS_CLICK);
    } else if (_NetModuleType == kOpenReport) {
      FLOG("Report open OK");
    }
    return;
  }
  if (contains(text, "404 Not Found")) {
    FLOG("404 Not Found - possibly temporary server error");
    return;
  }
  handleBannerList(text);
}

void NoticeNetModule::handleBannerList(const std::string& text) {
  auto& m = NoticeModule::shared();
  const auto list = foundation::json::parseObject(text);
  if (!list) {
    FLOG("Error parsing backoffice data");
    m.sendEvent(POST_NOTICE_FAIL_NETWORK);
  } else {
    auto delay = list->find("delay");
    m.hideDelay = delay == list->end() ? 0.0f : float(delay->second.intValue());

    for (auto& banner : m.banners)
      if (banner) banner->empty();
    m.banners.clear();

    std::vector<std::shared_ptr<BannerObject>> kept;
    auto entries = list->find("banner");
    if (entries != list->end())
      if (const auto* array = entries->second.asArray())
        for (const auto& entry : *array)
          if (auto banner = BannerObject::initWithDictionary(entry.asDictionary(), m.largeScreen, m.orientationCode))
            kept.push_back(std::move(banner));
    m.bannerCount = uint32_t(kept.size());
    m.banners = sortBanners(kept);

    if (m.bannerCount == 0) {
      FLOG("Valid Banner Count 0");
      m.currentBanner = 0;
      m.reloadPending = false;
      m.sendEvent(POST_NOTICE_FAIL_NO_BANNER);
      return;
    }

    if (m.noticeData) {
      m.noticeData->loadBannerArray(m.banners);
      for (uint32_t i = 0; i < m.bannerCount; ++i)
        if (m.banners[i]->bid() == m.noticeData->getClickedBid()) m.currentBanner = (i + 1) % m.bannerCount;
    }
    m.currentBanner %= m.bannerCount;

    if (m.noticeView) {
      m.noticeView->updateWithBannerObj_orientation(m.current(), m.orientationCode);
    } else {
      m.viewVisible = false;
      m.noticeView = m.makeView(m.orientationCode);
    }
  }
  if (m.reloadPending) {
    m.reloadPending = false;
    m.sendEvent(POST_NOTICE_SUCCESS_RELOAD);
  } else {
    m.sendEvent(POST_NOTICE_SUCCESS_READY);
  }
}

void NoticeNetModule::didFail(const foundation::URLError& error) {
  auto& m = NoticeModule::shared();
  FLOG("NoticeNetModule connection didFailWithError: %s", error.localizedDescription().c_str());
  if (m.eventCallback) {
    m.sendEvent(_NetModuleType == kClickReport ? POST_NOTICE_FAIL_CLICK_REPORT : POST_NOTICE_FAIL_NETWORK);
    m.reloadPending = false;
  }
}

}  // namespace notice
