#include "wrapper/notice/NoticeNetModule.h"

#include "platform/device/url_opener.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reply_queue.h"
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

namespace {

// The banner list whose pictures are being fetched; an older list that is still fetching is
// dropped when its pictures come.
uint64_t latestBannerList = 0;

void announceListTaken() {
  auto& m = NoticeModule::shared();
  if (m.reloadPending) {
    m.reloadPending = false;
    m.sendEvent(POST_NOTICE_SUCCESS_RELOAD);
  } else {
    m.sendEvent(POST_NOTICE_SUCCESS_READY);
  }
}

// The banners whose pictures came, in the list's order.
void takeBanners(const std::vector<std::shared_ptr<BannerObject>>& made) {
  auto& m = NoticeModule::shared();
  std::vector<std::shared_ptr<BannerObject>> kept;
  for (const auto& banner : made)
    if (banner) kept.push_back(banner);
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
  announceListTaken();
}

// Takes a banner list as read (none: it could not be read).
void takeBannerList(const std::optional<foundation::Dictionary>& list) {
  auto& m = NoticeModule::shared();
  const uint64_t generation = ++latestBannerList;
  if (!list) {
    FLOG("Error parsing backoffice data");
    m.sendEvent(POST_NOTICE_FAIL_NETWORK);
    announceListTaken();
    return;
  }
  auto delay = list->find("delay");
  m.hideDelay = delay == list->end() ? 0.0f : float(delay->second.intValue());

  for (auto& banner : m.banners)
    if (banner) banner->empty();
  m.banners.clear();

  std::vector<const foundation::Dictionary*> entries;
  auto found = list->find("banner");
  if (found != list->end())
    if (const auto* array = found->second.asArray())
      for (const auto& entry : *array) {
        if (entries.size() == NoticeNetModule::kMaxBanners) break;
        entries.push_back(entry.asDictionary());
      }
  if (entries.empty()) {
    takeBanners({});
    return;
  }
  // The banners' pictures are fetched all at once on the run loop; the list is taken when the last
  // has answered (or failed).
  struct Pending {
    std::vector<std::shared_ptr<BannerObject>> made;
    size_t left = 0;
  };
  auto pending = std::make_shared<Pending>();
  pending->made.resize(entries.size());
  pending->left = entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    BannerObject::initWithDictionary(entries[i], m.largeScreen, m.orientationCode,
                                     [pending, i, generation](std::shared_ptr<BannerObject> banner) {
                                       pending->made[i] = std::move(banner);
                                       if (--pending->left > 0 || generation != latestBannerList) return;
                                       takeBanners(pending->made);
                                     });
  }
}

}  // namespace

void NoticeNetModule::handleBannerList(const std::string& text) {
  // The list is read on a worker (a long one would hold up a frame) and taken on the main thread
  // at a later turn, in the order the replies came.
  foundation::replies::add([text] {
    auto list = foundation::json::parseObject(text);
    return foundation::replies::Apply([list = std::move(list)](foundation::replies::Deadline) {
      takeBannerList(list);
      return true;
    });
  }, {}, foundation::json::treeBytesAtMost(text.size()));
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
