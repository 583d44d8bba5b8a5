#include "game/modules/ModuleCallbacks.h"

#include <string>

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "wrapper/cpcv/FlurryCPCV.h"
#include "wrapper/notice/OV_notice.h"
#include "wrapper/utilities/launch_report.h"

namespace game {

SnsHost* snsHost = nullptr;
SnsTweetHost* snsTweetHost = nullptr;
SnsConnectHost* snsConnectHost = nullptr;
_SnsProperty snsProperty{};
int32_t snsOrientation = 0;
int32_t snsPendingAction = 0;

const char* likePictureUrl() {
  static std::string url;
  url = foundation::Settings::shared().string("LikePictureURL");
  return url.c_str();
}

namespace {

constexpr int32_t kActionNone = 1;
constexpr int32_t kActionLikeFanPage = 14;

}  // namespace

extern "C" {

void SetSnsOrientation(int32_t provider, int32_t orientation) {
  snsProperty.orientation = orientation;
  OV_snsSetProperty(provider, SNS_SET_ORIENTATION, snsProperty);
}

void SetSnsState(int32_t action) {
  FLOG("SNS State:%ld", static_cast<long>(action));
  snsPendingAction = action;
}

void snsCallback(int32_t event, int32_t error, const char* message) {
  FLOG("snsCallback:%d, %d, %s", event, error, message ? message : "");
  if (event < -3 || event > POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE) return;
  switch (event) {
    case POST_SNS_FACEBOOK_SUCCESS_LOGIN:  // run what waited for the login
      if (snsPendingAction == kActionLikeFanPage) {
        snsProperty.orientation = snsOrientation;
        OV_snsSetProperty(SNS_PROVIDER_FACEBOOK, SNS_SET_ORIENTATION, snsProperty);
        OV_snsLikeFanPage(SNS_PROVIDER_FACEBOOK, kLikeTitle, likePictureUrl());
      }
      snsPendingAction = kActionNone;
      break;
    case POST_SNS_FACEBOOK_SUCCESS_LIKE:
      if (snsHost) snsHost->alertPopup_char_message("Like", "Wow! you like this. Enjoy.");
      snsPendingAction = kActionNone;
      break;
    case POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE:
      if (snsHost) snsHost->alertPopup_char_message("Like", "You already like this. Enjoy.");
      snsPendingAction = kActionNone;
      break;
    case -3:  // not one the module sends; it ends the wait all the same
    case POST_SNS_TWITTER_FAIL:
    case POST_SNS_FACEBOOK_FAIL:
    case POST_SNS_FACEBOOK_SUCCESS_FEED:
    case POST_SNS_FACEBOOK_SUCCESS_PHOTO:
    case POST_SNS_TWITTER_SUCCESS_TWEET:
    case POST_SNS_FACEBOOK_CANCEL:
    case POST_SNS_TWITTER_CANCEL:
      snsPendingAction = kActionNone;
      break;
    default:
      break;
  }
}

void NoticeCallback(int32_t event) {
  switch (event) {
    case POST_NOTICE_SUCCESS_READY:
    case POST_NOTICE_SUCCESS_RELOAD:
      FLOG("%s", event == POST_NOTICE_SUCCESS_READY ? "POST_NOTICE_SUCCESS_READY" : "POST_NOTICE_SUCCESS_RELOAD");
      if (snsHost) snsHost->noticeBtnShow();
      break;
    case POST_NOTICE_SUCCESS_CLICK:
      FLOG("Reward user for banner click");
      break;
    case POST_NOTICE_FAIL_CLICK_REPORT:
    case POST_NOTICE_FAIL_NETWORK:
    case -2:  // not one the module sends
    case POST_NOTICE_FAIL_HTTP:
      FLOG("Error is handled by the module");
      break;
    default:
      break;
  }
}

void DownloadCheckCallback(int32_t result) {
  if (result == OV_DOWNLOAD_CHECK_ACCEPTED || result == OV_DOWNLOAD_CHECK_NOT_ACCEPTED ||
      result == OV_DOWNLOAD_CHECK_CONNECTION_FAILED)
    FLOG("DownloadCheckCallback:%d", result);
}

void CpcvCallback(int32_t event, const char* text) {
  const char* t = text ? text : "";
  switch (event) {
    case FLURRY_CPCV_VIDEO_DID_FINISH: FLOG("FLURRY_CPCV_VIDEO_DID_FINISH: identifier = %s", t); break;
    case FLURRY_CPCV_DATA_AVAILABLE:
      FLOG("FLURRY_CPCV_DATA_AVAILABLE: CPCV module is now ready - cannot call show before this callback");
      break;
    case FLURRY_CPCV_TAKEOVER_WILL_DISLPAY: FLOG("FLURRY_CPCV_TAKEOVER_WILL_DISLPAY: identifier = %s", t); break;
    case FLURRY_CPCV_TAKEOVER_WILL_CLOSE: FLOG("FLURRY_CPCV_TAKEOVER_WILL_CLOSE"); break;
    case FLURRY_CPCV_VIDEO_DID_NOT_FINISH: FLOG("FLURRY_CPCV_VIDEO_DID_NOT_FINISH: identifier = %s", t); break;
    case FLURRY_CPCV_DATA_UNAVAILABLE: FLOG("FLURRY_CPCV_DATA_UNAVAILABLE"); break;
    default: break;
  }
}

void MailSmsCallback(int32_t result) {
  static constexpr struct {
    int32_t code;
    const char* text;
  } kLines[] = {{1, "Init OK"},        {2, "Attempt send sms"},  {3, "Attempt send mail"},
                {7, "Sms send OK"},    {8, "Mail send OK"},      {-1, "Init fail"},
                {-2, "Sms send fail"}, {-3, "Mail send fail"},   {-4, "HTTP Error"},
                {-5, "Connect Error"}, {-6, "BackOffice Error"}, {-9, "Sms cancelled"},
                {-10, "Mail cancelled"}, {-11, "Mail draft saved"}};
  for (const auto& l : kLines) {
    if (l.code == result) {
      FLOG("%s", l.text);
      return;
    }
  }
  FLOG("Undefined callback");
}

}  // extern "C"

}  // namespace game
