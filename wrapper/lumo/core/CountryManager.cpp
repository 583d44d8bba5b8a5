/*
 * Maps between country names, two-letter codes and calling codes, all taken from one fixed table
 * kept in name order. A "sorted index" is a row of that table; an "unordered index" is where that
 * row's code falls in the code list sorted alphabetically, which indexes() builds once on first
 * use. Name and code lookups scan the table row by row. When nothing matches they fall back to
 * kDefaultIndex, to "United States" or to an empty string. The code list ends with an extra "--",
 * so its entry at kCountryCount names no country.
 */
#include "wrapper/lumo/core/CountryManager.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace lumo {

namespace {

// One row of the table; all three strings are literals with static storage, so the pointers never
// dangle.
struct Country {
  // Matched exactly and case-sensitively by sortedIndexOfName.
  const char* name;
  // Two uppercase letters; lookups uppercase the caller's text before comparing it to this.
  const char* code;
  // Digits, possibly split by a blank ("1 684", "7 7"), or empty; callers get the text as it
  // stands.
  const char* calling;
};

// In the order of the names. Members of the North American numbering plan carry "1", a blank and
// their area code; the four uninhabited territories have no calling code.
constexpr Country kCountries[CountryManager::kCountryCount] = {
    {"Afghanistan", "AF", "93"},
    {"Aland Islands", "AX", "358"},
    {"Albania", "AL", "355"},
    {"Algeria", "DZ", "213"},
    {"American Samoa", "AS", "1 684"},
    {"Andorra", "AD", "376"},
    {"Angola", "AO", "244"},
    {"Anguilla", "AI", "1 264"},
    {"Antarctica", "AQ", ""},
    {"Antigua and Barbuda", "AG", "1 268"},
    {"Argentina", "AR", "54"},
    {"Armenia", "AM", "374"},
    {"Aruba", "AW", "297"},
    {"Australia", "AU", "61"},
    {"Austria", "AT", "43"},
    {"Azerbaijan", "AZ", "994"},
    {"Bahamas", "BS", "1 242"},
    {"Bahrain", "BH", "973"},
    {"Bangladesh", "BD", "880"},
    {"Barbados", "BB", "1 246"},
    {"Belarus", "BY", "375"},
    {"Belgium", "BE", "32"},
    {"Belize", "BZ", "501"},
    {"Benin", "BJ", "229"},
    {"Bermuda", "BM", "1 441"},
    {"Bhutan", "BT", "975"},
    {"Bolivia, Plurinational State of", "BO", "591"},
    {"Bosnia and Herzegovina", "BA", "387"},
    {"Botswana", "BW", "267"},
    {"Bouvet Island", "BV", ""},
    {"Brazil", "BR", "55"},
    {"British Indian Ocean Territory", "IO", "246"},
    {"Brunei Darussalam", "BN", "673"},
    {"Bulgaria", "BG", "359"},
    {"Burkina Faso", "BF", "226"},
    {"Burundi", "BI", "257"},
    {"Cambodia", "KH", "855"},
    {"Cameroon", "CM", "237"},
    {"Canada", "CA", "1"},
    {"Cape Verde", "CV", "238"},
    {"Cayman Islands", "KY", "1 345"},
    {"Central African Republic", "CF", "236"},
    {"Chad", "TD", "235"},
    {"Chile", "CL", "56"},
    {"China", "CN", "86"},
    {"Christmas Island", "CX", "61"},
    {"Cocos (Keeling) Islands", "CC", "61"},
    {"Colombia", "CO", "57"},
    {"Comoros", "KM", "269"},
    {"Congo", "CG", "242"},
    {"Congo, The Democratic Republic of the", "CD", "243"},
    {"Cook Islands", "CK", "682"},
    {"Costa Rica", "CR", "506"},
    {"Cote D'Ivoire", "CI", "225"},
    {"Croatia", "HR", "385"},
    {"Cuba", "CU", "53"},
    {"Cyprus", "CY", "357"},
    {"Czech Republic", "CZ", "420"},
    {"Denmark", "DK", "45"},
    {"Djibouti", "DJ", "253"},
    {"Dominica", "DM", "1 767"},
    {"Dominican Republic", "DO", "1 809"},
    {"Ecuador", "EC", "593"},
    {"Egypt", "EG", "20"},
    {"El Salvador", "SV", "503"},
    {"Equatorial Guinea", "GQ", "240"},
    {"Eritrea", "ER", "291"},
    {"Estonia", "EE", "372"},
    {"Ethiopia", "ET", "251"},
    {"Falkland Islands (Malvinas)", "FK", "500"},
    {"Faroe Islands", "FO", "298"},
    {"Fiji", "FJ", "679"},
    {"Finland", "FI", "358"},
    {"France", "FR", "33"},
    {"French Guiana", "GF", "594"},
    {"French Polynesia", "PF", "689"},
    {"French Southern Territories", "TF", ""},
    {"Gabon", "GA", "241"},
    {"Gambia", "GM", "220"},
    {"Georgia", "GE", "995"},
    {"Germany", "DE", "49"},
    {"Ghana", "GH", "233"},
    {"Gibraltar", "GI", "350"},
    {"Greece", "GR", "30"},
    {"Greenland", "GL", "299"},
    {"Grenada", "GD", "1 473"},
    {"Guadeloupe", "GP", "590"},
    {"Guam", "GU", "1 671"},
    {"Guatemala", "GT", "502"},
    {"Guernsey", "GG", "44"},
    {"Guinea", "GN", "224"},
    {"Guinea-Bissau", "GW", "245"},
    {"Guyana", "GY", "592"},
    {"Haiti", "HT", "509"},
    {"Heard Island and McDonald Islands", "HM", ""},
    {"Holy See (Vatican City State)", "VA", "379"},
    {"Honduras", "HN", "504"},
    {"Hong Kong", "HK", "852"},
    {"Hungary", "HU", "36"},
    {"Iceland", "IS", "354"},
    {"India", "IN", "91"},
    {"Indonesia", "ID", "62"},
    {"Iran, Islamic Republic of", "IR", "98"},
    {"Iraq", "IQ", "964"},
    {"Ireland", "IE", "353"},
    {"Isle of Man", "IM", "44"},
    {"Israel", "IL", "972"},
    {"Italy", "IT", "39"},
    {"Jamaica", "JM", "1 876"},
    {"Japan", "JP", "81"},
    {"Jersey", "JE", "44"},
    {"Jordan", "JO", "962"},
    {"Kazakhstan", "KZ", "7 7"},
    {"Kenya", "KE", "254"},
    {"Kiribati", "KI", "686"},
    {"Korea, Democratic People's Republic of", "KP", "850"},
    {"Korea, Republic of", "KR", "82"},
    {"Kuwait", "KW", "965"},
    {"Kyrgyzstan", "KG", "996"},
    {"Lao People's Democratic Republic", "LA", "856"},
    {"Latvia", "LV", "371"},
    {"Lebanon", "LB", "961"},
    {"Lesotho", "LS", "266"},
    {"Liberia", "LR", "231"},
    {"Libyan Arab Jamahiriya", "LY", "218"},
    {"Liechtenstein", "LI", "423"},
    {"Lithuania", "LT", "370"},
    {"Luxembourg", "LU", "352"},
    {"Macao", "MO", "853"},
    {"Macedonia, The Former Yugoslav Republic of", "MK", "389"},
    {"Madagascar", "MG", "261"},
    {"Malawi", "MW", "265"},
    {"Malaysia", "MY", "60"},
    {"Maldives", "MV", "960"},
    {"Mali", "ML", "223"},
    {"Malta", "MT", "356"},
    {"Marshall Islands", "MH", "692"},
    {"Martinique", "MQ", "596"},
    {"Mauritania", "MR", "222"},
    {"Mauritius", "MU", "230"},
    {"Mayotte", "YT", "262"},
    {"Mexico", "MX", "52"},
    {"Micronesia, Federated States of", "FM", "691"},
    {"Moldova, Republic of", "MD", "373"},
    {"Monaco", "MC", "377"},
    {"Mongolia", "MN", "976"},
    {"Montenegro", "ME", "382"},
    {"Montserrat", "MS", "1 664"},
    {"Morocco", "MA", "212"},
    {"Mozambique", "MZ", "258"},
    {"Myanmar", "MM", "95"},
    {"Namibia", "NA", "264"},
    {"Nauru", "NR", "674"},
    {"Nepal", "NP", "977"},
    {"Netherlands", "NL", "31"},
    {"Netherlands Antilles", "AN", "599"},
    {"New Caledonia", "NC", "687"},
    {"New Zealand", "NZ", "64"},
    {"Nicaragua", "NI", "505"},
    {"Niger", "NE", "227"},
    {"Nigeria", "NG", "234"},
    {"Niue", "NU", "683"},
    {"Norfolk Island", "NF", "672"},
    {"Northern Mariana Islands", "MP", "1 670"},
    {"Norway", "NO", "47"},
    {"Oman", "OM", "968"},
    {"Pakistan", "PK", "92"},
    {"Palau", "PW", "680"},
    {"Palestinian Territory, Occupied", "PS", "970"},
    {"Panama", "PA", "507"},
    {"Papua New Guinea", "PG", "675"},
    {"Paraguay", "PY", "595"},
    {"Peru", "PE", "51"},
    {"Philippines", "PH", "63"},
    {"Pitcairn", "PN", "870"},
    {"Poland", "PL", "48"},
    {"Portugal", "PT", "351"},
    {"Puerto Rico", "PR", "1 787"},
    {"Qatar", "QA", "974"},
    {"Reunion", "RE", "262"},
    {"Romania", "RO", "40"},
    {"Russian Federation", "RU", "7"},
    {"Rwanda", "RW", "250"},
    {"Saint Helena, Ascension and Tristan da Cunha", "SH", "290"},
    {"Saint Kitts and Nevis", "KN", "1 869"},
    {"Saint Lucia", "LC", "1 758"},
    {"Saint Pierre and Miquelon", "PM", "508"},
    {"Saint Vincent and the Grenadines", "VC", "1 784"},
    {"Saint-Barthelemy", "BL", "590"},
    {"Saint-Martin (French part)", "MF", "590"},
    {"Samoa", "WS", "685"},
    {"San Marino", "SM", "378"},
    {"Sao Tome and Principe", "ST", "239"},
    {"Saudi Arabia", "SA", "966"},
    {"Senegal", "SN", "221"},
    {"Serbia", "RS", "381"},
    {"Seychelles", "SC", "248"},
    {"Sierra Leone", "SL", "232"},
    {"Singapore", "SG", "65"},
    {"Slovakia", "SK", "421"},
    {"Slovenia", "SI", "386"},
    {"Solomon Islands", "SB", "677"},
    {"Somalia", "SO", "252"},
    {"South Africa", "ZA", "27"},
    {"South Georgia and the South Sandwich Islands", "GS", "500"},
    {"Spain", "ES", "34"},
    {"Sri Lanka", "LK", "94"},
    // Sudan is 249 and Switzerland 41: the prefixes 349 and 368 belong to no country, and the
    // code ends up in front of a player's phone number.
    {"Sudan", "SD", "249"},
    {"Suriname", "SR", "597"},
    {"Svalbard and Jan Mayen", "SJ", "47"},
    {"Swaziland", "SZ", "268"},
    {"Sweden", "SE", "46"},
    {"Switzerland", "CH", "41"},
    {"Syrian Arab Republic", "SY", "963"},
    {"Taiwan", "TW", "886"},
    {"Tajikistan", "TJ", "992"},
    {"Tanzania, United Republic of", "TZ", "255"},
    {"Thailand", "TH", "66"},
    {"Timor-Leste", "TL", "670"},
    {"Togo", "TG", "228"},
    {"Tokelau", "TK", "690"},
    {"Tonga", "TO", "676"},
    {"Trinidad and Tobago", "TT", "1 868"},
    {"Tunisia", "TN", "216"},
    {"Turkey", "TR", "90"},
    {"Turkmenistan", "TM", "993"},
    {"Turks and Caicos Islands", "TC", "1 649"},
    {"Tuvalu", "TV", "688"},
    {"Uganda", "UG", "256"},
    {"Ukraine", "UA", "380"},
    {"United Arab Emirates", "AE", "971"},
    {"United Kingdom", "GB", "44"},
    {"United States", "US", "1"},
    {"United States Minor Outlying Islands", "UM", "1"},
    {"Uruguay", "UY", "598"},
    {"Uzbekistan", "UZ", "998"},
    {"Vanuatu", "VU", "678"},
    {"Venezuela", "VE", "58"},
    {"Vietnam", "VN", "84"},
    {"Virgin Islands, British", "VG", "1 284"},
    {"Virgin Islands, U.S.", "VI", "1 340"},
    {"Wallis and Futuna", "WF", "681"},
    {"Western Sahara", "EH", "212"},
    {"Yemen", "YE", "967"},
    {"Zambia", "ZM", "260"},
    {"Zimbabwe", "ZW", "263"},
};

// Appended after the sorted codes. It is never in kCountries, so a code lookup for "--" finds
// nothing.
constexpr const char* kNoCountryCode = "--";

// The code list (codes in order, then "--") and, per sorted index, the unordered index: both
// follow from the table above.
struct Indexes {
  // Holds kCountryCount sorted codes followed by kNoCountryCode, so it has one entry more than the
  // table.
  std::vector<std::string> codes;
  // Indexed by table row. For example, row 0 (Afghanistan, "AF") maps to 2, because only "AD" and
  // "AE" sort before "AF".
  std::array<int, CountryManager::kCountryCount> unorderedOfSorted{};
};

// Built by the lambda on the first call and shared afterwards; the language makes concurrent first
// calls wait for that one build.
const Indexes& indexes() {
  static const Indexes built = [] {
    Indexes ix;
    // Copies the codes in table (name) order, and the sort below then reorders them.
    for (const Country& c : kCountries) ix.codes.emplace_back(c.code);
    std::sort(ix.codes.begin(), ix.codes.end());
    for (int i = 0; i < CountryManager::kCountryCount; ++i) {
      // The sorted list holds every table code, so lower_bound lands on the first slot equal to
      // this row's code. That slot is the row's unordered index.
      auto at = std::lower_bound(ix.codes.begin(), ix.codes.end(), kCountries[i].code);
      ix.unorderedOfSorted[i] = static_cast<int>(at - ix.codes.begin());
    }
    // Appended only after the positions are taken, so "--" can shift none of them.
    ix.codes.emplace_back(kNoCountryCode);
    return ix;
  }();
  return built;
}

// A linear scan over the table; the row number it returns is the sorted index itself. A missing
// name, or one differing in case or spelling, gives nullopt.
std::optional<int> sortedIndexOfName(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  // Returns the first matching row.
  for (int i = 0; i < CountryManager::kCountryCount; ++i)
    if (*name == kCountries[i].name) return i;
  return std::nullopt;
}

// Uppercases a copy first, so "us" and "US" both find row "United States". Casting to unsigned
// char keeps std::toupper defined for bytes above 127.
std::optional<int> sortedIndexOfCode(const std::optional<std::string>& code) {
  if (!code) return std::nullopt;
  std::string upper = *code;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (int i = 0; i < CountryManager::kCountryCount; ++i)
    if (upper == kCountries[i].code) return i;
  return std::nullopt;  // "--" too: it names no country
}

}  // namespace

// The names in table order, so a position in this list is a sorted index.
std::vector<std::string> CountryManager::getCountryNameList() {
  std::vector<std::string> names;
  for (const Country& c : kCountries) names.emplace_back(c.name);
  return names;
}

// Returns a copy of the shared list: kCountryCount codes in alphabetical order, then "--".
std::vector<std::string> CountryManager::getCountryCodeList() { return indexes().codes; }

// Parallel to getCountryNameList. Uninhabited entries yield empty strings.
std::vector<std::string> CountryManager::getCountryCallingCodeList() {
  std::vector<std::string> codes;
  for (const Country& c : kCountries) codes.emplace_back(c.calling);
  return codes;
}

// Out-of-range input, negative or kCountryCount and above, returns kDefaultIndex instead of
// reading past the array.
int CountryManager::getUnorderedIndexFromSortedIndex(int sortedIndex) {
  // Also guards the array lookup on the next line, which has no bounds check of its own.
  if (sortedIndex < 0 || sortedIndex >= kCountryCount) return kDefaultIndex;
  return indexes().unorderedOfSorted[sortedIndex];
}

// Two steps: name to row, then row to the position of its code. For example, "Albania" is row 2
// with code "AL", and "AL" sits at 5 after "AD", "AE", "AF", "AG" and "AI".
int CountryManager::getUnorderedIndexFromCountryName(const std::optional<std::string>& name) {
  auto i = sortedIndexOfName(name);
  return i ? getUnorderedIndexFromSortedIndex(*i) : kDefaultIndex;
}

// Upper or lower case both match. An unknown code, "--" among them, gives kDefaultIndex.
int CountryManager::getUnorderedIndexFromCountryCode(const std::optional<std::string>& code) {
  auto i = sortedIndexOfCode(code);
  return i ? getUnorderedIndexFromSortedIndex(*i) : kDefaultIndex;
}

// Reads the sorted code list at the name's unordered index. For "Albania" that is codes[5], "AL".
// An unmatched name reads codes at kDefaultIndex instead.
std::string CountryManager::getCountryCodeFromCountryName(const std::optional<std::string>& name) {
  return indexes().codes[getUnorderedIndexFromCountryName(name)];
}

// Unlike the index functions, a bad index here falls back to the name "United States" and not to
// kDefaultIndex.
std::string CountryManager::getCountryNameFromSortedIndex(int sortedIndex) {
  if (sortedIndex < 0 || sortedIndex >= kCountryCount) return "United States";
  return kCountries[sortedIndex].name;
}

// An unknown or missing code gives "United States", the same fallback as for a bad index.
std::string CountryManager::getCountryNameFromCountryCode(const std::optional<std::string>& code) {
  auto i = sortedIndexOfCode(code);
  return i ? kCountries[*i].name : "United States";
}

// An empty result means either an unknown code or an uninhabited entry such as "AQ"; callers
// cannot tell these apart.
std::string CountryManager::getCountryCallingCodeFromCountryCode(const std::optional<std::string>& code) {
  auto i = sortedIndexOfCode(code);
  return i ? kCountries[*i].calling : "";
}

}  // namespace lumo
