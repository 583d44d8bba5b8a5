#pragma once
// The fake service's own state for the account and main families: accounts and their sessions,
// friends and friend requests, searches, games, public avatars, the update queues and stored data.
// install() sets a handler for every request type of these families, so that a test (or a person
// with the `lumofake` program) can drive whole flows: sign up, log in, find a friend, ask, accept,
// read the friend list and the updates, change the account.
//
//   lumofake::Service fake;
//   lumofake::World world;
//   world.install(fake);
//   auto& bo = world.addAccount("Bo", "bo@grulk.com", "secret");
//   world.addGame({"42", "Grulk Band"});
//
// Passwords are kept as the digests the client sends; replies never carry them.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/lumofake/lumofake.h"

namespace lumofake {

struct Account {
  std::string uid, did, nickname, email;
  std::string passwordDigest;  // MD5 hex, as the client sends it
  std::string sessionKey;      // empty while logged out
  std::string udid;            // the device it signed up or last logged in on
  std::string phonenumber, country = "KR", birthday, gender = "U", bloodtype, comment, auth = "0", cash = "0";
  std::string pubavatar, privavatar;
  bool temporary = false;
  bool online = false;
  std::vector<std::string> friends;        // unique ids, newest first
  std::set<std::string> requestsSent;      // unique ids this account has asked
  std::vector<std::string> games;          // game codes it plays
  std::vector<std::pair<std::string, std::string>> updates;  // (update type, unique id) not yet fetched
};

struct Game {
  std::string code, name;
  std::string publisher = "Grulk Games";
  std::string iconUrl, linkUrl, descriptionUrl;
  std::string paid = "0", allGame = "1";
};

// One copy of a game's save data kept by the backup service.
struct Backup {
  std::string data;      // the Base64 text as sent
  std::string dataHash;  // the digest sent with it (answered back with the data)
  std::string date = "2026-12-14 09:00:00";  // when it was stored, GMT
  bool confirmed = false;
};

struct AvatarCategory {
  std::string name;
  std::vector<std::pair<std::string, std::string>> avatars;  // name, address
};

// The account the headless service road logs in with (scripts/headless-service-road.txt types
// these); `lumofake` and the road's test both know it. A fake's fixture, not a secret.
struct RoadAccount {
  static constexpr const char* kNickname = "Grulk";
  static constexpr const char* kEmail = "grulk@road.test";
  static constexpr const char* kPassword = "drum4ever";
};

class World {
 public:
  // `baseUrl` starts the addresses of the pictures it hands out ("http://127.0.0.1:8080").
  explicit World(std::string baseUrl = "http://127.0.0.1");

  // The handlers of the 10 account and 24 main request types, the 5 backup types and the push
  // registration, and the pages: the maker's game catalogue at "/link/moregames/" and a game's
  // description page at "/games/description?code=<game code>", the news feed's items at
  // "/news/<n>", and the store page behind the maker's redirect "/r?c=<game code>". An uploaded
  // private avatar is served back at the address its reply gives.
  void install(Service& service);

  Account& addAccount(const std::string& nickname, const std::string& email, const std::string& password);
  // The road's account (RoadAccount).
  Account& addRoadAccount() { return addAccount(RoadAccount::kNickname, RoadAccount::kEmail, RoadAccount::kPassword); }
  // The players of the road's service search: "bob", and the three a search for "bobb" finds
  // ("Bobby", "bobby.k", "BOBBY_DRUMS"), each with the address "<name in lower case>@road.test";
  // none of them knows the road's account yet.
  void addRoadSearchAccounts();
  // The road account's people, for its Friend tab: two friends who play the game of `gameCode`
  // ("Bongo", "Conga") and one who does not ("Tabla"), a player who has asked it to be friends
  // ("Cajon") and one it has asked ("Djembe"); each with a public and a private avatar.
  void addRoadCircle(const std::string& roadUid, const std::string& gameCode = "1024");
  // What the road's My page shows of the road account besides its friends (addRoadCircle): a
  // comment, a private avatar and the games "1024" and "77" as played. Call it after addRoadAccount.
  void furnishRoadAccount();
  Account* findUid(const std::string& uid);
  Account* findLogin(const std::string& nicknameOrEmail);
  // Makes two accounts friends (each tells the other's next update).
  void befriend(const std::string& uidA, const std::string& uidB);
  // Links a social-network account ("facebook", "twitter" or "google" and the id or address the
  // screens search by) to a service account, as friend_register_account does for the sender.
  void linkSocialAccount(const std::string& network, const std::string& id, const std::string& uid);
  // The service account behind a social-network key: a linked account, or for "google" an account
  // whose e-mail address gives that key (its dots before the "@" removed).
  Account* findSocial(const std::string& network, const std::string& key);
  const std::map<std::pair<std::string, std::string>, std::string>& socialAccounts() const { return socialAccounts_; }
  void addGame(Game game);
  void addAvatarCategory(AvatarCategory category);
  // The "General" public avatars that a new player's age and gender pick ("default", "man_10" to
  // "man_50", "woman_10" to "woman_50"), each with a small picture at "/avatars/general/<name>.png".
  void addDefaultAvatars();

  std::map<std::string, Account>& accounts() { return accounts_; }
  // Bytes kept by upload_data, by unique id and data id (the Base64 text as sent); an account's
  // last uploaded private avatar is kept here too, under the data id "#private-avatar".
  std::map<std::pair<std::string, std::string>, std::string>& stored() { return stored_; }
  // Backups by game index, unique id and data id.
  std::map<std::tuple<std::string, std::string, std::string>, Backup>& backups() { return backups_; }
  // Registered push tokens: (device identifier, game index, token).
  std::vector<std::tuple<std::string, std::string, std::string>>& pushTokens() { return pushTokens_; }
  std::string feedUrl, newsImageUrl, newsLinkUrl;
  // The items of the news feed at feedUrl's path.
  int newsItems = 5;
  // The side of the avatars (the default ones too), game icons and the news picture served, in
  // pixels; 0 for their usual sizes.
  int pictureSide = 0;
  // Those pictures with a grain that keeps them from compressing (about 3 bytes a pixel).
  bool pictureGrain = false;

 private:
  // A square picture of pictureSide (or `usual` when it is 0) in that colour; large ones are made
  // once a side and colour.
  std::string squarePicture(int usual, uint32_t rgb) const;
  // The picture last uploaded as an account's private avatar, when `path` is the address it was
  // given and that account still shows it.
  std::optional<std::string> uploadedAvatar(const std::string& path);
  Reply handle(const Request& request);
  Reply catalogue(const Request& request) const;
  Reply description(const Request& request) const;
  std::string nextUid();

  std::string baseUrl_;
  std::map<std::string, Account> accounts_;  // by unique id
  std::vector<Game> games_;
  std::vector<AvatarCategory> avatarCategories_;
  std::map<std::pair<std::string, std::string>, std::string> stored_;
  std::map<std::pair<std::string, std::string>, std::string> socialAccounts_;  // (network, id) -> uid
  std::map<std::tuple<std::string, std::string, std::string>, Backup> backups_;
  std::vector<std::tuple<std::string, std::string, std::string>> pushTokens_;
  uint64_t nextUid_ = 1001, nextKey_ = 1;
};

}  // namespace lumofake
