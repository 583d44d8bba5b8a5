/*
 * Holds the state shared between the game's screens and the notice, social-network, video-ad and
 * mail modules, and the C callbacks those modules call. A screen sets the pending social action
 * with SetSnsState and starts a login; when the login succeeds, the callback carries out that
 * action and clears it, or, for the two Twitter actions, leaves it set for the later result. Hosts
 * registered in the three pointers receive alerts, connect updates and the notice button, each
 * checked for null before use. Most other events are only written to the log.
 */
#include "game/modules/ModuleCallbacks.h"

#include <string>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"
#include "wrapper/cpcv/FlurryCPCV.h"
#include "wrapper/notice/OV_notice.h"
#include "wrapper/utilities/launch_report.h"

namespace game {

SnsHost* snsHost = nullptr;
SnsTweetHost* snsTweetHost = nullptr;
SnsConnectHost* snsConnectHost = nullptr;
_SnsProperty snsProperty{};
// Kept apart from snsProperty.orientation, which SetSnsOrientation may change for any provider;
// the Facebook calls reapply this value.
int32_t snsOrientation = 0;
// One pending action at a time; each SetSnsState replaces it.
int32_t snsPendingAction = 0;
char snsSampleTweet[140] = "트위터 Test";

// The static string is reassigned on each call, so the returned pointer is valid only until the
// next call.
const char* likePictureUrl() {
  static std::string url;
  url = foundation::Settings::shared().string("LikePictureURL");
  return url.c_str();
}

// The callbacks' lines go straight to the log, without the modules' "[source function:line]" prefix:
// whoever reads the log finds them by their own text.

namespace {

// Goes through SetSnsState so the reset is logged like any other change.
void resetPendingAction() { SetSnsState(kSnsActionNone); }

void applyFacebookOrientation() {
  snsProperty.orientation = snsOrientation;
  // Sends the whole property block, its other fields as last set.
  OV_snsSetProperty(SNS_PROVIDER_FACEBOOK, SNS_SET_ORIENTATION, snsProperty);
}

void logFriend(const SnsFriendInfo& f, bool withScreenName) {
  foundation::log::logf("F_ID:%lld", static_cast<long long>(f.fuid));
  foundation::log::logf("F_name:%s", f.name);
  foundation::log::logf("F_photoUrl:%s", f.imageSource);
  foundation::log::logf("F_sex:%s", f.sex);
  // Friend lists print the screen name only for Facebook; the own record always prints it.
  if (withScreenName) foundation::log::logf("F_screenname:%s", f.screenName);
}

// The lists are only reported to the log; nothing of them is kept.
void logFriendList(int32_t provider) {
  const int32_t n = OV_snsGetNumOfFriends(provider);
  // A zero or negative count logs nothing.
  if (n < 1) return;
  std::vector<SnsFriendInfo> friends(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    OV_snsGetFriend(provider, i, &friends[static_cast<size_t>(i)]);
    logFriend(friends[static_cast<size_t>(i)], provider == SNS_PROVIDER_FACEBOOK);
  }
}

void logOwnRecord(const char* event, int32_t provider) {
  foundation::log::logf("%s:%ld", event, static_cast<long>(snsPendingAction));
  SnsFriendInfo own{};
  // Index 0 of the provider's list is read as the player's own record.
  OV_snsGetFriend(provider, 0, &own);
  logFriend(own, true);
}

void facebookLoggedIn() {
  // The login was started for one pending action; with none of the three Facebook actions pending,
  // the connect host is told instead.
  switch (snsPendingAction) {
    case kSnsActionLikeFanPage:
      applyFacebookOrientation();
      OV_snsLikeFanPage(SNS_PROVIDER_FACEBOOK, kLikeTitle, likePictureUrl());
      break;
    case kSnsActionFacebookFriends:
      OV_snsRequestFriendList(SNS_PROVIDER_FACEBOOK, kSnsFriendListAll);
      break;
    case kSnsActionPostSampleFeed:
      // SetSampleFeed sends the feed fields first, then the orientation is applied before
      // publishing.
      SetSampleFeed();
      applyFacebookOrientation();
      OV_snsPublishFeed(SNS_PROVIDER_FACEBOOK);
      break;
    default:
      if (snsConnectHost) snsConnectHost->updateFBConnect();
      break;
  }
  // Every Facebook login clears the pending action, whichever branch ran.
  resetPendingAction();
}

void twitterLoggedIn() {
  switch (snsPendingAction) {
    case kSnsActionTwitterFollowers:  // stays set until the request ends
      OV_snsRequestFriendList(SNS_PROVIDER_TWITTER, kSnsFriendListAll);
      break;
    case kSnsActionConfirmSampleTweet:  // stays set until the tweet is sent or refused
      if (snsTweetHost) snsTweetHost->alertPopup_char_message("Twitter Post", snsSampleTweet);
      break;
    // Any other pending action, or none, updates the connect host and is cleared.
    default:
      if (snsConnectHost) snsConnectHost->updateTWConnect();
      resetPendingAction();
      break;
  }
}

std::string setting(const char* key) { return foundation::Settings::shared().string(key); }

}  // namespace

extern "C" {

void SetSnsOrientation(int32_t provider, int32_t orientation) {
  // Also changes snsProperty.orientation, which every later property send carries, for any
  // provider.
  snsProperty.orientation = orientation;
  OV_snsSetProperty(provider, SNS_SET_ORIENTATION, snsProperty);
}

void SetSnsState(int32_t action) {
  foundation::log::logf("SNS State:%ld", static_cast<long>(action));
  snsPendingAction = action;
}

void SetSampleFeed(void) {
  const std::string link = setting("SampleRedirectLink");
  // Each field comes from a setting or fixed text; the redirect link is read once and used for
  // four link fields.
  foundation::copyIntoField(snsProperty.fbName, "is a good boy. " + setting("SampleFeedPhrase"));
  foundation::copyIntoField(snsProperty.fbLink, link);
  foundation::copyIntoField(snsProperty.fbCaption, "a");
  foundation::copyIntoField(snsProperty.fbDescription, setting("SampleFeedDescription"));
  foundation::copyIntoField(snsProperty.fbImageSrc, setting("SamplePictureURL"));
  foundation::copyIntoField(snsProperty.fbImageLink, link);
  foundation::copyIntoField(snsProperty.fbInfoText, "Orvane SNS Test");
  foundation::copyIntoField(snsProperty.fbInfoLink, link);
  foundation::copyIntoField(snsProperty.fbActionlinksText, setting("SampleActionLinkText"));
  foundation::copyIntoField(snsProperty.fbActionlinksUrl, link);
  OV_snsSetProperty(SNS_PROVIDER_FACEBOOK, SNS_SET_ALL, snsProperty);
}

void SetSampleTweet(void) {
  // The tweet is cut to at most 139 bytes by utf8Prefix before it is copied into the message
  // field.
  foundation::copyIntoField(snsProperty.snsMessage, foundation::utf8Prefix(snsSampleTweet, sizeof snsSampleTweet - 1));
  OV_snsSetProperty(SNS_PROVIDER_TWITTER, SNS_SET_ALL, snsProperty);
}

void snsCallback(int32_t event, int32_t error, const char* message) {
  // A report without a text prints an empty one.
  foundation::log::logf("snsCallback:%d, %d, %s", event, error, message ? message : "");
  // Events below -3 or above the already-like event are dropped without clearing the pending
  // action.
  if (event < -3 || event > POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE) return;
  switch (event) {
    case POST_SNS_FACEBOOK_SUCCESS_LOGIN: facebookLoggedIn(); break;
    case POST_SNS_TWITTER_SUCCESS_LOGIN: twitterLoggedIn(); break;
    case POST_SNS_FACEBOOK_SUCCESS_FRIENDS: logFriendList(SNS_PROVIDER_FACEBOOK); break;
    case POST_SNS_TWITTER_SUCCESS_FRIENDS: logFriendList(SNS_PROVIDER_TWITTER); break;
    case POST_SNS_FACEBOOK_SUCCESS_USERINFO:
      logOwnRecord("POST_SNS_FACEBOOK_SUCCESS_USERINFO", SNS_PROVIDER_FACEBOOK);
      break;
    case POST_SNS_TWITTER_SUCCESS_USERINFO:
      logOwnRecord("POST_SNS_TWITTER_SUCCESS_USERINFO", SNS_PROVIDER_TWITTER);
      break;
    case POST_SNS_FACEBOOK_DIALOG_APPEAR:
    case POST_SNS_TWITTER_DIALOG_APPEAR: foundation::log::logf("dialog appear"); break;
    case POST_SNS_FACEBOOK_DIALOG_DISAPPEAR:
    case POST_SNS_TWITTER_DIALOG_DISAPPEAR: foundation::log::logf("dialog disappear"); break;
    case POST_SNS_FACEBOOK_SUCCESS_LIKE:
      foundation::log::logf("POST_SNS_FACEBOOK_SUCCESS_LIKE");
      // Both like results alert through the lobby host when one is set, then end the wait.
      if (snsHost) snsHost->alertPopup_char_message("Like", "Wow! you like this. Enjoy.");
      resetPendingAction();
      break;
    case POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE:
      foundation::log::logf("POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE");
      if (snsHost) snsHost->alertPopup_char_message("Like", "You already like this. Enjoy.");
      resetPendingAction();
      break;
    default:  // the failures (-3 is not one the module sends, but ends the wait all the same),
              // the finished dialogs and requests, and the cancelled logins
      resetPendingAction();
      break;
  }
}

void NoticeCallback(int32_t event) {
  switch (event) {
    case POST_NOTICE_SUCCESS_READY:
    case POST_NOTICE_SUCCESS_RELOAD:
      foundation::log::logf("%s", event == POST_NOTICE_SUCCESS_READY ? "POST_NOTICE_SUCCESS_READY"
                                                                     : "POST_NOTICE_SUCCESS_RELOAD");
      // The notice button appears only while a lobby is registered as host.
      if (snsHost) snsHost->noticeBtnShow();
      break;
    case POST_NOTICE_SUCCESS_CLICK:
      foundation::log::logf("Reward user for banner click");
      break;
    case POST_NOTICE_FAIL_CLICK_REPORT:
    case POST_NOTICE_FAIL_NETWORK:
    case -2:  // not one the module sends
    case POST_NOTICE_FAIL_HTTP:
      foundation::log::logf("Error is handled by the module");
      break;
    // Other notice events are ignored without a log line.
    default:
      break;
  }
}

void DownloadCheckCallback(int32_t result) {
  // Only these three results are logged; others pass silently.
  if (result == OV_DOWNLOAD_CHECK_ACCEPTED || result == OV_DOWNLOAD_CHECK_NOT_ACCEPTED ||
      result == OV_DOWNLOAD_CHECK_CONNECTION_FAILED)
    foundation::log::logf("DownloadCheckCallback:%d", result);
}

void CpcvCallback(int32_t event, const char* text) {
  // A null text is logged as empty.
  const char* t = text ? text : "";
  switch (event) {
    case FLURRY_CPCV_VIDEO_DID_FINISH: foundation::log::logf("FLURRY_CPCV_VIDEO_DID_FINISH: identifier = %s", t); break;
    case FLURRY_CPCV_DATA_AVAILABLE:
      foundation::log::logf(
          "FLURRY_CPCV_DATA_AVAILABLE: CPCV module is now ready - cannot call show before this callback");
      break;
    case FLURRY_CPCV_TAKEOVER_WILL_DISLPAY:
      foundation::log::logf("FLURRY_CPCV_TAKEOVER_WILL_DISLPAY: identifier = %s", t);
      break;
    case FLURRY_CPCV_TAKEOVER_WILL_CLOSE: foundation::log::logf("FLURRY_CPCV_TAKEOVER_WILL_CLOSE"); break;
    case FLURRY_CPCV_VIDEO_DID_NOT_FINISH:
      foundation::log::logf("FLURRY_CPCV_VIDEO_DID_NOT_FINISH: identifier = %s", t);
      break;
    case FLURRY_CPCV_DATA_UNAVAILABLE: foundation::log::logf("FLURRY_CPCV_DATA_UNAVAILABLE"); break;
    default: break;
  }
}

void MailSmsCallback(int32_t result) {
  // Codes map to fixed lines; a code not in the table, such as 4, logs "Undefined callback".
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
      foundation::log::logf("%s", l.text);
      return;
    }
  }
  foundation::log::logf("Undefined callback");
}

}  // extern "C"

}  // namespace game
