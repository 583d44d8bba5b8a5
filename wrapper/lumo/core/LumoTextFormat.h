#pragma once
// Looked-up texts that carry numbers or a name. A translation is never used as a printf format.
#include <string>
#include <vector>

namespace lumo {

// Fills the first two "%d" places of a looked-up text with the numbers in turn; any other '%'
// stays as it stands.
std::string fillNumbers(const std::string& format, int first, int second = 0);
// The same for as many "%d" places as there are numbers.
std::string fillNumberList(const std::string& format, const std::vector<int>& numbers);
// Fills the first "%@" place of a looked-up text with a name (other places stay as they stand).
std::string fillName(const std::string& format, const std::string& name);

}  // namespace lumo
