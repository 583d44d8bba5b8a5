#pragma once
// The service's named codes: the request and event type codes its modules report to their
// callbacks, and the result codes of its plain functions (LumoAPI.h), so that callers need not
// speak in bare numbers. The values are those the service's modules and servers use.
// The client's own type enums (lumo::LumoUIDType, LumoPromotionType, GameDataType and the push
// registration's code) are defined from these, so each number is written once.
#include <cstdint>

extern "C" {

// Type codes, by the module that owns their range: up to 0x1009 the account module, up to 0x201B
// the main module, up to 0x3004 the promotion module, up to 0x4000 the push module, above it the
// game-data module.
enum LumoType : int32_t {
  LUMO_TYPE_UNKNOWN = 0,
  LUMO_TYPE_ERROR = 1,
  LUMO_TYPE_CHECK_REGISTERED = 0x1000,
  LUMO_TYPE_REGISTER = 0x1001,
  LUMO_TYPE_LOGIN = 0x1005,
  LUMO_TYPE_SESSION_KEY_LOGIN = 0x1006,
  LUMO_TYPE_LOGOUT = 0x1007,
  LUMO_TYPE_SESSION_KEY_REFRESH = 0x1008,
  LUMO_TYPE_PROMOTION_LIST = 0x3000,
  LUMO_TYPE_PROMOTION_JOIN = 0x3001,
  LUMO_TYPE_PROMOTION_CHECK_REWARD = 0x3002,
  LUMO_TYPE_PROMOTION_REWARD_RECEIVED = 0x3003,
  LUMO_TYPE_PROMOTION_APP_LAUNCH = 0x3004,
  LUMO_TYPE_PUSH_REGISTER_TOKEN = 0x4000,
  LUMO_TYPE_GAME_DATA_CHECK = 0x5000,
  LUMO_TYPE_GAME_DATA_BACKUP = 0x5001,
  LUMO_TYPE_GAME_DATA_BACKUP_COMPLETE = 0x5002,
  LUMO_TYPE_GAME_DATA_RESTORE = 0x5003,
  LUMO_TYPE_GAME_DATA_RESTORE_COMPLETE = 0x5004,
};

// Results of the plain functions (some answer a length or a count instead of LUMO_OK).
enum LumoResult : int32_t {
  LUMO_OK = 0,
  LUMO_FAILURE = -1,
  LUMO_MAIN_EXISTS = -5,
  LUMO_INVALID = -9,
  LUMO_NO_DATA = -12,
  LUMO_NOT_CONNECTED = -14,
  LUMO_NOT_INITIALISED = -16,
  LUMO_NOT_MADE = -17,
  LUMO_BUFFER_TOO_SMALL = -18,
  LUMO_TIMEOUT = -20,
  LUMO_NOT_LOGGED_IN = -24,
  LUMO_NETWORK_FAILURE = -65,
};
}
