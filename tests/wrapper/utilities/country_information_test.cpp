/*
 * Tests the country and language tables behind utilities::CountryInformation, selecting rows by
 * codes or from the device locale, the flag pictures, and the ApplicationVersion word holder. Each
 * instance made by Info::create() keeps a country row index and a language row index. Both are -1
 * until something matches, and every getter answers nothing while its index is -1. Device
 * selection reads region and language environment variables and the preferred-languages user
 * default, so the fixtures isolate those with ScopedEnv and a temporary data directory. The flag
 * tests write PNG sheets with SDL_image and empty the shared texture cache around each test.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/engine/texture.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/image.h"
#include "support/temp_dir.h"
#include "wrapper/utilities/application_version.h"
#include "wrapper/utilities/country_information.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDataDir;
using Info = utilities::CountryInformation;

// True when s has exactly n characters and all of them are ASCII capitals; the strlen check
// rejects a longer or shorter code before the scan.
bool allUpper(const char* s, size_t n) {
  return std::strlen(s) == n && std::all_of(s, s + n, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Linear search of the country table by two-letter code. It returns -1 when no row has the code,
// which the tests use to show that a code is absent.
int countryRowOf(const char* alpha2) {
  auto list = Info::countries();
  for (size_t i = 0; i < list.size(); ++i)
    if (std::strcmp(list[i].alpha2, alpha2) == 0) return int(i);
  return -1;
}

// ---- the tables ----

TEST(CountryTable, RowsFollowTheNamesAndCodesAreWellFormed) {
  auto list = Info::countries();
  // 246 rows in strcmp order of their names (byte order), each alpha-2, alpha-3 and numeric code
  // unique across the table, and each numeric code between 1 and 999.
  ASSERT_EQ(list.size(), 246u);
  std::set<std::string> alpha2, alpha3;
  std::set<int> numeric;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& c = list[i];
    SCOPED_TRACE(c.name);
    if (i > 0) {
      EXPECT_LT(std::strcmp(list[i - 1].name, c.name), 0);
    }
    EXPECT_LE(std::strlen(c.name), 49u);
    EXPECT_TRUE(allUpper(c.alpha2, 2));
    EXPECT_TRUE(allUpper(c.alpha3, 3));
    EXPECT_TRUE(c.numeric > 0 && c.numeric < 1000);
    alpha2.insert(c.alpha2), alpha3.insert(c.alpha3), numeric.insert(c.numeric);
  }
  EXPECT_EQ(alpha2.size(), 246u);
  EXPECT_EQ(alpha3.size(), 246u);
  EXPECT_EQ(numeric.size(), 246u);
  // The set as it stood before the Netherlands Antilles were split up.
  EXPECT_GE(countryRowOf("AN"), 0);
  for (const char* later : {"BQ", "CW", "SX", "SS"}) EXPECT_EQ(countryRowOf(later), -1) << later;
  // kDefaultCountry is a row index, not a code; it must land on the United States row, which is
  // row 232.
  EXPECT_STREQ(list[size_t(Info::kDefaultCountry)].name, "United States");
}

// These spot checks pin absolute row positions, so adding or removing a country moves them, and
// the flag numbers with them.
TEST(CountryTable, IsoCodesOfSomeRows) {
  const struct {
    int row;
    const char *name, *alpha2, *alpha3;
    int numeric;
  } rows[] = {{0, "Afghanistan", "AF", "AFG", 4},          {1, "Aland Islands", "AX", "ALA", 248},
              {30, "Brazil", "BR", "BRA", 76},              {53, "Cote D'Ivoire", "CI", "CIV", 384},
              {116, "Korea, Republic of", "KR", "KOR", 410}, {155, "Netherlands Antilles", "AN", "ANT", 530},
              {207, "Sudan", "SD", "SDN", 736},            {231, "United Kingdom", "GB", "GBR", 826},
              {232, "United States", "US", "USA", 840},    {245, "Zimbabwe", "ZW", "ZWE", 716}};
  for (const auto& r : rows) {
    const auto& c = Info::countries()[size_t(r.row)];
    EXPECT_STREQ(c.name, r.name);
    EXPECT_STREQ(c.alpha2, r.alpha2);
    EXPECT_STREQ(c.alpha3, r.alpha3);
    EXPECT_EQ(c.numeric, r.numeric) << r.name;
  }
}

// A flag number is the rank of a row when the table is ordered by alpha-2 instead of by name,
// counted as the rows whose alpha-2 sorts before it. For example, no code precedes AD, so AD is 0,
// while ZW is last of 246, so ZW is 245. Indexes outside 0..245 give -1.
TEST(CountryTable, FlagNumbersFollowTheAlpha2Order) {
  auto list = Info::countries();
  for (size_t row = 0; row < list.size(); ++row) {
    int before = int(std::count_if(list.begin(), list.end(),
                                   [&](const auto& c) { return std::strcmp(c.alpha2, list[row].alpha2) < 0; }));
    EXPECT_EQ(Info::flagNumber(int(row)), before) << list[row].alpha2;
  }
  EXPECT_EQ(Info::flagNumber(countryRowOf("AD")), 0);
  EXPECT_EQ(Info::flagNumber(countryRowOf("AE")), 1);
  EXPECT_EQ(Info::flagNumber(countryRowOf("US")), 229);
  EXPECT_EQ(Info::flagNumber(countryRowOf("ZW")), 245);
  EXPECT_EQ(Info::flagNumber(-1), -1);
  EXPECT_EQ(Info::flagNumber(246), -1);
}

// Sort key of a language row: its two-letter code, or its three-letter code when the two-letter
// column holds the placeholder "--".
std::string sortKey(const Info::Language& l) {
  return std::strcmp(l.twoLetter, "--") == 0 ? l.threeLetter : l.twoLetter;
}

TEST(LanguageTable, SortedIsoRowsThenTheRegionalTags) {
  auto list = Info::languages();
  // 492 rows. The first 489 are ISO rows in strictly increasing key order, so no key repeats, and
  // their three-letter codes are unique. The last three are regional tags appended out of order.
  ASSERT_EQ(list.size(), 492u);
  for (size_t i = 1; i < 489; ++i) EXPECT_LT(sortKey(list[i - 1]), sortKey(list[i])) << i;
  std::set<std::string> three;
  for (size_t i = 0; i < 489; ++i) {
    const auto& l = list[i];
    EXPECT_TRUE(std::strcmp(l.twoLetter, "--") == 0 || std::strlen(l.twoLetter) == 2) << i;
    EXPECT_EQ(std::strlen(l.threeLetter), 3u) << i;
    EXPECT_GT(std::strlen(l.name), 0u) << i;
    three.insert(l.threeLetter);
  }
  EXPECT_EQ(three.size(), 489u);
  const struct {
    int row;
    const char *two, *three, *name;
  } rows[] = {{0, "aa", "aar", "Afar"},
              {121, "en", "eng", "English"},
              {355, "pt", "por", "Portuguese(Brazil)"},
              {483, "zh", "zho", "Chinese"},
              {489, "pt-PT", "por", "Portuguese(Portugal)"},
              {490, "zh-Hans", "zho", "Chinese Simplified"},
              {491, "zh-Hant", "chi", "Chinese Traditional"}};
  // The regional rows reuse three-letter codes: pt-PT repeats por from row 355 and zh-Hans repeats
  // zho from row 483, while zh-Hant uses chi.
  for (const auto& r : rows) {
    const auto& l = list[size_t(r.row)];
    EXPECT_STREQ(l.twoLetter, r.two) << r.row;
    EXPECT_STREQ(l.threeLetter, r.three) << r.row;
    EXPECT_STREQ(l.name, r.name) << r.row;
  }
}

// ---- selecting by codes ----

TEST(CountryInformation, NothingSelectedAnswersNothing) {
  // A fresh instance answers nothing for every code type, for both names and for the flag.
  auto info = Info::create();
  EXPECT_EQ(info->index(), -1);
  EXPECT_EQ(info->indexLanguage(), -1);
  // Country types 0, 1 and 2 mean alpha-2, alpha-3 and numeric; language types 0 and 1 mean the
  // two-letter and three-letter columns.
  for (int type : {0, 1, 2}) EXPECT_FALSE(info->getCountryCode(type)) << type;
  for (int type : {0, 1}) EXPECT_FALSE(info->getLanguageCode(type)) << type;
  EXPECT_FALSE(info->getCountryName());
  EXPECT_FALSE(info->getLanguageName());
  EXPECT_FALSE(info->getFlagImage());
}

// Each code of each type, fed back in with that same type, must select its own row again. This
// includes numeric codes returned as text, such as "4".
TEST(CountryInformation, CountryCodesOfEveryTypeLeadBackToTheirRow) {
  for (int row = 0; row < int(Info::countries().size()); ++row) {
    auto selected = Info::create();
    ASSERT_TRUE(selected->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(
        std::string(Info::countries()[size_t(row)].alpha2), 0, std::string("en"), 0));
    ASSERT_EQ(selected->index(), row);
    for (int type : {0, 1, 2}) {
      auto code = selected->getCountryCode(type);
      ASSERT_TRUE(code);
      auto again = Info::create();
      EXPECT_TRUE(again->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(code, type, "en", 0));
      EXPECT_EQ(again->index(), row) << *code << " type " << type;
    }
  }
}

// Language selection takes the first row with a matching code. Because regional rows repeat ISO
// codes, the code of row 489 (por) selects row 355.
TEST(CountryInformation, LanguageCodesLeadToTheFirstRowWithThem) {
  auto list = Info::languages();
  for (int row = 0; row < int(list.size()); ++row) {
    auto info = Info::create();
    ASSERT_TRUE(info->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(
        "US", 0, std::string(list[size_t(row)].threeLetter), 1));
    int first = 0;
    while (std::strcmp(list[size_t(first)].threeLetter, list[size_t(row)].threeLetter) != 0) ++first;
    EXPECT_EQ(info->indexLanguage(), first) << list[size_t(row)].threeLetter;
    EXPECT_EQ(info->getLanguageCode(1), list[size_t(row)].threeLetter);
  }
}

// Matching is case-insensitive, for example "usa" and "EN". Numeric input is read as a number, so
// "0840" matches 840 and "abc" matches nothing. A language code longer than its column fails, and
// "" matches the first row, Afar.
TEST(CountryInformation, SelectingByCodes) {
  const struct {
    const char* country;
    int countryType;
    const char* language;
    int languageType;
    bool result;
    const char* countryName;  // null: none selected
    const char* languageCode;  // type 0; null: none selected
  } cases[] = {
      {"US", 0, "en", 0, true, "United States", "en"},
      {"usa", 0, "EN", 0, true, "United States", "en"},  // only two characters count
      {"USA", 1, "eng", 1, true, "United States", "en"},
      {"bra", 1, "pt", 0, true, "Brazil", "pt"},
      {"0840", 2, "pt-pt", 0, true, "United States", "pt-PT"},
      {"76", 2, "zh", 0, true, "Brazil", "zh"},
      {"4", 2, "zh-Hans", 0, true, "Afghanistan", "zh-Hans"},
      {"KR", 0, "zho", 1, true, "Korea, Republic of", "zh"},
      {"TW", 0, "chi", 1, true, "Taiwan", "zh-Hant"},
      {"JP", 0, "", 0, true, "Japan", "aa"},  // an empty code begins every column
      {"GB", 0, "en-GB", 0, false, "United Kingdom", nullptr},  // longer than any column
      {"DE", 0, "xx", 0, false, "Germany", nullptr},
      {"DE", 0, "qqq", 1, false, "Germany", nullptr},
      {"SS", 0, "en", 0, false, nullptr, nullptr},  // South Sudan is not in the table
      {"U", 0, "en", 0, false, nullptr, nullptr},
      {"XYZ", 1, "en", 0, false, nullptr, nullptr},
      {"999", 2, "en", 0, false, nullptr, nullptr},
      {"abc", 2, "en", 0, false, nullptr, nullptr},
      {"US", 3, "en", 0, false, nullptr, nullptr},
      {"US", -1, "en", 0, false, nullptr, nullptr},
      {"US", 0, "en", 2, false, nullptr, nullptr},
      {"US", 0, "en", -1, false, nullptr, nullptr},
  };
  // The result is true only when both a country row and a language row are found. A country can
  // still be selected when its language fails, as with DE and xx. Out-of-range types (-1 or 3 for
  // country, -1 or 2 for language) are refused before anything is selected.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " / " + c.language);
    auto info = Info::create();
    EXPECT_EQ(info->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(
                  std::string(c.country), c.countryType, std::string(c.language), c.languageType),
              c.result);
    EXPECT_EQ(info->getCountryName(), c.countryName ? std::optional<std::string>(c.countryName) : std::nullopt);
    EXPECT_EQ(info->getLanguageCode(0), c.languageCode ? std::optional<std::string>(c.languageCode) : std::nullopt);
  }
  auto info = Info::create();
  // A missing country or language code is refused outright, and the index stays at -1.
  EXPECT_FALSE(info->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(std::nullopt, 0, "en", 0));
  EXPECT_FALSE(info->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("US", 0, std::nullopt, 0));
  EXPECT_EQ(info->index(), -1);
}

TEST(CountryInformation, AnswersOfASelection) {
  auto info = Info::create();
  ASSERT_TRUE(info->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("af", 0, "zh-Hant", 0));
  // Country codes come back in table form: upper case although "af" was given, and the numeric
  // code without leading zeros.
  EXPECT_EQ(info->getCountryCode(0), "AF");
  EXPECT_EQ(info->getCountryCode(1), "AFG");
  EXPECT_EQ(info->getCountryCode(2), "4");
  EXPECT_FALSE(info->getCountryCode(3));
  EXPECT_FALSE(info->getCountryCode(-1));
  EXPECT_EQ(info->getCountryName(), "Afghanistan");
  EXPECT_EQ(info->getLanguageCode(0), "zh-Hant");
  EXPECT_EQ(info->getLanguageCode(1), "chi");
  EXPECT_FALSE(info->getLanguageCode(2));
  EXPECT_EQ(info->getLanguageName(), "Chinese Traditional");
}

TEST(CountryInformation, ASelectionIsNeverCleared) {
  auto info = Info::create();
  ASSERT_TRUE(info->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("BR", 0, "pt", 0));
  // Codes that match nothing keep the earlier rows, and the answer follows the kept language.
  EXPECT_TRUE(info->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("SS", 0, "en-GB", 0));
  EXPECT_EQ(info->getCountryName(), "Brazil");
  EXPECT_EQ(info->getLanguageName(), "Portuguese(Brazil)");
  // A refused argument changes nothing either.
  EXPECT_FALSE(info->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("US", 5, "en", 0));
  EXPECT_EQ(info->getCountryName(), "Brazil");
  // A country without a language: the country is taken, the answer is false.
  auto fresh = Info::create();
  EXPECT_FALSE(fresh->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("FR", 0, "??", 0));
  EXPECT_EQ(fresh->getCountryName(), "France");
  EXPECT_EQ(fresh->indexLanguage(), -1);
}

// ---- selecting from the device ----

class DeviceLocaleTest : public ::testing::Test {
 protected:
  TempDataDir dirs;
  // Unsets the device language variable for every test. With it unset, device selection falls back
  // to English, as the next tests show.
  ScopedEnv language{"GRULKBAND_LANGUAGE", std::nullopt};
  static void setPreferred(const foundation::Value& value) {
    foundation::UserDefaults::standard().setObject("AppleLanguages", value);
  }
  // Builds an array value of texts, the form that the preferred-languages default must take.
  static foundation::Value list(std::initializer_list<const char*> tags) {
    foundation::Array a;
    for (const char* t : tags) a.push_back(std::string(t));
    return a;
  }
};

// initialize() returns 1 or 0. The region's country part is used, so "de_DE" gives Germany and a
// lower-case "cn" still matches. An unknown region falls back to the United States, but an empty
// one fails with nothing selected. A preferred language that matches no row selects English, and
// an empty list fails while keeping the country.
TEST_F(DeviceLocaleTest, RegionAndFirstPreferredLanguage) {
  const struct {
    std::optional<const char*> region;  // nullopt: not set
    std::vector<const char*> preferred;
    int result;
    const char *country, *languageCode, *languageName;
  } cases[] = {
      {"BR", {"pt", "en"}, 1, "Brazil", "pt", "Portuguese(Brazil)"},
      {"PT", {"pt-PT"}, 1, "Portugal", "pt-PT", "Portuguese(Portugal)"},
      {"TW", {"zh-Hant", "en"}, 1, "Taiwan", "zh-Hant", "Chinese Traditional"},
      {"cn", {"zh-Hans"}, 1, "China", "zh-Hans", "Chinese Simplified"},
      {"de_DE", {"de"}, 1, "Germany", "de", "German"},
      {"SS", {"en"}, 1, "United States", "en", "English"},        // not in the table
      {"GB", {"en-GB"}, 1, "United Kingdom", "en", "English"},     // regional tags match nothing
      {"FR", {"zh-Hant-TW"}, 1, "France", "en", "English"},        // longer than the nine bytes kept
      {std::nullopt, {"ja"}, 1, "United States", "ja", "Japanese"},  // the stand-in device's region
      {"", {"ja"}, 0, nullptr, nullptr, nullptr},                   // a locale without a country
      {"KR", {}, 0, "Korea, Republic of", nullptr, nullptr},       // an empty list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.region ? *c.region : "(unset)");
    ScopedEnv region("GRULKBAND_REGION", c.region ? std::optional<std::string>(*c.region) : std::nullopt);
    foundation::Array tags;
    for (const char* t : c.preferred) tags.push_back(std::string(t));
    setPreferred(tags);
    auto info = Info::create();
    EXPECT_EQ(info->initialize(), c.result);
    auto opt = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    EXPECT_EQ(info->getCountryName(), opt(c.country));
    EXPECT_EQ(info->getLanguageCode(0), opt(c.languageCode));
    EXPECT_EQ(info->getLanguageName(), opt(c.languageName));
  }
}

// With no preferred-languages default, the device language variable decides: unset gives eng, and
// "ja" gives jpn.
TEST_F(DeviceLocaleTest, WithoutTheUserDefaultTheDeviceLanguageCounts) {
  ScopedEnv region("GRULKBAND_REGION", "JP");
  {
    auto info = Info::create();
    EXPECT_EQ(info->initialize(), 1);
    EXPECT_EQ(info->getLanguageCode(1), "eng");
  }
  ScopedEnv japanese("GRULKBAND_LANGUAGE", "ja");
  auto info = Info::create();
  EXPECT_EQ(info->initialize(), 1);
  EXPECT_EQ(info->getLanguageCode(1), "jpn");
  // A value that is not a list of texts is no list.
  setPreferred(std::string("ja"));
  EXPECT_EQ(Info::create()->initialize(), 0);
  setPreferred(foundation::Array{foundation::Value(int64_t(3))});
  EXPECT_EQ(Info::create()->initialize(), 0);
}

// Region SS has no row, yet the earlier NZ selection survives instead of falling back to the
// United States as it does for a fresh instance. The language is still replaced by the first
// preferred one.
TEST_F(DeviceLocaleTest, AnUnknownRegionKeepsAnEarlierCountry) {
  auto info = Info::create();
  ASSERT_TRUE(info->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("NZ", 0, "en", 0));
  ScopedEnv region("GRULKBAND_REGION", "SS");
  setPreferred(list({"fr"}));
  EXPECT_EQ(info->initialize(), 1);
  EXPECT_EQ(info->getCountryName(), "New Zealand");
  EXPECT_EQ(info->getLanguageName(), "French");
}

// ---- flags ----

// Writes a PNG of w x h pixels; pixel (x, y) has the colour colour(x, y) (0xRRGGBB, opaque).
template <typename F>
void writePng(const std::filesystem::path& path, int w, int h, F colour) {
  // Creates the parent folders first, so that the PNG can be saved into a fresh bundle subfolder.
  std::filesystem::create_directories(path.parent_path());
  // ARGB8888 stores each pixel as one 32-bit word with alpha in the top byte, so an opaque colour
  // is 0xFF000000 OR-ed with 0xRRGGBB.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)] = 0xFF000000u | colour(x, y);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

class FlagTest : public ::testing::Test {
 protected:
  // Empties the shared texture cache before and after each test, so a sheet loaded by one test is
  // not served from memory to the next.
  void SetUp() override { engine::TextureCache::shared().removeAllTextures(); }
  void TearDown() override { engine::TextureCache::shared().removeAllTextures(); }
  // The bundle folder is where the flag pictures and sheets are looked up.
  TempDataDir dirs{/*withBundle=*/true};
  // A sheet of two rows (flags 0-19): each cell filled with the colour of its number, the margins black.
  void writeSheet(const std::filesystem::path& file) {
    // 911 x 123 pixels is ten columns of 91 and two rows of 61, each with a black line at its left
    // and top (x % 91 == 0, y % 61 == 0), plus a closing line. The cell in column c and row r has
    // red = r*10 + c, green 0x80 and blue 0xC0. For example, pixel (100, 70) is in column 1 and
    // row 1, so its red is 11.
    writePng(file, 911, 123, [](int x, int y) -> uint32_t {
      if (x % 91 == 0 || y % 61 == 0) return 0;
      return uint32_t((y / 61) * 10 + x / 91) << 16 | 0x80C0u;
    });
  }
  // Red channel of one pixel of the texture of the image; the sheet uses red to carry the flag
  // number.
  static uint8_t red(const std::shared_ptr<ui::Image>& image, int x, int y) {
    return image->texture()->pixelAt(x, y).r;
  }
};

// A single picture named after the flag number (229 for US) comes before the sheet and keeps its
// own 30 x 20 size. Without one, a 90 x 60 cell is cut from the sheet just inside its black lines,
// so all four corners read the cell's number.
TEST_F(FlagTest, SingleFlagPictureFirstThenTheSheetCell) {
  writePng(dirs.bundle() / "lumoResources" / "region_flag_idx229.png", 30, 20, [](int, int) { return 0xFF0000u; });
  writeSheet(dirs.bundle() / "common_region.png");  // the application's sheet

  auto us = Info::create();
  ASSERT_TRUE(us->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("US", 0, "en", 0));
  auto flag = us->getFlagImage();
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->size(), engine::Size(30, 20));

  for (int number : {0, 1, 12, 19}) {
    SCOPED_TRACE(number);
    auto cell = Info::flagImage(number);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->size(), engine::Size(90, 60));
    // Every corner inside the cell, none of the black margin.
    for (auto [x, y] : {std::pair{0, 0}, {89, 0}, {0, 59}, {89, 59}}) {
      EXPECT_EQ(red(cell, x, y), number);
      EXPECT_EQ(cell->texture()->pixelAt(x, y).g, 0x80);
    }
  }
  auto andorra = Info::create();
  ASSERT_TRUE(andorra->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("AD", 0, "ca", 0));
  ASSERT_TRUE(andorra->getFlagImage());
  // Andorra has flag number 0 and no single picture, so its flag is sheet cell 0, whose red is 0
  // at the centre (45, 30).
  EXPECT_EQ(red(andorra->getFlagImage(), 45, 30), 0);
  // Beyond the sheet, and below zero, there is no flag.
  EXPECT_FALSE(Info::flagImage(20));
  EXPECT_FALSE(Info::flagImage(-1));
}

// With no sheet yet, flag 3 is not found. Once a sheet is written under lumoResources instead of
// the bundle root, it is found there, so the earlier failed lookup is not remembered.
TEST_F(FlagTest, TheServiceSheetAndNoFlagAtAll) {
  EXPECT_FALSE(Info::flagImage(3));
  writeSheet(dirs.bundle() / "lumoResources" / "common_region.png");
  auto cell = Info::flagImage(13);
  ASSERT_TRUE(cell);
  // Cell 13 is row 1, column 3 of the sheet, and (10, 10) lies inside it.
  EXPECT_EQ(red(cell, 10, 10), 13);
}

// ---- the version holder ----

TEST(ApplicationVersion, WordsAndSlots) {
  auto version = utilities::ApplicationVersion::create();
  ASSERT_TRUE(version);
  const struct {
    int slot;
    uint32_t word;
  } initial[] = {{0, 0x0103001A}, {1, 0}, {2, 0}, {3, 0x01000006}, {4, 0}, {-1, 0}, {100, 0}};
  // Slots 0 to 3 exist, with slots 0 and 3 holding nonzero initial words; any other slot, negative
  // or large, reads as 0.
  for (const auto& c : initial) EXPECT_EQ(version->getVersion(c.slot), c.word) << c.slot;
  // A word is major in the top byte, minor in the next byte and patch in the low 16 bits. So
  // 0x0103001A is 1.3.26, and pack(2, 5, 300) is 0x02, 0x05 and 0x012C.
  EXPECT_EQ(utilities::ApplicationVersion::major(0x0103001A), 1u);
  EXPECT_EQ(utilities::ApplicationVersion::minor(0x0103001A), 3u);
  EXPECT_EQ(utilities::ApplicationVersion::patch(0x0103001A), 26u);
  EXPECT_EQ(utilities::ApplicationVersion::pack(2, 5, 300), 0x0205012Cu);

  // setVersion_version returns 0 on success. It returns -1 for a slot outside 0..3 and then writes
  // nothing to any slot.
  EXPECT_EQ(version->setVersion_version(2, 0x0205012C), 0);
  EXPECT_EQ(version->getVersion(2), 0x0205012Cu);
  for (int slot : {4, -1}) {
    EXPECT_EQ(version->setVersion_version(slot, 7), -1);
    for (int s = 0; s < 4; ++s) EXPECT_NE(version->getVersion(s), 7u);
  }
}

}  // namespace
