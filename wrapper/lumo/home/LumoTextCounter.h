#pragma once
// The counter under an editable text: the current length and the maximum, the length padded to
// two digits ("07/50"), or to three when the maximum has three ("007/150").
#include <string>

namespace lumo {

std::string lengthCounterText(int length, int maxLength);

}  // namespace lumo
