#pragma once
// The texts of the Home tab's screens: every shown text is a key of the service's text lookup,
// answered in the current language (the key itself when no manager runs yet).
#include <string>

namespace lumo {

std::string homeText(const std::string& key);

// Fills the first two "%d" places of a looked-up text with the numbers in turn. A translation is
// never used as a printf format: any other '%' stays as it stands.
std::string fillNumbers(const std::string& format, int first, int second = 0);

}  // namespace lumo
