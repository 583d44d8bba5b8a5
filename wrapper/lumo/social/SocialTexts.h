#pragma once
// Small text helpers of the social search screens.
#include <cstring>
#include <string>
#include <vector>

namespace lumo {

// `format` with each "%s" replaced, in order, by the next value ("" once the values run out).
std::string fillPlaceholders(const std::string& format, const std::vector<std::string>& values);
// The text of a fixed-size field of the social-network module's records (up to its first zero).
inline std::string recordText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace lumo
