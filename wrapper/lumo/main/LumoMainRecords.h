#pragma once
// Plain records that the main module's extended event callbacks receive. A record lives only
// during the call.
#include <cstdint>

extern "C" {

// One user: a reserved word (always 0) and the unique user id.
typedef struct LumoUserIdEntry {
  int32_t reserved;
  int64_t uniqueUserId;
} LumoUserIdEntry;

// Friends added (0x1007), removed (0x1008) or requests received (0x1009): the message (UTF-8, or
// null), the number of users (at least 1) and that many entries in the reply's order. A record of
// more than one user is allocated with room for its entries after the first.
typedef struct LumoUserListEventData {
  const char* message;
  int32_t count;
  LumoUserIdEntry users[1];
} LumoUserListEventData;
}
