#pragma once
// Localized texts from a strings table in the bundle: "<language>.lproj/<table>.strings",
// in the platform's text format ("key" = "value"; lines, with /* */ and // comments and the
// usual backslash escapes; UTF-8 or UTF-16 with a byte-order mark). A table that is a property
// list with a dictionary root is read too. A missing key, table or bundle gives the key itself;
// a malformed table is logged once and reads as empty.
#include <map>
#include <optional>
#include <cstdint>
#include <string>

namespace foundation {

using StringsTable = std::map<std::string, std::string>;

// Looks the table up in the preferred language's folder, then in "en.lproj", then "Base.lproj".
std::string localizedString(const std::string& key, const std::string& table = "Localizable");
// The same inside a sub-bundle of the bundle (for example "lumoResources").
std::string localizedStringInBundle(const std::string& key, const std::string& table,
                                    const std::string& bundleSubdir);
// A table named by the caller ("textsForUI-ko") of a sub-bundle: "<table>.strings" at the
// sub-bundle's top, else in its language folders as above. `missingValue` when there is no such
// table or key.
std::string stringInBundleTable(const std::string& key, const std::string& table, const std::string& bundleSubdir,
                                const std::string& missingValue);
// The preferred language code ("en" unless GRULKBAND_LANGUAGE says otherwise).
std::string preferredLanguage();
// Appends a code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, uint32_t codePoint);
// Drops the cached tables (tests).
void resetLocalizedStrings();

// Parses the bytes of a strings file; nullopt when malformed, with the reason (and line) in `error`.
std::optional<StringsTable> parseStringsTable(const std::string& bytes, std::string* error = nullptr);

}  // namespace foundation
