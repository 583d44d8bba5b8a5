#pragma once
// Looked-up texts that carry numbers. A translation is never used as a printf format.
#include <string>

namespace lumo {

// Fills the first two "%d" places of a looked-up text with the numbers in turn; any other '%'
// stays as it stands.
std::string fillNumbers(const std::string& format, int first, int second = 0);

}  // namespace lumo
