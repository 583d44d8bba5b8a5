/*
 * Keeps game records and the shared registry of them. A game's address setters drop the matching
 * picture when the address changes, and a new icon is passed on to the registered game of the same
 * code. LumoGames maps each code to one game under its mutex, and add merges a repeated game into
 * the registered one field by field. The registry and the more-games lists hang off the shared
 * manager and are made on first use. Games and the older info record archive through tables that
 * pair each key with its field.
 */
#include "wrapper/lumo/model/LumoGame.h"

#include <typeinfo>

#include "platform/foundation/value.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/mutex.h"

namespace lumo {

namespace {

// An address setter: an equal address (or none over none) keeps the picture.
bool addressChanges(const Text& current, const Text& next) { return current != next; }

// The archive's keys, each with its field's getter and setter (the address setters apply while
// decoding, as they do everywhere).
struct ArchiveKey {
  // A getter and setter pair per key lets one loop both encode and decode every field.
  const char* key;
  const Text& (LumoGame::*get)() const;
  void (LumoGame::*set)(Text);
};
// Pictures have no key, so an archive keeps only texts and a decoded game starts without pictures.
constexpr ArchiveKey kGameKeys[] = {
    {"gameCode", &LumoGame::gameCode, &LumoGame::setGameCode},
    {"gameName", &LumoGame::gameName, &LumoGame::setGameName},
    {"publisher", &LumoGame::publisher, &LumoGame::setPublisher},
    {"largeImageUrl", &LumoGame::largeImageUrl, &LumoGame::setLargeImageUrl},
    {"smallImageUrl", &LumoGame::smallImageUrl, &LumoGame::setSmallImageUrl},
    {"iconImageUrl", &LumoGame::iconImageUrl, &LumoGame::setIconImageUrl},
    {"linkUrl", &LumoGame::linkUrl, &LumoGame::setLinkUrl},
    {"descriptionUrl", &LumoGame::descriptionUrl, &LumoGame::setDescriptionUrl},
    {"tags", &LumoGame::tags, &LumoGame::setTags},
    {"paid", &LumoGame::listOfPaid, &LumoGame::setListOfPaid},
    {"allgame", &LumoGame::listOfAllGames, &LumoGame::setListOfAllGames},
    {"appId", &LumoGame::appId, &LumoGame::setAppId},
};

}  // namespace

// ---- LumoGame

LumoGame::LumoGame() : mutex_(utilities::Mutex::create()) {}
LumoGame::~LumoGame() = default;

// The constructor is protected, which make_shared cannot reach, hence the plain new.
std::shared_ptr<LumoGame> LumoGame::game() { return std::shared_ptr<LumoGame>(new LumoGame()); }

void LumoGame::setLargeImageUrl(Text url) {
  // Equal texts, or none over none, keep the picture; "a" to "b", or "a" to none, drops it.
  if (!addressChanges(largeImageUrl_, url)) return;
  largeImageUrl_ = std::move(url);
  setLargeImage(nullptr);
}

void LumoGame::setSmallImageUrl(Text url) {
  if (!addressChanges(smallImageUrl_, url)) return;
  smallImageUrl_ = std::move(url);
  setSmallImage(nullptr);
}

void LumoGame::setIconImageUrl(Text url) {
  if (!addressChanges(iconImageUrl_, url)) return;
  iconImageUrl_ = std::move(url);
  setIconImage(nullptr);
}

void LumoGame::setIconImage(Picture image) {
  // An equal picture returns before the registry is asked.
  if (image == iconImage_) return;
  iconImage_ = image;
  auto registry = LumoGames::sharedGames();
  if (!registry) return;
  std::shared_ptr<LumoGame> registered = registry->find(this);
  // When the registered game runs this, it finds itself and goes no further, so the icon is passed
  // on at most one step.
  if (registered && registered.get() != this) registered->setIconImage(image);
}

bool LumoGame::isEqual(const LumoGame* other) const {
  // Exact type comparison: an object of a derived class never equals a game, even with the same
  // code.
  if (!other || typeid(*other) != typeid(LumoGame)) return false;
  return gameCode_ && other->gameCode_ && *gameCode_ == *other->gameCode_;
}

// E.g. a paid flag of "1" reads as 1, so the game is not free.
bool LumoGame::isFreeGame() const { return foundation::intValueOf(listOfPaid_.value_or("")) == 0; }

bool LumoGame::isListOfAllGame() const { return foundation::intValueOf(listOfAllGames_.value_or("")) == 1; }

void LumoGame::encodeWithCoder(foundation::KeyedArchiver& coder) const {
  for (const auto& k : kGameKeys) coder.encodeObject_forKey((this->*k.get)(), k.key);
}

std::shared_ptr<LumoGame> LumoGame::initWithCoder(const foundation::KeyedUnarchiver& coder) {
  // An archive of another class yields null rather than a partly filled game.
  if (coder.className() != kArchiveClass) return nullptr;
  auto g = game();
  // Decoding goes through the setters, so each archived address runs the same picture-clearing
  // path as any other change.
  for (const auto& k : kGameKeys) (g.get()->*k.set)(coder.decodeObjectForKey(k.key));
  return g;
}

// ---- LumoGames

LumoGames::LumoGames() : mutex_(utilities::Mutex::create()) {}

LumoGames::~LumoGames() {
  // `dropped` is declared before the hold, so the games are destroyed after the lock is released.
  std::map<std::string, std::shared_ptr<LumoGame>> dropped;
  utilities::MutexHold hold(*mutex_);
  dropped.swap(games_);
}

std::shared_ptr<LumoGames> LumoGames::create() { return std::shared_ptr<LumoGames>(new LumoGames()); }

std::shared_ptr<LumoGames> LumoGames::sharedGames() {
  auto manager = LumoManager::shared();
  if (!manager) return nullptr;
  // Made on first use and kept by the manager, so later calls return the same registry.
  if (!manager->games) manager->games = create();
  return manager->games;
}

std::shared_ptr<LumoGame> LumoGames::add(const std::shared_ptr<LumoGame>& game) {
  // A game without a code can't be keyed, so it is refused.
  if (!game || !game->gameCode()) return nullptr;
  // Looked up before the hold is taken, as findFromCode takes the same mutex.
  std::shared_ptr<LumoGame> registered = findFromCode(game->gameCode());
  utilities::MutexHold hold(*mutex_);
  if (!registered) {
    // The given object itself is stored, not a copy.
    games_[*game->gameCode()] = game;
    return game;
  }
  // Field by field, each address before its picture: the side without a value takes the other's.
  auto merge = [&](const auto& get, const auto& set) {
    // A present text (even an empty one) or a non-null picture goes to the registered game;
    // otherwise the given game takes the registered one's value. E.g. registered "a" with picture
    // P, given "b" and no picture: the registered game takes "b" and drops P, then the picture
    // merge leaves both null.
    if ((game.get()->*get)()) (registered.get()->*set)((game.get()->*get)());
    else (game.get()->*set)((registered.get()->*get)());
  };
  merge(&LumoGame::gameName, &LumoGame::setGameName);
  merge(&LumoGame::publisher, &LumoGame::setPublisher);
  // Each address is merged before its picture, so a picture that arrived with a new address is set
  // after that address has cleared the old one.
  merge(&LumoGame::largeImageUrl, &LumoGame::setLargeImageUrl);
  merge(&LumoGame::largeImage, &LumoGame::setLargeImage);
  merge(&LumoGame::smallImageUrl, &LumoGame::setSmallImageUrl);
  merge(&LumoGame::smallImage, &LumoGame::setSmallImage);
  merge(&LumoGame::iconImageUrl, &LumoGame::setIconImageUrl);
  // When the given game takes the registered icon, its setIconImage passes the same picture back
  // to the registered game, where the equality check stops it.
  merge(&LumoGame::iconImage, &LumoGame::setIconImage);
  merge(&LumoGame::linkUrl, &LumoGame::setLinkUrl);
  merge(&LumoGame::descriptionUrl, &LumoGame::setDescriptionUrl);
  merge(&LumoGame::tags, &LumoGame::setTags);
  merge(&LumoGame::listOfPaid, &LumoGame::setListOfPaid);
  merge(&LumoGame::listOfAllGames, &LumoGame::setListOfAllGames);
  merge(&LumoGame::appId, &LumoGame::setAppId);
  // The returned game is the one in the registry; the given one stays unregistered when its code
  // was already known.
  return registered;
}

std::shared_ptr<LumoGame> LumoGames::findFromCode(const Text& code) const {
  if (!code) return nullptr;
  utilities::MutexHold hold(*mutex_);
  auto it = games_.find(*code);
  return it == games_.end() ? nullptr : it->second;
}

std::shared_ptr<LumoGame> LumoGames::find(const LumoGame* game) const {
  return game ? findFromCode(game->gameCode()) : nullptr;
}

bool LumoGames::removeFromCode(const Text& code) {
  if (!code) return false;
  std::shared_ptr<LumoGame> dropped;
  utilities::MutexHold hold(*mutex_);
  auto it = games_.find(*code);
  if (it != games_.end()) {
    // Moved out so the game is destroyed after the lock is released, `dropped` being declared
    // before the hold.
    dropped = std::move(it->second);
    games_.erase(it);
  }
  // True whenever there was a code, whether or not a game had it.
  return true;
}

bool LumoGames::remove(const LumoGame* game) { return game ? removeFromCode(game->gameCode()) : false; }

size_t LumoGames::count() const {
  utilities::MutexHold hold(*mutex_);
  return games_.size();
}

void LumoGames::removeAll() {
  std::map<std::string, std::shared_ptr<LumoGame>> dropped;
  utilities::MutexHold hold(*mutex_);
  dropped.swap(games_);
}

// ---- LumoMoregames

std::shared_ptr<LumoMoregames> LumoMoregames::sharedMoregames() {
  auto manager = LumoManager::shared();
  if (!manager) return nullptr;
  // Made on first use, like the game registry.
  if (!manager->moregames) manager->moregames = create();
  return manager->moregames;
}

void LumoMoregames::reset() {
  // Only the lists are cleared; the object stays with the manager.
  for (List* list : {&featured_, &promotion_, &games_, &paidGames_, &freeGames_, &allGamesList_}) list->clear();
}

// ---- LumoMainGameInfo

namespace {
// Each archive key paired with the field it fills, so encoding and decoding share one table.
constexpr std::pair<const char*, Text LumoMainGameInfo::*> kInfoKeys[] = {
    {"gamename", &LumoMainGameInfo::gamename},         {"largeimageurl", &LumoMainGameInfo::largeimageurl},
    {"smallimageurl", &LumoMainGameInfo::smallimageurl}, {"iconimageurl", &LumoMainGameInfo::iconimageurl},
    {"linkurl", &LumoMainGameInfo::linkurl},           {"eventtag", &LumoMainGameInfo::eventtag},
    {"linkmobile", &LumoMainGameInfo::linkmobile},
};
}  // namespace

void LumoMainGameInfo::encodeWithCoder(foundation::KeyedArchiver& coder) const {
  // The code goes through the base class's accessor, the other fields through kInfoKeys.
  coder.encodeObject_forKey(gameCode(), "gameCode");
  for (const auto& [key, field] : kInfoKeys) coder.encodeObject_forKey(this->*field, key);
}

std::shared_ptr<LumoMainGameInfo> LumoMainGameInfo::initWithCoder(const foundation::KeyedUnarchiver& coder) {
  // An archive of another class yields null.
  if (coder.className() != kArchiveClass) return nullptr;
  auto info = std::make_shared<LumoMainGameInfo>();
  info->setGameCode(coder.decodeObjectForKey("gameCode"));
  for (const auto& [key, field] : kInfoKeys) info.get()->*field = coder.decodeObjectForKey(key);
  return info;
}

}  // namespace lumo
