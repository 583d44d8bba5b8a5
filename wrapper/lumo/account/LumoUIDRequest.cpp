/*
 * Renders the body of each account request as ordered name and value lines passed to
 * renderDocument, after checking that the fields it needs are set. A missing required field or an
 * unreadable device record yields an empty string. typeStringFor maps a type code to its wire
 * name, which getRequestHeaderString hands to headerFor. The helpers send unset optional fields as
 * empty text, choose the login app id, format birthdays and find a temporary account for a sign-up
 * to take over.
 */
#include "wrapper/lumo/account/LumoUIDRequest.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/foundation/date_formatter.h"
#include "wrapper/lumo/account/LumoUIDDevice.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/digests.h"
#include "wrapper/utilities/plain_helpers.h"

namespace lumo {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Listed in code order starting at kUIDCheckRegister. typeStringFor indexes it by the code minus
// that first code, so a new type needs both this order and the range check kept in step.
constexpr const char* kWireTypes[] = {
    "join_check_info", "join",   "temp_join", "temp_username",      "modify_option_info",
    "login",           "sessionkey_login",    "logout",             "sessionkey_refresh", "userinfo",
};

// The value of a field that may be unset: an unset field is sent as an empty element.
std::string orEmpty(const Text& text) { return text.value_or(""); }

// The application id of a login: the field, or the main bundle's identifier when it is unset or
// empty.
std::string loginAppId(const Text& appId) {
  if (appId && !appId->empty()) return *appId;
  // With no bundle identifier either, the app id goes out empty.
  return utilities::bundleInfoString("CFBundleIdentifier").value_or("");
}

// "%04d-%02d-%02d" of the date's day in the Gregorian calendar and the device's time zone.
std::string birthdayText(const foundation::Date& date) {
  // A date the calendar cannot split falls back to a default-constructed CalendarFields, so the
  // request still renders.
  const auto day = foundation::calendarFields(date.seconds).value_or(foundation::CalendarFields{});
  // 48 bytes fits three full-range ints and two dashes, so the text is never cut short.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

// The unique id of the temporary account that a sign-up takes over: the stored one while the
// manager holds a temporary account that is not locked.
std::optional<std::string> temporaryAccountToTakeOver() {
  auto manager = LumoManager::shared();
  // No manager, no temporary account, or a locked one gives no tempuid line. A missing settings
  // store or stored id does the same.
  if (!manager || !manager->hasTempUser() || manager->isLockedTempUser()) return std::nullopt;
  auto store = utilities::ApplicationSetting::processStore();
  return store ? store->getAttribute(LumoManager::kTempUserUniqueIdKey) : std::nullopt;
}

}  // namespace

std::optional<std::string> LumoUIDRequest::typeStringFor(int32_t type) {
  // With the first code at 0x1000 as the header states, kUIDTempRegister (0x1002) gives index 2,
  // "temp_join".
  if (type < kUIDCheckRegister || type > kUIDCheckUserinfoWithUDID) return std::nullopt;
  return kWireTypes[type - kUIDCheckRegister];
}

std::optional<std::string> LumoUIDRequest::getRequestHeaderString() const {
  // Every account request asks for the header form that carries a request key.
  return headerFor(typeStringFor(type()), HeaderForm::WithRequestKey);
}

std::string LumoUIDRequestCheckRegister::getRequestString() const {
  if (!identifier()) return "";
  // An e-mail check sends checktype "email", any other sends "nickname", with the identifier as
  // the value.
  return renderDocument({{"checktype", isEmail() ? "email" : "nickname"}, {"value", *identifier()}});
}

std::string LumoUIDRequestRegister::getRequestString() const {
  // Age is the only optional field here; any other unset field empties the body.
  if (!email() || !password() || !nickname() || !gameCode() || !appid()) return "";
  // read can fail. A failed read empties the whole request rather than sending blank hardware ids.
  const auto device = LumoUIDDevice::read();
  if (!device) return "";
  Lines lines = {{"appid", *appid()},
                 {"gameindex", *gameCode()},
                 {"nickname", *nickname()},
                 {"email", *email()},
                 {"password", utilities::getMD5(std::string_view(*password()))},
                 {"age", orEmpty(age())},
                 {"udid", device->udid},
                 {"macaddr", device->macaddr},
                 {"platform", device->platform},
                 {"device", device->device}};
  // A sign-up from a temporary account that is not locked takes that account over.
  if (auto tempId = temporaryAccountToTakeOver()) lines.emplace_back("tempuid", *tempId);
  return renderDocument(lines);
}

std::string LumoUIDRequestTempRegister::getRequestString() const {
  // Country alone may be unset.
  if (!password() || !gameCode() || !appid()) return "";
  const auto device = LumoUIDDevice::read();
  if (!device) return "";
  return renderDocument({{"appid", *appid()},
                         {"gameindex", *gameCode()},
                         {"password", utilities::getMD5(std::string_view(*password()))},
                         {"country", orEmpty(country())},
                         {"udid", device->udid},
                         {"macaddr", device->macaddr},
                         {"platform", device->platform},
                         {"device", device->device}});
}

std::string LumoUIDRequestTempUsername::getRequestString() const {
  if (!appid()) return "";
  const auto device = LumoUIDDevice::read();
  if (!device) return "";
  // Only the app id and the two hardware ids are sent, with no password or game code.
  return renderDocument({{"appid", *appid()}, {"udid", device->udid}, {"macaddr", device->macaddr}});
}

std::string LumoUIDRequestModifyOptionInfo::getRequestString() const {
  // Only the phone number and public avatar may be unset. The birthday goes out as a four-digit
  // year with two-digit month and day.
  if (!appid() || !nickname() || !password() || !birthday() || !gender() || !country()) return "";
  return renderDocument({{"appid", *appid()},
                         {"nickname", *nickname()},
                         {"password", utilities::getMD5(std::string_view(*password()))},
                         {"birthday", birthdayText(*birthday())},
                         {"gender", *gender()},
                         {"phonenumber", orEmpty(phoneNumber())},
                         {"country", *country()},
                         {"pubavatar", orEmpty(publicAvatarUrl())}});
}

std::string LumoUIDRequestLogin::getRequestString() const {
  // Either password form is enough. When both are set, the stored digest is sent unchanged and the
  // typed password is not used.
  if (!identifier() || (!password() && !passwordDigest()) || !gameCode()) return "";
  const auto device = LumoUIDDevice::read();
  if (!device) return "";
  return renderDocument(
      {{"id", *identifier()},
       {"password", passwordDigest() ? *passwordDigest() : utilities::getMD5(std::string_view(*password()))},
       {"gameindex", *gameCode()},
       {"appid", loginAppId(appId())},
       {"udid", device->udid},
       {"macaddr", device->macaddr},
       {"platform", device->platform},
       {"device", device->device},
       {"customdata", orEmpty(customData())}});
}

std::string LumoUIDRequestLoginWithSessionKey::getRequestString() const {
  if (!gameCode() || !seqUserId() || !seqDeviceId() || !sessionKey()) return "";
  // describe returns a record that cannot be absent, so this request never fails for device
  // reasons, and it sends no udid or macaddr.
  const auto device = LumoUIDDevice::describe();
  return renderDocument({{"gameindex", *gameCode()},
                         {"uid", *seqUserId()},
                         {"did", *seqDeviceId()},
                         {"sessionkey", *sessionKey()},
                         {"appid", loginAppId(appId())},
                         {"platform", device.platform},
                         {"device", device.device},
                         {"customdata", orEmpty(customData())}});
}

std::string LumoUIDRequestSession::getRequestString() const {
  // Nothing is required here; each unset field is sent as an empty element.
  return renderDocument({{"gameindex", orEmpty(gameCode())},
                         {"uid", orEmpty(seqUserId())},
                         {"did", orEmpty(seqDeviceId())},
                         {"sessionkey", orEmpty(sessionKey())}});
}

std::string LumoUIDRequestCheckUserinfoWithUDID::getRequestString() const {
  // The device record is the only requirement; the request has no fields of its own.
  const auto device = LumoUIDDevice::read();
  if (!device) return "";
  return renderDocument({{"udid", device->udid}, {"macaddr", device->macaddr}});
}

}  // namespace lumo
