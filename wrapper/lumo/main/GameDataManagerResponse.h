#pragma once
// The responses of the game-data backup replies, and the reader of their elements. The backup
// module registers the reply types when it starts (registerGameDataReplyTypes).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "wrapper/lumo/core/LumoCodes.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoProperty.h"

namespace lumo {

// The game-data type codes: the plain-function face's (LumoCodes.h).
enum GameDataType : int32_t {
  kGameDataCheckExist = LUMO_TYPE_GAME_DATA_CHECK,
  kGameDataBackup = LUMO_TYPE_GAME_DATA_BACKUP,
  kGameDataBackupComplete = LUMO_TYPE_GAME_DATA_BACKUP_COMPLETE,
  kGameDataRestore = LUMO_TYPE_GAME_DATA_RESTORE,
  kGameDataRestoreComplete = LUMO_TYPE_GAME_DATA_RESTORE_COMPLETE,
};

// One copy the service holds: its data id and when it was stored.
class GameDataUploadInfo {
 public:
  LUMO_PROPERTY(Text, dataId, setDataId)
  LUMO_PROPERTY(std::optional<foundation::Date>, date, setDate)
};

class GameDataManagerResponse : public LumoResponse {
 public:
  LUMO_PROPERTY(Text, dataId, setDataId)

 protected:
  explicit GameDataManagerResponse(int32_t type) : LumoResponse(type) {}
};

class GameDataManagerResponseCheckExist : public GameDataManagerResponse {
 public:
  GameDataManagerResponseCheckExist() : GameDataManagerResponse(kGameDataCheckExist) {}
  // The number of copies the service announces.
  LUMO_PROPERTY(uint32_t, count, setCount)
  // The copies in reply order.
  std::vector<std::shared_ptr<GameDataUploadInfo>>& uploads() { return uploads_; }
  const std::vector<std::shared_ptr<GameDataUploadInfo>>& uploads() const { return uploads_; }
  LUMO_PROPERTY(std::shared_ptr<GameDataUploadInfo>, uploadInfo, setUploadInfo)  // being read

 private:
  std::vector<std::shared_ptr<GameDataUploadInfo>> uploads_;
};

class GameDataManagerResponseBackup : public GameDataManagerResponse {
 public:
  GameDataManagerResponseBackup() : GameDataManagerResponse(kGameDataBackup) {}
};

class GameDataManagerResponseBackupComplete : public GameDataManagerResponse {
 public:
  GameDataManagerResponseBackupComplete() : GameDataManagerResponse(kGameDataBackupComplete) {}
};

// The restored bytes are kept only when they match the digest the reply sends with them, in
// whichever order the two elements come.
class GameDataManagerResponseRestore : public GameDataManagerResponse {
 public:
  GameDataManagerResponseRestore() : GameDataManagerResponse(kGameDataRestore) {}
  // None when the service holds none ("NOT") or the digest did not match.
  LUMO_PROPERTY(std::optional<std::string>, data, setData)
  // The MD5 hex the service sent.
  LUMO_PROPERTY(Text, dataHash, setDataHash)
  // Set once the digest check has run; later data and digests change nothing.
  LUMO_PROPERTY(bool, md5CheckPassed, setMd5CheckPassed)
  // The bytes did not match their digest (they were dropped): the restore failed.
  LUMO_PROPERTY(bool, digestMismatch, setDigestMismatch)
};

class GameDataManagerResponseRestoreComplete : public GameDataManagerResponse {
 public:
  GameDataManagerResponseRestoreComplete() : GameDataManagerResponse(kGameDataRestoreComplete) {}
};

// YES when both are there and the text is the data's MD5 as 32 lower-case hex digits, exactly.
bool isValidMD5Data(const std::optional<std::string>& data, const Text& checksum);

// The five backup reply types.
void registerGameDataReplyTypes();

}  // namespace lumo
