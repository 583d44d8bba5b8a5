#pragma once
// The base of every service module: the game's result callbacks, a table of parameters by
// request type, a table of events, and the delegate side of every connection the module starts.
//
// Parameter slot i belongs to type code (first type code + i); slot 0 is never used, so the first
// type code itself has no parameter. Event slot i belongs to event code (first event code + i).
//
// When an exchange ends, responseComplete_error turns its outcome into one module result code
// (table below), runs the before, execute and after hooks, and leaves the connection (the last
// delegate to leave drops it from the registry). The base execute hook calls the game's callback.
//
//   error number 2 -> -12    13 -> -24    45 -> -16    57 -> -14    60 -> -20
//   any other error number (1: a text reply without "<"), and every XML parse error -> -65
//   a reply of type "error" -> -9 with its message; a reply that did not succeed -> -1
//   a request that got no response (an unknown reply type, or a reply that is not text) -> -1
//   a succeeded reply -> 0 (its message, unless it is "NOT", becomes the connection's message)
//   a plain download: 0 with bytes, -1 without
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoConnection.h"
#include "wrapper/lumo/core/LumoMessage.h"

namespace lumo {

// One slot of a module's event table.
struct LumoEvent {
  LumoEventCallback callback = nullptr;
  LumoEventCallbackEx callbackEx = nullptr;
  void* param = nullptr;
};

class LumoCallbackImpl : public LumoBase,
                         public LumoConnectionDelegate,
                         public std::enable_shared_from_this<LumoCallbackImpl> {
 public:
  // `initWithCallbackCount:callbackBase:eventCallbackCount:eventCallbackBase:`: zero-filled
  // parameter slots from `callbackBase`, and event slots from `eventBase` (none for a count of 0).
  LumoCallbackImpl(uint32_t callbackCount, int32_t callbackBase, uint32_t eventCount = 0, int32_t eventBase = 0);
  ~LumoCallbackImpl() override = default;

  // The module as the game's callbacks see it.
  void* handle() { return static_cast<void*>(this); }

  LumoCallback callback() const { return callback_; }
  void setCallback(LumoCallback callback) { callback_ = callback; }
  LumoCallbackEx callbackEx() const { return callbackEx_; }
  void setCallbackEx(LumoCallbackEx callback) { callbackEx_ = callback; }

  // None for a type without a slot; a store to such a type is ignored.
  void* getCallbackParam(int32_t type) const;
  void setCallbackParam_param(int32_t type, void* param);
  void resetCallbackParams();

  uint32_t callbackCount() const { return static_cast<uint32_t>(params_.size()); }
  int32_t callbackBase() const { return base_; }
  uint32_t eventCallbackCount() const { return static_cast<uint32_t>(events_.size()); }
  int32_t eventCallbackBase() const { return eventBase_; }

  // The event slot of a code; null outside the table (or without one).
  LumoEvent* getLumoEventCallback(int32_t event);
  // 0 stored; -3 outside the module's event range; -4 without an event table.
  int32_t setLumoEvent_callback_callbackEx_param(int32_t event, LumoEventCallback callback,
                                                 LumoEventCallbackEx callbackEx, void* param);
  int32_t setLumoEvent_callback_param(int32_t event, LumoEventCallback callback, void* param) {
    return setLumoEvent_callback_callbackEx_param(event, callback, nullptr, param);
  }
  int32_t setLumoEvent_callbackEx_param(int32_t event, LumoEventCallbackEx callbackEx, void* param) {
    return setLumoEvent_callback_callbackEx_param(event, nullptr, callbackEx, param);
  }
  // Calls the event's extended callback with `data` when it has one, else its plain callback.
  void fireEvent(int32_t event, void* data, void* param);
  void fireEvent(int32_t event, void* data = nullptr);

  // Sends a request the way every module does: host, path, command, version and language set
  // from the module and the manager, a connection registered with this module as its delegate,
  // started with the time-out. 0 sent; -1 refused (the connection is dropped again).
  int32_t sendRequest(const std::shared_ptr<lumo::LumoRequest>& request, const std::string& command,
                      const std::string& version, void* param, uint32_t seconds,
                      const char* path = lumo::kServicePath);
  // The same over a connection the module made for its request (one that carries more than the
  // request, such as the screen to tell of the reply).
  int32_t sendRequestOver(const std::shared_ptr<lumo::LumoConnection>& connection, const std::string& command,
                          const std::string& version, uint32_t seconds, const char* path = lumo::kServicePath);
  // The same for a plain GET of an address; the connection, or null when refused.
  std::shared_ptr<lumo::LumoConnection> sendDownload(const std::string& url, void* param, uint32_t seconds);

  // The result code and failed flag of an ended exchange (the table above); sets the
  // connection's message as the table says.
  struct Outcome {
    int32_t result;
    bool failed;
  };
  static Outcome outcomeOf(lumo::LumoConnection& connection, const std::optional<lumo::LumoError>& error);
  // The outcome this module reports: the table above, unless the module knows better.
  virtual Outcome outcomeFor(lumo::LumoConnection& connection, const std::optional<lumo::LumoError>& error) {
    return outcomeOf(connection, error);
  }

  // ---- the connection's delegate side
  void responseComplete_error(lumo::LumoConnection& connection, const std::optional<lumo::LumoError>& error) override;
  std::optional<std::string> authenticationChallengeWithUser(lumo::LumoConnection&) override { return ""; }
  std::optional<std::string> authenticationChallengeWithPassword(lumo::LumoConnection&) override { return ""; }
  int32_t executeCallback_isFailed_error(lumo::LumoConnection& connection, bool failed, int32_t result) override;

 private:
  bool slotOf(int32_t type, uint32_t* index) const;
  std::shared_ptr<lumo::LumoConnection> start(const std::shared_ptr<lumo::LumoConnection>& connection,
                                              uint32_t seconds);
  LumoCallback callback_ = nullptr;
  LumoCallbackEx callbackEx_ = nullptr;
  std::vector<void*> params_;
  int32_t base_;
  std::vector<LumoEvent> events_;
  int32_t eventBase_;
};

}  // namespace lumo
