/*
 * Parses account replies. registerUIDReplyTypes ties each wire type to a response maker and one
 * shared UIDReplies handler, which the reply parser calls at element starts and ends. The handler
 * casts the parser's current response to the class of its type code and stores element text in it.
 * Sign-up errors are built at the error element's start and filed at its end into the list opened
 * by the errors element. A result message containing '|' clears the message for sign-ups and
 * device checks, and posts the logout notice for logouts.
 */
#include "wrapper/lumo/account/LumoUIDResponse.h"

#include <strings.h>

#include <cstring>

#include "platform/foundation/notifications.h"
#include "wrapper/lumo/core/LumoReplyParser.h"

namespace lumo {
namespace {

using E = LumoElement;

// Case-insensitive prefix test. A text shorter than the prefix is false before any characters are
// compared.
bool beginsIgnoringCase(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// Builds a fresh error entry, used when one peer error must be reported under both fields.
std::shared_ptr<LumoUIDErrorInfo> errorInfo(const char* locate, int32_t code, std::string message) {
  auto info = std::make_shared<LumoUIDErrorInfo>();
  info->setErrorLocate(std::string(locate));
  info->setErrorCode(code);
  info->setErrorMessage(std::move(message));
  return info;
}

// The account replies' own elements: the account fields, the sign-up errors, and what the result
// message means for a sign-up, a device check and a logout.
class UIDReplies : public LumoReplyFamily {
 public:
  void didStartElement(LumoReplyParser& parser, LumoElement element,
                       const foundation::XMLAttributes& attributes) override {
    // Only sign-up replies act at element starts; every other type is handled at element end.
    if (parser.response()->type() != kUIDRegister) return;
    auto& r = static_cast<LumoUIDResponseRegister&>(*parser.response());
    if (element == E::kErrors) {
      // A new errors element replaces any earlier list, dropping the entries it held.
      r.setRegisterErrors(std::make_shared<LumoUIDResponseRegister::ErrorList>());
    } else if (element == E::kError) {
      auto info = std::make_shared<LumoUIDErrorInfo>();
      // A missing code attribute passes empty text to integerValue.
      info->setErrorCode(LumoReplyParser::integerValue(LumoReplyParser::attribute(attributes, "code").value_or("")));
      // The entry waits in uidError until the element's end supplies its text; it is not in the
      // list yet.
      r.setUidError(info);
      // Text collection starts here so the error's text is ready at its end.
      parser.startText();
    }
  }

  void didEndElement(LumoReplyParser& parser, LumoElement element) override {
    LumoResponse& response = *parser.response();
    const std::string& text = parser.text();
    switch (response.type()) {
      case kUIDRegister:
        if (element == E::kError) endError(static_cast<LumoUIDResponseRegister&>(response), text);
        // A result message containing '|', such as "CODE|text", leaves the response message empty.
        // One without '|' is kept.
        if (element == E::kResultmsg && text.find('|') != std::string::npos) response.setMessage(std::string());
        break;
      case kUIDCheckUserinfoWithUDID: {
        auto& r = static_cast<LumoUIDResponseCheckUserinfoWithUDID&>(response);
        if (element == E::kEmail) r.setEmail(text);
        if (element == E::kNickname) r.setNickname(text);
        if (element == E::kResultmsg && text.find('|') != std::string::npos) response.setMessage(std::string());
        break;
      }
      case kUIDLogout:
        // Whether or not the logout succeeded, once the peer has answered it properly.
        if (element == E::kResultmsg && text.find('|') != std::string::npos)
          foundation::NotificationCenter::defaultCenter().post("LogOut_Finish");
        break;
      case kUIDTempRegister: {
        auto& r = static_cast<LumoUIDResponseTempRegister&>(response);
        if (element == E::kUid) r.setUid(text);
        if (element == E::kNickname) r.setNickname(text);
        break;
      }
      case kUIDTempUsername:
        if (element == E::kTempid) static_cast<LumoUIDResponseTempUsername&>(response).setTempid(text);
        break;
      case kUIDRefreshSessionKey:
        if (element == E::kSessionkey) static_cast<LumoUIDResponseRefreshSessionKey&>(response).setSessionKey(text);
        break;
      case kUIDLogin:
      // Both login types share one field set; only the session key is treated differently between
      // them.
      case kUIDLoginWithSessionKey: endLoginField(static_cast<LumoUIDResponseLogin&>(response), element, text); break;
      default: break;
    }
  }

 private:
  static void endError(LumoUIDResponseRegister& r, const std::string& text) {
    // With no entry opened at the error's start, the text is ignored.
    auto info = r.uidError();
    if (!info) return;
    const size_t bar = text.find('|');
    if (bar == std::string::npos) return;  // not an error the peer names: dropped
    auto& list = r.registerErrors();
    if (!list) return;  // no `errors` list was opened to hold it
    // Prefixes are tried in order. The first match gives the entry its field and the text after
    // the first '|', so "email_dup|Taken" gives EMAIL_DUP and "Taken".
    for (const char* locate : {"EMAIL_DUP", "NICKNAME_DUP"}) {
      if (beginsIgnoringCase(text, locate)) {
        info->setErrorLocate(std::string(locate));
        info->setErrorMessage(text.substr(bar + 1));
        list->push_back(info);
        return;
      }
    }
    // Naming neither field: both are reported, with the whole text.
    list->push_back(errorInfo("NICKNAME_DUP", info->errorCode(), text));
    list->push_back(errorInfo("EMAIL_DUP", info->errorCode(), text));
  }

  static void endLoginField(LumoUIDResponseLogin& r, LumoElement element, const std::string& text) {
    switch (element) {
      case E::kSessionkey:
        // After a session-key login the key is kept only when the result (read before it) is 100.
        if (r.type() == kUIDLoginWithSessionKey && r.code() != 100) r.setSessionKey(std::nullopt);
        else r.setSessionKey(text);
        break;
      case E::kUid: r.setSeqUserId(text); break;
      case E::kDid: r.setSeqDeviceId(text); break;
      case E::kEmail: r.setEmail(text); break;
      case E::kNickname: r.setNickname(text); break;
      case E::kPhonenumber: r.setPhoneNumber(text); break;
      case E::kCountry: r.setCountry(text); break;
      // Cash, market and custom data are stored on the response even though the logged-in user
      // does not take them.
      case E::kCash: r.setCash(text); break;
      case E::kBirthday: r.setBirthday(text); break;
      case E::kAuth: r.setAuth(text); break;
      case E::kGender: r.setGender(text); break;
      case E::kBloodtype: r.setBloodtype(text); break;
      case E::kMarket: r.setMarket(text); break;
      case E::kCustomdata: r.setCustomData(text); break;
      case E::kPubavatar: r.setPubAvatarUrl(text); break;
      case E::kPrivavatar: r.setPrivAvatarUrl(text); break;
      case E::kComment: r.setComment(text); break;
      default: break;
    }
  }
};

}  // namespace

void registerUIDReplyTypes() {
  using P = LumoReplyParser;
  // One handler serves all ten types. It has no fields of its own, so nothing carries over between
  // replies through it.
  auto family = std::make_shared<UIDReplies>();
  // These wire names match the request table, so each reply builds the response class of the
  // request type with the same name.
  P::registerReplyType("join_check_info", P::makerOf<LumoUIDResponseCheckRegister>(), family);
  P::registerReplyType("join", P::makerOf<LumoUIDResponseRegister>(), family);
  P::registerReplyType("temp_join", P::makerOf<LumoUIDResponseTempRegister>(), family);
  P::registerReplyType("temp_username", P::makerOf<LumoUIDResponseTempUsername>(), family);
  P::registerReplyType("modify_option_info", P::makerOf<LumoUIDResponseModifyOptionInfo>(), family);
  P::registerReplyType("login", P::makerOf<LumoUIDResponseLogin>(), family);
  P::registerReplyType("sessionkey_login", P::makerOf<LumoUIDResponseLoginWithSessionKey>(), family);
  P::registerReplyType("logout", P::makerOf<LumoUIDResponseLogout>(), family);
  P::registerReplyType("sessionkey_refresh", P::makerOf<LumoUIDResponseRefreshSessionKey>(), family);
  P::registerReplyType("userinfo", P::makerOf<LumoUIDResponseCheckUserinfoWithUDID>(), family);
}

}  // namespace lumo
