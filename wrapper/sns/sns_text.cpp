/*
 * Fills fixed friend records: it starts from an all-zero record, so fields left unset read as
 * empty, and it writes each text through the foundation field copy, which cuts it to whole
 * characters.
 */
#include "wrapper/sns/sns_text.h"

#include "platform/foundation/text.h"

namespace sns {

std::string snsCutUtf8(std::string_view text, size_t maxBytes) {
  return std::string(foundation::utf8Prefix(text, maxBytes));
}

void snsCopyField(char* field, size_t width, std::string_view text) { foundation::copyIntoField(field, width, text); }

void snsFillFriendInfo(SnsFriendInfo& info, const std::vector<std::shared_ptr<Friend>>& list, int32_t index) {
  std::memset(&info, 0, sizeof info);
  if (list.empty()) {
    snsCopyField(info.name, "NO FRIEND");
    return;
  }
  // A negative index, an index past the end and a null entry all give the INVALID INDEX record.
  if (index < 0 || size_t(index) >= list.size() || !list[size_t(index)]) {
    snsCopyField(info.name, "INVALID INDEX");
    return;
  }
  const Friend& f = *list[size_t(index)];
  info.fuid = f.fuid();
  snsCopyField(info.name, f.name());
  snsCopyField(info.imageSource, f.imageSource());
  snsCopyField(info.sex, f.sex());
  snsCopyField(info.screenName, f.screenName());
}

}  // namespace sns
