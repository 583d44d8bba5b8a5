#pragma once
// The game-data backup module: lists the copies of a game's save data that the service holds for
// a user, uploads a copy under a data id, downloads one and confirms finished uploads and
// downloads. The data are opaque bytes. The module keeps the last list and the last download for
// the plain functions. Its requests carry no request key and no session key: that is the protocol
// of its own command file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapper/lumo/core/LumoModules.h"
#include "wrapper/lumo/main/GameDataManagerResponse.h"

namespace lumo {

class LumoManager;

class GameDataManagerRequest : public LumoRequest {
 public:
  // "dc_backup_check" ... "dc_restore_confirm"; none outside 0x5000-0x5004.
  static std::optional<std::string> typeStringFor(int32_t type);
  std::optional<std::string> getRequestHeaderString() const override;
  std::string getRequestString() const override;
  LUMO_PROPERTY(Text, gameCode, setGameCode)
  LUMO_PROPERTY(Text, seqUserId, setSeqUserId)
  LUMO_PROPERTY(Text, dataId, setDataId)
  // The upload's own fields.
  LUMO_PROPERTY(bool, overwrite, setOverwrite)
  LUMO_PROPERTY(std::optional<std::string>, data, setData)

  explicit GameDataManagerRequest(int32_t type) : LumoRequest(type) {}
};

class GameDataManagerInfo : public LumoInfo {
 public:
  std::vector<std::shared_ptr<GameDataUploadInfo>>& uploads() { return uploads_; }
  const std::optional<std::string>& data() const { return data_; }
  void setData(std::optional<std::string> d) { data_ = std::move(d); }
  void resetUploads() { uploads_.clear(); }
  void reset() override {
    LumoInfo::reset();
    uploads_.clear();
    data_.reset();
  }

 private:
  std::vector<std::shared_ptr<GameDataUploadInfo>> uploads_;
  std::optional<std::string> data_;
};

class GameDataManager : public LumoGameDataModule {
 public:
  static constexpr const char* kPath = "lumoext_dm/func";
  static constexpr const char* kCommand = "ext_dm_device_change.func";

  static std::shared_ptr<GameDataManager> create(LumoManager* manager);
  const std::shared_ptr<GameDataManagerInfo>& gameDataInfo() const { return info_; }

  // 0 sent; -3 a missing data id or bytes; -1 not started.
  int32_t checkExist_param(const std::optional<std::string>& uniqueUserId, void* param);
  int32_t backup_overwrite_dataId_data_param(const std::optional<std::string>& uniqueUserId, bool overwrite,
                                             const std::optional<std::string>& dataId,
                                             const std::optional<std::string>& data, void* param);
  int32_t backupComplete_dataId_param(const std::string& uniqueUserId, const std::string& dataId,
                                      void* param) override;
  int32_t restore_dataId_param(const std::optional<std::string>& uniqueUserId,
                               const std::optional<std::string>& dataId, void* param);
  int32_t restoreComplete_dataId_param(const std::string& uniqueUserId, const std::string& dataId,
                                       void* param) override;

  std::vector<std::optional<LumoBackupEntry>> uploads() const override;
  std::optional<std::string> data() const override { return info_->data(); }
  void clearData() override { info_->setData(std::nullopt); }

  Outcome outcomeFor(LumoConnection& connection, const std::optional<LumoError>& error) override;
  void beforeExecuteCallback_isFailed(LumoConnection& connection, bool failed) override;

 private:
  GameDataManager();
  int32_t send(int32_t type, const std::optional<std::string>& uniqueUserId, const std::optional<std::string>& dataId,
               bool overwrite, const std::optional<std::string>& data, uint32_t seconds, void* param);
  std::shared_ptr<GameDataManagerInfo> info_;
};

}  // namespace lumo
