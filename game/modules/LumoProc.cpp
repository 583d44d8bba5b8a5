// The game's callback for the service and the savers it runs. It shows nothing to the player: its
// effects are log lines, the account values in the attribute store and, after a restore, the
// restored game-data file.
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/modules/ModuleCallbacks.h"
#include "platform/device/profile.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/write_batch.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoCodes.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/plain_helpers.h"

namespace game {

namespace {

// The backup slot's identifier, sent with each backup or restore confirmation.
constexpr const char* kBackupDataId = "data1000";

// The handle as printed in the log: its full address in hex.
uintptr_t hex(void* handle) { return reinterpret_cast<uintptr_t>(handle); }

// Confirms a finished backup or restore to the service under the stored unique user id; with no
// stored id, or one that parses to -1, nothing is confirmed.
void confirmGameData(void* handle, bool restore) {
  char uid[50] = {0};
  // The zeroed buffer reads as empty if the get writes nothing.
  OV_utilAttributeGet("uniqueUserId", uid, sizeof uid, nullptr);
  FLOG("uid: %s", uid);
  if (uid[0] == '\0') return;
  // strtoll reads a leading decimal number, so "123" gives 123; only -1 is refused here.
  const int64_t id = std::strtoll(uid, nullptr, 10);
  if (id == -1) return;
  if (restore) LumoRestoreComplete(handle, id, kBackupDataId, nullptr);
  else LumoBackupComplete(handle, id, kBackupDataId, nullptr);
}

}  // namespace

extern "C" {

int32_t SaveSessionKey(void* accountHandle) {
  char key[256] = {0};
  // If the get writes nothing, the zeroed buffer stores an empty key.
  LumoGetSessionKey(accountHandle, key, sizeof key);
  FLOG("saving the session key");
  // The store call's result is what the caller gets back; the in-place write below runs either
  // way.
  const int32_t result = OV_utilAttributeSet("sessionKey", key);
  // The store is written by the writer thread; the account's key and ids are put in the file's
  // place before the login goes on, so that a program killed right after a login still finds them.
  // Only this file, and without waiting for the disk: the writer flushes it in its turn.
  if (auto store = utilities::ApplicationSetting::processStore())
    foundation::WriteBatch::shared().putInPlace(store->filePath());
  return result;
}

// Stores the user id, then the device id, then the session key; a failure to read an id stops
// before anything after it, so a failed user id saves nothing.
void SaveLumoValues(void* accountHandle) {
  int64_t id = 0;
  char text[256];
  if (LumoGetUniqueUserId(accountHandle, &id) != LUMO_OK) return;
  // Ids are kept as decimal text, e.g. 42 is stored as "42".
  snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
  FLOG("save unique user id: [%s], [%lld]", text, static_cast<long long>(id));
  OV_utilAttributeSet("uniqueUserId", text);

  if (LumoGetUniqueDeviceId(accountHandle, &id) != LUMO_OK) return;
  snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
  FLOG("save unique device id: [%s], [%lld]", text, static_cast<long long>(id));
  OV_utilAttributeSet("uniqueDeviceId", text);

  // SaveSessionKey also puts the store in place, so the two ids written just above reach the
  // file's place too.
  SaveSessionKey(accountHandle);
}

// Copies the device identifier without a terminator and returns the count, cut to size: a
// 40-character identifier into a 100-byte buffer gives 40, into 16 bytes gives 16.
int32_t CopyDeviceUniqueId(char* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  const std::string id = device::DeviceProfile::current().identifier();
  const auto n = static_cast<int32_t>(id.size() < static_cast<size_t>(size) ? id.size() : static_cast<size_t>(size));
  std::memcpy(buffer, id.data(), static_cast<size_t>(n));
  return n;
}

void AfterCheckGameDataExist(void* backupHandle) {
  // Called with index -1 and no buffers, the info call returns the number of backups, or a
  // negative error.
  const int32_t count = LumoGetBackupInfoGMT(backupHandle, -1, nullptr, 0, nullptr, 0);
  if (count < 0) {
    FLOG("failed to retrieve unloaded game data information. error: %d", count);
    return;
  }
  if (count == 0) {
    FLOG("game data does not exist on lumo server.");
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    char dataId[100], date[100];
    // Each entry is logged only if it is read back; a failed entry is skipped.
    if (LumoGetBackupInfoGMT(backupHandle, i, dataId, sizeof dataId, date, sizeof date) == LUMO_OK)
      FLOG("[%d] dataId: %s, date: %s", i, dataId, date);
  }
}

int32_t SaveGameData(void* backupHandle) {
  // Sizing pass: with no buffer the call returns the downloaded data's length.
  const int32_t length = LumoGetDownloadedGameData(backupHandle, nullptr, 0);
  if (length <= 0) {
    FLOG("game data does not exist.");
    return -1;
  }
  std::vector<char> sealed(static_cast<size_t>(length), 0);
  if (LumoGetDownloadedGameData(backupHandle, sealed.data(), length) <= 0) {
    FLOG("failed to get game data.");
    return -1;
  }
  char passphrase[100] = {0};
  // The device identifier serves as the passphrase, passed with its length since the copy is not
  // terminated.
  const int32_t passLength = CopyDeviceUniqueId(passphrase, sizeof passphrase);
  // As with the download, a first call with no output buffer gives the plain length and the second
  // fills a buffer of that size.
  const int plainLength = OV_utilAesDecrypt(nullptr, 0, sealed.data(), length, passphrase, passLength);
  if (plainLength <= 0) {
    FLOG("failed to get the plain length of game data.");
    return -1;
  }
  std::vector<char> plain(static_cast<size_t>(plainLength), 0);
  const int written = OV_utilAesDecrypt(plain.data(), plainLength, sealed.data(), length, passphrase, passLength);
  // Only the written bytes go to the file, which may be fewer than plainLength.
  if (written <= 0) {
    FLOG("failed to get plain game gata.");
    return -1;
  }
  const auto path = foundation::paths::documentPath(kRestoredGameDataFile);
  if (!path) {
    FLOG("failed to open game data file.");
    return -1;
  }
  // Written whole through a temporary file, so a failed write keeps the previous file.
  if (!foundation::files::writeAtomically(*path, std::string_view(plain.data(), static_cast<size_t>(written)))) {
    FLOG("failed to write plain game data to file.");
    return -1;
  }
  // 0 is what LumoProc takes as success before it confirms the restore.
  return 0;
}

void UploadCompleteGameData(void* backupHandle) { confirmGameData(backupHandle, false); }
void SaveCompleteGameData(void* backupHandle) { confirmGameData(backupHandle, true); }

void LumoProc(void* handle, int32_t command, int32_t error, void* param) {
  const uintptr_t h = hex(handle);
  switch (command) {
    case LUMO_TYPE_UNKNOWN: FLOG("unknown command: 0x%08" PRIxPTR ", error: %d", h, error); break;
    case LUMO_TYPE_ERROR: FLOG("error command: 0x%08" PRIxPTR ", error: %d", h, error); break;
    case LUMO_TYPE_CHECK_REGISTERED: FLOG("check already register: 0x%08" PRIxPTR ", error: %d", h, error); break;
    case LUMO_TYPE_REGISTER: FLOG("register: 0x%08" PRIxPTR ", error: %d", h, error); break;
    case LUMO_TYPE_LOGIN:
      FLOG("login: 0x%08" PRIxPTR ", error: %d", h, error);
      // Login and session-key login both save the ids and the key.
      SaveLumoValues(handle);
      break;
    case LUMO_TYPE_SESSION_KEY_LOGIN:
      FLOG("login with sesison key: 0x%08" PRIxPTR ", error: %d", h, error);
      SaveLumoValues(handle);
      break;
    case LUMO_TYPE_LOGOUT:
      FLOG("logout: 0x%08" PRIxPTR ", error: %d", h, error);
      // Logout drops only the session key; the stored ids remain.
      OV_utilAttributeRemove("sessionKey");
      break;
    case LUMO_TYPE_SESSION_KEY_REFRESH:
      FLOG("refresh session key: 0x%08" PRIxPTR ", error: %d", h, error);
      // A refresh saves just the new key.
      SaveSessionKey(handle);
      break;
    case LUMO_TYPE_PROMOTION_LIST: FLOG("promotion list: 0x%08" PRIxPTR ", error: %d", h, error); break;
    case LUMO_TYPE_PROMOTION_JOIN: FLOG("join promotion: 0x%08" PRIxPTR ", error: %d", h, error); break;
    case LUMO_TYPE_PROMOTION_CHECK_REWARD: {
      FLOG("check promotion reward: 0x%08" PRIxPTR ", error: %d", h, error);
      char reward[256] = {0};
      LumoGetPromotionReward(handle, reward, sizeof reward);
      // A forced terminator keeps the log line inside the buffer whatever the call wrote.
      reward[sizeof reward - 1] = '\0';
      FLOG("reward: %s", reward);
      break;
    }
    case LUMO_TYPE_PROMOTION_REWARD_RECEIVED:
      FLOG("promotion reward received: 0x%08" PRIxPTR ", error: %d", h, error);
      break;
    case LUMO_TYPE_PROMOTION_APP_LAUNCH: FLOG("promotion app launch: 0x%08" PRIxPTR ", error: %d", h, error); break;
    case LUMO_TYPE_PUSH_REGISTER_TOKEN:
      FLOG("register push notification token: 0x%08" PRIxPTR ", error: %d", h, error);
      break;
    case LUMO_TYPE_GAME_DATA_CHECK:
      FLOG("check game data exist: 0x%08" PRIxPTR ", error: %d", h, error);
      AfterCheckGameDataExist(handle);
      break;
    case LUMO_TYPE_GAME_DATA_BACKUP:
      FLOG("game data backup command: %d, 0x%08" PRIxPTR ", error: %d", command, h, error);
      // The backup is confirmed only when the service reports no error.
      if (error == 0) UploadCompleteGameData(handle);
      break;
    case LUMO_TYPE_GAME_DATA_BACKUP_COMPLETE:
      FLOG("game data backup complete command: %d, 0x%08" PRIxPTR ", error: %d", command, h, error);
      break;
    case LUMO_TYPE_GAME_DATA_RESTORE:
      FLOG("game data restore command: %d, 0x%08" PRIxPTR ", error: %d", command, h, error);
      // A restore is confirmed only after the data was fetched, decrypted and written; any failure
      // in SaveGameData leaves it unconfirmed.
      if (error == 0 && SaveGameData(handle) == 0) SaveCompleteGameData(handle);
      break;
    case LUMO_TYPE_GAME_DATA_RESTORE_COMPLETE:
      FLOG("game data restore complete command: %d, 0x%08" PRIxPTR ", error: %d", command, h, error);
      break;
    // Commands outside the known ones are logged with their number.
    default: FLOG("unknown lumo command: %d, 0x%08" PRIxPTR ", error: %d", command, h, error); break;
  }
}

}  // extern "C"

}  // namespace game
