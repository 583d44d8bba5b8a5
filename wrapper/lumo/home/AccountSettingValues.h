#pragma once
// What the account settings table shows for the logged-in player's record: the number of rows,
// the privacy and gender texts, whether the gender may still be chosen, the region's name and
// flag, and the birthday in the medium date style. The table only puts these into its labels.
#include <optional>
#include <string>

namespace lumo {

class LumoUserMe;

// 8 rows, and a ninth (Cash) when the record holds a cash text other than empty or "NOT".
int accountSettingRowCount(const LumoUserMe& me);

// The privacy code read as a number (as a text's leading integer; none or no digits read as 0):
// 0 "Everyone", 1 "Friends only", 2 "Only me", looked up; any other number gives the empty text.
std::string privacyTextFromCode(const std::optional<std::string>& auth);
// The gender code: 0 "Select none", 1 "male", 2 "female", looked up; any other gives the empty text.
std::string genderTextFromCode(int gender);
// The gender row opens its screen only while it reads "Select none": a gender once set stays.
bool isGenderChoosable(const std::string& genderText);

// The region: the country of the stored code (upper-cased first; a code outside the table gives
// the United States), or with no code the device's country name.
std::string regionNameFromCode(const std::optional<std::string>& code, const std::string& deviceCountryName);
int regionFlagIndexFromCode(const std::optional<std::string>& code);

// A stored "yyyy-MM-dd" birthday in the locale's medium date style ("Jan 2, 1990" in "en_US");
// empty for a missing or unreadable text. The day is shown as stored, whatever the time zone.
std::string birthdayDisplayText(const std::optional<std::string>& birthday, const std::string& localeId);
// A date (the day it falls on in the device's zone) in the locale's medium date style.
std::string birthdayDisplayFromDate(double date, const std::string& localeId);

}  // namespace lumo
