/*
 * Connects the Facebook provider to the module's manager. A factory registered for the Facebook
 * type builds the module, and initEngine makes the session and subscribes the module as its
 * delegate. The show and like calls start REST or FQL requests whose replies come back through
 * request_didLoad. Every FQL query first sets fqlTag_, and that tag alone decides how the next FQL
 * reply is read: as the login name, friend or user rows, or the fan check. A login leads to a name
 * query, an app-users reply leads to a second FQL query for those ids, and a fan check with no
 * rows opens the like dialog with the texts kept in one static LikeState; results, failures and
 * cancellations all end as module events.
 */
#include "wrapper/sns/FBmodule.h"

#include <cinttypes>
#include <cstdio>

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/ui/window.h"
#include "wrapper/sns/SNSManager.h"
#include "wrapper/utilities/country_information.h"

namespace sns {

namespace {

// The like texts are the module's, one set for every provider.
struct LikeState {
  // Filled by SNSLikeFanPage_title_imgURL and read when the fan check's reply opens the like
  // dialog; the module's destructor resets all three.
  std::string title, imgURL, fanURL;
};
// A function-local static, built on first use and shared by every module instance.
LikeState& likeState() {
  static LikeState state;
  return state;
}

// Formats up to two 64-bit values, and a format with one conversion ignores b. Output longer than
// 159 characters is cut off by snprintf, which ends the buffer with a terminator.
std::string formatted(const char* format, int64_t a, int64_t b = 0) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// A user id of a reply: a whole number, or text of digits; nullopt for anything else, so that
// nothing but a number ever reaches a query.
std::optional<int64_t> userId(const foundation::Value& value) {
  // An integer value is taken as it stands, with no range check.
  if (value.type() == foundation::Value::Type::Integer) return value.longValue();
  if (const std::string* text = value.asString()) {
    // Empty text or text over 19 characters is refused before each character is checked to be a
    // digit, so "123" passes while "12a" and "-5" do not.
    if (text->empty() || text->size() > 19) return std::nullopt;
    for (char c : *text)
      if (c < '0' || c > '9') return std::nullopt;
    return value.longValue();
  }
  // Every other value type gives nullopt, and the caller leaves that user out.
  return std::nullopt;
}

// A text column of a row: the empty text for the null marker (or anything but text).
std::string column(const foundation::Value& row, const char* name) {
  // A null column, such as a user without a picture, becomes empty text in the friend entry.
  const foundation::Value& v = row[name];
  return v.isNull() ? std::string() : v.stringValue();
}

}  // namespace

SNSManager::ProviderFactory FBmodule::factory() {
  // The lambda holds no state, and each call makes a new module for the manager it is given.
  return [](SNSManager& manager) -> std::shared_ptr<SnsProvider> { return initWithSNSManager(manager); };
}

// After this call the manager can build the Facebook provider on demand through factory().
void FBmodule::registerProvider() { SNSManager::setProviderFactory(SNS_PROVIDER_FACEBOOK, factory()); }

std::shared_ptr<FBmodule> FBmodule::initWithSNSManager(SNSManager& manager) {
  // The module must be owned by a shared_ptr, because selfModule calls shared_from_this to hand
  // itself to requests and dialogs.
  return std::shared_ptr<FBmodule>(new FBmodule(&manager));
}

FBmodule::~FBmodule() {
  // Unsubscribing here leaves the session with no delegate pointer to the destroyed module.
  if (_session_) _session_->removeDelegate(this);
  LikeState& like = likeState();
  // Clears the like texts for every instance, since they live in the one static LikeState.
  like = LikeState{};
}

void FBmodule::set_session(std::shared_ptr<social::FacebookSession> session) {
  // The old session is unsubscribed before the new one is taken, so only the current session calls
  // back. A null session leaves the module with none.
  if (_session_) _session_->removeDelegate(this);
  _session_ = std::move(session);
  if (_session_) _session_->addDelegate(this);
}

bool FBmodule::initEngine(const char* apiKey, const char* apiSecret, const char* name) {
  // Null arguments become empty text, because a std::string cannot be built from a null pointer.
  apiKey_ = apiKey ? apiKey : "";
  apiSecret_ = apiSecret ? apiSecret : "";
  set_session(social::FacebookSession::sessionForApplication_secret_delegate_name(apiKey_, apiSecret_, this,
                                                                                   name ? name : ""));
  // A false result leaves _session_ null, so isConnected reports false and the show calls return
  // SNS_RESULT_REFUSED.
  return _session_ != nullptr;
}

void FBmodule::viewDidLoad() {
  // The tag is set before resume, so an FQL reply that arrives now is read as the login-name
  // reply.
  fqlTag_ = kTagLoginName;
  if (_session_) _session_->resume();
}

void FBmodule::logout() {
  if (_session_) _session_->logout();
}

int32_t FBmodule::showLogin() {
  // The dialog is given the manager, so its appearing and disappearing set the manager's popup
  // flag.
  auto dialog = FacebookLoginDialog::initWithSession_SNSManager(_session_, manager());
  if (!dialog) return SNS_RESULT_NOT_MADE;
  // The module becomes the dialog's delegate through its own shared pointer, so the dialog's
  // cancel and failure come back as module events.
  dialog->setDelegate(std::static_pointer_cast<FacebookDialogDelegate>(selfModule()));
  dialog->show();
  return SNS_RESULT_OK;
}

bool FBmodule::sendCall(const std::string& method, const social::FacebookParams& params) {
  // Each call makes a new request with the module as delegate, and its reply arrives in
  // request_didLoad or request_didFailWithError.
  auto request = social::FacebookRequest::requestWithDelegate_session(
      std::static_pointer_cast<social::FacebookRequestDelegate>(selfModule()), _session_);
  if (!request) return false;
  request->call_params(method, params);
  return true;
}

// FQL goes through the one REST method, with the query as its only parameter.
bool FBmodule::sendFql(const std::string& query) { return sendCall(social::FacebookRequest::kFQLMethod, {{"query", query}}); }

int32_t FBmodule::showFriends() {
  if (!isConnected()) return SNS_RESULT_REFUSED;
  fqlTag_ = kTagFriends;
  int64_t uid = _session_->uid();
  // Example: for uid 1234 the query reads the user's own row and the row of every uid2 that friend
  // pairs with uid1 1234, so the list holds the user and the friends.
  std::string query = formatted(
      "select uid,name,pic_square,sex from user where ((uid == %" PRId64 ") or (uid in (select uid2 from friend where uid1 == %" PRId64 ")))",
      uid, uid);
  return sendFql(query) ? SNS_RESULT_OK : SNS_RESULT_NOT_MADE;
}

int32_t FBmodule::showAppUsers() {
  if (!isConnected()) return SNS_RESULT_REFUSED;
  // No tag is set here. request_didLoad tells this reply apart by its method name and then starts
  // the FQL for the returned ids.
  return sendCall("facebook.friends.getAppUsers", {}) ? SNS_RESULT_OK : SNS_RESULT_NOT_MADE;
}

int32_t FBmodule::showUser() {
  if (!isConnected()) return SNS_RESULT_REFUSED;
  fqlTag_ = kTagUser;
  std::string query = formatted("select uid,name,pic_square,sex from user where uid == %" PRId64, _session_->uid());
  return sendFql(query) ? SNS_RESULT_OK : SNS_RESULT_NOT_MADE;
}

int32_t FBmodule::isAlreadyFan(int64_t pageId) {
  // The reply to this query decides between the already-liked event and the like dialog.
  fqlTag_ = kTagFanCheck;
  std::string query = formatted("SELECT page_id FROM page_fan WHERE uid = %" PRId64 " and page_id = %" PRId64,
                                _session_ ? _session_->uid() : 0, pageId);
  return sendFql(query) ? SNS_RESULT_OK : SNS_RESULT_NOT_MADE;
}

std::string FBmodule::likeTitle() { return likeState().title; }
std::string FBmodule::likeImgURL() { return likeState().imgURL; }
std::string FBmodule::likeFanURL() { return likeState().fanURL; }

FBmodule::FanPage FBmodule::fanPageForCountry(const std::optional<std::string>& countryCode) {
  std::string suffix;
  // Only KR and JP pick their own settings, and every other code, or none, reads the keys without
  // a suffix. Example: "JP" reads FacebookFanPageURLJP and FacebookFanPageIDJP.
  if (countryCode && (*countryCode == "KR" || *countryCode == "JP")) suffix = *countryCode;
  const foundation::Settings& settings = foundation::Settings::shared();
  return FanPage{settings.string("FacebookFanPageURL" + suffix), settings.integer("FacebookFanPageID" + suffix)};
}

int32_t FBmodule::SNSLikeFanPage_title_imgURL(int32_t type, const char* title, const char* imgURL) {
  // Other provider types are a successful no-op.
  if (type != SNS_PROVIDER_FACEBOOK) return SNS_RESULT_OK;
  LikeState& like = likeState();
  like.title = title ? title : "";
  like.imgURL = imgURL ? imgURL : "";
  FanPage page = fanPageForCountry(utilities::CountryInformation::deviceCountryCode());
  like.fanURL = page.url;
  // While a dialog is up no fan check is started, but the texts are still kept for a later like
  // dialog.
  if (manager() && manager()->isSNSPopup()) return SNS_RESULT_OK;
  // The check's reply (kTagFanCheck) either sends the already-liked event or opens the like
  // dialog. When the module is not connected, nothing is shown.
  if (isConnected()) isAlreadyFan(page.pageId);
  return SNS_RESULT_OK;
}

int32_t FBmodule::publishFeed(int64_t target, const char* attachment, const char* actionLinks) {
  auto dialog = FacebookFeedDialog::initWithSession_SNSManager(_session_, manager());
  if (!dialog) return SNS_RESULT_NOT_MADE;
  dialog->setDelegate(std::static_pointer_cast<FacebookDialogDelegate>(selfModule()));
  // The target travels as decimal text, so 1234 becomes "1234".
  dialog->targetId = formatted("%" PRId64, target);
  dialog->attachment = attachment ? attachment : "";
  dialog->actionLinks = actionLinks ? actionLinks : "";
  dialog->show();
  return SNS_RESULT_OK;
}

void FBmodule::askPermission() {
  auto dialog = FacebookPermissionDialog::initWithSession_SNSManager(_session_, manager());
  if (!dialog) return;
  dialog->setDelegate(std::static_pointer_cast<FacebookDialogDelegate>(selfModule()));
  dialog->setPermission("status_update");
  dialog->show();
}

int FBmodule::statusBarOrientationFor(int32_t recordOrientation, int deviceOrientation) {
  switch (recordOrientation) {
    case SNS_ORIENTATION_PORTRAIT_UPSIDE_DOWN: return 2;
    // A landscape record keeps the bar landscape. Here device value 4 gives 4 and any other device
    // value, portrait ones too, gives 3; the other landscape record mirrors this with 3 and 4.
    case SNS_ORIENTATION_LANDSCAPE: return deviceOrientation == 4 ? 4 : 3;
    case SNS_ORIENTATION_LANDSCAPE_OTHER: return deviceOrientation == 3 ? 3 : 4;
    // Portrait and unrecognised records give 1.
    default: return 1;
  }
}

void FBmodule::setOrientation() {
  // Without a manager the record orientation is taken as 0.
  int32_t record = manager() ? manager()->FBPropertyValue().orientation : 0;
  ui::Window& window = ui::Window::shared();
  int bar = statusBarOrientationFor(record, int(window.deviceOrientation()));
  window.setStatusBarOrientation(static_cast<ui::InterfaceOrientation>(bar));
}

void FBmodule::session_didLogin(social::FacebookSession& session, int64_t uid) {
  // The login is followed by a name query, and the reply to it sends the login-success event.
  fqlTag_ = kTagLoginName;
  if (!sendFql(formatted("select uid,name from user where uid == %" PRId64, uid)))
    FLOG("facebook: the login-name query could not be made");
}

void FBmodule::sessionDidNotLogin(social::FacebookSession&) { requestSNSCB(POST_SNS_FACEBOOK_CANCEL); }

void FBmodule::readFriendRows(const foundation::Value& rows) {
  // The rows replace the previous list whole. A reply that is not an array leaves an empty list
  // and a count of 0.
  std::vector<std::shared_ptr<Friend>> list;
  if (const foundation::Array* all = rows.asArray()) {
    for (const foundation::Value& row : *all) {
      auto entry = std::make_shared<Friend>();
      entry->setFuid(row["uid"].longValue());
      entry->setName(column(row, "name"));
      entry->setImageSource(column(row, "pic_square"));
      entry->setSex(column(row, "sex"));
      // The screen name is left empty for every Facebook entry.
      entry->setScreenName("");
      list.push_back(std::move(entry));
    }
  }
  // The count is read from the list before the list is moved away.
  setNumOfFriends(int32_t(list.size()));
  setFriends(std::move(list));
}

void FBmodule::request_didLoad(social::FacebookRequest& request, const foundation::Value& result) {
  // Keeps the module alive while the events and dialogs below call out, in case a callback drops
  // the last outside reference.
  auto keep = selfModule();
  const std::string& method = request.method();
  // REST replies are told apart by method name first, and only kFQLMethod replies reach the tag
  // switch.
  if (method == "facebook.photos.upload") {
    requestSNSCB(POST_SNS_FACEBOOK_SUCCESS_PHOTO);
    return;
  }
  if (method == "facebook.friends.getAppUsers") {
    std::string ids;
    if (const foundation::Array* users = result.asArray()) {
      for (const foundation::Value& user : *users) {
        // Entries may be bare ids or dictionaries holding uid; either way, only a checked number
        // gets into the query text.
        std::optional<int64_t> id = userId(user.isDictionary() ? user["uid"] : user);
        if (!id) {
          FLOG("facebook: an application user without a numeric id is left out");
          continue;
        }
        // Example: ids 11 and 22 give "11, 22".
        ids += (ids.empty() ? "" : ", ") + std::to_string(*id);
      }
    }
    // The ids are read first, and the session is then needed for the user's own uid.
    if (!isConnected()) return;
    fqlTag_ = kTagFriends;
    std::string query = formatted("select uid,name,pic_square,sex from user where (uid == %" PRId64 ") or (uid in (", _session_->uid());
    // Example: uid 7 and ids "11, 22" give "... where (uid == 7) or (uid in (11, 22))". The ids
    // are appended outside formatted, so a long list is not cut by its 160-character buffer.
    if (!sendFql(query + ids + "))")) FLOG("facebook: the application users' query could not be made");
    return;
  }
  if (method != social::FacebookRequest::kFQLMethod) return;
  const foundation::Array* rows = result.asArray();
  // A reply that is not an array counts as no rows.
  size_t rowCount = rows ? rows->size() : 0;
  switch (fqlTag_) {
    case kTagLoginName: {
      // An empty name reply logs the session out, yet the login-success event is still sent.
      if (rowCount == 0 && isConnected()) _session_->logout();
      // The manager's Facebook texts are set again from its own Facebook record.
      if (SNSManager* mgr = manager()) mgr->SNSSetProperty_setType_param(SNS_PROVIDER_FACEBOOK, SNS_SET_TEXTS, mgr->FBPropertyValue());
      requestSNSCB(POST_SNS_FACEBOOK_SUCCESS_LOGIN);
      break;
    }
    case kTagFriends:
    case kTagUser: {
      int32_t event = fqlTag_ == kTagFriends ? POST_SNS_FACEBOOK_SUCCESS_FRIENDS : POST_SNS_FACEBOOK_SUCCESS_USERINFO;
      readFriendRows(result);
      // The tag is cleared before the event, so a later FQL reply is ignored unless a new query
      // sets the tag again.
      fqlTag_ = kTagNone;
      requestSNSCB(event);
      break;
    }
    case kTagFanCheck: {
      // The status bar is set before the like dialog measures the window.
      setOrientation();
      // Any row means the user is already a fan of that page.
      if (rowCount > 0) {
        requestSNSCB(POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE);
        break;
      }
      auto dialog = FBLikeDialog::initWithSession_SNSManager(_session_, manager());
      if (!dialog) break;
      // keep is the module's own shared pointer, taken at the top of this method.
      dialog->setDelegate(std::static_pointer_cast<FacebookDialogDelegate>(keep));
      dialog->show_imgURL_fanURL(likeTitle(), likeImgURL(), likeFanURL());
      break;
    }
    default:
      break;
  }
}

void FBmodule::request_didFailWithError(social::FacebookRequest&, const social::FacebookError& error) {
  // Failures carry the error's code and text in the event, while cancellations send only the
  // cancel code.
  sendEvent(POST_SNS_FACEBOOK_FAIL, error.code, error.localizedDescription().c_str());
}

void FBmodule::requestWasCancelled(social::FacebookRequest&) { requestSNSCB(POST_SNS_FACEBOOK_CANCEL); }

void FBmodule::dialogDidCancel(FacebookDialog&) { requestSNSCB(POST_SNS_FACEBOOK_CANCEL); }

void FBmodule::dialog_didFailWithError(FacebookDialog&, const social::FacebookError& error) {
  sendEvent(POST_SNS_FACEBOOK_FAIL, error.code, error.localizedDescription().c_str());
}

}  // namespace sns
