#include "wrapper/sns/sns_text.h"

std::string snsCutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t n = maxBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n));
}

void snsCopyField(char* field, size_t width, std::string_view text) {
  std::memset(field, 0, width);
  if (width == 0) return;
  std::string fitted = snsCutUtf8(text, width - 1);
  std::memcpy(field, fitted.data(), fitted.size());
}

void snsFillFriendInfo(SnsFriendInfo& info, const std::vector<std::shared_ptr<Friend>>& list, int32_t index) {
  std::memset(&info, 0, sizeof info);
  if (list.empty()) {
    snsCopyField(info.name, "NO FRIEND");
    return;
  }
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
