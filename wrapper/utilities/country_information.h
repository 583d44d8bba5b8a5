#pragma once
// The current country and language over two built-in tables: the countries of ISO 3166-1 (as the
// standard stood before the Netherlands Antilles were split up) in the byte order of their English
// names, and the languages of ISO 639-2 with three regional additions. The service client makes
// one from the device's locale and sends its language code with every request.
//
// Code comparisons ignore letter case. A selection is never cleared: selecting again with a code
// that matches nothing keeps the earlier row.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ui {
class Image;
}

namespace utilities {

class CountryInformation {
 public:
  struct Country {
    const char* name;    // English, ASCII
    const char* alpha2;  // upper case
    const char* alpha3;  // upper case
    int numeric;
  };
  struct Language {
    const char* twoLetter;    // ISO 639-1, "--" when the language has none, or a longer tag
    const char* threeLetter;  // ISO 639-2, terminology form
    const char* name;         // English
  };
  static constexpr int kDefaultCountry = 232;   // "United States"
  static constexpr int kDefaultLanguage = 121;  // "en" "eng" "English"
  static std::span<const Country> countries();
  static std::span<const Language> languages();
  // The flag number of a country row: the position of its alpha-2 code in the alphabetical order of
  // all the table's alpha-2 codes ("AD" 0, "AE" 1, ..., "ZW" 245); -1 for a row outside the table.
  static int flagNumber(int countryRow);

  // `init`: nothing selected.
  static std::shared_ptr<CountryInformation> create();

  // Selects the device locale's country (its first two characters as an alpha-2 code; "United
  // States" when the table lacks it and nothing was selected before) and the first preferred
  // language (the first row whose two-letter column begins with the whole tag, "English" when none
  // does). 1; 0 when the locale has no country code (nothing changes) or the preferred-language
  // list is missing or empty (the country stays selected).
  int initialize();
  // Country type 0 compares the code's first two characters with the alpha-2 codes, 1 its first
  // three with the alpha-3 codes, 2 its integer value with the numeric codes. Language type 0
  // selects the first row whose two-letter column begins with the whole code, 1 the first row whose
  // three-letter code equals the code's first three characters. False at once for a missing code
  // or a type out of range; false when no country row matches and none was selected before; else
  // true when a language row is selected.
  bool initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(
      const std::optional<std::string>& countryCode, int countryCodeType, const std::optional<std::string>& languageCode,
      int languageCodeType);
  void uninitialize() {}

  // Type 0 the alpha-2 code, 1 the alpha-3 code, 2 the numeric code in decimal without leading
  // zeros; nullopt when no country is selected or for any other type.
  std::optional<std::string> getCountryCode(int type) const;
  std::optional<std::string> getCountryName() const;
  // Type 0 the two-letter column (it may be "--" or a longer tag), 1 the three-letter code;
  // nullopt when no language is selected or for any other type.
  std::optional<std::string> getLanguageCode(int type) const;
  std::optional<std::string> getLanguageName() const;
  // The selected country's flag (flagImage); null when no country is selected.
  std::shared_ptr<ui::Image> getFlagImage() const;

  int index() const { return index_; }                  // selected country row, -1 when none
  int indexLanguage() const { return indexLanguage_; }  // selected language row, -1 when none

  // Flag picture `flagNumber`: "region_flag_idx%03d.png" through the service image lookup (the
  // service's resource bundle, then the application bundle); else its 90 x 60 cell of the sheet
  // "common_region.png", looked up the same way: ten cells of 91 x 61 pixels to a row with a
  // one-pixel margin, so the flag lies at x = (n mod 10) * 91 + 1, y = (n div 10) * 61 + 1 from the
  // top left. Null for a negative number, or when neither picture has it.
  static std::shared_ptr<ui::Image> flagImage(int flagNumber);
  // Asks for the flag sheet ahead of the first flag shown, when the flags are not pictures of their
  // own: a bundle picture's pixels are decoded off the main thread from the moment it is asked
  // for, so the frame that cuts the first flag finds the sheet ready.
  static void prepareFlags();

  // The device's locale, as the stand-in device reports it. The region is GRULKBAND_REGION when it
  // is set (set but empty: a locale without a country code), else "US".
  static std::optional<std::string> deviceCountryCode();
  // The user's preferred languages: the user default "AppleLanguages" when the application's
  // defaults hold it (nullopt when it is not a list of texts), else the device's own list, which
  // holds its one language (GRULKBAND_LANGUAGE, else "en").
  static std::optional<std::vector<std::string>> preferredLanguages();

 private:
  CountryInformation() = default;
  int index_ = -1;
  int indexLanguage_ = -1;
};

}  // namespace utilities
