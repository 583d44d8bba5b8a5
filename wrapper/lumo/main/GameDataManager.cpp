/*
 * Builds the requests of the game-data backup module and keeps what their replies bring back. Each
 * public call checks its arguments. It then calls send, which fills a GameDataManagerRequest with
 * the game code, user id, data id, overwrite flag and bytes, and hands it to sendRequest with a
 * time-out. getRequestString turns those fields into name/value lines that depend on the type.
 * When a reply comes, outcomeFor turns a restore whose bytes missed their digest into a failure,
 * and beforeExecuteCallback_isFailed copies the check's list or the restored bytes into info_,
 * which uploads() and data() read afterwards.
 */
#include "wrapper/lumo/main/GameDataManager.h"

#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/digests.h"

namespace lumo {
namespace {

// The lookup indexes this table by type minus kGameDataCheckExist, so its order must follow the
// five codes from kGameDataCheckExist to kGameDataRestoreComplete. The same strings are registered
// as reply types in registerGameDataReplyTypes.
constexpr const char* kWireTypes[] = {"dc_backup_check", "dc_backup", "dc_backup_confirm", "dc_restore",
                                      "dc_restore_confirm"};

// True only for an engaged, non-empty string, so an absent data id and an empty one are both
// rejected.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::optional<std::string> GameDataManagerRequest::typeStringFor(int32_t type) {
  // The range check keeps the index inside the five entries; for example, kGameDataCheckExist + 2
  // gives "dc_backup_confirm".
  if (type < kGameDataCheckExist || type > kGameDataRestoreComplete) return std::nullopt;
  return kWireTypes[type - kGameDataCheckExist];
}

std::optional<std::string> GameDataManagerRequest::getRequestHeaderString() const {
  // An out-of-range type reaches headerFor as an empty optional.
  return headerFor(typeStringFor(type()), HeaderForm::WithoutRequestKey);
}

std::string GameDataManagerRequest::getRequestString() const {
  // Every type needs both the game code and the user id; without either, the body is empty text.
  if (!gameCode() || !seqUserId()) return "";
  std::vector<std::pair<std::string, std::string>> lines = {{"gameindex", *gameCode()}, {"uid", *seqUserId()}};
  switch (type()) {
    case kGameDataCheckExist: break;
    case kGameDataBackup: {
      // The public backup call already returns -3 for these cases, so this guards requests built
      // some other way.
      if (!dataId() || !data()) return "";
      lines.emplace_back("overwrite", overwrite() ? "YES" : "NO");
      lines.emplace_back("dataid", *dataId());
      // If encoding fails, the data line is empty, while datahash below still digests the raw
      // bytes.
      lines.emplace_back("data", utilities::base64Encode(*data()).value_or(""));
      // The digest of the raw bytes, so the service can check what the Base64 carried.
      lines.emplace_back("datahash", utilities::getMD5(std::string_view(*data())));
      break;
    }
    case kGameDataRestore:
      if (!dataId()) return "";
      lines.emplace_back("dataid", *dataId());
      break;
    // This covers the two confirmation types. They send dataid even when it is absent, as an empty
    // value.
    default: lines.emplace_back("dataid", dataId().value_or("")); break;
  }
  return renderDocument(lines);
}

// The info object is created first and handed to setInfo, so the base module and
// beforeExecuteCallback_isFailed work on the same instance.
GameDataManager::GameDataManager() : info_(std::make_shared<GameDataManagerInfo>()) { setInfo(info_); }

std::shared_ptr<GameDataManager> GameDataManager::create(LumoManager* manager) {
  // The constructor is private, which is why this uses new rather than make_shared.
  std::shared_ptr<GameDataManager> m(new GameDataManager());
  m->setManager(manager);
  return m;
}

int32_t GameDataManager::send(int32_t type, const std::optional<std::string>& uniqueUserId,
                              const std::optional<std::string>& dataId, bool overwrite,
                              const std::optional<std::string>& data, uint32_t seconds, void* param) {
  auto request = std::make_shared<GameDataManagerRequest>(type);
  // Falls back to the shared manager when none was attached; with neither, the game code is sent
  // as "0".
  LumoManager* m = manager() ? manager() : LumoManager::shared().get();
  request->setGameCode(std::to_string(m ? m->gameCode() : 0));
  request->setSeqUserId(uniqueUserId);
  request->setDataId(dataId);
  request->setOverwrite(overwrite);
  request->setData(data);
  // The time-outs come from the callers: 30 seconds for the check and both confirmations, 60 for
  // backup and restore, which carry bytes.
  return sendRequest(request, kCommand, "1.0.0", param, seconds, kPath);
}

int32_t GameDataManager::checkExist_param(const std::optional<std::string>& uniqueUserId, void* param) {
  return send(kGameDataCheckExist, uniqueUserId, std::nullopt, false, std::nullopt, 30, param);
}

int32_t GameDataManager::backup_overwrite_dataId_data_param(const std::optional<std::string>& uniqueUserId,
                                                            bool overwrite, const std::optional<std::string>& dataId,
                                                            const std::optional<std::string>& data, void* param) {
  // Returns -3 before anything is built when the data id or the bytes are absent or empty.
  if (!present(dataId) || !present(data)) return -3;
  return send(kGameDataBackup, uniqueUserId, dataId, overwrite, data, 60, param);
}

int32_t GameDataManager::backupComplete_dataId_param(const std::string& uniqueUserId, const std::string& dataId,
                                                     void* param) {
  // Only the data id is tested. An empty user id is still a present string, so it passes the
  // presence test in getRequestString.
  if (dataId.empty()) return -3;
  return send(kGameDataBackupComplete, uniqueUserId, dataId, false, std::nullopt, 30, param);
}

int32_t GameDataManager::restore_dataId_param(const std::optional<std::string>& uniqueUserId,
                                              const std::optional<std::string>& dataId, void* param) {
  if (!present(dataId)) return -3;
  return send(kGameDataRestore, uniqueUserId, dataId, false, std::nullopt, 60, param);
}

int32_t GameDataManager::restoreComplete_dataId_param(const std::string& uniqueUserId, const std::string& dataId,
                                                      void* param) {
  if (dataId.empty()) return -3;
  return send(kGameDataRestoreComplete, uniqueUserId, dataId, false, std::nullopt, 30, param);
}

// Converts the kept list in order. A null record, or one without a data id, becomes nullopt in its
// slot, so indices match info_'s list. A record without a date leaves e.date at its default.
std::vector<std::optional<LumoBackupEntry>> GameDataManager::uploads() const {
  std::vector<std::optional<LumoBackupEntry>> out;
  for (const auto& u : info_->uploads()) {
    if (!u || !u->dataId()) {
      out.emplace_back(std::nullopt);
      continue;
    }
    LumoBackupEntry e;
    e.dataId = *u->dataId();
    if (u->date()) e.date = static_cast<int64_t>(u->date()->seconds);
    out.emplace_back(std::move(e));
  }
  return out;
}

LumoCallbackImpl::Outcome GameDataManager::outcomeFor(LumoConnection& connection,
                                                      const std::optional<LumoError>& error) {
  // The usual outcome is computed first. A restore reply flagged digestMismatch then replaces it
  // with {-1, true}, even when the reply's result said success.
  const Outcome outcome = outcomeOf(connection, error);
  // Bytes that do not match their digest are no restore, whatever the reply's result said.
  if (auto* restore = dynamic_cast<const GameDataManagerResponseRestore*>(connection.response().get());
      restore && restore->digestMismatch())
    return {-1, true};
  return outcome;
}

void GameDataManager::beforeExecuteCallback_isFailed(LumoConnection& connection, bool failed) {
  // A failed exchange may bring no reply object at all (an HTTP error, a time-out) or the service's
  // error reply: the request says what was asked, and the list or the bytes of an earlier exchange
  // must not outlive it.
  const auto& response = connection.response();
  // The type comes from the request when there is one, otherwise from the reply, otherwise 0. A 0
  // matches neither branch, so info_ is left untouched.
  const int32_t type = connection.request() ? connection.request()->type() : response ? response->type() : 0;
  if (type == kGameDataCheckExist) {
    // The list is cleared before anything is copied, so a failed check leaves an empty list rather
    // than the previous one.
    info_->resetUploads();
    if (const auto* check = dynamic_cast<const GameDataManagerResponseCheckExist*>(response.get()); check && !failed)
      for (const auto& u : check->uploads()) info_->uploads().push_back(u);
  } else if (type == kGameDataRestore) {
    // The bytes are cleared the same way. A successful restore reply that holds no bytes stores an
    // empty string rather than none.
    info_->setData(std::nullopt);
    if (const auto* restore = dynamic_cast<const GameDataManagerResponseRestore*>(response.get()); restore && !failed)
      info_->setData(restore->data().value_or(""));
  }
}

}  // namespace lumo
