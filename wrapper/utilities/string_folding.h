#pragma once
// Splitting a text at any character of a set.
#include <string>
#include <string_view>
#include <vector>

namespace utilities {

// The non-empty pieces of `text` between characters of `characterSet`, in order. Both are UTF-8;
// the set is the code points of `characterSet`. Runs of separators and separators at either end
// give no empty pieces.
std::vector<std::string> foldStringWithCharacterSet(std::string_view text, std::string_view characterSet);

}  // namespace utilities
