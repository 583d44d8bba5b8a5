#pragma once
// Localized texts from a strings table in the bundle: "<language>.lproj/<table>.strings",
// in the platform's text format ("key" = "value"; lines, with /* */ and // comments and the
// usual backslash escapes). A missing key, table or bundle gives the key itself.
#include <string>

namespace foundation {

std::string localizedString(const std::string& key, const std::string& table = "Localizable");
// The preferred language code ("en" unless GRULKBAND_LANGUAGE says otherwise).
std::string preferredLanguage();
// Drops the cached tables (tests).
void resetLocalizedStrings();

}  // namespace foundation
