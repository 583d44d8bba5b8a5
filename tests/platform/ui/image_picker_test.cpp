/*
 * Tests the image picker controller against a temporary data folder whose Pictures subfolder holds
 * a small avatar, an oversized picture, a text file and a damaged JPEG. SetUp writes these files,
 * makes a fresh controller and gives it a Picks delegate, so each test reads what the delegate
 * heard. The tests cover which sources are offered and how the picture folder is found, picking by
 * name with and without editing, and names that must be refused. They also cover the on-screen
 * list, whose rows and Cancel button are found by text and tapped through the test kit.
 */
#include "platform/ui/image_picker_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/renderer.h"
#include "platform/foundation/files.h"
#include "platform/foundation/settings.h"
#include "platform/ui/image.h"
#include "platform/ui/testing.h"
#include "tests/support/temp_dir.h"
#include "ui_test_support.h"

using namespace ui;
namespace fs = std::filesystem;

namespace {

// Delegate that keeps every info it receives in order, so picked[1] is the second successful pick,
// and counts cancel calls separately.
struct Picks : ImagePickerControllerDelegate {
  std::vector<ImagePickerMediaInfo> picked;
  int cancelled = 0;
  void imagePickerController_didFinishPickingMediaWithInfo(ImagePickerController&,
                                                           const ImagePickerMediaInfo& info) override {
    picked.push_back(info);
  }
  void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancelled; }
};

// The avatar fixture; later checks expect its original image to be 6 points wide and 4 high.
const fs::path kAvatar = fs::path(GRULK_FIXTURES_DIR) / "pictures" / "avatar.png";

class ImagePickerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The names are chosen so the sorted listing is a, b, c: pictureNames must include the
    // upper-case ".PNG" and the "c-broken.jpg" name and leave out notes.txt.
    std::string bytes = *foundation::files::read(kAvatar);
    data.write("Pictures/b-avatar.png", bytes);
    data.write("Pictures/a-huge.PNG",
               *foundation::files::read(fs::path(GRULK_FIXTURES_DIR) / "engine" / "picture_12000x12000.png"));
    data.write("Pictures/notes.txt", "not a picture");
    // The bytes open like a JPEG start-of-image marker but hold nothing decodable, so the file is
    // listed as a picture yet refused when picked.
    data.write("Pictures/c-broken.jpg", "\xFF\xD8\xFF garbage");
    // Made after the files are written and given its delegate before any test picks, so every pick
    // is recorded.
    picker = ImagePickerController::create();
    picker->setDelegate(picks);
  }
  testing_support::TempDataDir data;
  std::shared_ptr<ImagePickerController> picker;
  std::shared_ptr<Picks> picks = std::make_shared<Picks>();
};

TEST_F(ImagePickerTest, TheLibraryIsThePictureFolderAndThereIsNoCamera) {
  using Source = ImagePickerControllerSourceType;
  EXPECT_EQ(ImagePickerController::pictureFolder(), data.data() / "Pictures");
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::SavedPhotosAlbum));
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(Source::Camera));
  EXPECT_EQ(ImagePickerController::availableMediaTypesForSourceType(Source::PhotoLibrary),
            std::vector<std::string>{kMediaTypeImage});
  EXPECT_TRUE(ImagePickerController::availableMediaTypesForSourceType(Source::Camera).empty());
  // The camera is unavailable, so asking for it is ignored and the source type stays PhotoLibrary.
  picker->setSourceType(Source::Camera);
  EXPECT_EQ(picker->sourceType(), Source::PhotoLibrary);
  EXPECT_EQ(ImagePickerController::pictureNames(),
            (std::vector<std::string>{"a-huge.PNG", "b-avatar.png", "c-broken.jpg"}));
  // Another folder by setting; a missing folder is no library.
  foundation::Settings::overrideForTests({{"PicturesFolder", foundation::Value((data.path() / "none").string())}});
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
  EXPECT_TRUE(ImagePickerController::pictureNames().empty());
  // Reload drops the override so the next test sees the default folder again; EXPECT failures
  // above do not stop this line from running.
  foundation::Settings::reload();
}

TEST_F(ImagePickerTest, APickGivesTheOriginalAndWithEditingTheCentredSquare) {
  // The pick reports to the delegate before returning, so the recorded info can be checked at
  // once; without editing, editedImage stays null.
  ASSERT_TRUE(picker->pickPictureNamed("b-avatar.png"));
  ASSERT_EQ(picks->picked.size(), 1u);
  EXPECT_EQ(picks->picked[0].mediaType, kMediaTypeImage);
  EXPECT_EQ(picks->picked[0].originalImage->size().width, 6);
  EXPECT_EQ(picks->picked[0].editedImage, nullptr);
  picker->setAllowsEditing(true);
  ASSERT_TRUE(picker->pickPictureNamed("b-avatar.png"));
  ASSERT_TRUE(picks->picked[1].editedImage);
  // With editing on, the edited image is the centred square whose side is the shorter side of the
  // 6 x 4 original, so 4 x 4.
  EXPECT_EQ(picks->picked[1].editedImage->size().width, 4);
  EXPECT_EQ(picks->picked[1].editedImage->size().height, 4);
}

TEST_F(ImagePickerTest, PicturesThatCannotBeTakenAreNotPicked) {
  // Each name fails differently: too large, undecodable, not a picture, absent, outside the folder
  // through "..", empty, or the folder itself.
  for (const char* name : {"a-huge.PNG",      // over the largest side: refused before decoding
                           "c-broken.jpg",    // damaged
                           "notes.txt",       // not a picture
                           "missing.png", "../Pictures/b-avatar.png", "", "."}) {
    EXPECT_FALSE(picker->pickPictureNamed(name)) << name;
  }
  // No refused name reaches the delegate, not even as a cancel.
  EXPECT_TRUE(picks->picked.empty());
}

TEST_F(ImagePickerTest, TheScreenListsThePicturesAndATapPicksOrCancels) {
  // Adding the view to the window's root is what lets the test kit find and tap its rows.
  window().rootView()->addSubview(picker->view());
  auto rows = testkit::findViewsContainingText("b-avatar.png", picker->view().get());
  ASSERT_FALSE(rows.empty());
  ASSERT_TRUE(testkit::tap(rows[0]));
  ASSERT_EQ(picks->picked.size(), 1u);
  // A height of 4 shows the tapped row delivered the avatar itself.
  EXPECT_EQ(picks->picked[0].originalImage->size().height, 4);
  auto cancels = testkit::findViewsContainingText("Cancel", picker->view().get());
  ASSERT_FALSE(cancels.empty());
  ASSERT_TRUE(testkit::tap(cancels[0]));
  EXPECT_EQ(picks->cancelled, 1);
}

// Cancel stands on the black bar: its title must show there.
TEST_F(ImagePickerTest, CancelsTitleShowsOnTheBar) {
  window().rootView()->addSubview(picker->view());
  auto cancels = testkit::findViewsContainingText("Cancel", picker->view().get());
  ASSERT_FALSE(cancels.empty());
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  window().draw(*renderer);
  auto pixel = [&](const View& view, float x, float y) {
    const Point p = testkit::framePointOf(view, Point(x, y));
    // The renderer's y axis runs opposite to the window's points, so y is flipped against the
    // 320-point height: a window point at y 2 is read at 318.
    return renderer->pixelAtPoint(Point(p.x, 320 - p.y));
  };
  const View& cancel = *cancels[0];
  // Three points left of the button's origin lies bare bar, which must be opaque black.
  const Color bar = pixel(cancel, -3, 2);  // the bar, left of the button
  EXPECT_EQ(bar, (Color{0, 0, 0, 255}));
  int title = 0;
  for (float y = 0; y < cancel.bounds().size.height; ++y)
    for (float x = 0; x < cancel.bounds().size.width; ++x) title += pixel(cancel, x + 0.5f, y + 0.5f) != bar;
  EXPECT_GT(title, 40);
  const char* dir = std::getenv("GRULK_SCREENSHOTS");
  // Saved into GRULK_SCREENSHOTS when that is set and non-empty, else into the current directory.
  EXPECT_TRUE(renderer->saveScreenshot(fs::path(dir && *dir ? dir : ".") / "ui_image_picker.png"));
  // A tap there still cancels.
  ASSERT_TRUE(testkit::tap(cancels[0]));
  EXPECT_EQ(picks->cancelled, 1);
}

}  // namespace
