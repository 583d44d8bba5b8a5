#include "game/modules/ModuleCallbacks.h"

#include <string>

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"

namespace game {

SnsHost* snsHost = nullptr;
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
  OV_snsSetProperty(provider, 2, snsProperty);
}

void SetSnsState(int32_t action) {
  FLOG("SNS State:%ld", static_cast<long>(action));
  snsPendingAction = action;
}

void snsCallback(int32_t event, int32_t error, const char* message) {
  FLOG("snsCallback:%d, %d, %s", event, error, message ? message : "");
  if (event < -3 || event > 16) return;
  switch (event) {
    case 0:  // a login finished: run what waited for it
      if (snsPendingAction == kActionLikeFanPage) {
        snsProperty.orientation = snsOrientation;
        OV_snsSetProperty(0, 2, snsProperty);
        OV_snsLikeFanPage(0, kLikeTitle, likePictureUrl());
      }
      snsPendingAction = kActionNone;
      break;
    case 15:
      if (snsHost) snsHost->alertPopup_char_message("Like", "Wow! you like this. Enjoy.");
      snsPendingAction = kActionNone;
      break;
    case 16:
      if (snsHost) snsHost->alertPopup_char_message("Like", "You already like this. Enjoy.");
      snsPendingAction = kActionNone;
      break;
    case -3:
    case -2:
    case -1:
    case 1:
    case 2:
    case 6:
    case 9:
    case 10:
      snsPendingAction = kActionNone;
      break;
    default:
      break;
  }
}

void NoticeCallback(int32_t event) {
  switch (event) {
    case 0:
    case 2:
      FLOG("%s", event == 0 ? "POST_NOTICE_SUCCESS_READY" : "POST_NOTICE_SUCCESS_RELOAD");
      if (snsHost) snsHost->noticeBtnShow();
      break;
    case 1:
      FLOG("Reward user for banner click");
      break;
    case -4:
    case -3:
    case -2:
    case -1:
      FLOG("Error is handled by the module");
      break;
    default:
      break;
  }
}

void DownloadCheckCallback(int32_t result) {
  if (result == 1 || result == -1 || result == -2) FLOG("DownloadCheckCallback:%d", result);
}

void CpcvCallback(int32_t event, const char* text) {
  const char* t = text ? text : "";
  switch (event) {
    case 0: FLOG("FLURRY_CPCV_VIDEO_DID_FINISH: identifier = %s", t); break;
    case 1: FLOG("FLURRY_CPCV_DATA_AVAILABLE: CPCV module is now ready - cannot call show before this callback"); break;
    case 4: FLOG("FLURRY_CPCV_TAKEOVER_WILL_DISLPAY: identifier = %s", t); break;
    case 5: FLOG("FLURRY_CPCV_TAKEOVER_WILL_CLOSE"); break;
    case -1: FLOG("FLURRY_CPCV_VIDEO_DID_NOT_FINISH: identifier = %s", t); break;
    case -2: FLOG("FLURRY_CPCV_DATA_UNAVAILABLE"); break;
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
