// The public avatar picker (rows of four buttons, their download cycle, the choice) and the avatar
// source screen (what it offers by the sources the device has, a pick from the picture folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/settings.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/main/LumoAvatarPicker.h"
#include "wrapper/lumo/main/LumoPublicAvatarPicker.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/lumo/service_flow_kit.h"

using lumo::LumoAvatarPicker;
using lumo::LumoAvatarSourcesViewController;
using lumo::LumoPublicAvatarCell;
using lumo::LumoPublicAvatarPicker;
using lumo::LumoPublicAvatars;
using lumo::LumoPublicAvatarView;
using Sources = LumoAvatarSourcesViewController::Sources;

namespace {

std::string fixturePicture() {
  return (std::filesystem::path(GRULK_FIXTURES_DIR) / "pictures" / "avatar.png").string();
}

// Reads the whole file as raw bytes. Binary mode keeps the PNG unchanged, and a file that cannot
// be opened yields an empty string because the iterator stops at once.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs each test against the fake service. The shared window is reset after the base SetUp and
// again before the base TearDown, so a modal that one test presents from the window's root view
// cannot be seen by the next.
class AvatarPickersTest : public lumo_testing::ServiceFlowTest {
 protected:
  void SetUp() override {
    ServiceFlowTest::SetUp();
    ui::Window::shared().reset();
  }
  void TearDown() override {
    ui::Window::shared().reset();
    ServiceFlowTest::TearDown();
  }
  // A catalogue of one category with `count` avatars whose pictures are on the fake.
  std::shared_ptr<LumoPublicAvatars> catalogue(const std::string& name, int count) {
    auto avatars = LumoPublicAvatars::create();
    for (int i = 0; i < count; ++i) {
      auto a = avatars->addAvatarFromName_toCategoryFromName(name + std::to_string(i), name);
      // Avatar i of category `name` is served at "/avatars/<name><i>_s.png". For example,
      // catalogue("b", 3) serves /avatars/b0_s.png through /avatars/b2_s.png, and the tests count
      // requests by these exact paths.
      const std::string path = "/avatars/" + name + std::to_string(i) + "_s.png";
      a->setUrl(fake_.url(path));
      // The fake answers each path with the fixture's PNG bytes, so a download succeeds unless the
      // test sets a fault for that path.
      fake_.service().setPage(path, fileBytes(fixturePicture()), "image/png");
    }
    return avatars;
  }
  // Counts every request the fake has received for exactly this path since the test began. The
  // download tests measure attempts this way.
  size_t asked(const std::string& path) {
    size_t n = 0;
    for (const auto& r : fake_.service().requests()) n += r.path == path;
    return n;
  }
  // Turns the main run loop for the given time so that downloads, retries and their deliveries can
  // happen. The full retry cycle below needs 3 seconds; a single answer needs less.
  static void settle(double seconds = 1) { foundation::RunLoop::main().runFor(seconds); }
};

TEST_F(AvatarPickersTest, RowsHoldFourAvatarsALineWithThePartsHeights) {
  // Heights follow lines of four avatars. Zero avatars give 0, one line (1–4) gives 84, two lines
  // (5–8) give 163, and three lines (9) give 242, so each extra line adds 79.
  for (const auto& c : std::vector<std::pair<size_t, float>>{{0, 0}, {1, 84}, {4, 84}, {5, 163}, {8, 163}, {9, 242}})
    EXPECT_EQ(LumoPublicAvatarCell::heightForAvatarCount(c.first), c.second) << c.first;

  auto picker = std::make_shared<LumoPublicAvatarPicker>();
  auto avatars = catalogue("animals", 5);
  avatars->addCategoryFromName("empty");
  picker->setAvatars(avatars);
  auto& table = *picker->tableView();
  // Nothing shows before the display is turned on.
  picker->view();
  // Avatars are already set here, yet the picker reports no sections until setShowAvatar(true).
  EXPECT_EQ(picker->numberOfSectionsInTableView(table), 0);
  picker->setShowAvatar(true);
  table.reloadData();
  // The empty category still counts as a section, which makes two sections.
  ASSERT_EQ(picker->numberOfSectionsInTableView(table), 2);
  EXPECT_EQ(picker->tableView_numberOfRowsInSection(table, 0), 1);
  // Five avatars make two lines, so the row is 163 high. The empty category's row is 0 high, but
  // its section still exists.
  EXPECT_EQ(picker->tableView_heightForRowAtIndexPath(table, ui::IndexPath{0, 0}), 163.0f);
  EXPECT_EQ(picker->tableView_heightForRowAtIndexPath(table, ui::IndexPath{1, 0}), 0.0f);
  EXPECT_EQ(picker->tableView_heightForHeaderInSection(table, 0), 25.0f);
  EXPECT_EQ(picker->tableView_titleForHeaderInSection(table, 0), std::optional<std::string>("animals"));
  auto cell = std::dynamic_pointer_cast<LumoPublicAvatarCell>(picker->tableView_cellForRowAtIndexPath(table, ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  ASSERT_EQ(cell->numberOfSubviews(), 5u);
  // Buttons are 75 wide on a 79-point pitch starting at 4, giving x of 4, 83, 162 and 241. The
  // fifth button wraps to the second line at y 83.
  const ui::Point origins[] = {{4, 4}, {83, 4}, {162, 4}, {241, 4}, {4, 83}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(cell->getSubview(i)->frame(), ui::Rect(origins[i].x, origins[i].y, 75, 75)) << i;
    EXPECT_FALSE(cell->getSubview(i)->isEnabled());  // the default picture until its own arrives
  }
  // Asking for an index past the last button gives nullptr rather than failing.
  EXPECT_EQ(cell->getSubview(5), nullptr);
}

TEST_F(AvatarPickersTest, AButtonsDownloadCycleMakesFourAttemptsAndNeverTwoAtOnce) {
  auto avatars = catalogue("a", 1);
  auto avatar = avatars->avatarAtIndex_categoryIndex(0, 0);
  auto button = LumoPublicAvatarView::viewWithFrame(ui::Rect(4, 4, 75, 75));
  button->setAvatar(avatar);
  // Status503 on this path makes every attempt in the cycle fail.
  fake_.service().setFault("/avatars/a0_s.png", lumofake::Fault::Status503);
  // The call returns true when it starts a request.
  EXPECT_TRUE(button->downloadAvatarImage());
  EXPECT_TRUE(button->isDownloading());
  // While a request is in flight, a second call returns false and sends nothing.
  EXPECT_FALSE(button->downloadAvatarImage());  // one request at a time
  settle(3);
  // After 3 seconds the cycle has given up after four requests in all. The retry counter is back
  // at 0, ready for a later cycle.
  EXPECT_EQ(asked("/avatars/a0_s.png"), 4u);
  EXPECT_FALSE(button->isDownloading());
  EXPECT_EQ(button->retries(), 0);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(avatar->image());

  // A later cycle gets the picture: the button is enabled and shows the thumbnail.
  fake_.service().setFault("/avatars/a0_s.png", lumofake::Fault::None);
  // Clearing the fault and starting again works because no request is in flight any more.
  EXPECT_TRUE(button->downloadAvatarImage());
  settle(1);
  // This fifth request overall succeeds on its first attempt.
  EXPECT_EQ(asked("/avatars/a0_s.png"), 5u);
  ASSERT_TRUE(avatar->image());
  ASSERT_TRUE(avatar->thumbnail());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(button->imageForState(ui::ControlStates::Normal));
}

TEST_F(AvatarPickersTest, AvatarsShownAgainWhileDownloadingAskNoSecondTime) {
  auto picker = std::make_shared<LumoPublicAvatarPicker>();
  picker->setAvatars(catalogue("b", 3));
  picker->setShowAvatar(true);
  auto& table = *picker->tableView();
  // NoAnswer leaves b0's request open, so it is still in flight each time the row is shown again.
  fake_.service().setFault("/avatars/b0_s.png", lumofake::Fault::NoAnswer);
  for (int showing = 0; showing < 3; ++showing) {
    // The row is made and shown again, as when it scrolls out of view and back.
    auto cell = picker->tableView_cellForRowAtIndexPath(table, ui::IndexPath{0, 0});
    picker->tableView_willDisplayCell_forRowAtIndexPath(table, *cell, ui::IndexPath{0, 0});
    settle(0.2);
  }
  // b0 was asked only once because its download never finished. b1 was asked once because its
  // picture arrived on the first showing and a known picture is not fetched again.
  EXPECT_EQ(asked("/avatars/b0_s.png"), 1u);
  EXPECT_EQ(asked("/avatars/b1_s.png"), 1u);
  // An avatar whose picture is known is never downloaded.
  auto known = picker->avatars()->avatarAtIndex_categoryIndex(2, 0);
  // b2's picture arrived during the three showings above.
  ASSERT_TRUE(known->image());
  auto cell = std::dynamic_pointer_cast<LumoPublicAvatarCell>(picker->tableView_cellForRowAtIndexPath(table, ui::IndexPath{0, 0}));
  // A button made for an avatar whose picture is already known starts enabled.
  EXPECT_TRUE(cell->getSubview(2)->isEnabled());
  picker->tableView_willDisplayCell_forRowAtIndexPath(table, *cell, ui::IndexPath{0, 0});
  settle(0.2);
  EXPECT_EQ(asked("/avatars/b2_s.png"), 1u);
}

TEST_F(AvatarPickersTest, TheLastChoiceIsTheSelectedAvatar) {
  // Subclass that counts how often the picker is told that an avatar was selected.
  struct Heard : LumoPublicAvatarPicker {
    int told = 0;
    void onPublicAvatarViewSelected() override { ++told; }
  };
  auto picker = std::make_shared<Heard>();
  auto avatars = catalogue("c", 2);
  // Both avatars are given pictures up front, so their buttons are enabled and no download is
  // involved.
  for (size_t i = 0; i < 2; ++i) avatars->avatarAtIndex_categoryIndex(i, 0)->setImage(ui::Image::imageWithContentsOfFile(fixturePicture()));
  picker->setAvatars(avatars);
  picker->setShowAvatar(true);
  auto cell = std::dynamic_pointer_cast<LumoPublicAvatarCell>(
      picker->tableView_cellForRowAtIndexPath(*picker->tableView(), ui::IndexPath{0, 0}));
  auto first = cell->getSubview(0), second = cell->getSubview(1);
  first->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_TRUE(first->isSelected());
  EXPECT_EQ(picker->selectedAvatar(), first->avatar());
  second->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // Selecting the second button clears the first, so only the latest choice stays selected.
  EXPECT_FALSE(first->isSelected());
  EXPECT_TRUE(second->isSelected());
  EXPECT_EQ(picker->selectedAvatar(), second->avatar());
  EXPECT_EQ(picker->selectedCategory(), avatars->categoryAtIndex(0));
  // Each tap tells the picker once: two taps give two notices.
  EXPECT_EQ(picker->told, 2);
  // The chosen picture is drawn with its mark; the other without.
  EXPECT_NE(second->getViewImage(true), nullptr);
  // A view with no avatar produces no image.
  EXPECT_EQ(LumoPublicAvatarView::viewWithFrame(ui::Rect())->getViewImage(true), nullptr);
}

TEST_F(AvatarPickersTest, TheSourceScreenOffersWhatTheDeviceHas) {
  struct Case {
    const char* name;
    Sources sources;
    std::vector<std::string> items;  // toolbar items: titles, "~" a flexible space
    ui::Point image1;
    const char* text1;
    ui::Rect text1Frame;
    bool image2, text2, arrows;
  };
  // The first two fields of Sources are photoLibrary and camera, as read at the end of this test.
  // Each case lists the toolbar items, guide layout and visibility expected for that mix of
  // sources.
  const Case cases[] = {
      {"camera only", {false, true, true}, {"~", "Camera"}, {135, 208}, "Take a picture for your avatar image.",
       ui::Rect(75, 147, 170, 35), true, true, false},
      {"library only", {true, false, false}, {"Photo Library", "~"}, {123, 195},
       "Choose a picture for your avatar image.", ui::Rect(90, 147, 140, 35), true, true, false},
      {"both", {true, true, true}, {"Photo Library", "~", "Camera"}, {0, 195},
       "Take or choose a picture from your library.", ui::Rect(45, 147, 230, 35), true, true, true},
      {"neither", {false, false, false}, {}, {116, 190}, "Your device does not support a camera or photo library.",
       ui::Rect(75, 147, 170, 35), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A first argument of true gives the "Private Avatar" screen. The later test passes false and
    // gets "Public Avatar".
    auto picker = LumoAvatarPicker::initLumoAvatarPicker(true, c.sources);
    ASSERT_TRUE(picker);
    picker->view();
    auto& screen = *picker->avatarViewController();
    screen.view();
    EXPECT_EQ(screen.title(), "Private Avatar");
    std::vector<std::string> items;
    // Flattens the toolbar into titles, with "~" for a flexible space, so the result can be
    // compared with Case::items.
    for (const auto& item : screen.toolbarItems()) items.push_back(item->isSpace() ? "~" : item->title());
    EXPECT_EQ(items, c.items);
    // Save stays disabled until a picture has been chosen.
    EXPECT_FALSE(screen.saveButton()->isEnabled());
    EXPECT_FALSE(screen.guideImage1()->isHidden());
    // The x position is checked only when the case gives one. The "both" case gives 0 because its
    // x is placed against the "or" label, which is checked further down.
    if (c.image1.x) EXPECT_EQ(screen.guideImage1()->frame().origin, c.image1);
    else EXPECT_EQ(screen.guideImage1()->frame().origin.y, c.image1.y);
    EXPECT_EQ(screen.guideText1()->text(), c.text1);
    EXPECT_EQ(screen.guideText1()->frame(), c.text1Frame);
    // The guide's words fit its two lines at most (the longest, on a device without sources,
    // which never shows this screen, may need a third and end in an ellipsis).
    std::string shown;
    // Joins the displayed lines with spaces. An exact match with the full text shows that no word
    // was cut or ellipsized.
    for (const auto& line : screen.guideText1()->displayedLines()) shown += (shown.empty() ? "" : " ") + line;
    if (std::string(c.name) != "neither") { EXPECT_EQ(shown, c.text1); }
    EXPECT_LE(screen.guideText1()->displayedLines().size(), 2u);
    EXPECT_GE(screen.guideText1()->displayedLines().size(), 1u);
    // A bubble's text stays inside its bubble, on its one line.
    if (c.image2 && std::string(c.name) != "both") {
      ASSERT_TRUE(screen.guideImage2()->image());
      EXPECT_EQ(screen.guideText2()->frame().size.width, screen.guideImage2()->frame().size.width);
      EXPECT_EQ(screen.guideText2()->displayedLines(), std::vector<std::string>{screen.guideText2()->text()});
    }
    EXPECT_EQ(screen.guideImage2()->isHidden(), !c.image2);
    EXPECT_EQ(screen.guideText2()->isHidden(), !c.text2);
    EXPECT_EQ(screen.guideArrowLeft()->isHidden(), !c.arrows);
    EXPECT_EQ(screen.guideArrowRight()->isHidden(), !c.arrows);
    if (std::string(c.name) == "both") {
      // "or" centred between the two pictures, the photo left of it and the camera right of it.
      const ui::Rect orFrame = screen.guideText2()->frame();
      EXPECT_EQ(screen.guideText2()->text(), "or");
      EXPECT_FLOAT_EQ(orFrame.origin.x + orFrame.size.width / 2, 160);
      EXPECT_FLOAT_EQ(screen.guideImage1()->frame().origin.x + screen.guideImage1()->frame().size.width, orFrame.origin.x - 5);
      EXPECT_FLOAT_EQ(screen.guideImage2()->frame().origin.x, orFrame.origin.x + orFrame.size.width + 10);
    }
  }
  // The device's own: the picture folder is the library when it exists; there is no camera.
  testing_support::TempDataDir pictures;
  foundation::Dictionary values = foundation::Settings::shared().all();
  values["PicturesFolder"] = pictures.path().string();
  foundation::Settings::overrideForTests(values);
  const Sources here = Sources::ofDevice();
  EXPECT_TRUE(here.photoLibrary);
  EXPECT_FALSE(here.camera);
  // Pointing the setting at a folder that does not exist turns the library off.
  values["PicturesFolder"] = (pictures.path() / "missing").string();
  foundation::Settings::overrideForTests(values);
  EXPECT_FALSE(Sources::ofDevice().photoLibrary);
}

TEST_F(AvatarPickersTest, APickFromThePictureFolderShowsAndEnablesSave) {
  testing_support::TempDataDir pictures;
  // Copies the fixture into the temporary folder as avatar.png, so the image picker can pick it by
  // that name.
  std::filesystem::copy_file(fixturePicture(), pictures.path() / "avatar.png");
  foundation::Dictionary values = foundation::Settings::shared().all();
  values["PicturesFolder"] = pictures.path().string();
  foundation::Settings::overrideForTests(values);

  // Delegate that counts saves and cancels. handlesCancel controls whether it claims onCancel,
  // which decides who closes the picker.
  struct Owner : lumo::LumoAvatarPickerDelegate {
    int saves = 0, cancels = 0;
    bool handlesCancel = true;
    void onSave() override { ++saves; }
    void onCancel() override { ++cancels; }
    bool respondsToOnCancel() const override { return handlesCancel; }
  };
  auto owner = std::make_shared<Owner>();
  auto host = ui::ViewController::create();
  // The host is put in the window's view tree before it presents the picker modally.
  ui::Window::shared().rootView()->addSubview(host->view());
  auto picker = LumoAvatarPicker::initLumoAvatarPicker(false);
  picker->setPickerDelegate(owner);
  host->presentModalViewController_animated(picker, false);
  auto& screen = *picker->avatarViewController();
  EXPECT_EQ(screen.title(), "Public Avatar");
  EXPECT_FALSE(picker->avatarImage());

  // Cancel in the image picker leaves the preview as it was.
  screen.onPhotoLibrary();
  ASSERT_TRUE(screen.imagePicker());
  screen.imagePicker()->cancel();
  // The run loop has to turn so the image picker's dismissal and any delivery can take place.
  settle(1);
  EXPECT_FALSE(picker->avatarImage());
  EXPECT_FALSE(screen.saveButton()->isEnabled());

  screen.onPhotoLibrary();
  auto imagePicker = screen.imagePicker();
  ASSERT_TRUE(imagePicker);
  // Editing is allowed, so the image delivered is the edited square checked below.
  EXPECT_TRUE(imagePicker->allowsEditing());
  EXPECT_EQ(picker->modalViewController(), imagePicker);
  ASSERT_TRUE(imagePicker->pickPictureNamed("avatar.png"));
  settle(1);
  ASSERT_TRUE(picker->avatarImage());
  EXPECT_EQ(picker->avatarImage()->size().width, picker->avatarImage()->size().height);  // the edited square
  EXPECT_TRUE(screen.saveButton()->isEnabled());
  EXPECT_TRUE(screen.guideImage1()->isHidden());
  EXPECT_TRUE(screen.guideText1()->isHidden());
  EXPECT_EQ(picker->modalViewController(), nullptr);

  screen.saveButton()->trigger();
  EXPECT_EQ(owner->saves, 1);
  // The left bar button is Cancel. Because the owner claims onCancel, the owner is called and the
  // picker stays presented.
  screen.navigationItem()->leftBarButtonItem()->trigger();
  EXPECT_EQ(owner->cancels, 1);
  EXPECT_EQ(host->modalViewController(), picker);  // the owner closes it
  // Without the owner's Cancel the screen closes itself.
  owner->handlesCancel = false;
  // With onCancel not claimed, the owner is not called. The picker dismisses itself after the run
  // loop turns.
  screen.navigationItem()->leftBarButtonItem()->trigger();
  settle(1);
  EXPECT_EQ(owner->cancels, 1);
  EXPECT_EQ(host->modalViewController(), nullptr);
}

TEST_F(AvatarPickersTest, PictureOfThePublicPicker) {
  auto avatars = LumoPublicAvatars::create();
  // Three categories with 6, 4 and 3 avatars, all given pictures, so every button is enabled when
  // the picture is drawn.
  const char* names[] = {"Grulk Band", "Drummers", "Balloons"};
  const int counts[] = {6, 4, 3};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < counts[c]; ++i) {
      auto a = avatars->addAvatarFromName_toCategoryFromName(std::string(names[c]) + std::to_string(i), std::string(names[c]));
      a->setImage(ui::Image::imageWithContentsOfFile(fixturePicture()));
    }
  auto picker = std::make_shared<LumoPublicAvatarPicker>();
  auto nav = ui::NavigationController::create(picker);
  // A 320x480 portrait frame for the saved picture.
  nav->view()->setFrame(ui::Rect(0, 0, 320, 480));
  picker->setAvatars(avatars);
  picker->setShowAvatar(true);
  picker->tableView()->reloadData();
  // Lays the view out so the table has made its visible cells before cellForRowAtIndexPath reads
  // one.
  nav->view()->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<LumoPublicAvatarCell>(picker->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  // Selects the second avatar so the saved picture shows a selection mark.
  cell->getSubview(1)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(picker->title(), "Public Avatar");
  lumo_test::savePortraitPicture(*nav->view(), "service-public-avatar-picker.png");
}

}  // namespace
