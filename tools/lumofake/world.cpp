/*
 * Keeps an in-memory world of accounts, friendships, games, avatar categories, backups and
 * uploaded data, and answers the service's request types and page addresses from it. install
 * registers handlers that all call back into this World: typed requests go through handle, which
 * answers the types needing no session first and checks uid, sessionkey and did before the rest,
 * while path handlers serve the catalogue and description pages, the news, the store redirect and
 * the pictures. The base URL given to the constructor goes into every address the replies hand
 * out, and pictureSide and pictureGrain are read each time a picture is served. The handlers hold
 * this, so the World must outlive the Service's use of them.
 */
#include "tools/lumofake/world.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/foundation/text.h"
#include "tools/lumofake/pictures.h"

namespace lumofake {
namespace {

// Casts to unsigned char first, because std::tolower on a negative char value is undefined.
std::string lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Lowercase hex of the MD5 digest, two characters a byte, so 32 characters; stored password
// digests and the hashes checked on backups and avatars are all in this form.
std::string md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// Standard Base64 with the line breaks the client puts in; nullopt when it does not decode.
std::optional<std::string> decodeBase64(const std::string& text) {
  // Line breaks are dropped first, because EVP_DecodeBlock takes only whole four-character groups
  // of Base64 characters.
  std::string compact;
  for (char c : text)
    if (c != '\r' && c != '\n') compact += c;
  // An empty text, or one whose length is not a multiple of four once breaks are gone, is refused
  // before decoding.
  if (compact.empty() || compact.size() % 4 != 0) return std::nullopt;
  std::string out(compact.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(compact.data()), int(compact.size()));
  if (n < 0) return std::nullopt;
  size_t padding = 0;
  if (compact.back() == '=') ++padding;
  if (compact.size() > 1 && compact[compact.size() - 2] == '=') ++padding;
  // EVP_DecodeBlock counts padding as zero bytes, three bytes to every group, so "QQ==" decodes to
  // 3 bytes, and its two '=' take 2 away, leaving 1.
  out.resize(size_t(n) - padding);
  return out;
}

// The text a form value written with HTML entities stands for, as the service stores it: the five
// named entities and numeric references; anything else stays as it was sent.
std::string htmlDecoded(const std::string& value) {
  // At each '&' the named entities are tried first, and only when none matches is a numeric
  // reference read up to the next ';'.
  static const struct {
    const char* entity;
    char c;
  } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < value.size();) {
    if (value[i] != '&') {
      out += value[i++];
      continue;
    }
    bool done = false;
    for (const auto& n : named) {
      if (value.compare(i, std::strlen(n.entity), n.entity) == 0) {
        out += n.c;
        i += std::strlen(n.entity);
        done = true;
        break;
      }
    }
    const size_t end = value.find(';', i);
    // i + 2 < end needs at least one character between "&#" and ';', and the hex form "&#x41;"
    // reads its digits from after the x.
    if (!done && end != std::string::npos && i + 2 < end && value[i + 1] == '#') {
      const bool hex = value[i + 2] == 'x' || value[i + 2] == 'X';
      const std::string digits = value.substr(i + (hex ? 3 : 2), end - i - (hex ? 3 : 2));
      char* stop = nullptr;
      const unsigned long code = digits.empty() ? 0 : std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // strtoul must use up every digit, and code 0, the surrogates D800 to DFFF and anything from
      // 110000 up are left as they were written.
      if (stop && *stop == '\0' && code > 0 && code < 0x110000 && !(code >= 0xD800 && code < 0xE000)) {
        // Encodes the code point as UTF-8 by its range: "&#233;" gives C3 A9, and "&#x20AC;" gives
        // E2 82 AC.
        if (code < 0x80) {
          out += char(code);
        } else if (code < 0x800) {
          out += char(0xC0 | (code >> 6));
          out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
          out += char(0xE0 | (code >> 12));
          out += char(0x80 | ((code >> 6) & 0x3F));
          out += char(0x80 | (code & 0x3F));
        } else {
          out += char(0xF0 | (code >> 18));
          out += char(0x80 | ((code >> 12) & 0x3F));
          out += char(0x80 | ((code >> 6) & 0x3F));
          out += char(0x80 | (code & 0x3F));
        }
        i = end + 1;
        done = true;
      }
    }
    // An '&' that starts nothing recognised is copied as it is and the scan goes on after it, so
    // "a & b" comes out unchanged.
    if (!done) out += value[i++];
  }
  return out;
}

// text escapes element content; attr adds kEscapeQuotes for values written inside double quotes.
std::string text(const std::string& value) { return foundation::markupEscaped(value); }
std::string attr(const std::string& value) { return foundation::markupEscaped(value, foundation::kEscapeQuotes); }

// A reply document built element by element.
class Doc {
 public:
  // Every reply shares this envelope: the request type echoed as an attribute, a numeric result
  // and a result message. The root element stays open until reply() closes it, so elements can be
  // added up to then.
  Doc(const std::string& type, int result, const std::string& resultMessage) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvanelumo type=\"" + attr(type) +
           "\" ver=\"1.0.0\" lang=\"eng\">\n<result>" + std::to_string(result) + "</result>\n<resultmsg>" +
           text(resultMessage) + "</resultmsg>\n";
  }
  Doc& el(const std::string& name, const std::string& value) { return el(name, {}, value); }
  // Element and attribute names are written unescaped, so they must be plain names; only the
  // values are escaped.
  Doc& el(const std::string& name, const Fields& attributes, const std::string& value) {
    out_ += "<" + name;
    for (const auto& [k, v] : attributes) out_ += " " + k + "=\"" + attr(v) + "\"";
    out_ += ">" + text(value) + "</" + name + ">\n";
    return *this;
  }
  Doc& open(const std::string& name, const Fields& attributes = {}) {
    out_ += "<" + name;
    for (const auto& [k, v] : attributes) out_ += " " + k + "=\"" + attr(v) + "\"";
    out_ += ">\n";
    return *this;
  }
  Doc& close(const std::string& name) {
    out_ += "</" + name + ">\n";
    return *this;
  }
  // reply() leaves out_ as it is, so the same Doc could give its document again.
  Reply reply() const { return Reply::document(out_ + "</orvanelumo>\n"); }

 private:
  std::string out_;
};

// Success is result 100 with "OK|" before the message; a refusal carries its own code with
// "FAIL|".
Reply ok(const std::string& type, const std::string& message = "") { return Doc(type, 100, "OK|" + message).reply(); }
Reply refuse(const std::string& type, int code, const std::string& message) {
  return Doc(type, code, "FAIL|" + message).reply();
}

// A missing field reads as the empty string, so absent and empty look the same to handle.
std::string field(const Request& r, const char* name) { return r.field(name).value_or(""); }

// strtol reads the leading digits, so "12abc" gives 12; text with no digits at all gives the
// fallback.
int number(const std::string& text, int fallback) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() ? fallback : int(v);
}

bool contains(const std::vector<std::string>& list, const std::string& uid) {
  return std::find(list.begin(), list.end(), uid) != list.end();
}

void erase(std::vector<std::string>& list, const std::string& uid) {
  list.erase(std::remove(list.begin(), list.end(), uid), list.end());
}

}  // namespace

// The three news addresses that portal_rss and lumo_news hand out are built from the base URL,
// under which the path handlers serve them.
World::World(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
  feedUrl = baseUrl_ + "/news/feed.rss";
  newsImageUrl = baseUrl_ + "/news/banner.png";
  newsLinkUrl = baseUrl_ + "/news/index.html";
}

// Uids are consecutive numbers written as text, and each call moves nextUid_ on by one.
std::string World::nextUid() { return std::to_string(nextUid_++); }

Account& World::addAccount(const std::string& nickname, const std::string& email, const std::string& password) {
  Account a;
  a.uid = nextUid();
  // The did is taken from the counter after the uid was drawn: if the new uid is "7", nextUid_ is
  // now 8 and the did is "500008".
  a.did = std::to_string(500000 + nextUid_);
  a.nickname = nickname;
  a.email = email;
  // The password field of login and of the other password checks is compared, as sent, with this
  // stored digest.
  a.passwordDigest = md5Hex(password);
  a.pubavatar = baseUrl_ + "/avatars/public/default_s.png";
  // The account is copied into accounts_, and the returned reference points at the stored copy, so
  // changes made through it are kept.
  return accounts_[a.uid] = a;
}

// Nothing is added when roadUid names no account.
void World::addRoadCircle(const std::string& roadUid, const std::string& gameCode) {
  if (!findUid(roadUid)) return;
  const struct {
    const char* nickname;
    bool playsTheGame;
    const char* comment;
  } people[] = {{"Bongo", true, "Two sticks, one groove"}, {"Conga", true, ""}, {"Tabla", false, "Tuning up"},
                {"Cajon", true, "Sit down and play"}, {"Djembe", false, ""}};
  // The five people cover each relation the friend screens show: the first three become friends,
  // Cajon has asked the road account, and the road account has asked Djembe.
  std::vector<std::string> uids;
  for (const auto& p : people) {
    std::string lower = p.nickname;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    Account& a = addAccount(p.nickname, lower + "@road.test", lower + "-fake");
    a.comment = p.comment;
    a.privavatar = baseUrl_ + "/avatars/private/" + a.uid + "_s.jpg";
    a.pubavatar = baseUrl_ + "/avatars/public/" + lower + "_s.png";
    if (p.playsTheGame) a.games.push_back(gameCode);
    uids.push_back(a.uid);
  }
  // befriend also queues a friend_add update on both sides, so the road account's next update
  // reply lists these three.
  for (size_t i = 0; i < 3; ++i) befriend(roadUid, uids[i]);
  findUid(uids[3])->requestsSent.insert(roadUid);
  findUid(roadUid)->requestsSent.insert(uids[4]);
}

// Nothing happens when no account has RoadAccount::kEmail as its nickname or email.
void World::furnishRoadAccount() {
  Account* road = findLogin(RoadAccount::kEmail);
  if (!road) return;
  road->comment = "Drums all night, every night.";
  road->privavatar = baseUrl_ + "/avatars/private/road_s.png";
  road->games = {"1024", "77"};
}

Account* World::findUid(const std::string& uid) {
  auto it = accounts_.find(uid);
  return it == accounts_.end() ? nullptr : &it->second;
}

void World::addRoadSearchAccounts() {
  // Four names that each hold "bob" in a different letter case, so that one name search matches
  // them all.
  for (const char* name : {"bob", "Bobby", "bobby.k", "BOBBY_DRUMS"}) {
    auto& a = addAccount(name, lowered(name) + "@road.test", "road-search");
    a.comment = std::string("Hi, I am ") + name;
  }
}

// Empty input matches nothing, so accounts with an empty email or nickname cannot be found by it;
// otherwise the first account in accounts_ order with that nickname or email is returned.
Account* World::findLogin(const std::string& nicknameOrEmail) {
  for (auto& [uid, a] : accounts_)
    if (!nicknameOrEmail.empty() && (a.nickname == nicknameOrEmail || a.email == nicknameOrEmail)) return &a;
  return nullptr;
}

void World::linkSocialAccount(const std::string& network, const std::string& id, const std::string& uid) {
  // A later link for the same network and id replaces the earlier uid, and an empty network or id
  // is ignored.
  if (!network.empty() && !id.empty()) socialAccounts_[{network, id}] = uid;
}

Account* World::findSocial(const std::string& network, const std::string& key) {
  if (key.empty()) return nullptr;
  if (auto it = socialAccounts_.find({network, key}); it != socialAccounts_.end()) return findUid(it->second);
  if (network != "google") return nullptr;
  auto contactKey = [](std::string address) {
    const size_t at = address.find('@');
    if (at == std::string::npos) return address;
    std::string local = address.substr(0, at);
    std::erase(local, '.');
    return local + address.substr(at);
  };
  for (auto& [uid, a] : accounts_)
    if (!a.email.empty() && contactKey(a.email) == key) return &a;
  return nullptr;
}

// Unknown uids and befriending oneself are ignored. A new friend goes to the front of each list,
// so friend_profile and friend_list show it first; pending requests both ways are dropped, and
// both sides get a friend_add update even when they were already friends.
void World::befriend(const std::string& uidA, const std::string& uidB) {
  Account* a = findUid(uidA);
  Account* b = findUid(uidB);
  if (!a || !b || a == b) return;
  if (!contains(a->friends, uidB)) a->friends.insert(a->friends.begin(), uidB);
  if (!contains(b->friends, uidA)) b->friends.insert(b->friends.begin(), uidA);
  a->requestsSent.erase(uidB);
  b->requestsSent.erase(uidA);
  a->updates.emplace_back("friend_add", uidB);
  b->updates.emplace_back("friend_add", uidA);
}

void World::addGame(Game game) {
  // Empty addresses are filled in from the base URL and the code: game "77" gets
  // <base>/games/77/icon.png, <base>/games/77 and <base>/games/description?code=77.
  if (game.iconUrl.empty()) game.iconUrl = baseUrl_ + "/games/" + game.code + "/icon.png";
  if (game.linkUrl.empty()) game.linkUrl = baseUrl_ + "/games/" + game.code;
  if (game.descriptionUrl.empty()) game.descriptionUrl = baseUrl_ + "/games/description?code=" + game.code;
  games_.push_back(std::move(game));
}

// The maker's catalogue: one link a game to its description page, and a link to the store
// through the maker's mobile redirect, which the service opens in the browser. A catalogue asked
// without the maker's page frame ("nolayout=true") links to description pages without it too.
Reply World::catalogue(const Request& request) const {
  const auto query = request.target.find('?');
  const std::string parameters = query == std::string::npos ? "" : request.target.substr(query + 1);
  // The parameters are wrapped in '&' so that the first and the last one match too, while a longer
  // name such as "xnolayout=true" does not: "a=1&nolayout=true" becomes "&a=1&nolayout=true&".
  const bool noLayout = ("&" + parameters + "&").find("&nolayout=true&") != std::string::npos;
  std::string html = "<html><head><title>More Games</title></head><body><h1>More Games</h1><ul>";
  for (const auto& g : games_) {
    std::string page = g.descriptionUrl;
    // The flag is added with '?' or '&', depending on whether the address has a query yet; the
    // default description addresses already have one, so they get "&nolayout=true".
    if (noLayout) page += (page.find('?') == std::string::npos ? "?" : "&") + std::string("nolayout=true");
    html += "<li><a href=\"" + attr(page) + "\">" + text(g.name) + "</a> " + text(g.publisher) + "</li>";
  }
  // The store link always names code 1024, whatever games are listed.
  html += "</ul><p><a href=\"" + attr(baseUrl_ + "/r?c=1024") + "\">Get it on the store</a></p>";
  html += "</body></html>";
  return Reply::content(html, "text/html; charset=UTF-8");
}

// A game's description page, by the code in its address.
Reply World::description(const Request& request) const {
  // "code=" is looked for anywhere in the target and read up to the next '&', so
  // "/games/description?code=77&nolayout=true" gives "77"; no match, or an unknown code, gives
  // 404.
  const auto at = request.target.find("code=");
  std::string code = at == std::string::npos ? "" : request.target.substr(at + 5);
  code = code.substr(0, code.find('&'));
  for (const auto& g : games_)
    if (g.code == code)
      return Reply::content("<html><head><title>" + text(g.name) + "</title></head><body><h1>" + text(g.name) +
                                "</h1><p>" + text(g.publisher) + "</p><p><a href=\"" + attr(baseUrl_ + "/link/moregames/") +
                                "\">More Games</a></p></body></html>",
                            "text/html; charset=UTF-8");
  return Reply::content("not found", "text/plain", 404);
}

void World::addAvatarCategory(AvatarCategory category) { avatarCategories_.push_back(std::move(category)); }

namespace {
// A 32 x 32 blue square: the picture of every default avatar.
constexpr unsigned char kAvatarPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfc, 0x18, 0xed, 0xa3, 0x00, 0x00, 0x00,
    0x2a, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xcd, 0x41, 0x09, 0x00, 0x00, 0x08, 0x04, 0xb0, 0xcb, 0x63,
    0x67, 0x7b, 0x19, 0xc7, 0x14, 0x3e, 0x84, 0xc1, 0xfe, 0x4b, 0xf5, 0x9c, 0x8a, 0x40, 0x20, 0x10, 0x08, 0x04,
    0x02, 0x81, 0x40, 0x20, 0xf8, 0x12, 0x2c, 0x61, 0xc1, 0x7c, 0x5b, 0x1b, 0xfa, 0x19, 0xbc, 0x00, 0x00, 0x00,
    0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
constexpr const char* kDefaultAvatarPath = "/avatars/general/";
constexpr const char* kPrivateAvatarPath = "/avatars/private/";
// The data id under which an account's last uploaded private avatar is kept with its uploads.
constexpr const char* kUploadedAvatarId = "#private-avatar";

// Eleven names: "default", then man_10 to man_50 and woman_10 to woman_50 in steps of ten. install
// serves a picture at each name, and addDefaultAvatars lists them under "General".
std::vector<std::string> defaultAvatarNames() {
  std::vector<std::string> names{"default"};
  for (const char* gender : {"man", "woman"})
    for (int decade = 10; decade <= 50; decade += 10)
      names.push_back(std::string(gender) + "_" + std::to_string(decade));
  return names;
}
}  // namespace

void World::addDefaultAvatars() {
  AvatarCategory general{"General", {}};
  for (const auto& name : defaultAvatarNames())
    general.avatars.push_back({name, baseUrl_ + kDefaultAvatarPath + name + ".png"});
  addAvatarCategory(std::move(general));
}

void World::install(Service& service) {
  // Each type listed here is sent to handle, which picks its branch by r.type.
  for (const char* type :
       {"join_check_info", "join", "temp_join", "temp_username", "modify_option_info", "login", "sessionkey_login",
        "logout", "sessionkey_refresh", "userinfo", "account_info", "public_avatar_modify", "private_avatar_modify",
        "account_info_modify", "featured_info", "featured_info_game_list", "public_avatar_list", "friend_request",
        "friend_request_action", "friend_request_invite", "friend_request_list", "friend_search",
        "friend_register_account", "friend_profile", "friend_list", "game_friend_list", "upload_data",
        "download_data", "user_game_list", "game_list", "portal_rss", "lumo_news", "update", "status_change",
        "dc_backup_check", "dc_backup", "dc_backup_confirm", "dc_restore", "dc_restore_confirm", "apns_token_register"})
    service.setHandler(type, [this](Service&, const Request& r) { return handle(r); });
  service.setPathHandler("/link/moregames/", [this](Service&, const Request& r) { return catalogue(r); });
  service.setPathHandler("/games/description", [this](Service&, const Request& r) { return description(r); });
  for (const auto& name : defaultAvatarNames())
    service.setPathHandler(kDefaultAvatarPath + name + ".png", [this](Service&, const Request&) {
      // With pictureSide set, squarePicture's usual side of 0 gives way to pictureSide, so the
      // built-in 32 x 32 picture is served only when pictureSide is 0.
      if (pictureSide > 0) return Reply::content(squarePicture(0, 0x1C1CC8), "image/png");
      return Reply::content(std::string(reinterpret_cast<const char*>(kAvatarPicture), sizeof kAvatarPicture),
                            "image/png");
    });
  // What the replies point at: the news banner, the feed and its page, every avatar and game icon.
  service.setPathHandler("/news/banner.png", [this](Service&, const Request&) {
    if (pictureSide > 0) return Reply::content(squarePicture(0, 0x8A1C1C), "image/png");
    // The banner keeps its 320 x 88 shape unless pictureSide asks for a square.
    return Reply::content(pngPicture(320, 88, 0x8A1C1C, pictureGrain), "image/png");
  });
  service.setPathHandler("/news/feed.rss", [this](Service&, const Request&) {
    return Reply::content(newsFeed("Orvane News", newsItems, baseUrl_ + "/news"), "application/rss+xml");
  });
  // The member site's terms page, whatever language and height the query asks for.
  service.setPathHandler("/viewterms.ovn", [](Service&, const Request&) {
    return Reply::content(
        "<html><head><title>Terms</title></head><body><h1>Terms &amp; Conditions</h1>"
        "<p>Play fair, keep your password to yourself and be kind to other drummers.</p>"
        "<h1>Privacy Policy</h1><p>Your name, avatar and comment are shown to other players.</p></body></html>",
        "text/html; charset=UTF-8");
  });
  service.setPathHandler("/news/index.html", [](Service&, const Request&) {
    return Reply::content("<html><head><title>Lumo News</title></head><body><p>The service's news.</p></body></html>",
                          "text/html");
  });
  // A news item of the feed ("/news/<n>").
  service.setPathPrefixHandler("/news/", [this](Service&, const Request& r) {
    // The rest of the path must be one to five digits naming an item from 1 to newsItems; the
    // length limit keeps std::stoi within int range, and "/news/0" or "/news/x" give 404.
    const std::string n = r.path.substr(std::strlen("/news/"));
    const bool number =
        !n.empty() && n.size() < 6 && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!number || std::stoi(n) < 1 || std::stoi(n) > newsItems)
      return Reply::content("not found", "text/plain", 404);
    return Reply::content("<html><head><title>News " + n + "</title></head><body><h1>News " + n +
                              "</h1><p>The news of day " + n + ".</p></body></html>",
                          "text/html; charset=UTF-8");
  });
  // The maker's mobile redirect to a game's store page ("/r?c=<game code>"), which the service's
  // pages open in the browser and load as well.
  service.setPathHandler("/r", [this](Service&, const Request& r) {
    // As in description, the code is read after the first "c=" in the target, up to the next '&'.
    const auto at = r.target.find("c=");
    std::string code = at == std::string::npos ? "" : r.target.substr(at + 2);
    code = code.substr(0, code.find('&'));
    for (const auto& g : games_)
      if (g.code == code)
        return Reply::content("<html><head><title>" + text(g.name) + " on the store</title></head><body><h1>" +
                                  text(g.name) + "</h1><p>" + text(g.publisher) + "</p></body></html>",
                              "text/html; charset=UTF-8");
    return Reply::content("not found", "text/plain", 404);
  });
  service.setPathPrefixHandler("/avatars/", [this](Service&, const Request& r) {
    if (auto uploaded = uploadedAvatar(r.path)) {
      // Stored bytes carry no type, so the PNG signature decides between image/png and image/jpeg.
      const bool png = uploaded->rfind("\x89PNG", 0) == 0;
      return Reply::content(*uploaded, png ? "image/png" : "image/jpeg");
    }
    // A colour of its own for each address, so that avatars are told apart.
    const uint32_t colour = uint32_t(std::hash<std::string>{}(r.path)) & 0x7F7F7F;
    // Masking with 7F7F7F and then setting 202020 keeps each channel between 0x20 and 0x7F, and
    // the same path gives the same colour within one run.
    return Reply::content(squarePicture(50, colour | 0x202020), "image/png");
  });
  service.setPathPrefixHandler("/games/", [this](Service&, const Request& r) {
    // Only addresses ending in "/icon.png" (nine characters) get a picture; any other path under
    // /games/ is 404.
    if (r.path.size() < 9 || r.path.compare(r.path.size() - 9, 9, "/icon.png") != 0)
      return Reply::content("not found", "text/plain", 404);
    return Reply::content(squarePicture(40, 0x1C5A8A), "image/png");
  });
}

std::optional<std::string> World::uploadedAvatar(const std::string& path) {
  // Only addresses under /avatars/private/ are served, and the text up to the first '_' must be a
  // uid: "/avatars/private/7_3_s.jpg" looks for account "7".
  if (path.rfind(kPrivateAvatarPath, 0) != 0) return std::nullopt;
  const std::string rest = path.substr(std::strlen(kPrivateAvatarPath));
  Account* owner = findUid(rest.substr(0, rest.find('_')));
  // The address itself, or its thumbnail's, which the client asks for with "_t50." for "_s.".
  auto gives = [&](const std::string& address) {
    std::string thumbnail = address;
    // rfind takes the last "_s.", so the address <base>/avatars/private/7_3_s.jpg also answers a
    // request for <base>/avatars/private/7_3_t50.jpg.
    if (const size_t at = thumbnail.rfind("_s."); at != std::string::npos) thumbnail.replace(at, 3, "_t50.");
    return baseUrl_ + path == address || baseUrl_ + path == thumbnail;
  };
  // The path must be one of the owner's two current addresses, so after a new upload the earlier
  // address serves nothing; the picture given is the last one stored, decoded from Base64 on each
  // request.
  if (!owner || (!gives(owner->privavatar) && !gives(owner->pubavatar))) return std::nullopt;
  auto it = stored_.find({owner->uid, kUploadedAvatarId});
  if (it == stored_.end()) return std::nullopt;
  return decodeBase64(it->second);
}

std::string World::squarePicture(int usual, uint32_t rgb) const {
  // Pictures up to 256 pixels a side are drawn for every request; larger ones are drawn once for
  // each side and colour and are then kept for the rest of the process.
  const int side = pictureSide > 0 ? pictureSide : usual;
  if (side <= 256) return pngPicture(side, side, rgb, pictureGrain);
  // requests are answered on several threads at once
  static std::mutex mutex;
  static std::map<std::pair<int, uint32_t>, std::string> made;
  std::lock_guard<std::mutex> hold(mutex);
  // operator[] adds an empty string the first time a key is seen, and the empty() test then fills
  // it; the copy returned is taken while the lock is still held.
  auto& bytes = made[{side, rgb}];
  if (bytes.empty()) bytes = pngPicture(side, side, rgb, pictureGrain);
  return bytes;
}

Reply World::handle(const Request& r) {
  const std::string& type = r.type;
  // ---- account family
  if (type == "join_check_info") {
    const std::string value = field(r, "value");
    // checktype "email" checks emails and any other value checks nicknames; temporary accounts
    // never count as taking a name.
    const bool byEmail = field(r, "checktype") == "email";
    for (const auto& [uid, a] : accounts_)
      if (!a.temporary && (byEmail ? a.email : a.nickname) == value) return refuse(type, 200, "taken");
    return ok(type, "free");
  }
  if (type == "join") {
    const std::string email = field(r, "email"), nickname = field(r, "nickname");
    bool emailTaken = false, nicknameTaken = false;
    for (const auto& [uid, a] : accounts_) {
      if (a.temporary) continue;
      emailTaken = emailTaken || a.email == email;
      nicknameTaken = nicknameTaken || a.nickname == nickname;
    }
    // Both clashes can be reported in one reply, under result 300 with error codes 301 and 302.
    if (emailTaken || nicknameTaken) {
      Doc doc(type, 300, "FAIL|taken");
      doc.open("errors");
      if (emailTaken) doc.el("error", {{"code", "301"}}, "EMAIL_DUP|That address is taken");
      if (nicknameTaken) doc.el("error", {{"code", "302"}}, "NICKNAME_DUP|That name is taken");
      doc.close("errors");
      return doc.reply();
    }
    Account* a = nullptr;
    // A tempuid naming a temporary account upgrades that account in place, keeping its uid and
    // did; otherwise a new account is made, and the digest addAccount computed for it is
    // overwritten below.
    if (auto temp = r.field("tempuid"); temp && findUid(*temp) && findUid(*temp)->temporary) a = findUid(*temp);
    if (!a) a = &addAccount(nickname, email, "");
    a->temporary = false;
    a->nickname = nickname;
    a->email = email;
    // The password field is stored as the digest, as it was sent.
    a->passwordDigest = field(r, "password");
    a->udid = field(r, "udid");
    return ok(type, "welcome");
  }
  if (type == "temp_join") {
    Account& a = addAccount("", "", "");
    // A guest's nickname is "guest" plus its uid, so uid "12" becomes "guest12".
    a.nickname = "guest" + a.uid;
    a.temporary = true;
    a.passwordDigest = field(r, "password");
    a.country = field(r, "country");
    a.udid = field(r, "udid");
    return Doc(type, 100, "OK|").el("uid", a.uid).el("nickname", a.nickname).reply();
  }
  // Reports the nickname the next temp_join would get, "guest" plus nextUid_, without reserving
  // it: an account made in between takes that number.
  if (type == "temp_username") return Doc(type, 100, "OK|").el("tempid", "guest" + std::to_string(nextUid_)).reply();
  if (type == "modify_option_info") {
    // Checked by nickname or email together with the password instead of by session, since this
    // branch comes before the session check.
    Account* a = findLogin(field(r, "nickname"));
    if (!a || a->passwordDigest != field(r, "password")) return refuse(type, 201, "wrong account or password");
    a->birthday = field(r, "birthday");
    a->gender = field(r, "gender");
    a->phonenumber = field(r, "phonenumber");
    a->country = field(r, "country");
    // An empty pubavatar leaves the current one in place, while the other four fields are
    // overwritten whether empty or not.
    if (!field(r, "pubavatar").empty()) a->pubavatar = field(r, "pubavatar");
    return ok(type, "saved");
  }
  if (type == "login" || type == "sessionkey_login") {
    Account* a = nullptr;
    if (type == "login") {
      a = findLogin(field(r, "id"));
      if (a && a->passwordDigest != field(r, "password")) a = nullptr;
    } else {
      // sessionkey_login needs the uid, the did and the current session key to match; an account
      // that never logged in, or has logged out, has an empty key and is refused.
      a = findUid(field(r, "uid"));
      if (a && (a->did != field(r, "did") || a->sessionKey.empty() || a->sessionKey != field(r, "sessionkey")))
        a = nullptr;
    }
    if (!a) return refuse(type, 201, "wrong account or password");
    // Each password login issues a new key "sk<n>-<uid>", which ends any earlier session of that
    // account; sessionkey_login keeps the key it was given.
    if (type == "login") a->sessionKey = "sk" + std::to_string(nextKey_++) + "-" + a->uid;
    if (!field(r, "udid").empty()) a->udid = field(r, "udid");
    a->online = true;
    Doc doc(type, 100, "OK|welcome");
    doc.el("sessionkey", a->sessionKey).el("uid", a->uid).el("did", a->did).el("email", a->email);
    doc.el("nickname", a->nickname).el("phonenumber", a->phonenumber).el("country", a->country);
    doc.el("cash", a->cash).el("birthday", a->birthday).el("auth", a->auth).el("gender", a->gender);
    doc.el("bloodtype", a->bloodtype).el("market", "none").el("customdata", field(r, "customdata"));
    doc.el("pubavatar", a->pubavatar).el("privavatar", a->privavatar).el("comment", a->comment);
    return doc.reply();
  }
  if (type == "userinfo") {
    // The first non-temporary account whose recorded udid equals the request's is reported;
    // accounts with no recorded udid never match.
    for (const auto& [uid, a] : accounts_)
      if (!a.temporary && !a.udid.empty() && a.udid == field(r, "udid"))
        return Doc(type, 100, "OK|").el("email", a.email).el("nickname", a.nickname).reply();
    return refuse(type, 204, "no account on this device");
  }

  // ---- push registration: the device, the game and the token
  if (type == "apns_token_register") {
    if (field(r, "apnstoken").empty()) return refuse(type, 200, "no token");
    // Each registration is appended, repeats included.
    pushTokens_.emplace_back(field(r, "udid"), field(r, "gameindex"), field(r, "apnstoken"));
    return ok(type, "registered");
  }
  // ---- backups: by game and user id; the protocol carries no session
  if (type.rfind("dc_", 0) == 0) {
    // Backups are kept by game, uid and data id together; an empty data id is a key like any
    // other.
    const std::string game = field(r, "gameindex"), uid = field(r, "uid"), dataId = field(r, "dataid");
    if (game.empty() || uid.empty()) return refuse(type, 200, "no game or user");
    if (type == "dc_backup_check") {
      Doc doc(type, 100, "OK|");
      std::vector<std::pair<std::string, const Backup*>> list;
      // The list follows backups_ order, filtered down to this game and user.
      for (const auto& [key, b] : backups_)
        if (std::get<0>(key) == game && std::get<1>(key) == uid) list.emplace_back(std::get<2>(key), &b);
      doc.open("gamedata", {{"count", std::to_string(list.size())}});
      for (const auto& [id, b] : list) doc.open("data", {{"id", id}}).el("date", b->date).close("data");
      doc.close("gamedata");
      return doc.reply();
    }
    if (type == "dc_backup") {
      auto bytes = decodeBase64(field(r, "data"));
      // The hash is checked against the decoded bytes, but the Base64 text is what is kept and
      // what restore gives back.
      if (!bytes || md5Hex(*bytes) != field(r, "datahash")) return refuse(type, 310, "the data is damaged");
      auto key = std::make_tuple(game, uid, dataId);
      // An existing copy is replaced only when overwrite is exactly "YES".
      if (backups_.count(key) && field(r, "overwrite") != "YES") return refuse(type, 320, "a copy exists");
      backups_[key] = Backup{field(r, "data"), field(r, "datahash")};
      return Doc(type, 100, "OK|stored").el("dataid", dataId).reply();
    }
    // The types left here (dc_restore and the two confirms) need a copy stored under the same data
    // id.
    auto it = backups_.find(std::make_tuple(game, uid, dataId));
    if (it == backups_.end()) return refuse(type, 330, "no such copy");
    if (type == "dc_restore")
      return Doc(type, 100, "OK|").el("dataid", dataId).el("data", it->second.data).el("datahash", it->second.dataHash).reply();
    // dc_backup_confirm and dc_restore_confirm both do nothing beyond setting the confirmed flag.
    it->second.confirmed = true;
    return Doc(type, 100, "OK|confirmed").el("dataid", dataId).reply();
  }

  // The catalogue, the public avatars and the news need no session.
  auto gameElements = [&](Doc& doc, const Game& g) {
    doc.open("game", {{"gameindex", g.code}}).el("gamename", g.name).el("iconimageurl", g.iconUrl);
    doc.el("linkurl", g.linkUrl).el("descriptionurl", g.descriptionUrl).el("paid", g.paid);
    doc.el("allgame", g.allGame).el("publisher", g.publisher).close("game");
  };
  // featured_info puts three empty lists before the games; both types list every game in the order
  // it was added.
  if (type == "featured_info" || type == "featured_info_game_list") {
    Doc doc(type, 100, "OK|");
    if (type == "featured_info") doc.el("largelist", "").el("smalllist", "").el("gamelist", "");
    doc.open("games");
    for (const auto& g : games_) gameElements(doc, g);
    doc.close("games");
    return doc.reply();
  }
  if (type == "public_avatar_list") {
    Doc doc(type, 100, "OK|");
    doc.open("categories");
    for (const auto& c : avatarCategories_) {
      doc.open("category", {{"name", c.name}});
      for (const auto& [name, url] : c.avatars)
        doc.el("pubavatar", {{"name", name}}, url);
      doc.close("category");
    }
    doc.close("categories");
    return doc.reply();
  }
  if (type == "portal_rss") return Doc(type, 100, "OK|").el("feedurl", feedUrl).reply();
  if (type == "lumo_news") return Doc(type, 100, "OK|").el("newsimageurl", newsImageUrl).el("linkurl", newsLinkUrl).reply();

  // Everything else needs a session: the identity elements must name a logged-in account.
  Account* me = findUid(field(r, "uid"));
  // The uid must name an account whose non-empty session key and did both match the request;
  // anything else gets 401, including types this function has no branch for.
  if (!me || me->sessionKey.empty() || me->sessionKey != field(r, "sessionkey") || me->did != field(r, "did"))
    return refuse(type, 401, "not logged in");

  if (type == "logout") {
    // Clearing the key makes every later session request and sessionkey_login for this account
    // fail until the next password login.
    me->sessionKey.clear();
    me->online = false;
    return ok(type, "bye");
  }
  if (type == "sessionkey_refresh") {
    me->sessionKey = "sk" + std::to_string(nextKey_++) + "-" + me->uid;
    return Doc(type, 100, "OK|").el("sessionkey", me->sessionKey).reply();
  }

  // ---- main family
  auto userElements = [&](Doc& doc, const Account& a) {
    doc.el("nickname", a.nickname).el("country", a.country);
    doc.el("pubavatar", a.pubavatar).el("privavatar", a.privavatar).el("comment", a.comment);
  };
  // The checks run in this order, so a friend who also has a pending request still reads "added";
  // "request" means this account asked, "requested" means the other one did.
  auto statusOf = [&](const Account& other) -> std::string {
    if (other.uid == me->uid) return "me";
    if (contains(me->friends, other.uid)) return "added";
    if (me->requestsSent.count(other.uid)) return "request";
    if (other.requestsSent.count(me->uid)) return "requested";
    return "none";
  };
  // Turns offset and count into a half-open range. Negative offsets become 0, a missing or
  // non-numeric count is 20, and a count of 0 or less means all: with 5 items, offset 3 and count
  // 20, the range is 3 to 5.
  auto page = [&](size_t total, size_t& first, size_t& last) {
    first = std::min(total, size_t(std::max(0, number(field(r, "offset"), 0))));
    const int count = number(field(r, "count"), 20);
    last = count <= 0 ? total : std::min(total, first + size_t(count));
  };

  if (type == "account_info") {
    Doc doc(type, 100, "OK|");
    doc.el("uid", me->uid).el("email", me->email).el("nickname", me->nickname).el("phonenumber", me->phonenumber);
    doc.el("country", me->country).el("cash", me->cash).el("birthday", me->birthday).el("auth", me->auth);
    doc.el("gender", me->gender).el("bloodtype", me->bloodtype).el("comment", me->comment);
    return doc.reply();
  }
  if (type == "public_avatar_modify") {
    me->pubavatar = field(r, "pubavatar");
    return Doc(type, 100, "OK|").el("pubavatar", me->pubavatar).el("privavatar", me->privavatar).reply();
  }
  if (type == "private_avatar_modify") {
    // The avatar field is Base64, and its hash is taken on the decoded bytes.
    auto payload = decodeBase64(field(r, "avatar"));
    if (!payload || md5Hex(*payload) != field(r, "avatarhash")) return refuse(type, 310, "the picture is damaged");
    const std::string kind = field(r, "avatartype");
    // With avatartype "url" the decoded payload is itself the address. Any other type keeps the
    // picture and makes a new address from nextKey_, such as <base>/avatars/private/7_3_s.jpg,
    // which uploadedAvatar then serves.
    if (kind == "url") {
      me->privavatar = *payload;
    } else {
      me->privavatar = baseUrl_ + kPrivateAvatarPath + me->uid + "_" + std::to_string(nextKey_++) + "_s.jpg";
      // Kept with the other uploads, one picture an account: its address serves it back.
      stored_[{me->uid, kUploadedAvatarId}] = field(r, "avatar");
    }
    // "public" also points the public avatar at the new private address.
    if (kind == "public") me->pubavatar = me->privavatar;
    return Doc(type, 100, "OK|").el("avatartype", kind).el("privavatar", me->privavatar).reply();
  }
  if (type == "account_info_modify") {
    const std::string kind = field(r, "modifytype"), v1 = field(r, "modifyvalue1"), v2 = field(r, "modifyvalue2");
    // Changing the email (1) or the password (2) needs modifyvalue2 to equal the stored digest;
    // for type 2, modifyvalue1 is the new digest and modifyvalue2 the old one.
    if ((kind == "1" || kind == "2") && v2 != me->passwordDigest) return refuse(type, 201, "wrong password");
    if (kind == "1") me->email = v1;
    else if (kind == "2") me->passwordDigest = v1;
    else if (kind == "4") me->birthday = v1;
    else if (kind == "5") me->country = v1;
    else if (kind == "7") me->phonenumber = v1;
    else if (kind == "8") me->comment = htmlDecoded(v1);  // the client sends the comment HTML-escaped
    else if (kind == "9") me->auth = v1;
    else if (kind == "10") me->gender = v1;
    else return refuse(type, 320, "unknown modification");
    return ok(type, "changed");
  }
  if (type == "game_list" || type == "user_game_list") {
    std::vector<const Game*> list;
    // user_game_list with an unknown opponentuid falls back to listing every game, as game_list
    // does, and names no opponent.
    Account* owner = type == "user_game_list" ? findUid(field(r, "opponentuid")) : nullptr;
    for (const auto& g : games_)
      if (!owner || contains(owner->games, g.code)) list.push_back(&g);
    Doc doc(type, 100, "OK|");
    if (owner) doc.el("opponentuid", owner->uid);
    doc.open("games", {{"count", std::to_string(list.size())}});
    for (const Game* g : list) gameElements(doc, *g);
    doc.close("games");
    return doc.reply();
  }
  // friend_request acts as the "request" action, while friend_request_action reads its action from
  // the field.
  if (type == "friend_request" || type == "friend_request_action") {
    Account* other = findUid(field(r, "opponentuid"));
    if (!other || other == me) return refuse(type, 330, "no such user");
    const std::string action = type == "friend_request" ? "request" : field(r, "action");
    bool nowFriends = false;
    if (action == "request") {
      // A request to someone who has already asked makes the pair friends at once, and a request
      // to a friend changes nothing. Otherwise it is recorded once, since requestsSent is a set,
      // but the other side gets a friend_request update on every call.
      if (other->requestsSent.count(me->uid)) {
        befriend(me->uid, other->uid);
        nowFriends = true;
      } else if (!contains(me->friends, other->uid)) {
        me->requestsSent.insert(other->uid);
        other->updates.emplace_back("friend_request", me->uid);
      }
    } else if (action == "accept") {
      // Accepting needs the other account's pending request, while deny and cancel succeed even
      // when there is nothing to drop.
      if (!other->requestsSent.count(me->uid)) return refuse(type, 331, "no such request");
      befriend(me->uid, other->uid);
      nowFriends = true;
    } else if (action == "deny") {
      other->requestsSent.erase(me->uid);
    } else if (action == "cancel") {
      me->requestsSent.erase(other->uid);
    } else if (action == "remove") {
      erase(me->friends, other->uid);
      erase(other->friends, me->uid);
      other->updates.emplace_back("friend_remove", me->uid);
    } else {
      return refuse(type, 332, "unknown action");
    }
    Doc doc(type, 100, "OK|done");
    doc.el("opponentuid", other->uid);
    if (type == "friend_request_action") doc.el("action", action);
    // The friend's profile is returned only by a request or an accept that made the pair friends.
    if (nowFriends) {
      doc.open("friend", {{"uid", other->uid}});
      userElements(doc, *other);
      doc.el("friendtype", "other_friends").close("friend");
    }
    return doc.reply();
  }
  if (type == "friend_register_account") {
    // Links this account to the network and account key, which later social friend_search keywords
    // find; empty values are ignored.
    linkSocialAccount(field(r, "requestfrom"), field(r, "account"), me->uid);
    return ok(type, "sent");
  }
  if (type == "friend_request_invite") return ok(type, "sent");
  if (type == "friend_request_list") {
    Doc doc(type, 100, "OK|");
    doc.open("friendrequests");
    for (auto& [uid, a] : accounts_) {
      // When both accounts have asked each other, the pair is listed once, as "request".
      const bool sent = me->requestsSent.count(uid) != 0, received = a.requestsSent.count(me->uid) != 0;
      if (!sent && !received) continue;
      doc.open("friendrequest", {{"uid", uid}});
      userElements(doc, a);
      doc.el("status", sent ? "request" : "requested").close("friendrequest");
    }
    doc.close("friendrequests");
    return doc.reply();
  }
  if (type == "friend_search") {
    Doc doc(type, 100, "OK|");
    doc.el("requestfrom", field(r, "requestfrom"));
    doc.open("registeredusers");
    // A keyword may list several addresses, names or social-network keys joined by commas or "|";
    // the social-network searches find the accounts linked to their keys.
    const std::string from = field(r, "requestfrom");
    const bool social = from == "facebook" || from == "twitter" || from == "google";
    // The trailing comma ends the last keyword, and '|' counts as a comma, so "a|b" yields "a" and
    // "b". Empty keywords find nothing, because findLogin and findSocial refuse empty keys.
    std::string keywords = field(r, "keyword") + ",";
    std::replace(keywords.begin(), keywords.end(), '|', ',');
    auto found = [&](const std::string& keyword, const Account& a) {
      doc.open("registereduser", {{"keyword", keyword}}).el("uid", a.uid);
      userElements(doc, a);
      doc.el("friendtype", "other_friends").el("status", statusOf(a)).close("registereduser");
    };
    for (size_t start = 0, comma; (comma = keywords.find(',', start)) != std::string::npos; start = comma + 1) {
      const std::string keyword = keywords.substr(start, comma - start);
      // The service search finds every account whose name holds a name keyword, letter case
      // ignored, each under its own name.
      if (from == "lumosearch" && !keyword.empty() && keyword.find('@') == std::string::npos) {
        for (auto& [uid, a] : accounts_)
          if (!a.temporary && lowered(a.nickname).find(lowered(keyword)) != std::string::npos) found(a.nickname, a);
        continue;
      }
      // Keywords with '@', and every keyword of the other searches, need an exact nickname or
      // email or a social link; temporary accounts are skipped.
      Account* a = social ? findSocial(from, keyword) : findLogin(keyword);
      if (!a || a->temporary) continue;
      found(keyword, *a);
    }
    doc.close("registeredusers");
    return doc.reply();
  }
  if (type == "friend_profile") {
    Account* other = findUid(field(r, "opponentuid"));
    if (!other) return refuse(type, 330, "no such user");
    Doc doc(type, 100, "OK|");
    doc.el("opponentuid", other->uid).el("nickname", other->nickname).el("country", other->country);
    doc.el("gender", other->gender).el("bloodtype", other->bloodtype).el("pubavatar", other->pubavatar);
    doc.el("privavatar", other->privavatar).el("comment", other->comment);
    doc.el("friendtype", "other_friends").el("status", statusOf(*other));
    // friendscount and gamescount cap the lists (0 when missing), while the count attributes give
    // the full totals; friends come newest first, as befriend stores them.
    const size_t friendsShown = std::min(other->friends.size(), size_t(std::max(0, number(field(r, "friendscount"), 0))));
    doc.open("friends", {{"count", std::to_string(other->friends.size())}});
    for (size_t i = 0; i < friendsShown; ++i)
      if (Account* f = findUid(other->friends[i])) {
        doc.open("friend", {{"uid", f->uid}});
        userElements(doc, *f);
        doc.close("friend");
      }
    doc.close("friends");
    doc.open("games", {{"count", std::to_string(other->games.size())}});
    size_t shown = 0;
    for (const auto& g : games_)
      if (contains(other->games, g.code) && shown++ < size_t(std::max(0, number(field(r, "gamescount"), 0))))
        gameElements(doc, g);
    doc.close("games");
    return doc.reply();
  }
  if (type == "friend_list" || type == "game_friend_list") {
    Account* owner = type == "friend_list" ? findUid(field(r, "opponentuid")) : me;
    if (!owner) return refuse(type, 330, "no such user");
    // friend_list reads gameindex as a number, so "077" matches code "77" and a missing one
    // becomes "0"; game_friend_list takes gameitem as it is.
    const std::string game = type == "friend_list" ? std::to_string(number(field(r, "gameindex"), 0)) : field(r, "gameitem");
    const std::string kind = field(r, "friendtype");
    std::vector<std::pair<Account*, bool>> list;  // friend, plays the game
    size_t gameFriends = 0;
    for (const auto& uid : owner->friends)
      if (Account* f = findUid(uid)) {
        const bool plays = contains(f->games, game);
        // gameFriends counts each friend who plays before the friendtype filter is applied, so
        // friend_list's totals describe the whole friend list.
        gameFriends += plays;
        if (type == "game_friend_list" && !plays) continue;
        if (kind == "game_friends" && !plays) continue;
        if (kind == "other_friends" && plays) continue;
        list.emplace_back(f, plays);
      }
    size_t first, last;
    page(list.size(), first, last);
    Doc doc(type, 100, "OK|");
    if (type == "friend_list") {
      doc.el("opponentuid", owner->uid);
      doc.open("friends", {{"game_friends_count", std::to_string(gameFriends)},
                           {"other_friends_count", std::to_string(owner->friends.size() - gameFriends)}});
    } else {
      doc.open("friends", {{"count", std::to_string(list.size())}});
    }
    for (size_t i = first; i < last; ++i) {
      doc.open("friend", {{"uid", list[i].first->uid}});
      userElements(doc, *list[i].first);
      if (type == "friend_list") doc.el("friendtype", list[i].second ? "game_friends" : "other_friends");
      doc.close("friend");
    }
    doc.close("friends");
    return doc.reply();
  }
  if (type == "upload_data") {
    // Uploads are kept by uid and data id, and a second upload under the same id replaces the
    // first.
    stored_[{me->uid, field(r, "dataid")}] = field(r, "data");
    return ok(type, "stored");
  }
  if (type == "download_data") {
    auto it = stored_.find({me->uid, field(r, "dataid")});
    if (it == stored_.end()) return refuse(type, 340, "nothing stored");
    return Doc(type, 100, "OK|").el("dataid", it->first.second).el("data", it->second).reply();
  }
  if (type == "update") {
    std::string active;
    for (const auto& uid : me->friends)
      if (Account* f = findUid(uid); f && f->online) active += (active.empty() ? "" : "|") + uid;
    Doc doc(type, 100, "OK|");
    doc.el("activefriends", active);
    doc.open("friendupdates");
    for (const auto& [kind, uid] : me->updates) {
      Account* f = findUid(uid);
      if (!f) continue;
      doc.open("friendupdate", {{"uid", uid}}).el("updatetype", kind);
      doc.el("nickname", f->nickname).el("pubavatar", f->pubavatar).el("privavatar", f->privavatar);
      doc.el("comment", f->comment).el("friendtype", "other_friends").close("friendupdate");
    }
    doc.close("friendupdates");
    // Updates are handed out once: the list is emptied after each update reply, and updates naming
    // a vanished account are dropped.
    me->updates.clear();
    return doc.reply();
  }
  if (type == "status_change") {
    // Only "on" marks the account online; any other status value marks it offline.
    me->online = field(r, "status") == "on";
    return Doc(type, 100, "OK|").el("status", field(r, "status")).reply();
  }
  // Types that reach here passed the session check but have no branch above.
  return Service::unknownType(r);
}

}  // namespace lumofake
