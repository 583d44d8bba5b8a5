#pragma once
// Texts in the module's fixed records: read within the field, written whole into it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wrapper/sns/Friend.h"
#include "wrapper/sns/OV_sns.h"

namespace sns {

// The first `maxBytes` bytes of a UTF-8 text or fewer, never ending inside a character.
std::string snsCutUtf8(std::string_view text, size_t maxBytes);

// The text of a field: up to its zero byte, or the whole field when it has none.
template <size_t N>
std::string_view snsFieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Writes a text into a field, shortened to whole characters so that its zero byte fits; the rest
// of the field is zero.
void snsCopyField(char* field, size_t width, std::string_view text);
template <size_t N>
void snsCopyField(char (&field)[N], std::string_view text) {
  snsCopyField(field, N, text);
}

// Fills `info` with entry `index` of a friend list, or with the "NO FRIEND" / "INVALID INDEX"
// record.
void snsFillFriendInfo(SnsFriendInfo& info, const std::vector<std::shared_ptr<Friend>>& list, int32_t index);

}  // namespace sns
