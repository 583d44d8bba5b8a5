#pragma once
// The publisher's games: one record a game (LumoGame), the shared registry that keeps every game
// once by its code and merges a game that arrives again into the registered one (LumoGames), the
// more-games lists (LumoMoregames), and the older cached record of a game (LumoMainGameInfo).
//
// Texts are optional: none and the empty text differ (a merge takes an empty text over a value,
// but not none). Games and their archives live on the main thread.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/keyed_archive.h"
#include "wrapper/lumo/core/LumoMessage.h"

namespace utilities {
class Mutex;
}  // namespace utilities

namespace ui {
class Image;
}

namespace lumo {

using Text = std::optional<std::string>;
using Picture = std::shared_ptr<ui::Image>;

class LumoGame {
 public:
  static constexpr const char* kArchiveClass = "LumoGame";

  // `LumoGame::game`: a new, empty game.
  static std::shared_ptr<LumoGame> game();
  // `initWithCoder:`: a game from its archive (keys that are absent read as none); null when the
  // archive is of another class.
  static std::shared_ptr<LumoGame> initWithCoder(const foundation::KeyedUnarchiver& coder);
  void encodeWithCoder(foundation::KeyedArchiver& coder) const;
  virtual ~LumoGame();
  LumoGame(const LumoGame&) = delete;
  LumoGame& operator=(const LumoGame&) = delete;

  const Text& gameCode() const { return gameCode_; }
  void setGameCode(Text v) { gameCode_ = std::move(v); }
  const Text& gameName() const { return gameName_; }
  void setGameName(Text v) { gameName_ = std::move(v); }
  const Text& publisher() const { return publisher_; }
  void setPublisher(Text v) { publisher_ = std::move(v); }
  const Text& linkUrl() const { return linkUrl_; }
  void setLinkUrl(Text v) { linkUrl_ = std::move(v); }
  const Text& descriptionUrl() const { return descriptionUrl_; }
  void setDescriptionUrl(Text v) { descriptionUrl_ = std::move(v); }
  const Text& tags() const { return tags_; }
  void setTags(Text v) { tags_ = std::move(v); }
  const Text& listOfPaid() const { return listOfPaid_; }
  void setListOfPaid(Text v) { listOfPaid_ = std::move(v); }
  const Text& listOfAllGames() const { return listOfAllGames_; }
  void setListOfAllGames(Text v) { listOfAllGames_ = std::move(v); }
  const Text& appId() const { return appId_; }
  void setAppId(Text v) { appId_ = std::move(v); }

  // A changed address drops its picture (so the next display downloads it again); an equal one
  // keeps it.
  const Text& largeImageUrl() const { return largeImageUrl_; }
  void setLargeImageUrl(Text url);
  const Text& smallImageUrl() const { return smallImageUrl_; }
  void setSmallImageUrl(Text url);
  const Text& iconImageUrl() const { return iconImageUrl_; }
  void setIconImageUrl(Text url);

  const Picture& largeImage() const { return largeImage_; }
  void setLargeImage(Picture image) { largeImage_ = std::move(image); }
  const Picture& smallImage() const { return smallImage_; }
  void setSmallImage(Picture image) { smallImage_ = std::move(image); }
  const Picture& iconImage() const { return iconImage_; }
  // A new icon also reaches the registered game of the same code (another object), so an icon
  // downloaded for any copy shows wherever the game does.
  void setIconImage(Picture image);

  // Only a LumoGame itself (not a derived class) with an equal code; a game without a code
  // equals nothing.
  bool isEqual(const LumoGame* other) const;
  // The paid flag reads as 0 (none and "" read as 0).
  bool isFreeGame() const;
  // The all-games flag reads as 1.
  bool isListOfAllGame() const;

 protected:
  LumoGame();

 private:
  std::shared_ptr<utilities::Mutex> mutex_;
  Text gameCode_, gameName_, publisher_, largeImageUrl_, smallImageUrl_, iconImageUrl_, linkUrl_, descriptionUrl_,
      tags_, listOfPaid_, listOfAllGames_, appId_;
  Picture largeImage_, smallImage_, iconImage_;
};

class LumoGames {
 public:
  // The shared manager's registry, made on first use; null without a manager.
  static std::shared_ptr<LumoGames> sharedGames();
  static std::shared_ptr<LumoGames> create();
  ~LumoGames();
  LumoGames(const LumoGames&) = delete;
  LumoGames& operator=(const LumoGames&) = delete;

  // Registers a game and returns the registered one: the given game when its code is new; else
  // the registered game, after a merge field by field in which each side takes the other's value
  // where it has none (the given game's value, an empty text included, wins). Null for no game
  // or a game without a code.
  std::shared_ptr<LumoGame> add(const std::shared_ptr<LumoGame>& game);
  std::shared_ptr<LumoGame> findFromCode(const Text& code) const;
  std::shared_ptr<LumoGame> find(const LumoGame* game) const;
  // True; false only without a code.
  bool removeFromCode(const Text& code);
  bool remove(const LumoGame* game);
  size_t count() const;
  void removeAll();

 private:
  LumoGames();
  std::shared_ptr<utilities::Mutex> mutex_;
  std::map<std::string, std::shared_ptr<LumoGame>> games_;
};

// The more-games catalogue's lists; callers change them directly (no lock: main thread only).
class LumoMoregames {
 public:
  using List = std::vector<std::shared_ptr<LumoGame>>;
  // The shared manager's lists, made on first use; null without a manager.
  static std::shared_ptr<LumoMoregames> sharedMoregames();
  static std::shared_ptr<LumoMoregames> create() { return std::make_shared<LumoMoregames>(); }

  List& featured() { return featured_; }
  List& promotion() { return promotion_; }
  List& games() { return games_; }
  List& paidGames() { return paidGames_; }
  List& freeGames() { return freeGames_; }
  List& allGamesList() { return allGamesList_; }
  void reset();

 private:
  List featured_, promotion_, games_, paidGames_, freeGames_, allGamesList_;
};

// The older cached record of a game. Its archive leaves the publisher out.
class LumoMainGameInfo : public LumoInfo {
 public:
  static constexpr const char* kArchiveClass = "LumoMainGameInfo";

  static std::shared_ptr<LumoMainGameInfo> initWithCoder(const foundation::KeyedUnarchiver& coder);
  void encodeWithCoder(foundation::KeyedArchiver& coder) const;

  Text gamename, largeimageurl, smallimageurl, iconimageurl, linkurl, eventtag, linkmobile, publisher;
};

}  // namespace lumo
