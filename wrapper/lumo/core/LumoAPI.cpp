/*
 * Provides the C entry points of the service. Almost every call first takes the shared manager,
 * answering -16 when there is none, and then answers -9 unless its handle is the very module the
 * manager holds: the main module, the account's unifiedId, the promotion module or the game-data
 * module. LumoInitialize must come first; it creates the manager, the settings store and the
 * version holder. Text results are copied into caller buffers through copyIfFits, giving -18 when
 * they do not fit, and results from the modules pass through LumoMapResult.
 */
#include "wrapper/lumo/core/LumoAPI.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "wrapper/lumo/core/LumoDataModel.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoPromotion.h"
#include "wrapper/lumo/core/LumoPromotionResponse.h"
#include "wrapper/lumo/core/LumoReplyParser.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/application_version.h"

namespace {

// The leading decimal number of a text (0 when it has none).
int64_t decimalValue(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// Completes a backup or a restore. The user id goes to the module as decimal text, so 12345
// becomes "12345", and the module's result is mapped.
int32_t completeBackup(void* handle, int64_t uniqueUserId, const char* dataId, void* param, bool restore) {
  auto manager = lumo::LumoManager::shared();
  if (!manager) return -16;
  lumo::LumoGameDataModule* backup = manager->gameDataManager();
  if (!handle || handle != backup || !dataId) return -9;
  std::string uid = std::to_string(uniqueUserId);
  int32_t r = restore ? backup->restoreComplete_dataId_param(uid, dataId, param)
                      : backup->backupComplete_dataId_param(uid, dataId, param);
  return LumoMapResult(r);
}

enum class IdKind { User, Device };

// *out is set to -1 before the login check, so a caller that is not logged in reads -1 alongside
// -24.
int32_t uniqueId(void* handle, int64_t* out, IdKind kind) {
  auto manager = lumo::LumoManager::shared();
  if (!manager) return -16;
  if (!handle || handle != manager->unifiedId() || !out) return -9;
  *out = -1;
  if (!LumoIsLoggedIn(handle)) return -24;
  const lumo::LumoUserMe& me = *manager->me();
  *out = decimalValue((kind == IdKind::User ? lumo::uniqueIdOf(me) : lumo::deviceIdOf(me)).value_or(""));
  return 0;
}

}  // namespace

extern "C" {

int32_t LumoInitialize(int32_t gameCode, int32_t orientation) {
  auto manager = lumo::LumoManager::shared();
  // The version holder counts too: after a call that could not make it, the next call makes it
  // rather than answering success without it.
  if (manager && utilities::ApplicationSetting::processStore() && utilities::ApplicationVersion::processVersion())
    return 0;
  // The manager is made only once, so the game code of a later call never replaces the first one.
  if (!manager) {
    manager = lumo::LumoManager::initWithOrientation(orientation);
    if (!manager) return -17;
    manager->setGameCode(gameCode);
    lumo::LumoManager::setShared(manager);
  }
  if (!utilities::ApplicationSetting::processStore()) {
    auto store = utilities::ApplicationSetting::create();
    // An initialize() result of 0 counts as failure; the store is not installed, and the next call
    // tries again.
    if (!store || store->initialize() == 0) return -17;
    utilities::ApplicationSetting::setProcessStore(store);
  }
  if (!utilities::ApplicationVersion::processVersion()) {
    auto version = utilities::ApplicationVersion::create();
    if (!version) return -17;
    utilities::ApplicationVersion::setProcessVersion(version);
  }
  // Replies are read by the service's reply parser from now on.
  lumo::LumoReplyParser::install();
  // The reply types of the core's own modules (promotion, push registration).
  lumo::registerPromotionReplyTypes();
  lumo::registerPushReplyTypes();
  // The promotion module is the core's own, so its maker is too.
  lumo::LumoPromotion::registerMaker();
  // Reached only on the call that completes all three pieces; every later call returns at the
  // first check, so the registrations and the cache load are not repeated.
  manager->loadCachedGames();
  return 0;
}

// Needs no handle: the type and param are passed through with the callback.
int32_t LumoRegisterCallback(int32_t type, LumoCallback callback, void* param) {
  auto manager = lumo::LumoManager::shared();
  if (!manager) return -16;
  manager->registerCallback_type_param(callback, type, param);
  return 0;
}

int32_t LumoCreateMain(void** handle, int32_t startOption, LumoCallback callback) {
  auto manager = lumo::LumoManager::shared();
  if (!manager) return -16;
  // A game code below 1 means initialization was given 0 or a negative code.
  if (!handle || startOption == 0 || manager->gameCode() < 1) return -9;
  *handle = nullptr;
  // A second call gets the existing module and -5; its callback is replaced only if it had none,
  // so the first callback set stays.
  if (lumo::LumoMainModule* existing = manager->main()) {
    *handle = existing;
    if (!existing->callback()) existing->setCallback(callback);
    return -5;
  }
  if (!manager->initializeMain(startOption)) return -17;
  lumo::LumoMainModule* made = manager->main();
  made->setCallback(callback);
  *handle = made;
  return 0;
}

int32_t LumoShowMain(void* handle) {
  auto manager = lumo::LumoManager::shared();
  if (!manager) return -16;
  lumo::LumoMainModule* mainModule = manager->main();
  if (!handle || handle != mainModule) return -9;
  // The main screen always opens on tab 1.
  mainModule->changeTab(1);
  return LumoMapResult(manager->showMain(true));
}

void* LumoGetMain(void) {
  auto manager = lumo::LumoManager::shared();
  return manager ? manager->main() : nullptr;
}

int32_t LumoIsMainShown(void* handle) {
  auto manager = lumo::LumoManager::shared();
  return manager && handle && handle == manager->main() && manager->isShowMain() ? 1 : 0;
}

int32_t LumoIsLoggedIn(void* accountHandle) {
  auto manager = lumo::LumoManager::shared();
  // Answers 1 only for the current account handle with a logged-in user; any other handle gives 0.
  return manager && accountHandle && accountHandle == manager->unifiedId() && lumo::isLoggedIn(*manager->me()) ? 1 : 0;
}

int32_t LumoGetUniqueUserId(void* accountHandle, int64_t* out) { return uniqueId(accountHandle, out, IdKind::User); }

int32_t LumoGetUniqueDeviceId(void* accountHandle, int64_t* out) {
  return uniqueId(accountHandle, out, IdKind::Device);
}

int32_t LumoGetSessionKey(void* accountHandle, char* buffer, int32_t size) {
  auto manager = lumo::LumoManager::shared();
  if (!manager) return -16;
  if (!accountHandle || accountHandle != manager->unifiedId() || !buffer || size <= 0) return -9;
  // The buffer is emptied before the login check, so each failure after this point leaves an empty
  // string.
  buffer[0] = '\0';
  if (!LumoIsLoggedIn(accountHandle)) return -24;
  const auto& key = lumo::sessionKeyOf(*manager->me());
  if (!key || key->empty()) return -12;
  return foundation::copyIfFits(*key, buffer, size_t(size)) ? 0 : -18;
}

int32_t LumoGetPromotionReward(void* promotionHandle, char* buffer, int32_t size) {
  auto manager = lumo::LumoManager::shared();
  if (!manager) return -16;
  lumo::LumoPromotionModule* promotion = manager->promotion();
  if (!promotionHandle || promotionHandle != promotion) return -9;
  std::optional<std::string> reward = promotion->rewardText();
  if (!reward || reward->empty()) return -9;
  // A null buffer or a non-positive size asks for the needed size: a reward of "ABC" answers 4. An
  // empty reward is -9 even for this query.
  if (!buffer || size <= 0) return static_cast<int32_t>(reward->size() + 1);
  return foundation::copyIfFits(*reward, buffer, size_t(size)) ? 0 : -18;
}

int32_t LumoGetBackupInfo(void* backupHandle, int32_t index, const char* localeIdentifier,
                          const char* timeZoneName, const char* dateFormat, char* idBuffer,
                          int32_t idSize, char* dateBuffer, int32_t dateSize) {
  auto manager = lumo::LumoManager::shared();
  if (!manager) return -16;
  lumo::LumoGameDataModule* backup = manager->gameDataManager();
  if (!backupHandle || backupHandle != backup) return -9;
  const auto uploads = backup->uploads();
  const auto count = static_cast<int32_t>(uploads.size());
  // -1 answers the number of uploads before any other argument is checked.
  if (index == -1) return count;
  if (index < 0 || index >= count || !localeIdentifier || !timeZoneName || !idBuffer || idSize <= 0 ||
      !dateBuffer || dateSize <= 0)
    return -9;
  // The locale and the zone are checked before anything is written, as the argument checks are.
  auto formatter = foundation::DateFormatter::withPattern(dateFormat ? dateFormat : "yyyy-MM-dd HH:mm:ss",
                                                          localeIdentifier, timeZoneName);
  if (!foundation::DateFormatter::isAvailableLocale(localeIdentifier) ||
      !foundation::DateFormatter::isKnownTimeZone(timeZoneName))
    return -9;
  idBuffer[0] = '\0';
  dateBuffer[0] = '\0';
  const auto& entry = uploads[static_cast<size_t>(index)];
  if (!entry) return -12;
  // The id is written before the date is checked, so a missing or unformattable date answers -9
  // with the id already in its buffer.
  if (!foundation::copyIfFits(entry->dataId, idBuffer, size_t(idSize))) return -18;
  if (!entry->date) return -9;
  std::optional<std::string> date = formatter ? formatter->format(static_cast<double>(*entry->date)) : std::nullopt;
  if (!date || date->empty()) return -9;
  if (foundation::copyIfFits(*date, dateBuffer, size_t(dateSize))) return 0;
  // When only the date fails to fit, the id is cleared too, so the caller never gets an id without
  // its date on -18.
  idBuffer[0] = '\0';
  return -18;
}

int32_t LumoGetBackupInfoGMT(void* backupHandle, int32_t index, char* idBuffer, int32_t idSize,
                             char* dateBuffer, int32_t dateSize) {
  // The fixed en_US locale and GMT zone give the same date for every device.
  return LumoGetBackupInfo(backupHandle, index, "en_US", "GMT", "yyyy-MM-dd HH:mm:ss", idBuffer, idSize,
                           dateBuffer, dateSize);
}

int32_t LumoGetDownloadedGameData(void* backupHandle, void* buffer, int32_t size) {
  auto manager = lumo::LumoManager::shared();
  if (!manager) return -16;
  lumo::LumoGameDataModule* backup = manager->gameDataManager();
  if (!backupHandle || backupHandle != backup) return -9;
  std::optional<std::string> data = backup->data();
  const auto length = static_cast<int32_t>(data ? data->size() : 0);
  // A size of 0 asks for the length: 1024 bytes of data answer 1024.
  if (size == 0) return length;
  if (!buffer) return -9;
  if (size < length) return -18;
  if (length == 0) return -12;
  std::memcpy(buffer, data->data(), data->size());
  // The data is cleared after a successful copy, so a second read answers -12. The bytes are
  // copied raw with no terminator.
  backup->clearData();
  return length;
}

int32_t LumoBackupComplete(void* backupHandle, int64_t uniqueUserId, const char* dataId, void* param) {
  return completeBackup(backupHandle, uniqueUserId, dataId, param, false);
}

int32_t LumoRestoreComplete(void* backupHandle, int64_t uniqueUserId, const char* dataId, void* param) {
  return completeBackup(backupHandle, uniqueUserId, dataId, param, true);
}

// For example, -8 becomes -16 and -5 becomes -9; any other code, including a positive one, becomes
// -1.
int32_t LumoMapResult(int32_t moduleResult) {
  switch (moduleResult) {
    case 0: return 0;
    case -2:
    case -8: return -16;
    case -3:
    case -4:
    case -5: return -9;
    case -6: return -17;
    case -7: return -18;
    default: return -1;
  }
}

}  // extern "C"
