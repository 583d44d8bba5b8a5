#pragma once
// The fixed country table of the service's account screens: 246 countries with their English
// names (sorted), ISO 3166-1 alpha-2 codes and international calling codes. A country has two
// indexes: its sorted index (position in the name list) and its unordered index (position of its
// code in the alphabetical code list, which ends with "--" for no country). The flag pictures are
// numbered by the unordered index.
//
// Screens hand countries to each other by code, never by name: this table and the device-locale
// table of the shared utilities spell a few names differently.
//
// Every lookup answers its default for an unknown name or code, "--", no argument or an index out
// of range: index 229, "US", "United States" or an empty text.
#include <optional>
#include <string>
#include <vector>

namespace lumo {

class CountryManager {
 public:
  static constexpr int kCountryCount = 246;
  static constexpr int kDefaultIndex = 229;  // "US"

  static std::vector<std::string> getCountryNameList();
  // The codes in order, then "--".
  static std::vector<std::string> getCountryCodeList();
  // In the order of the name list.
  static std::vector<std::string> getCountryCallingCodeList();

  static int getUnorderedIndexFromSortedIndex(int sortedIndex);
  // Names are matched exactly; codes after upper-casing.
  static int getUnorderedIndexFromCountryName(const std::optional<std::string>& name);
  static int getUnorderedIndexFromCountryCode(const std::optional<std::string>& code);
  static std::string getCountryCodeFromCountryName(const std::optional<std::string>& name);
  static std::string getCountryNameFromSortedIndex(int sortedIndex);
  static std::string getCountryNameFromCountryCode(const std::optional<std::string>& code);
  static std::string getCountryCallingCodeFromCountryCode(const std::optional<std::string>& code);

  CountryManager() = delete;
};

}  // namespace lumo
