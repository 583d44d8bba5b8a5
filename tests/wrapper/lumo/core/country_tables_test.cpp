// The country table, the flag view and the two picker sheets (with a picture of each).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/renderer.h"
#include "platform/engine/texture.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/core/CountryPickers.h"
#include "wrapper/lumo/core/LumoManager.h"

namespace {

namespace fs = std::filesystem;
using lumo::CountryManager;

// The name list is sorted by name and holds 246 entries. The code list holds 247 entries in code
// order, and its extra last entry "--" marks no country. The calling-code list follows the name
// order: Nicaragua comes before Niger at 158 and 159, though NE sorts before NI by code.
TEST(CountryManagerTest, Lookups) {
  EXPECT_EQ(CountryManager::getCountryNameList().size(), 246u);
  auto codes = CountryManager::getCountryCodeList();
  ASSERT_EQ(codes.size(), 247u);
  EXPECT_EQ(codes.front(), "AD");
  // Index 229 ("US") is the fallback that the lookups below return for anything they cannot place.
  EXPECT_EQ(codes[229], "US");
  EXPECT_EQ(codes[245], "ZW");
  // "--" sits one past the last named country, so 246 is the first index that names no country.
  EXPECT_EQ(codes[246], "--");
  auto calling = CountryManager::getCountryCallingCodeList();
  ASSERT_EQ(calling.size(), 246u);
  EXPECT_EQ(calling[158], "505");  // Nicaragua
  EXPECT_EQ(calling[159], "227");  // Niger

  // Each case carries its own description, so a failing EXPECT names the lookup that went wrong.
  struct Case {
    const char* what;
    std::string got, expected;
  };
  // The defaults show up here. A name that does not match exactly, or no name at all, gives "US".
  // A code is matched in any case. "--" and an out-of-range sorted index both give "United
  // States". Codes with no calling code, or unknown codes, give "". Calling codes made of several
  // parts keep a space between the parts.
  const Case cases[] = {
      {"name to code", CountryManager::getCountryCodeFromCountryName("Germany"), "DE"},
      {"names match exactly", CountryManager::getCountryCodeFromCountryName("germany"), "US"},
      {"no name", CountryManager::getCountryCodeFromCountryName(std::nullopt), "US"},
      {"code to name, any case", CountryManager::getCountryNameFromCountryCode("de"), "Germany"},
      {"no country", CountryManager::getCountryNameFromCountryCode("--"), "United States"},
      {"sorted index to name", CountryManager::getCountryNameFromSortedIndex(0), "Afghanistan"},
      {"sorted index out of range", CountryManager::getCountryNameFromSortedIndex(246), "United States"},
      {"calling code, any case", CountryManager::getCountryCallingCodeFromCountryCode("ad"), "376"},
      {"Niger", CountryManager::getCountryCallingCodeFromCountryCode("NE"), "227"},
      {"no calling code", CountryManager::getCountryCallingCodeFromCountryCode("AQ"), ""},
      {"unknown code", CountryManager::getCountryCallingCodeFromCountryCode("XX"), ""},
      {"area codes", CountryManager::getCountryCallingCodeFromCountryCode("JM"), "1 876"},
      {"Kazakhstan", CountryManager::getCountryCallingCodeFromCountryCode("KZ"), "7 7"},
      // The prefixes a phone number gets: Switzerland and Sudan have their own.
      {"Switzerland", CountryManager::getCountryCallingCodeFromCountryCode("CH"), "41"},
      {"Sudan", CountryManager::getCountryCallingCodeFromCountryCode("SD"), "249"},
      {"hyphenated name", CountryManager::getCountryCodeFromCountryName("Saint-Barthelemy"), "BL"},
  };
  // The what text is streamed into the failure message.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  // Each pair is (result, expected). A sorted index below 0 or at 246, the "--" code and an
  // unknown name all fall back to 229 rather than 246. "zw" shows that codes are matched in any
  // case.
  const std::pair<int, int> indexes[] = {
      {CountryManager::getUnorderedIndexFromSortedIndex(-1), 229},
      {CountryManager::getUnorderedIndexFromSortedIndex(246), 229},
      {CountryManager::getUnorderedIndexFromSortedIndex(0), 2},  // Afghanistan, "AF"
      {CountryManager::getUnorderedIndexFromCountryCode("--"), 229},
      {CountryManager::getUnorderedIndexFromCountryCode("zw"), 245},
      {CountryManager::getUnorderedIndexFromCountryName("United States"), 229},
      {CountryManager::getUnorderedIndexFromCountryName("Atlantis"), 229},
  };
  for (auto [got, expected] : indexes) EXPECT_EQ(got, expected);

  // Every country's unordered index is where its code sits in the code list.
  auto names = CountryManager::getCountryNameList();
  // This checks both tables end to end. For each of the 246 sorted positions, mapping the position
  // to an unordered index must land on the same code that the name-to-code lookup gives.
  for (int i = 0; i < 246; ++i)
    EXPECT_EQ(codes[CountryManager::getUnorderedIndexFromSortedIndex(i)],
              CountryManager::getCountryCodeFromCountryName(names[i]));
}

// A sheet of 247 cells, each filled with a colour made from its number, and single flags.
void writeSheet(const fs::path& path) {
  // The bundle's resource folder may not exist yet in a fresh temporary directory.
  fs::create_directories(path.parent_path());
  // Ten columns of 91 pixels plus one gives 911 wide. The 247 cells need 25 rows (247 / 10 rounded
  // up), and 25 × 61 + 1 gives 1526 high.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 911, 1526, 32, SDL_PIXELFORMAT_ARGB8888);
  // The opaque black background stays visible as a one-pixel line between cells, so a tile cut one
  // pixel off would not read as a neighbouring cell.
  SDL_FillRect(s, nullptr, 0xFF000000u);
  for (int n = 0; n < 247; ++n) {
    // Cell n sits at column n % 10 and row n / 10, after a one-pixel border. For n = 17 that is (7
    // × 91 + 1, 1 × 61 + 1) = (638, 62), the tile the flag test expects.
    SDL_Rect r{(n % 10) * 91 + 1, (n / 10) * 61 + 1, 90, 60};
    // In ARGB8888 the lowest byte is blue, so each cell's blue value is its own number. Every n is
    // below 256, which lets the test read the index back from pixel.b.
    SDL_FillRect(s, &r, 0xFF000000u | static_cast<uint32_t>(n));
  }
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

// A lone flag picture, 20 pixels high, solid opaque red. Its width is chosen by the caller, so a
// width of 33 tells it apart from a 90-pixel sheet tile.
void writeFlag(const fs::path& path, int w) {
  fs::create_directories(path.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, 20, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xFFFF0000u);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

TEST(FlagViewTest, OwnPictureFirstThenTheSheetTileAndNoCountryOutOfRange) {
  // The cache is emptied so that pictures loaded by other tests cannot answer for these files. It
  // is emptied again at the end.
  engine::TextureCache::shared().removeAllTextures();
  testing_support::TempDataDir dirs(/*withBundle=*/true);
  writeSheet(dirs.bundle() / "lumoResources" / "common_region.png");
  // Only index 5 gets a picture of its own. Every other index must come from the sheet.
  writeFlag(dirs.bundle() / "lumoResources" / "region_flag_idx005.png", 33);
  auto flag = lumo::FlagView::create(ui::Rect(0, 0, 45, 30));

  flag->changeImageByUnorderedIndex(5);
  ASSERT_TRUE(flag->image());
  // A width of 33 instead of 90 proves that the single picture wins over the sheet tile.
  EXPECT_EQ(flag->image()->size().width, 33);  // its own picture

  // Index 17 has no picture of its own: the tile at (638, 62) of the sheet, 90 x 60.
  flag->changeImageByUnorderedIndex(17);
  ASSERT_TRUE(flag->image());
  EXPECT_EQ(flag->image()->size().width, 90);
  EXPECT_EQ(flag->image()->size().height, 60);
  // A blue value of 17 identifies cell 17 of the sheet (see writeSheet).
  EXPECT_EQ(flag->image()->texture()->pixelAt(10, 10).b, 17);

  // All three indexes, including 247, one past the "--" entry, fall back to cell 246, the
  // no-country tile.
  for (int outside : {300, -5, 247}) {
    flag->changeImageByUnorderedIndex(outside);
    ASSERT_TRUE(flag->image());
    EXPECT_EQ(flag->image()->texture()->pixelAt(10, 10).b, 246) << outside;
  }
  flag->changeImageBySortedIndex(0);  // Afghanistan: unordered index 2
  // The sorted index goes through the unordered mapping first, so the tile shown is cell 2, not
  // cell 0.
  EXPECT_EQ(flag->image()->texture()->pixelAt(10, 10).b, 2);
  engine::TextureCache::shared().removeAllTextures();
}

// One delegate serves both sheets. The two interfaces log the same words, so both tests read the
// same sequence; only the date delegate adds dateChanged.
class Events : public lumo::CountryPickerViewDelegate, public lumo::DatePickerViewDelegate {
 public:
  void willShowCountryPickerView() override { log += "willShow "; }
  void didShowCountryPickerView() override { log += "didShow "; }
  void willDoneCountryPickerView() override { log += "willDone "; }
  void didDoneCountryPickerView() override { log += "didDone "; }
  void willShowPickerView() override { log += "willShow "; }
  void didShowPickerView() override { log += "didShow "; }
  void willDonePickerView() override { log += "willDone "; }
  void didDonePickerView() override { log += "didDone "; }
  void dateChanged() override { log += "dateChanged "; }
  std::string log;
};

class PickerSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manual clock starts at 1300000000 and moves only through advance(). That lets the date
    // sheet's maximum be compared with an exact reading.
    clocks_ = foundation::Clocks::useManual(1300000000);
    // Run-loop tasks and windows left by earlier tests are cleared before this test builds its
    // own.
    foundation::RunLoop::main().reset();
    ui::Window::shared().reset();
    // The host matches the 320 x 480 screen, so sheet positions are measured against a bottom edge
    // of 480.
    host_ = ui::View::create(ui::Rect(0, 0, 320, 480));
    host_->setBackgroundColor(ui::Color{230, 230, 236, 255});
    ui::Window::shared().rootView()->addSubview(host_);
  }
  void TearDown() override {
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::Clocks::reset();
    // The shared manager is dropped as well, since the sheets may create or reach it and it would
    // otherwise outlive the test.
    lumo::LumoManager::setShared(nullptr);
  }
  // Steps the clock in 1/60 s frames and runs the loop once per frame, so animations move as they
  // would on screen. advance(10) takes 600 steps.
  void advance(double s) {
    for (int i = 0; i < int(s * 60); ++i) {
      clocks_.advance(1.0 / 60);
      foundation::RunLoop::main().runOnce();
    }
  }
  // A picture of the host view on a 320 x 480 portrait screen, as the service's windows stand.
  void shoot(const char* name) { lumo_test::savePortraitPicture(*host_, name); }

  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<ui::View> host_;
  // Gives each test its own data directory for anything the sheets write.
  testing_support::TempDataDir dirs_;
};

TEST_F(PickerSheetTest, CountrySheetSlidesUpAndAwayAndBlocksItsParent) {
  auto sheet = lumo::CountryPickerView::create();
  auto events = std::make_shared<Events>();
  sheet->setDelegate(events);
  // The sheet spans the whole 320-point width; its height is a 44-point bar plus the picker.
  EXPECT_EQ(sheet->frame().size.width, 320);
  EXPECT_EQ(sheet->frame().size.height, 44 + sheet->picker()->frame().size.height);
  EXPECT_EQ(sheet->navigationBar()->barStyle(), ui::BarStyle::Black);
  EXPECT_EQ(sheet->navigationBar()->titleLabel()->text(), "Country");
  ASSERT_TRUE(sheet->navigationBar()->rightButton());
  EXPECT_EQ(sheet->navigationBar()->rightButton()->title(), "Done");

  // A one-column source of the 246 sorted names, so row numbers are sorted indexes.
  struct Names : ui::PickerViewDataSource, ui::PickerViewDelegate {
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int pickerView_numberOfRowsInComponent(ui::PickerView&, int) override { return 246; }
    std::optional<std::string> pickerView_titleForRow_forComponent(ui::PickerView&, int row, int) override {
      return CountryManager::getCountryNameFromSortedIndex(row);
    }
  };
  auto names = std::make_shared<Names>();
  sheet->picker()->setDelegate(names);
  sheet->picker()->setDataSource(names);
  sheet->picker()->selectRow_inComponent_animated(80, 0, false);  // Germany

  auto parent = ui::View::create(ui::Rect(0, 0, 320, 480));
  host_->addSubview(parent);
  host_->addSubview(sheet);
  // show() takes the view whose input it blocks. It places the sheet at its final position at once
  // and sends willShow straight away; didShow comes only after the animation time has passed.
  sheet->show(parent.get());
  EXPECT_TRUE(sheet->isShow());
  EXPECT_FALSE(parent->isUserInteractionEnabled());
  EXPECT_EQ(events->log, "willShow ");
  EXPECT_EQ(sheet->frame().origin.y, 480 - sheet->frame().size.height);
  advance(0.35);
  EXPECT_EQ(events->log, "willShow didShow ");
  shoot("lumo_country_sheet.png");

  // Tapping Done reverses show(): input returns to the parent, the frame moves below the screen at
  // y = 480, and didDone follows after the animation time.
  sheet->navigationBar()->rightButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_FALSE(sheet->isShow());
  EXPECT_TRUE(parent->isUserInteractionEnabled());
  EXPECT_EQ(sheet->frame().origin.y, 480);
  advance(0.35);
  EXPECT_EQ(events->log, "willShow didShow willDone didDone ");
}

TEST_F(PickerSheetTest, DateSheetRunsFrom1900ToItsConstruction) {
  auto sheet = lumo::DatePickerView::create();
  auto events = std::make_shared<Events>();
  sheet->setDelegate(events);
  // The date sheet has a fixed height of 260, so it rests at 480 - 260 = 220 when shown.
  EXPECT_EQ(sheet->frame().size.height, 260);
  EXPECT_EQ(sheet->navigationBar()->titleLabel()->text(), "Birthday");
  // The manual clock has not moved since SetUp, so this reading equals the moment the sheet was
  // built.
  const double built = foundation::Clocks::wall().now();
  const double first = *foundation::dateFromCalendarFields({1900, 1, 1, 0, 0, 0});
  EXPECT_EQ(sheet->picker()->minimumDate(), first);
  EXPECT_EQ(sheet->picker()->maximumDate(), built);

  // Ten seconds pass, 600 frames, but the maximum stays at the construction time.
  advance(10);  // time goes on; the range does not
  // A date past either end is clamped: one hour after the maximum reads back as the maximum, and
  // one day (86400 s) before the minimum reads back as the minimum.
  sheet->setDate(built + 3600);
  EXPECT_EQ(sheet->getDate(), built);
  sheet->setDate(first - 86400);
  EXPECT_EQ(sheet->getDate(), first);
  EXPECT_EQ(events->log, "");  // the program's changes are not the player's
  // Only a turn of the wheel, as a player would make it, notifies the delegate.
  sheet->picker()->playerSpinsTo(*foundation::dateFromCalendarFields({1988, 7, 14, 0, 0, 0}));
  EXPECT_EQ(events->log, "dateChanged ");

  auto parent = ui::View::create(ui::Rect(0, 0, 320, 480));
  host_->addSubview(parent);
  host_->addSubview(sheet);
  sheet->show(parent.get());
  advance(0.35);
  EXPECT_EQ(sheet->frame().origin.y, 480 - 260);
  EXPECT_EQ(events->log, "dateChanged willShow didShow ");
  shoot("lumo_date_sheet.png");
  // unload() dismisses the sheet the same way Done does, with the same two callbacks and the same
  // final frame.
  sheet->unload();
  advance(0.35);
  EXPECT_EQ(events->log, "dateChanged willShow didShow willDone didDone ");
  EXPECT_EQ(sheet->frame().origin.y, 480);
}

}  // namespace
