#pragma once
// Loopback stand-ins for the social networks, shared by the social-network module's tests and the
// friend-search screens' tests:
//
//   testing_support::LoopbackFacebook facebook;      // REST calls and dialog pages
//   facebook.pointSettingsHere();                     // merged into the current settings
//   facebook.rest.reply(testing_support::jsonReply("[{\"uid\":77,\"name\":\"Me\"}]"));
//
//   testing_support::LoopbackTwitter twitter;        // OAuth steps and PIN pages answered
//   twitter.pointSettingsHere();
//   twitter.server.route("/1.1/followers/list.json", jsonReply(LoopbackTwitter::kFollowers));
//
// Header only: the programs that include it link the social layers themselves.
#include <cstdint>
#include <map>
#include <string>

#include "platform/device/credential_store.h"
#include "platform/foundation/settings.h"
#include "platform/social/facebook_session.h"
#include "support/loopback_server.h"

namespace testing_support {

inline ScriptedReply jsonReply(const std::string& body, int status = 200) {
  return ScriptedReply::text(body, status, "application/json");
}

// The decoded parameters of a form body ("a=1&b=%20").
inline std::map<std::string, std::string> formOf(const std::string& body) {
  auto decode = [](const std::string& s) {
    std::string v;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '%' && i + 2 < s.size()) {
        v += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        v += s[i];
      }
    }
    return v;
  };
  std::map<std::string, std::string> out;
  size_t pos = 0;
  while (pos < body.size()) {
    size_t amp = body.find('&', pos);
    std::string pair = body.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    size_t eq = pair.find('=');
    out[decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : decode(pair.substr(eq + 1));
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return out;
}

// Replaces the named settings, keeping the others.
inline void mergeSettings(const foundation::Dictionary& values) {
  foundation::Dictionary all = foundation::Settings::shared().all();
  for (const auto& [key, value] : values) all[key] = value;
  foundation::Settings::overrideForTests(all);
}

// Facebook: REST calls ("restserver.php") on one server, the dialogs' pages on another.
class LoopbackFacebook {
 public:
  LoopbackFacebook() {
    pages.route("/connect/login.php", ScriptedReply::text("<html><title>Log in</title>form</html>", 200, "text/html"));
    pages.route("/connect/prompt_feed.php", ScriptedReply::text("<html><title>Post</title>feed</html>", 200, "text/html"));
  }
  // The Facebook client's addresses (fan pages included) point here.
  void pointSettingsHere() const {
    foundation::Dictionary settings;
    settings["FacebookAPIBaseURL"] = rest.url("/");
    settings["FacebookDialogBaseURL"] = pages.url("/connect/");
    settings["FacebookSDKURL"] = "https://127.0.0.1/en_US/all.js";
    settings["FacebookFanPageURLKR"] = "https://127.0.0.1/kr";
    settings["FacebookFanPageIDKR"] = int64_t(111);
    settings["FacebookFanPageURLJP"] = "https://127.0.0.1/jp";
    settings["FacebookFanPageIDJP"] = int64_t(222);
    settings["FacebookFanPageURL"] = "https://127.0.0.1/other";
    settings["FacebookFanPageID"] = int64_t(333);
    mergeSettings(settings);
  }
  // A login stored for the module name, resumed by the next provider made for it (which then
  // reads the user's name: answer it with nameReply()).
  static void storeSession(int64_t uid, const std::string& moduleName, const std::string& appKey = "appkey",
                           const std::string& appSecret = "appsecret") {
    social::FacebookSession::sessionForApplication_secret_delegate_name(appKey, appSecret, nullptr, moduleName)
        ->begin(uid, "sessionkey", "sessionsecret", std::nullopt);
  }
  // The reply to the name query that follows a login.
  static ScriptedReply nameReply(int64_t uid, const std::string& name = "Me") {
    return jsonReply("[{\"uid\":" + std::to_string(uid) + ",\"name\":\"" + name + "\"}]");
  }

  // Answers the REST calls by what they ask: the user's name after a login (for `uid`) and the
  // friend list (`friendRows`, a JSON array); anything else gets an empty list.
  void answerQueries(int64_t uid, const std::string& friendRows) {
    rest.handle("/restserver.php", [uid, friendRows](const RecordedRequest& request) {
      const std::string query = formOf(request.body)["query"];
      if (query.find("uid2 from friend") != std::string::npos) return jsonReply(friendRows);
      if (query.rfind("select uid,name from user where uid ==", 0) == 0) return nameReply(uid);
      return jsonReply("[]");
    });
  }

  LoopbackServer rest, pages;
};

// Twitter: the OAuth steps, the authorisation page with its PIN, and the REST calls a test routes.
class LoopbackTwitter {
 public:
  static constexpr const char* kAccessReply =
      "oauth_token=acc-token&oauth_token_secret=acc-secret&user_id=42&screen_name=me";
  static constexpr const char* kFollowers =
      "{\"users\":[{\"id\":9007199254740993,\"name\":\"Ann\",\"profile_image_url\":\"http://pic/ann\","
      "\"screen_name\":\"ann\"},{\"id\":7,\"name\":null,\"screen_name\":\"nobody\"}],\"next_cursor\":0}";

  LoopbackTwitter() {
    server.route("/oauth/request_token",
                 ScriptedReply::text("oauth_token=req-token&oauth_token_secret=req-secret&oauth_callback_confirmed=true"));
    server.route("/oauth/authorize",
                 ScriptedReply::text("<html><title>Authorize</title><a href=\"/oauth/pin\">Authorize app</a> 2026</html>",
                                     200, "text/html"));
    server.route("/oauth/pin",
                 ScriptedReply::text("<html><title>Done</title><p>Your PIN:</p><code>1234567</code></html>", 200,
                                     "text/html"));
    server.route("/oauth/access_token", ScriptedReply::text(kAccessReply));
  }
  void pointSettingsHere() const { mergeSettings({{"TwitterAPIBaseURL", foundation::Value(server.url("/"))}}); }
  // An access token stored for the module name (as a finished PIN login leaves it).
  static bool storeLogin(const std::string& moduleName) {
    return device::CredentialStore::set("sns", "authData" + moduleName, kAccessReply);
  }

  LoopbackServer server;
};

}  // namespace testing_support
