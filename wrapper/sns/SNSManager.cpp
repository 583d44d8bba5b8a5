/*
 * Routes each social-network call for a provider type to the Facebook or Twitter provider held in
 * one of two slots, after checking the type and, for login and posting, the pop-up flag. Providers
 * come from a process-wide factory table indexed by type. Initialising replaces the slot's earlier
 * provider, and every path that takes a provider out of a slot goes through release. Property
 * calls update the per-network stored records, which publishing reads back later. For Facebook the
 * post fields are turned into JSON texts that are cut to fit the record's fixed-size fields.
 */
#include "wrapper/sns/SNSManager.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/ui/window.h"
#include "wrapper/sns/FBmodule.h"
#include "wrapper/sns/SnsProvider.h"
#include "wrapper/sns/TWmodule.h"
#include "wrapper/sns/sns_text.h"

namespace sns {

namespace {

// The networks' providers are built in; a test may replace a factory.
std::array<SNSManager::ProviderFactory, 2>& factories() {
  // The array is indexed by provider type, so Facebook's factory sits at index 0 and Twitter's at
  // 1; it is built on first use and shared by every manager.
  static std::array<SNSManager::ProviderFactory, 2> all = {FBmodule::factory(), TWmodule::factory()};
  return all;
}

// Only these two types have a slot and a factory entry; each caller that indexes factories() first
// checks the type, here or through slot().
bool isKnownType(int32_t type) { return type == SNS_PROVIDER_FACEBOOK || type == SNS_PROVIDER_TWITTER; }

// Builds a text from a template of fields; while it is longer than `limit`, the fields in
// `trimOrder` are shortened (whole characters) one after the other.
template <size_t N, class Build>
std::string buildWithin(std::array<std::string, N> fields, const std::array<size_t, N>& trimOrder, size_t limit,
                        Build build, const char* what) {
  // built is the untrimmed size, kept only so the log can tell whether anything was cut.
  std::string text = build(fields);
  size_t built = text.size();
  // Fields give way in trimOrder: one field is shortened again and again until the text fits or
  // the field is empty, and only then is the next field touched.
  for (size_t i = 0; text.size() > limit && i < N; ++i) {
    std::string& field = fields[trimOrder[i]];
    while (text.size() > limit && !field.empty()) {
      // Every byte of a field gives at least one byte of the text, so this many go at least.
      size_t excess = text.size() - limit;
      // Example: limit 100, text 130 bytes, field 50 bytes: the excess is 30, so the field is cut
      // to 20 bytes; if escaping had doubled its bytes, the rebuilt text is still over and the
      // loop cuts again. A field shorter than the excess is cut to zero and the next field in
      // trimOrder is tried.
      field = snsCutUtf8(field, field.size() > excess ? field.size() - excess : 0);
      text = build(fields);
    }
  }
  if (text.size() != built)
    FLOG("sns: the Facebook %s text was %zu bytes, shortened to %zu to fit its field", what, built, text.size());
  return text;
}

}  // namespace

SnsFacebookTexts snsBuildFacebookTexts(const _SnsProperty& r) {
  // Field indices shared by this array, the lambda and the trim order: 0 name, 1 link, 2 caption,
  // 3 description, 4 image source, 5 image link, 6 more-info text, 7 more-info link.
  std::array<std::string, 8> post = {
      std::string(snsFieldText(r.fbName)),      std::string(snsFieldText(r.fbLink)),
      std::string(snsFieldText(r.fbCaption)),   std::string(snsFieldText(r.fbDescription)),
      std::string(snsFieldText(r.fbImageSrc)),  std::string(snsFieldText(r.fbImageLink)),
      std::string(snsFieldText(r.fbInfoText)),  std::string(snsFieldText(r.fbInfoLink)),
  };
  // Every field is JSON-escaped, so quotes or backslashes in the property texts cannot break the
  // object; escaping can make the text longer than the raw fields.
  auto attachment = [](const std::array<std::string, 8>& f) {
    return "{\"name\":\" " + foundation::json::escaped(f[0]) + "\", \"href\":\"" + foundation::json::escaped(f[1]) + "\", \"caption\":\"" +
           foundation::json::escaped(f[2]) + "\", \"description\":\"" + foundation::json::escaped(f[3]) +
           "\", \"media\":[{\"type\":\"image\",\"src\":\"" + foundation::json::escaped(f[4]) + "\",\"href\":\"" +
           foundation::json::escaped(f[5]) + "\"}],\"properties\":{\"More info\":{\"text\":\"" + foundation::json::escaped(f[6]) +
           "\",\"href\":\"" + foundation::json::escaped(f[7]) + "\"}}}";
  };
  std::array<std::string, 2> action = {std::string(snsFieldText(r.fbActionlinksText)),
                                       std::string(snsFieldText(r.fbActionlinksUrl))};
  auto actionLinks = [](const std::array<std::string, 2>& f) {
    return "[{\"text\": \"" + foundation::json::escaped(f[0]) + "\", \"href\":\"" + foundation::json::escaped(f[1]) + "\"}]";
  };
  SnsFacebookTexts texts;
  // The free texts give way first; the addresses last, as a cut address leads nowhere.
  texts.attachment = buildWithin<8>(post, {3, 0, 2, 6, 1, 4, 5, 7}, sizeof(r.snsMessage) - 1, attachment, "attachment");
  // For the action links the button text gives way before its address.
  texts.actionLinks = buildWithin<2>(action, {0, 1}, sizeof(r.snsTag) - 1, actionLinks, "action-links");
  return texts;
}

// The table is process-wide, so a change reaches every manager's next initialisation but not
// providers already made; an empty function makes later initialisations of that type answer
// SNS_RESULT_NOT_MADE.
void SNSManager::setProviderFactory(int32_t type, ProviderFactory factory) {
  if (!isKnownType(type)) return;
  factories()[size_t(type)] = std::move(factory);
}

SNSManager::SNSManager() = default;

// The constructor is private, so std::make_shared cannot reach it; the manager must still be owned
// by a shared_ptr because providers and the login screen take weak_from_this() of it.
std::shared_ptr<SNSManager> SNSManager::create() { return std::shared_ptr<SNSManager>(new SNSManager()); }

// Each slot goes through release, so a provider that outlives the manager has its manager pointer
// cleared first.
SNSManager::~SNSManager() {
  // A provider still set up when its manager goes (the game gives its manager up when it
  // uninitialises the first of its two providers) is torn down with it.
  release(fbModule_);
  release(twModule_);
}

void SNSManager::release(std::shared_ptr<SnsProvider>& slot) {
  // The slot is emptied before the teardown steps, so anything they trigger already finds the type
  // not set up; gone keeps the provider alive until the function returns.
  std::shared_ptr<SnsProvider> gone = std::move(slot);
  slot = nullptr;
  if (!gone) return;
  // Only the Twitter view is ever put into the window; taking any out is harmless.
  if (gone->isViewLoaded()) gone->view()->removeFromSuperview();
  // Clears the provider's raw manager pointer, as a provider held elsewhere may outlive this
  // manager.
  gone->detachFromManager();
}

std::shared_ptr<SnsProvider>* SNSManager::slot(int32_t type) {
  if (type == SNS_PROVIDER_FACEBOOK) return &fbModule_;
  if (type == SNS_PROVIDER_TWITTER) return &twModule_;
  return nullptr;
}

std::shared_ptr<SnsProvider> SNSManager::provider(int32_t type, const char* operation) {
  auto* s = slot(type);
  if (!s) return nullptr;
  // An unknown type gives null without a log line; only a known type with an empty slot is logged.
  if (!*s) FLOG("sns: %s: provider %d is not set up on this manager", operation, type);
  return *s;
}

void SNSManager::setFBmoduleViewController(std::shared_ptr<SnsProvider> module) {
  // Without this check, storing the provider already in the slot would release it (view taken out,
  // manager pointer cleared) and then keep it detached.
  if (module == fbModule_) return;
  release(fbModule_);
  fbModule_ = std::move(module);
}

void SNSManager::setTWmoduleViewController(std::shared_ptr<SnsProvider> module) {
  if (module == twModule_) return;
  release(twModule_);
  twModule_ = std::move(module);
}

int32_t SNSManager::SNSInitialize_callback_apiKey_apiSecret_name(int32_t type, SnsEventCallback callback,
                                                                  const char* apiKey, const char* apiSecret,
                                                                  const char* name) {
  auto* s = slot(type);
  // An unknown type is not an error here: nothing is made and the answer is SNS_RESULT_OK.
  if (!s) return SNS_RESULT_OK;
  const ProviderFactory& factory = factories()[size_t(type)];
  // The factory gets this manager; the provider keeps a raw pointer to it until release detaches
  // it.
  std::shared_ptr<SnsProvider> made = factory ? factory(*this) : nullptr;
  // The new provider takes the place of an earlier one, which is torn down with what it had pending.
  release(*s);
  *s = made;
  // The slot was already cleared and set to made, so when the factory makes nothing the earlier
  // provider is gone and the slot stays empty.
  if (!made) {
    FLOG("sns: provider %d cannot be made: no provider is available for this network", type);
    return SNS_RESULT_NOT_MADE;
  }
  // Null key, secret or name arrive as empty strings. A provider whose engine does not start keeps
  // its slot but never gets the callback, so its events are not delivered.
  if (!made->initEngine(apiKey ? apiKey : "", apiSecret ? apiSecret : "", name ? name : "")) {
    FLOG("sns: provider %d did not start its engine", type);
    return SNS_RESULT_NOT_MADE;
  }
  // The placeholder view stays out of sight; loading it lets Facebook resume a stored login.
  const auto& view = made->view();
  view->setFrame(ui::Rect(0, 0, -100, -100));
  view->setHidden(true);
  // The callback is set last, so nothing the provider reports while starting reaches the caller.
  made->set_snsCB(callback);
  return SNS_RESULT_OK;
}

int32_t SNSManager::SNSLogin(int32_t type) {
  // Unknown types and missing providers both answer SNS_RESULT_OK; login reports failure only
  // through the Facebook dialog check below.
  if (!isKnownType(type)) return SNS_RESULT_OK;
  auto p = provider(type, "login");
  if (!p) return SNS_RESULT_OK;
  std::shared_ptr<ui::View> view = p->view();
  // The placeholder is parked off screen first; only the Twitter view is put into the root view,
  // and that happens even when the pop-up flag or an existing login ends the call early. TWmodule
  // takes it out again once its login screen is dismissed.
  view->setCenter(ui::Point(-100, -100));
  if (type == SNS_PROVIDER_TWITTER) ui::Window::shared().rootView()->addSubview(view);
  if (isSNSPopup_) {
    FLOG("sns: login %d: a provider dialog is on screen, nothing shown", type);
    return SNS_RESULT_OK;
  }
  // Already connected: no dialog and no event, still SNS_RESULT_OK.
  if (p->isConnected()) return SNS_RESULT_OK;
  int32_t shown = p->showLogin();
  // Only Facebook's result is checked; when no Twitter login screen can be made (engine missing or
  // already authorised) the answer is still OK.
  if (type == SNS_PROVIDER_FACEBOOK && shown != SNS_RESULT_OK) {
    FLOG("sns: login %d: the login dialog cannot be made", type);
    return SNS_RESULT_NOT_MADE;
  }
  view->setHidden(true);
  return SNS_RESULT_OK;
}

int32_t SNSManager::SNSIsConnected(int32_t type) {
  auto p = provider(type, "is connected");
  return p && p->isConnected() ? 1 : 0;
}

void SNSManager::SNSUninitialize(int32_t type) {
  if (auto* s = slot(type)) release(*s);
}

void SNSManager::SNSLogout(int32_t type) {
  if (auto p = provider(type, "logout")) p->logout();
}

void SNSManager::SNSSetProperty_setType_param(int32_t type, int32_t setType, const _SnsProperty& param) {
  auto* s = slot(type);
  // A set type inside this range but not handled by the switch changes nothing.
  if (!s || setType < SNS_SET_ALL || setType > SNS_SET_BUTTONS) {
    FLOG("sns: set property %d for provider %d ignored", setType, type);
    return;
  }
  // The stored record is updated even when no provider is set up, so properties set before
  // initialisation are used later by publishing and by the Twitter login layout.
  _SnsProperty& stored = type == SNS_PROVIDER_FACEBOOK ? fbProperty_ : twProperty_;
  std::shared_ptr<SnsProvider> module = *s;
  auto setHidden = [&] {
    stored.hidden = param.hidden;
    // Hidden is the only property that acts on the provider at once; the others are only stored.
    if (module) module->view()->setHidden(param.hidden != 0);
  };
  auto setTexts = [&] {
    // For Facebook the texts come from the fb post fields, not from param.snsMessage: snsMessage
    // receives the attachment JSON and snsTag the action-links JSON. For Twitter only snsMessage
    // is copied, and the stored snsTag keeps what it held.
    if (type == SNS_PROVIDER_FACEBOOK) {
      SnsFacebookTexts texts = snsBuildFacebookTexts(param);
      snsCopyField(stored.snsMessage, texts.attachment);
      snsCopyField(stored.snsTag, texts.actionLinks);
    } else {
      snsCopyField(stored.snsMessage, snsFieldText(param.snsMessage));
    }
  };
  auto setButtons = [&] {
    stored.ButtonX = param.ButtonX;
    stored.ButtonY = param.ButtonY;
  };
  switch (setType) {
    // All applies hidden, orientation, buttons, then texts; no step depends on another.
    case SNS_SET_ALL:
      setHidden();
      stored.orientation = param.orientation;
      setButtons();
      setTexts();
      break;
    case SNS_SET_HIDDEN:
      setHidden();
      break;
    case SNS_SET_ORIENTATION:
      stored.orientation = param.orientation;
      break;
    case SNS_SET_TEXTS:
      setTexts();
      break;
    case SNS_SET_BUTTONS:
      setButtons();
      break;
  }
}

int32_t SNSManager::SNSRequestFriendList(int32_t type, int32_t kind) {
  if (!isKnownType(type)) return SNS_RESULT_REFUSED;
  auto p = provider(type, "friend list");
  if (!p) return SNS_RESULT_OK;
  // Twitter ignores kind and always asks for the followers. An unknown type is refused, but a
  // known type with no provider answers SNS_RESULT_OK.
  if (type == SNS_PROVIDER_TWITTER) return p->showFriends();
  if (kind == SNS_FRIENDS_ALL) return p->showFriends();
  // showAppUsers answers SNS_RESULT_REFUSED unless the provider overrides it.
  if (kind == SNS_FRIENDS_APP_USERS) return p->showAppUsers();
  FLOG("sns: friend list kind %d is not known", kind);
  return SNS_RESULT_REFUSED;
}

int32_t SNSManager::SNSGetNumOfFriends(int32_t type) {
  auto p = provider(type, "number of friends");
  return p ? p->numOfFriends() : 0;
}

void SNSManager::SNSGetFriend(int32_t type, int32_t index, SnsFriendInfo& info) {
  // Every type other than Twitter reads the Facebook slot here, unknown types included; with no
  // provider the shared empty list is passed.
  const std::shared_ptr<SnsProvider>& p = type == SNS_PROVIDER_TWITTER ? twModule_ : fbModule_;
  static const std::vector<std::shared_ptr<Friend>> none;
  snsFillFriendInfo(info, p ? p->Friends() : none, index);
}

int32_t SNSManager::SNSRequestUserInfo(int32_t type) {
  if (!isKnownType(type)) return SNS_RESULT_REFUSED;
  auto p = provider(type, "user info");
  return p ? p->showUser() : SNS_RESULT_OK;
}

int32_t SNSManager::SNSPublishFeed(int32_t type) {
  if (!isKnownType(type)) return SNS_RESULT_REFUSED;
  // The pop-up check comes before the provider lookup, so an open dialog refuses the call even for
  // a type with no provider.
  if (isSNSPopup_) {
    FLOG("sns: publish %d refused: a provider dialog is on screen", type);
    return SNS_RESULT_REFUSED;
  }
  auto p = provider(type, "publish");
  if (!p) return SNS_RESULT_OK;
  const _SnsProperty& stored = type == SNS_PROVIDER_FACEBOOK ? fbProperty_ : twProperty_;
  // The stored fixed-size fields are copied into strings so the provider gets zero-terminated
  // texts: for Facebook the JSON built by SNSSetProperty_setType_param, for Twitter the stored
  // message and tag.
  std::string message(snsFieldText(stored.snsMessage)), tags(snsFieldText(stored.snsTag));
  return p->publishFeed(0, message.c_str(), tags.c_str());
}

int32_t SNSManager::SNSPublishFeedToFriend(int32_t type, int64_t friendId) {
  // Only Facebook can post to a friend; friendId goes to publishFeed as the target.
  if (type != SNS_PROVIDER_FACEBOOK) return SNS_RESULT_REFUSED;
  if (isSNSPopup_) {
    FLOG("sns: publish to a friend refused: a provider dialog is on screen");
    return SNS_RESULT_REFUSED;
  }
  auto p = provider(type, "publish to a friend");
  if (!p) return SNS_RESULT_OK;
  std::string message(snsFieldText(fbProperty_.snsMessage)), tags(snsFieldText(fbProperty_.snsTag));
  return p->publishFeed(friendId, message.c_str(), tags.c_str());
}

int32_t SNSManager::SNSLikeFanPage(int32_t type, const char* title, const char* imgURL) {
  if (type != SNS_PROVIDER_FACEBOOK) return SNS_RESULT_OK;
  // The provider's answer is dropped, so this always gives SNS_RESULT_OK; a null title or image
  // address goes as an empty string.
  if (auto p = provider(type, "like fan page")) p->SNSLikeFanPage_title_imgURL(type, title ? title : "", imgURL ? imgURL : "");
  return SNS_RESULT_OK;
}

}  // namespace sns
