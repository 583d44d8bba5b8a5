#pragma once
// Plain records that the main module's extended result and event callbacks receive. A record
// lives only during the call; `message` is the exchange's message (UTF-8) or null.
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

// Any reply without a record of its own.
typedef struct LumoMessageResultData {
  const char* message;
} LumoMessageResultData;

// A friend list or a profile: the user it is about.
typedef struct LumoUserResultData {
  const char* message;
  int64_t uniqueUserId;
} LumoUserResultData;

// A friend request: the user asked (count always 1) and the relationship after it (5 when the
// user had asked first, else 3).
typedef struct LumoFriendRequestResultData {
  const char* message;
  int32_t count;
  LumoUserIdEntry user;
  int32_t relationship;
} LumoFriendRequestResultData;

// An answer to a request: 1 accept, 2 deny, 3 cancel, 4 remove (0 any other), and the
// relationship after it.
typedef struct LumoFriendActionResultData {
  const char* message;
  int32_t count;
  LumoUserIdEntry user;
  int32_t action;
  int32_t relationship;
} LumoFriendActionResultData;
}
