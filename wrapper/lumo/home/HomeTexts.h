#pragma once
// The texts of the Home tab's screens: every shown text is a key of the service's text lookup,
// answered in the current language (the key itself when no manager runs yet).
#include <string>

#include "wrapper/lumo/core/LumoTextFormat.h"

namespace lumo {

std::string homeText(const std::string& key);


}  // namespace lumo
