#pragma once
// Small text helpers of the social search screens.
#include <string>
#include <vector>

namespace lumo {

// `format` with each "%s" replaced, in order, by the next value ("" once the values run out).
std::string fillPlaceholders(const std::string& format, const std::vector<std::string>& values);

}  // namespace lumo
