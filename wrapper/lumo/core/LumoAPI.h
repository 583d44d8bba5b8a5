#pragma once
// The service's plain functions: everything the game does with the service goes through these.
// Module handles are the module objects themselves, handed out as opaque pointers. Results are the
// codes below; a function never throws into its caller.
//
//    0  success (some functions answer a length or a count instead)
//   -1  failure
//   -5  the main module exists already
//   -9  invalid argument, wrong handle, or an error reply of the service
//  -12  no data
//  -14  not connected
//  -16  not initialised (no shared manager), or a server failure
//  -17  creation failed
//  -18  buffer too small
//  -20  time-out
//  -24  not logged in, or access refused
//  -65  other network failure
//
// All of them must be called on the main thread.
#include <cstdint>

extern "C" {

// A module's result callback: the module (handle), the request type code, the module's result code
// (not mapped) and the parameter of the request; its return value, if any, is not used.
typedef void (*LumoCallback)(void* handle, int32_t type, int32_t result, void* param);
// The extended result callback: the same, with the address of a variable that holds the exchange's
// message (UTF-8, zero-terminated, or null when there is none); valid only during the call.
// Its return value is not used.
typedef int32_t (*LumoCallbackEx)(void* handle, int32_t type, int32_t result, const char** message, void* param);
// A module event: the module, the event code and the parameter stored with the event.
typedef void (*LumoEventCallback)(void* handle, int32_t event, void* param);
// The same with the event's plain record (null for events that carry none).
typedef void (*LumoEventCallbackEx)(void* handle, int32_t event, void* data, void* param);

// Makes the shared manager (for the orientation code: 0 portrait, 1 landscape right, 2 portrait
// upside down, 4 landscape left), the process-wide attribute store on "app.conf" and the
// application-version holder, whichever is missing. 0, or -17 when one of them cannot be made.
// A second call answers 0 and changes nothing.
int32_t LumoInitialize(int32_t gameCode, int32_t orientation);

// Hands `callback` to the module that owns the type's range (kept until the module exists) and
// keeps `param` for the type. Type codes below 2 and above 0x5004 are ignored. 0, or -16.
int32_t LumoRegisterCallback(int32_t type, LumoCallback callback, void* param);

// Creates the main module with the start option and callback and writes its handle.
// -16 no manager; -9 no handle place, start option 0 or a game code below 1 (handle untouched);
// -5 the main module exists already (handle set to it; the callback only given when it has none);
// -17 it cannot be made (handle 0); 0 made.
int32_t LumoCreateMain(void** handle, int32_t startOption, LumoCallback callback);

// Opens the main window on its first tab. -16 no manager; -9 handle missing or not the main
// module; otherwise the manager's answer mapped by LumoMapResult.
int32_t LumoShowMain(void* handle);

// The main module's handle; null without a manager or main module.
void* LumoGetMain(void);

// 1 when the manager exists, the handle is its main module and the main window shows; else 0.
int32_t LumoIsMainShown(void* handle);

// 1 when the manager exists, the handle is the account module and a user is logged in; else 0.
int32_t LumoIsLoggedIn(void* accountHandle);

// The logged-in user's unique id / device id. 0; -16; -9 wrong handle or no out place; -24 nobody
// logged in (the out value is then -1).
int32_t LumoGetUniqueUserId(void* accountHandle, int64_t* out);
int32_t LumoGetUniqueDeviceId(void* accountHandle, int64_t* out);

// The session key, zero-terminated. 0; -16; -9 wrong handle, no buffer or size below 1; -24 nobody
// logged in; -12 no key; -18 the key and its zero do not fit. The buffer starts empty on every
// failure after the argument checks.
int32_t LumoGetSessionKey(void* accountHandle, char* buffer, int32_t size);

// The promotion reward text. 0 copied; without a buffer (or size below 1) the size needed;
// -16; -9 wrong handle or no reward; -18 too small.
int32_t LumoGetPromotionReward(void* promotionHandle, char* buffer, int32_t size);

// Backup `index` of the service's list: its data id and its date written for the locale, time
// zone and format ("yyyy-MM-dd HH:mm:ss" when none). Index -1 answers the number of backups.
// 0; -16; -9 bad handle or argument, unknown locale or time zone; -12 no such backup; -18 too small.
int32_t LumoGetBackupInfo(void* backupHandle, int32_t index, const char* localeIdentifier,
                          const char* timeZoneName, const char* dateFormat, char* idBuffer,
                          int32_t idSize, char* dateBuffer, int32_t dateSize);
// The same in "en_US", "GMT" and "yyyy-MM-dd HH:mm:ss".
int32_t LumoGetBackupInfoGMT(void* backupHandle, int32_t index, char* idBuffer, int32_t idSize,
                             char* dateBuffer, int32_t dateSize);

// The restored game data. Size 0 answers the length (the data stays); otherwise copies it, drops
// the module's copy and answers the length. -16; -9 wrong handle or no buffer; -18 too small;
// -12 no data.
int32_t LumoGetDownloadedGameData(void* backupHandle, void* buffer, int32_t size);

// Confirm a backup or a restore of `dataId` for the user. -16; -9 wrong handle or no data id;
// otherwise the module's answer mapped by LumoMapResult.
int32_t LumoBackupComplete(void* backupHandle, int64_t uniqueUserId, const char* dataId, void* param);
int32_t LumoRestoreComplete(void* backupHandle, int64_t uniqueUserId, const char* dataId, void* param);

// A module result code as one of this interface: 0 -> 0; -2, -8 -> -16; -3, -4, -5 -> -9;
// -6 -> -17; -7 -> -18; any other value (positive ones too) -> -1.
int32_t LumoMapResult(int32_t moduleResult);
}
