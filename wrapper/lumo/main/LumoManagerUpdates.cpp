// The manager's side of a login: the lists asked for at once, the 30 s update timer and what each
// reply changes in the logged-in user's friends and requests and on the screen; and the cache of
// the publisher's game lists read at the service's start.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "platform/device/profile.h"
#include "platform/engine/picture_decoder.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/files.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/image.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/main/LumoTabScreens.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/application_setting.h"

namespace lumo {

namespace {

constexpr double kUpdateInterval = 30;

lumo::LumoMain* mainModuleOf(const LumoManager& manager) { return dynamic_cast<lumo::LumoMain*>(manager.main()); }

// The handlers go through the shared manager, so a reply that ends after the manager has gone
// changes nothing.
template <void (LumoManager::*Handler)(const std::shared_ptr<lumo::LumoResponse>&)>
lumo::LumoReplyHandler handlerOf() {
  return [](const std::shared_ptr<lumo::LumoResponse>& reply) {
    if (auto m = LumoManager::shared()) ((*m).*Handler)(reply);
  };
}

bool succeeded(const std::shared_ptr<lumo::LumoResponse>& reply) { return reply && reply->isSucceeded(); }

bool moving(const lumo::LumoTableScreen& s, bool editingCounts) {
  return s.isTableDecelerating() || s.isTableDragging() || (editingCounts && s.isTableEditing());
}

// The friend lists on screen after an update: the Home tab's top screen when that tab shows,
// else the Friend tab's, unless its table is moving.
void refreshFriendScreens(const lumo::LumoMainWindow& window) {
  if (window.isHomeTabVisible()) {
    auto top = window.homeTopScreen();
    if (auto info = std::dynamic_pointer_cast<lumo::GamerInfoTableScreen>(top)) {
      if (!moving(*info, false)) info->reloadTable();
    } else if (auto more = std::dynamic_pointer_cast<lumo::MoreFriendsScreen>(top)) {
      if (!moving(*more, true)) more->refineFriendsList();
    } else if (auto profile = std::dynamic_pointer_cast<lumo::UserProfileScreen>(top)) {
      if (!moving(*profile, false)) profile->refineFriendsList();
    }
    return;
  }
  if (!window.isFriendTabVisible()) return;
  auto top = window.friendTopScreen();
  if (auto root = std::dynamic_pointer_cast<lumo::FriendRootScreen>(top)) {
    auto overview = root->friendsOverview();
    if (overview && !moving(*overview, true)) overview->reloadTable();
  } else if (auto more = std::dynamic_pointer_cast<lumo::MoreFriendsScreen>(top)) {
    if (!moving(*more, true)) more->refineFriendsList();
  } else if (auto profile = std::dynamic_pointer_cast<lumo::UserProfileScreen>(top)) {
    if (!moving(*profile, true)) profile->refineFriendsList();
  }
}

// After a friend-list or game-list result: the user's own page reloads the section of that list,
// the Friend tab's overview reloads when the tab's root screen is on top.
void reloadListScreens(const lumo::LumoMainWindow& window, int32_t section) {
  if (auto info = std::dynamic_pointer_cast<lumo::GamerInfoTableScreen>(window.homeTopScreen()))
    LumoManager::reloadDataWithController_section(*info, section);
  if (auto root = std::dynamic_pointer_cast<lumo::FriendRootScreen>(window.friendTopScreen()))
    if (auto overview = root->friendsOverview()) overview->reloadTable();
}

}  // namespace

int32_t LumoManager::showUserProfile(const std::shared_ptr<lumo::LumoUser>& user) {
  checkMainValidity();
  lumo::LumoMain* mainModule = mainModuleOf(*this);
  if (!mainModule) return 0;
  mainModule->changeTab(2);
  const auto& window = mainModule->window();
  if (!window) return 0;
  window->popFriendTabToRoot();
  if (auto root = std::dynamic_pointer_cast<lumo::FriendRootScreen>(window->friendTopScreen()))
    root->showUserProfile(user);
  return 0;
}

int32_t LumoManager::showFriendRequests(double delaySeconds) {
  checkMainValidity();
  lumo::LumoMain* mainModule = mainModuleOf(*this);
  if (!mainModule) return 0;
  mainModule->changeTab(2);
  const auto& window = mainModule->window();
  auto root = window ? std::dynamic_pointer_cast<lumo::FriendRootScreen>(window->friendRootScreen()) : nullptr;
  if (!root) return 0;
  numberOfNewRequests_ = 0;
  hideIconNew();
  std::weak_ptr<lumo::FriendRootScreen> later = root;
  foundation::RunLoop::main().performAfter(delaySeconds, [later] {
    if (auto screen = later.lock()) screen->reRequestFriendRequests();
  });
  return 0;
}

int32_t LumoManager::showFindFriends() {
  checkMainValidity();
  lumo::LumoMain* mainModule = mainModuleOf(*this);
  if (!mainModule) return 0;
  mainModule->changeTab(2);
  const auto& window = mainModule->window();
  if (!window) return 0;
  window->popFriendTabToRoot();
  if (auto root = std::dynamic_pointer_cast<lumo::FriendRootScreen>(window->friendTopScreen())) root->onAdd(nullptr);
  return 0;
}

void LumoManager::onLogin() {
  if (!main()) initializeMain(1);
  lumo::LumoMain* mainModule = mainModuleOf(*this);
  if (mainModule) mainModule->initDefaultInfo();
  numberOfNewRequests_ = 0;
  hideIconNew();
  const auto uid = me_ ? me_->uniqueId() : std::nullopt;
  // The contact names are one account's: whatever another account left in memory goes before any
  // row can show it, and the cache is read and written under this user's key from now on (its pass
  // phrase is derived from the user id, as the stored blob's format has always been). A file that
  // key cannot open is replaced, set aside, by the next save instead of keeping the cache read-only.
  if (contactsFriendCache_) {
    if (isTempUserLoggedin()) contactsFriendCache_->forget();
    else contactsFriendCache_->reopenWithKey(uid);
  }
  if (isTempUserLoggedin()) return;  // a temporary account gets no updates and no lists
  shouldRequestUpdate_ = true;
  if (!isPausedUpdate_) initializeTimerForUpdate();
  if (!mainModule) return;
  if (mainModule->requestFriendList(handlerOf<&LumoManager::ReceiveResultOfAllFriendListInfo>(), uid, -1, 0,
                                    std::string("all"), nullptr) != 0)
    ReceiveResultOfAllFriendListInfo(nullptr);
  if (mainModule->requestUserGameList(handlerOf<&LumoManager::ReceiveResultOfUserGameListInfo>(), uid, -1, 0,
                                      nullptr) != 0)
    ReceiveResultOfUserGameListInfo(nullptr);
  if (mainModule->requestDownloadData(handlerOf<&LumoManager::ReceiveResultOfDownloadDataResponse>(),
                                      std::string("addressbookData"), nullptr) != 0)
    ReceiveResultOfDownloadDataResponse(nullptr);
}

void LumoManager::onLogout() {
  if (lumo::LumoMain* mainModule = mainModuleOf(*this)) mainModule->resetDefaultInfo();
  // The next player must not see this one's contact names; the file stays as this player left it.
  if (contactsFriendCache_) contactsFriendCache_->forget();
  shouldRequestUpdate_ = false;
  uninitializeTimerForUpdate();
}

void LumoManager::initializeTimerForUpdate() {
  uninitializeTimerForUpdate();
  updateTimer_ = foundation::RunLoop::main().scheduleTimer(kUpdateInterval, true, [](foundation::TimerId) {
    if (auto m = LumoManager::shared()) m->updateTimerCallbackFunction();
  });
}

void LumoManager::uninitializeTimerForUpdate() {
  if (updateTimer_ != 0) foundation::RunLoop::main().invalidate(updateTimer_);
  updateTimer_ = 0;
}

void LumoManager::updateTimerCallbackFunction() {
  lumo::LumoMain* mainModule = mainModuleOf(*this);
  if (!mainModule) return;
  if (shouldRequestUpdate_) {
    if (mainModule->requestUpdate(handlerOf<&LumoManager::resultHandlerForUpdateInfo>(), nullptr) != 0)
      resultHandlerForUpdateInfo(nullptr);
  } else if (mainModule->requestStatusChange(handlerOf<&LumoManager::resultHandlerForStatusChangeInfo>(),
                                             std::string("on"), nullptr) != 0) {
    resultHandlerForStatusChangeInfo(nullptr);
  }
}

void LumoManager::resultHandlerForUpdateInfo(const std::shared_ptr<lumo::LumoResponse>& reply) {
  auto update = std::dynamic_pointer_cast<lumo::LumoMainResponseUpdate>(reply);
  if (!update || !update->isSucceeded() || !me_) return;
  setLastUpdateDateWithCurrentDate();
  auto users = lumo::LumoUsers::sharedUsers();
  if (const auto& added = update->addedfriends()) {
    for (const auto& entry : *added) {
      if (!entry) continue;
      auto user = lumo::LumoUser::userWithUniqueId(entry->uniqueId());
      if (!user) continue;
      auto target = me_->findFriend(user.get());
      const bool known = target != nullptr;
      if (!known) target = user;
      target->setUsername(entry->username());
      target->setComment(entry->comment());
      target->setPrivAvatarUrl(entry->privAvatarUrl());
      target->setPubAvatarUrl(entry->pubAvatarUrl());
      target->setOnline(lumo::kOnlineOff);
      if (!known) {
        target->setRelationship(lumo::kRelationshipFriends);
        me_->addFriend_atIndex_hasPlayedCurrentGame(target, 0, entry->friendtype() == "game_friends");
      }
    }
  }
  if (const auto& removed = update->removedfriends()) {
    for (const auto& entry : *removed) {
      if (!entry) continue;
      auto user = lumo::LumoUser::userWithUniqueId(entry->uniqueId());
      if (!user || !me_->findFriend(user.get())) continue;
      user->setRelationship(lumo::kRelationshipNone);
      me_->removeFriend(user.get());
    }
  }
  if (const auto& requested = update->requestedfriends()) {
    for (const auto& entry : *requested) {
      if (!entry) continue;
      auto user = users ? users->findFromUniqueId(entry->uniqueId()) : nullptr;
      if (!user) {
        user = lumo::LumoUser::userWithUniqueId(entry->uniqueId());
        if (!user) continue;
        if (users) user = users->add(user);
      }
      user->setUsername(entry->username());
      user->setComment(entry->comment());
      user->setPrivAvatarUrl(entry->privAvatarUrl());
      user->setPubAvatarUrl(entry->pubAvatarUrl());
      user->setOnline(lumo::kOnlineUnknown);
      // A request the list already holds may show twice until the next request list: the
      // update does not look for it (the request list replaces both lists).
      me_->addFriendRequested(user);
    }
  }
  me_->resetAllFriendsOnlineStatusToOffline();
  if (const auto& active = update->activefriends())
    for (const auto& uid : *active)
      if (auto f = me_->findFriendFromUniqueId(uid)) f->setOnline(lumo::kOnlineOn);
  if (lumo::LumoMain* mainModule = mainModuleOf(*this))
    if (mainModule->window()) refreshFriendScreens(*mainModule->window());
}

void LumoManager::resultHandlerForStatusChangeInfo(const std::shared_ptr<lumo::LumoResponse>& reply) {
  auto status = std::dynamic_pointer_cast<lumo::LumoMainResponseStatusChange>(reply);
  if (!status || !status->isSucceeded() || status->status() != std::optional<std::string>("on")) return;
  shouldRequestUpdate_ = true;
  uninitializeTimerForUpdate();
  if (!isPausedUpdate_) initializeTimerForUpdate();
}

void LumoManager::ReceiveResultOfAllFriendListInfo(const std::shared_ptr<lumo::LumoResponse>& reply) {
  if (!succeeded(reply)) return;
  lumo::LumoMain* mainModule = mainModuleOf(*this);
  if (!mainModule) return;
  if (mainModule->window()) reloadListScreens(*mainModule->window(), 2);
  // A list that arrives after a logout sends no update: there is no identity to send it with.
  if (!shouldRequestUpdate_) return;
  if (mainModule->requestUpdate(handlerOf<&LumoManager::resultHandlerForUpdateInfo>(), nullptr) != 0)
    resultHandlerForUpdateInfo(nullptr);
}

void LumoManager::ReceiveResultOfUserGameListInfo(const std::shared_ptr<lumo::LumoResponse>& reply) {
  if (!succeeded(reply)) return;
  lumo::LumoMain* mainModule = mainModuleOf(*this);
  if (mainModule && mainModule->window()) reloadListScreens(*mainModule->window(), 1);
}

void LumoManager::ReceiveResultOfDownloadDataResponse(const std::shared_ptr<lumo::LumoResponse>& reply) {
  auto download = std::dynamic_pointer_cast<lumo::LumoMainResponseDownloadData>(reply);
  if (!download || !download->isSucceeded() || !contactsFriendCache_) return;
  contactsFriendCache_->parse(download->data().value_or(""));
}

void LumoManager::reloadDataWithController_section(lumo::LumoTableScreen& screen, int32_t section) {
  const std::string& version = device::DeviceProfile::current().systemVersion;
  char* end = nullptr;
  const double major = std::strtod(version.c_str(), &end);
  if (end == version.c_str() || major < 4.0) {
    screen.reloadTable();
    return;
  }
  screen.reloadTableSection(section);
}

// ---------------------------------------------------------------- the game-list cache

namespace {

// A file of the cache, read whole within its bound; none (logged, but for a missing file) when it
// is missing, cannot be read now or is larger than the bound.
std::optional<std::string> readCacheFile(const std::filesystem::path& file, size_t maxBytes) {
  auto read = foundation::files::readWhole(file, maxBytes);
  if (read.outcome == foundation::files::ReadOutcome::kFailed)
    FLOG("the games cache's %s cannot be read: %s", file.c_str(), std::strerror(read.error));
  if (read.outcome != foundation::files::ReadOutcome::kRead) return std::nullopt;
  return std::move(read.bytes);
}

// A list file's folder names, the entries that are not texts left out; none when the file cannot
// be read, is not an array, or is larger or longer than any list of the cache (damaged).
std::optional<std::vector<std::string>> readFolderList(const std::filesystem::path& file) {
  const auto bytes = readCacheFile(file, LumoManager::kMaxCachedListBytes);
  if (!bytes) return std::nullopt;
  auto value = foundation::plist::parse(*bytes, LumoManager::kCachedListBounds);
  const foundation::Array* items = value ? value->asArray() : nullptr;
  if (!items) return std::nullopt;
  if (items->size() > LumoManager::kMaxCachedListEntries) {
    FLOG("the games cache's %s names %zu folders, more than %zu: it is damaged and not read",
         file.filename().c_str(), items->size(), LumoManager::kMaxCachedListEntries);
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const auto& item : *items)
    if (const std::string* name = item.asString()) names.push_back(*name);
  return names;
}

// A folder name from a list file names one folder inside the cache, nothing else.
bool isSingleComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The pictures one load of the cache gives its games, on the main thread. A game named in both
// lists is one registered game asked for two pictures (its icon, then its small banner): the one
// asked for last that is a picture wins, whichever decoding ends first, and one missing or refused
// takes nothing away. A picture the game was given meanwhile from elsewhere (downloaded) is
// neither the one it had when first asked for nor one the cache gave, and stays.
class CachePictures {
 public:
  // A ticket for the next picture asked for the game.
  uint64_t ask(const std::shared_ptr<lumo::LumoGame>& game) {
    auto [it, first] = games_.try_emplace(game);
    if (first) it->second.had = game->iconImage();
    return ++it->second.asked;
  }
  // The picture of `ticket`, decoded (none when it could not be).
  void give(const std::shared_ptr<lumo::LumoGame>& game, uint64_t ticket, const std::shared_ptr<ui::Image>& image) {
    auto it = games_.find(game);
    if (!image || it == games_.end()) return;
    Asked& asked = it->second;
    if (ticket <= asked.applied) return;  // a picture asked for later is there already
    const auto now = game->iconImage();
    if (now && now != asked.had.lock() && now != asked.gave.lock()) return;
    asked.applied = ticket;
    asked.gave = image;
    game->setIconImage(image);
  }

 private:
  struct Asked {
    uint64_t asked = 0, applied = 0;
    std::weak_ptr<ui::Image> had, gave;
  };
  std::map<std::weak_ptr<lumo::LumoGame>, Asked, std::owner_less<std::weak_ptr<lumo::LumoGame>>> games_;
};

// A picture of the cache (a game's icon or small banner, drawn small) given to the registered game
// once it is decoded. Its file is read on a worker and decoded on one: a catalogue of a hundred
// games would otherwise hold up the frame that opens the service by its hundred decodings, and the
// reading alone of two hundred pictures at their bound (the fresh memory they take) by tens of
// milliseconds. One with a longer side than the service keeps any small picture at is left out
// undecoded: it would cost a worker more than the whole cache.
void givePictureIn(const std::filesystem::path& folder, const char* file, const std::shared_ptr<lumo::LumoGame>& game,
                   const std::shared_ptr<CachePictures>& pictures) {
  if (!game) return;
  const uint64_t ticket = pictures->ask(game);
  auto give = [weak = std::weak_ptr<lumo::LumoGame>(game), ticket, pictures](std::shared_ptr<ui::Image> image) {
    if (auto g = weak.lock()) pictures->give(g, ticket, image);
  };
  foundation::background::run([path = folder / file, give = std::move(give)]() mutable -> foundation::background::Delivery {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    auto bytes = readCacheFile(path, LumoManager::kMaxCachedPictureBytes);
    if (!bytes) return {};
    const auto header = engine::readPictureHeader(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    if (!header) {
      FLOG("the games cache's picture %s is no picture that can be read: it is left out", path.c_str());
      return {};
    }
    constexpr uint32_t kSide = ui::kSmallPictureSide;
    if (header->width > kSide || header->height > kSide) {
      FLOG("the games cache's picture %s is %u x %u pixels, more than %u a side: it is left out", path.c_str(),
           header->width, header->height, kSide);
      return {};
    }
    return [bytes = std::move(*bytes), give = std::move(give)]() mutable {
      ui::Image::imageWithDataInBackground(std::move(bytes), 0, std::move(give));
    };
  });
}

// How a folder's record was read.
enum class RecordForm {
  kGame,
  kOlderRewritten,  // an older record, converted; the folder holds the new form from now on
  kOlderKept,       // an older record, converted for this run and kept aside (too large in the new form)
};

// The record of one cached game: a game, or an older record converted to one; none when the folder
// holds neither. An older record is written back in the new form on a worker (a write synced to
// the disk, for each of up to a hundred records, would hold up the frame that opens the service).
// One that would not read back within a record's bounds in the new form (it takes the folder's
// name as its code) is kept aside as a damaged file is, so that it is converted once, not at every
// opening.
std::shared_ptr<lumo::LumoGame> cachedGame(const std::filesystem::path& folder, const std::string& code,
                                           RecordForm* form) {
  const auto file = folder / "gamedata.inf";
  const auto bytes = readCacheFile(file, LumoManager::kMaxCachedRecordBytes);
  if (!bytes) return nullptr;
  auto coder = foundation::KeyedUnarchiver::unarchiveObjectWithData(*bytes, LumoManager::kCachedRecordBounds);
  if (!coder) return nullptr;
  if (coder->className() == lumo::LumoGame::kArchiveClass) {
    *form = RecordForm::kGame;
    return lumo::LumoGame::initWithCoder(*coder);
  }
  if (coder->className() != lumo::LumoMainGameInfo::kArchiveClass) return nullptr;
  auto info = lumo::LumoMainGameInfo::initWithCoder(*coder);
  if (!info) return nullptr;
  auto game = lumo::LumoGame::game();
  game->setGameCode(code);
  game->setGameName(info->gamename);
  game->setPublisher(info->publisher);
  game->setLargeImageUrl(info->largeimageurl);
  game->setSmallImageUrl(info->smallimageurl);
  game->setIconImageUrl(info->iconimageurl);
  game->setLinkUrl(info->linkurl);
  game->setDescriptionUrl(info->linkmobile);
  foundation::KeyedArchiver archiver(lumo::LumoGame::kArchiveClass);
  game->encodeWithCoder(archiver);
  std::string why;
  auto rewritten = archiver.archivedData(LumoManager::kCachedRecordBounds, &why);
  *form = rewritten ? RecordForm::kOlderRewritten : RecordForm::kOlderKept;
  foundation::background::run([file, rewritten = std::move(rewritten), why]() -> foundation::background::Delivery {
    if (rewritten) {
      if (!foundation::files::writeAtomically(file, *rewritten))
        FLOG("a cached game could not be rewritten in the new form; it is converted again at the next opening");
    } else if (auto kept = foundation::files::setAside(file)) {
      FLOG("the games cache's %s cannot be written in the new form (%s): it is used this run and kept as %s",
           file.c_str(), why.c_str(), kept->c_str());
    } else {
      FLOG("the games cache's %s cannot be written in the new form (%s), nor kept aside: it is converted again at "
           "the next opening", file.c_str(), why.c_str());
    }
    return {};
  });
  return game;
}

// One folder of the cache as a load has read it: its game as registered (none when it holds no
// readable record), whether its later namings find an older record (kept aside, not rewritten),
// and the pictures asked for it.
struct CachedFolder {
  std::shared_ptr<lumo::LumoGame> game;
  bool laterOlder = false;
  std::vector<const char*> pictures;
};

// The folder `name` named by a list, read and registered on its first naming only: lists naming
// one folder many times cost one reading. A later naming finds the record as the first left it (an
// older record rewritten reads in the new form) and gets its picture `pictureFile` (the older
// form's icon for an older record) unless it was asked for already. The game, and whether it is
// an older record at this naming.
std::pair<std::shared_ptr<lumo::LumoGame>, bool> cachedFolder(std::map<std::string, CachedFolder>& seen,
                                                              const std::filesystem::path& root,
                                                              const std::string& name, const char* pictureFile,
                                                              lumo::LumoGames& registry,
                                                              const std::shared_ptr<CachePictures>& pictures) {
  bool older = false;
  auto it = seen.find(name);
  if (it == seen.end()) {
    RecordForm form = RecordForm::kGame;
    auto game = cachedGame(root / name, name, &form);
    if (game) game = registry.add(game);
    older = form != RecordForm::kGame;
    it = seen.emplace(name, CachedFolder{game, form == RecordForm::kOlderKept, {}}).first;
  } else {
    older = it->second.laterOlder;
  }
  CachedFolder& folder = it->second;
  if (!folder.game) return {nullptr, false};
  const char* file = older ? "icon.png" : pictureFile;
  if (std::none_of(folder.pictures.begin(), folder.pictures.end(),
                   [&](const char* asked) { return std::strcmp(asked, file) == 0; })) {
    folder.pictures.push_back(file);
    givePictureIn(root / name, file, folder.game, pictures);
  }
  return {folder.game, older};
}

}  // namespace

int32_t LumoManager::loadCachedGames() {
  const std::filesystem::path root = foundation::paths::documentsDir() / "MoreGames";
  std::error_code ec;
  if (!std::filesystem::exists(root, ec)) {
    // The games' cache is the player's business alone, like the rest of Documents.
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) FLOG("cannot create %s", root.string().c_str());
    return 0;
  }
  auto registry = lumo::LumoGames::sharedGames();
  auto lists = lumo::LumoMoregames::sharedMoregames();
  if (!registry || !lists) return -1;
  if (registry->count() > 0) return 0;
  auto names = readFolderList(root / "moregames.inf");
  if (!names) return -1;
  std::map<std::string, CachedFolder> seen;
  auto pictures = std::make_shared<CachePictures>();
  for (const auto& name : *names) {
    if (!isSingleComponent(name)) continue;
    const auto [game, older] = cachedFolder(seen, root, name, "icon.png", *registry, pictures);
    if (!game) continue;
    lists->games().push_back(game);
    if (older) continue;
    (game->isFreeGame() ? lists->freeGames() : lists->paidGames()).push_back(game);
    if (game->isListOfAllGame()) lists->allGamesList().push_back(game);
  }
  auto small = readFolderList(root / "smalllist.inf");
  if (!small) return -1;
  // The promotion list's games take their small banner as their icon.
  for (const auto& name : *small) {
    if (!isSingleComponent(name)) continue;
    if (auto game = cachedFolder(seen, root, name, "smallBanner.png", *registry, pictures).first)
      lists->promotion().push_back(game);
  }
  return 0;
}

void LumoManager::unloadCachedGames() {
  if (auto lists = lumo::LumoMoregames::sharedMoregames()) lists->reset();
  if (auto registry = lumo::LumoGames::sharedGames()) registry->removeAll();
}

}  // namespace lumo
