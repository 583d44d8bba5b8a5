/*
 * Implements the module base: parameter and event slot tables addressed by code offsets, request
 * sending through a registered connection, and turning an ended exchange into one result code for
 * the game. Sending fills the request from the module and the manager, then start registers the
 * connection and makes the module its delegate. When the exchange ends, responseComplete_error
 * computes the outcome and runs the before, execute and after hooks in that order. Last, it leaves
 * the connection, and the last delegate drops it from the registry.
 */
#include "wrapper/lumo/core/LumoCallbackImpl.h"

#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/country_information.h"

namespace lumo {

LumoCallbackImpl::LumoCallbackImpl(uint32_t callbackCount, int32_t callbackBase, uint32_t eventCount,
                                   int32_t eventBase)
    : params_(callbackCount, nullptr), base_(callbackBase), events_(eventCount), eventBase_(eventBase) {}

bool LumoCallbackImpl::slotOf(int32_t type, uint32_t* index) const {
  // Unsigned difference: a type below the base wraps to a huge index and has no slot.
  uint32_t i = static_cast<uint32_t>(type) - static_cast<uint32_t>(base_);
  // With base 0x1000 and 10 slots, type 0x1003 gives slot 3. Type 0x0FFF wraps to 0xFFFFFFFF and
  // is refused. Type 0x1000 gives slot 0, which is refused too.
  if (i >= params_.size() || type == base_) return false;
  *index = i;
  return true;
}

void* LumoCallbackImpl::getCallbackParam(int32_t type) const {
  uint32_t i = 0;
  return slotOf(type, &i) ? params_[i] : nullptr;
}

void LumoCallbackImpl::setCallbackParam_param(int32_t type, void* param) {
  uint32_t i = 0;
  if (slotOf(type, &i)) params_[i] = param;
}

void LumoCallbackImpl::resetCallbackParams() {
  for (auto& p : params_) p = nullptr;
}

// ---- events

LumoEvent* LumoCallbackImpl::getLumoEventCallback(int32_t event) {
  if (events_.empty() || event < eventBase_) return nullptr;
  // The difference is taken in 64 bits so it cannot overflow. With base 5 and 3 slots, event 7
  // gives index 2, and event 8 gives null.
  const int64_t index = int64_t(event) - int64_t(eventBase_);
  return index < int64_t(events_.size()) ? &events_[size_t(index)] : nullptr;
}

int32_t LumoCallbackImpl::setLumoEvent_callback_callbackEx_param(int32_t event, LumoEventCallback callback,
                                                                LumoEventCallbackEx callbackEx, void* param) {
  // This is checked before the lookup, so a module without an event table answers -4 rather than
  // -3.
  if (events_.empty()) return -4;
  LumoEvent* slot = getLumoEventCallback(event);
  if (!slot) return -3;
  *slot = LumoEvent{callback, callbackEx, param};
  return 0;
}

void LumoCallbackImpl::fireEvent(int32_t event, void* data, void* param) {
  LumoEvent* slot = getLumoEventCallback(event);
  if (!slot) return;
  // The extended callback wins when both are set, and an empty slot fires nothing.
  if (slot->callbackEx) {
    slot->callbackEx(handle(), event, data, param);
  } else if (slot->callback) {
    slot->callback(handle(), event, param);
  }
}

void LumoCallbackImpl::fireEvent(int32_t event, void* data) {
  LumoEvent* slot = getLumoEventCallback(event);
  // Uses the parameter stored with the event; an event outside the table fires nothing.
  if (slot) fireEvent(event, data, slot->param);
}

// ---- sending

std::shared_ptr<LumoConnection> LumoCallbackImpl::start(const std::shared_ptr<LumoConnection>& connection,
                                                        uint32_t seconds) {
  // The connection keeps its delegates by shared pointer, so the module must already be owned by
  // one.
  auto self = weak_from_this().lock();
  if (!self) return nullptr;  // a module that nobody owns cannot outlive its exchange safely
  connection->addDelegate(self);
  auto registry = LumoConnections::connectionManager();
  if (registry) registry->add(connection);
  if (connection->sendRequest(seconds)) return connection;
  // removeDelegate answers how many delegates remain. The registry drops the connection only when
  // none remain.
  if (connection->removeDelegate(this) == 0 && registry) registry->remove(connection.get());
  return nullptr;
}

int32_t LumoCallbackImpl::sendRequest(const std::shared_ptr<lumo::LumoRequest>& request, const std::string& command,
                                      const std::string& version, void* param, uint32_t seconds, const char* path) {
  if (!request) return -1;
  return sendRequestOver(LumoConnection::connectionWithRequest_param(request, param), command, version, seconds, path);
}

int32_t LumoCallbackImpl::sendRequestOver(const std::shared_ptr<lumo::LumoConnection>& connection,
                                          const std::string& command, const std::string& version, uint32_t seconds,
                                          const char* path) {
  const auto& request = connection ? connection->request() : nullptr;
  if (!request) return -1;
  request->setHost(server());
  request->setPath(std::string(path));
  request->setCommand(command);
  request->setVersion(version);
  // A module without its own manager falls back to the shared one. Without either, the language
  // stays unset.
  LumoManager* m = manager() ? manager() : LumoManager::shared().get();
  if (m && m->countryInformation()) request->setLanguage(m->countryInformation()->getLanguageCode(1));
  return start(connection, seconds) ? 0 : -1;
}

std::shared_ptr<LumoConnection> LumoCallbackImpl::sendDownload(const std::string& url, void* param,
                                                               uint32_t seconds) {
  return start(LumoConnection::connectionWithURL_param(url, param), seconds);
}

// ---- the end of an exchange

LumoCallbackImpl::Outcome LumoCallbackImpl::outcomeOf(LumoConnection& connection,
                                                      const std::optional<LumoError>& error) {
  if (error) {
    if (error->domain == LumoError::Domain::XMLParser) {
      // A parse error is a parse failure whatever its number: the parser's numbers are not
      // error numbers of the table.
      connection.setMessage(error->description);
      // A parse error always maps to -65, whatever its number.
      return {-65, true};
    }
    if (auto text = LumoError::standardText(error->code)) connection.setMessage(*text);
    switch (error->code) {
      case LumoError::kClientStatus: return {-12, true};
      case LumoError::kAccessRefused: return {-24, true};
      case LumoError::kServerStatus: return {-16, true};
      case LumoError::kNotConnected: return {-14, true};
      case LumoError::kTimedOut: return {-20, true};
      default: return {-65, true};
    }
  }
  if (const auto& response = connection.response()) {
    // A reply of the error type is checked before success, so it maps to -9 and never to 0.
    if (dynamic_cast<const lumo::LumoResponseError*>(response.get())) {
      connection.setMessage(response->message());
      return {-9, true};
    }
    if (response->isSucceeded()) {
      // A succeeded reply whose message is "NOT" leaves the connection's message as it was.
      if (response->message() != std::optional<std::string>("NOT")) connection.setMessage(response->message());
      return {0, false};
    }
    connection.setMessage(response->message());
    return {-1, true};
  }
  // A request with no response fails. A plain download, which has no request, succeeds only when
  // bytes arrived.
  if (connection.request()) return {-1, true};
  if (connection.data()) return {0, false};
  return {-1, true};
}

void LumoCallbackImpl::responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) {
  // The virtual outcomeFor lets a module replace the table's result for its own replies.
  const Outcome outcome = outcomeFor(connection, error);
  auto keep = weak_from_this().lock();  // the hooks may drop the module's last other owner
  auto keepConnection = connection.shared_from_this();
  beforeExecuteCallback_isFailed(connection, outcome.failed);
  executeCallback_isFailed_error(connection, outcome.failed, outcome.result);
  afterExecuteCallback_isFailed(connection, outcome.failed);
  // The registry is left only when this module was the last delegate.
  if (connection.removeDelegate(this) == 0) {
    if (auto registry = LumoConnections::connectionManager()) registry->remove(&connection);
  }
}

int32_t LumoCallbackImpl::executeCallback_isFailed_error(LumoConnection& connection, bool, int32_t result) {
  const auto& request = connection.request();
  // An exchange without a request, such as a plain download, reaches no game callback here.
  if (!request) return 0;
  if (callbackEx_) {
    // The callback may point the variable elsewhere; what it leaves there is not used.
    const std::optional<std::string> message = connection.message();
    const char* text = message ? message->c_str() : nullptr;
    return callbackEx_(handle(), request->type(), result, &text, connection.param());
  }
  // The plain callback runs only when no extended one is set, and it always answers 0.
  if (callback_) callback_(handle(), request->type(), result, connection.param());
  return 0;
}

}  // namespace lumo
