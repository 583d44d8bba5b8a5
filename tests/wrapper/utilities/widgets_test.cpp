// The shared widgets: colour words, the image, flat and rounded buttons, the segmented control with
// its own tints, the slide animation and the rounded text field with its delegate adapter. Pictures
// come from a temporary bundle; time from the manual clocks.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device/profile.h"
#include "platform/device/url_opener.h"
#include "platform/engine/renderer.h"
#include "platform/engine/texture.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "wrapper/utilities/rounded_rect_text_field.h"
#include "wrapper/utilities/widgets.h"

namespace {

using testing_support::TempDataDir;
using ui::Color;
using ui::Rect;
using ui::Size;
namespace States = ui::ControlStates;
namespace Events = ui::ControlEvent;

// Writes an opaque PNG of w x h pixels in one colour (0xRRGGBB).
void writePng(const std::filesystem::path& path, int w, int h, uint32_t rgb) {
  // Missing parent folders are created, so callers can name paths in new subfolders such as
  // lumoResources.
  std::filesystem::create_directories(path.parent_path());
  // In ARGB8888 alpha is the top byte, so OR-ing 0xFF000000 into the fill makes the picture
  // opaque.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  // An ASSERT in a void helper returns only from the helper, so the calling test keeps running
  // after a failure here.
  ASSERT_TRUE(s);
  SDL_FillRect(s, nullptr, 0xFF000000u | rgb);
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

// A receiver of actions that records what it got.
struct Receiver {
  // The senders are kept in the order their actions arrived, so tests can check both the count and
  // who sent each action.
  std::vector<ui::Control*> senders;
  void onAction(ui::Control& sender) { senders.push_back(&sender); }
};

class WidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every shared singleton is reset first, so textures, timers, notifications, views or opened
    // URLs from another test cannot leak in.
    engine::TextureCache::shared().removeAllTextures();
    // Manual clocks let advance() move time by exact amounts.
    clocks_ = foundation::Clocks::useManual();
    foundation::RunLoop::main().reset();
    foundation::NotificationCenter::defaultCenter().reset();
    ui::Window::shared().reset();
    device::clearOpenedURLs();
    // The current profile is saved for TearDown and serves as the base for setSystemVersion.
    profile_ = device::DeviceProfile::current();
  }
  void TearDown() override {
    // Restores the profile and clears the same singletons again, so this test leaves nothing for
    // the next one.
    device::DeviceProfile::setCurrent(profile_);
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::NotificationCenter::defaultCenter().reset();
    foundation::Clocks::reset();
    device::clearOpenedURLs();
    engine::TextureCache::shared().removeAllTextures();
  }
  void advance(double seconds) {
    // Time moves first, then one turn of the main run loop runs the timers and animations now due.
    clocks_.advance(seconds);
    foundation::RunLoop::main().runOnce();
  }
  void setSystemVersion(const std::string& version) {
    // Only systemVersion changes; the rest of the saved profile is kept.
    auto p = profile_;
    p.systemVersion = version;
    device::DeviceProfile::setCurrent(p);
  }
  // Views added here are drawn by Window::draw and can be reached by the testkit's taps and
  // typing.
  ui::View& stage() { return *ui::Window::shared().presentationLayer(); }

  // The bundle folder exists, so tests can write pictures into it before creating widgets.
  TempDataDir dirs_{/*withBundle=*/true};
  foundation::Clocks::ManualPair clocks_;
  device::DeviceProfile profile_;
  // Widgets get this receiver as a shared_ptr. The tests that drop their own receiver expect no
  // action, so widgets do not keep a target alive.
  std::shared_ptr<Receiver> receiver_ = std::make_shared<Receiver>();
  // A selector built from the member function. Widgets call it on the target and pass themselves
  // as the sender.
  utilities::ActionSelector onAction_ = utilities::selectorOf(&Receiver::onAction);
};

// ---- colour words ----

TEST(ColourWords, ChannelsUnpackFromTheLowByteUp) {
  struct Case {
    uint32_t word;
    Color colour;
  } cases[] = {
      {0xFF000000u, {0, 0, 0, 255}},       {0xFFFFFFFFu, {255, 255, 255, 255}}, {0x00000000u, {0, 0, 0, 0}},
      {0x80332211u, {0x11, 0x22, 0x33, 0x80}}, {0xFF0000FFu, {255, 0, 0, 255}},   {0x7F00FF00u, {0, 255, 0, 127}},
  };
  // A word is read from the low byte up: red in bits 0 to 7, green in 8 to 15, blue in 16 to 23
  // and alpha in 24 to 31. For example, 0x80332211 gives red 0x11, green 0x22, blue 0x33 and alpha
  // 0x80.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(utilities::colorWithPackedWord(c.word), c.colour);
  }
}

TEST(SystemVersions, CompareNumericallyPartByPart) {
  struct Case {
    const char *a, *b;
    int result;
  } cases[] = {{"4.3", "5.0", -1}, {"5.0", "5.0", 0}, {"5", "5.0", 0}, {"5.1", "5.0", 1},
               {"10.0", "5.0", 1}, {"4.10", "4.9", 1}, {"", "5.0", -1}};
  // Parts compare as numbers, so 4.10 is above 4.9 and 10.0 above 5.0. 5 equals 5.0, and an empty
  // text ranks below 5.0.
  for (const auto& c : cases) EXPECT_EQ(utilities::compareSystemVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

// ---- ImageButton ----

TEST_F(WidgetsTest, ImageButtonTakesItsPictureSizeForZeroDimensions) {
  // A 44x30 picture in the bundle root.
  writePng(dirs_.bundle() / "btn.png", 44, 30, 0x3060C0);
  // A zero width and height take the picture's size, and the origin is kept.
  auto zero = utilities::ImageButton::create("Go", std::nullopt, {}, nullptr, Rect(10, 20, 0, 0), Size(-1, -1),
                                             std::nullopt, 0xFF000000u, "btn.png", std::nullopt, std::nullopt, true);
  EXPECT_EQ(zero->frame(), Rect(10, 20, 44, 30));
  // A nonzero width is kept, and only the zero height comes from the picture.
  auto wide = utilities::ImageButton::create("Go", std::nullopt, {}, nullptr, Rect(10, 20, 100, 0), Size(-1, -1),
                                             std::nullopt, 0xFF000000u, "btn.png", std::nullopt, std::nullopt, true);
  EXPECT_EQ(wide->frame(), Rect(10, 20, 100, 30));
  // Without a picture a zero frame stays zero.
  auto bare =
      utilities::ImageButton::create("Go", std::nullopt, {}, nullptr, Rect(5, 5, 0, 0), Size(-1, -1), std::nullopt,
                                     0xFF000000u, "missing.png", std::nullopt, std::nullopt, false);
  // No picture was found, so there is no size to take.
  EXPECT_EQ(bare->frame(), Rect(5, 5, 0, 0));
  // The final false argument creates the button disabled.
  EXPECT_FALSE(bare->isEnabled());
}

TEST_F(WidgetsTest, ImageButtonStateImagesTitlesAndLookupOrder) {
  writePng(dirs_.bundle() / "lumoResources" / "skin.png", 20, 20, 0xFF0000);  // the service's picture
  writePng(dirs_.bundle() / "skin.png", 30, 30, 0x00FF00);                     // the application's
  writePng(dirs_.bundle() / "pressed.png", 22, 22, 0x0000FF);
  // A picture outside the bundle, passed as a full path.
  const auto file = dirs_.path() / "elsewhere" / "off.png";
  writePng(file, 24, 24, 0x808080);

  // An empty URL, a stretch size of 10.7 x 5.2, a bold font, a red title word, and picture names
  // for the normal, pressed and disabled states.
  auto button = utilities::ImageButton::create("Join", "", {}, nullptr, Rect(0, 0, 80, 40), Size(10.7f, 5.2f),
                                               ui::Font::boldSystemFontOfSize(13), 0xFF0000FFu, "skin.png",
                                               "pressed.png", file.string(), true);
  EXPECT_EQ(button->titleForState(States::Normal), "Join");
  // 0xFF0000FF read low byte first is opaque red.
  EXPECT_EQ(button->titleColorForState(States::Normal), (Color{255, 0, 0, 255}));
  EXPECT_EQ(button->titleLabel()->font(), ui::Font::boldSystemFontOfSize(13));
  // The background is clear, so only the state pictures show.
  EXPECT_EQ(button->backgroundColor(), ui::kClearColor);

  auto normal = button->backgroundImageForState(States::Normal);
  auto pressed = button->backgroundImageForState(States::Highlighted);
  auto disabled = button->backgroundImageForState(States::Disabled);
  ASSERT_TRUE(normal && pressed && disabled);
  EXPECT_EQ(normal->size(), Size(20, 20));  // the service bundle wins
  // The pressed picture comes from the bundle root, since the service folder has no pressed.png.
  EXPECT_EQ(pressed->size(), Size(22, 22));
  EXPECT_EQ(disabled->size(), Size(24, 24));  // a file path as the last resort
  // Caps are truncated to whole points.
  EXPECT_EQ(normal->leftCapWidth(), 10);
  EXPECT_EQ(normal->topCapHeight(), 5);

  // (-1, -1) leaves a picture unstretched; a missing picture keeps the state's old one.
  button->setNormalImage_stretchableSize("pressed.png", Size(-1, -1));
  EXPECT_EQ(button->backgroundImageForState(States::Normal)->leftCapWidth(), 0);
  EXPECT_EQ(button->backgroundImageForState(States::Normal)->topCapHeight(), 0);
  // A missing file, and no name at all, both leave the highlighted picture as it was.
  button->setPressedImage_stretchableSize("nothing.png", Size(3, 3));
  button->setPressedImage_stretchableSize(std::nullopt, Size(3, 3));
  // The same image object is compared, not just an equal one.
  EXPECT_EQ(button->backgroundImageForState(States::Highlighted), pressed);
  // A path to no file changes nothing either.
  button->setDisabledImage_stretchableSize((dirs_.path() / "none.png").string(), Size(-1, -1));
  EXPECT_EQ(button->backgroundImageForState(States::Disabled), disabled);

  // The new text colour word, read low byte first, is green.
  button->setTextColor(0xFF00FF00u);
  EXPECT_EQ(button->titleColorForState(States::Normal), (Color{0, 255, 0, 255}));
}

TEST_F(WidgetsTest, ButtonActionPrefersTheUrlThenTheLiveTarget) {
  struct Case {
    std::optional<std::string> url;
    bool targetAlive;
    size_t opened, received;
  } cases[] = {
      {"http://127.0.0.1/news", true, 1, 0},  // the URL takes precedence
      {"", true, 0, 1},                       // an empty URL does not count as set
      {std::nullopt, true, 0, 1},
      {std::nullopt, false, 0, 0},  // a gone target gets nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.value_or("<none>"));
    device::clearOpenedURLs();
    auto receiver = std::make_shared<Receiver>();
    // An image button with the case's URL and this round's receiver and selector.
    auto image =
        utilities::ImageButton::create("x", c.url, receiver, onAction_, Rect(0, 0, 40, 40), Size(-1, -1), std::nullopt,
                                       0xFF000000u, std::nullopt, std::nullopt, std::nullopt, true);
    // The short FlatButton form: frame, URL, target, selector and two colour words.
    auto flat = utilities::FlatButton::create(Rect(0, 0, 40, 40), c.url, receiver, onAction_, 0xFFFFFFFFu, 0xFF000000u);
    // The only strong reference is dropped before firing, so both buttons see a dead target.
    if (!c.targetAlive) receiver.reset();
    image->sendActionsForControlEvents(Events::TouchUpInside);
    flat->sendActionsForControlEvents(Events::TouchUpInside);
    // When a URL is set, each button opens it once.
    EXPECT_EQ(device::openedURLs().size(), 2 * c.opened);
    // In the gone case receiver is null, so there are no senders to check.
    if (receiver) {
      ASSERT_EQ(receiver->senders.size(), 2 * c.received);
      if (c.received) {
        // The order follows the sends: the image button first, then the flat button.
        EXPECT_EQ(receiver->senders[0], image.get());
        EXPECT_EQ(receiver->senders[1], flat.get());
      }
    }
  }
  // Without a selector nothing is sent either.
  auto none = utilities::ImageButton::create("x", std::nullopt, receiver_, nullptr, Rect(0, 0, 4, 4), Size(-1, -1),
                                             std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, true);
  // A target without a selector receives nothing.
  none->sendActionsForControlEvents(Events::TouchUpInside);
  EXPECT_TRUE(receiver_->senders.empty());
}

// ---- FlatButton ----

TEST_F(WidgetsTest, FlatButtonShowsThePressWithItsBackground) {
  // After the font and title come the title colour, the normal background and the pressed
  // background words.
  auto button =
      utilities::FlatButton::create(Rect(20, 20, 100, 40), std::nullopt, receiver_, onAction_,
                                    ui::Font::systemFontOfSize(12), "Send", 0xFF000000u, 0xFFEEEEEEu, 0xFF333333u);
  // On the stage, so the window tap below can reach it.
  stage().addSubview(button);
  const Color normal{0xEE, 0xEE, 0xEE, 255}, pressed{0x33, 0x33, 0x33, 255};
  EXPECT_EQ(button->backgroundColor(), normal);
  EXPECT_EQ(button->title(), "Send");
  EXPECT_EQ(button->titleColorForState(States::Normal), (Color{0, 0, 0, 255}));

  // Touch-down switches the background to the pressed colour.
  button->touchBegan(ui::Point(10, 10));
  EXPECT_EQ(button->backgroundColor(), pressed);
  button->touchEnded(ui::Point(10, 10));
  EXPECT_EQ(button->backgroundColor(), normal);
  // Lifting inside the bounds restores the normal colour and sends one action.
  EXPECT_EQ(receiver_->senders.size(), 1u);
  // Lifted outside: back to normal, no action.
  button->touchBegan(ui::Point(10, 10));
  // Moving out of the bounds before lifting cancels the action.
  button->touchMoved(ui::Point(300, 300));
  button->touchEnded(ui::Point(300, 300));
  EXPECT_EQ(button->backgroundColor(), normal);
  EXPECT_EQ(receiver_->senders.size(), 1u);
  // A tap through the window reaches it the same way.
  EXPECT_TRUE(ui::testkit::tap(button.get()));
  EXPECT_EQ(receiver_->senders.size(), 2u);
  // New colours are kept; the background changes with the next touch.
  button->setNormalBackgroundColor(Color{1, 2, 3, 255});
  EXPECT_EQ(button->normalBackgroundColor(), (Color{1, 2, 3, 255}));
  // The shown background is not repainted until the next touch.
  EXPECT_EQ(button->backgroundColor(), normal);
}

// ---- RoundedRectImageTextButton ----

TEST_F(WidgetsTest, RoundedButtonPlacesItsPictureAndCaption) {
  // A 20x10 icon in the bundle root.
  writePng(dirs_.bundle() / "icon.png", 20, 10, 0xFFAA00);
  const ui::Font font = ui::Font::systemFontOfSize(14);
  // Radius 8, with the icon at x 12 and y -1, so it is centred vertically and its 99x99 size is
  // ignored. The caption frame of -1, -1, 0, 0 centres the caption at the text's size. The colour
  // words are caption, border, normal fill and selected fill.
  auto button = utilities::RoundedRectImageTextButton::create(
      Rect(0, 0, 200, 60), std::nullopt, receiver_, onAction_, 8, "icon.png", Rect(12, -1, 99, 99), font, "Invite",
      Rect(-1, -1, 0, 0), 0xFF202020u, 0xFF808080u, 0xFFFFFFFFu, 0xFFC0C0C0u);
  ASSERT_TRUE(button->imageView());
  // Centred, then moved to x 12; the image frame's size is not used.
  EXPECT_EQ(button->getImageFrame(), Rect(12, 25, 20, 10));
  ASSERT_TRUE(button->getCaption());
  EXPECT_EQ(*button->getCaption(), "Invite");
  EXPECT_EQ(button->getCaptionColor(), (Color{0x20, 0x20, 0x20, 255}));
  EXPECT_EQ(button->borderColor(), (Color{0x80, 0x80, 0x80, 255}));
  // A zero-sized caption takes the text's size, centred in the button.
  const float w = ui::textWidth("Invite", font), h = font.lineHeight();
  Rect caption = button->getCaptionFrame();
  EXPECT_FLOAT_EQ(caption.size.width, w);
  EXPECT_FLOAT_EQ(caption.size.height, h);
  // The centre of the 200x60 button is (100, 30).
  EXPECT_FLOAT_EQ(caption.midX(), 100);
  EXPECT_FLOAT_EQ(caption.midY(), 30);

  // A new caption keeps the label's top-left corner and takes the new text's size.
  button->setCaptionFrame(Rect(40, 5, 0, 0));
  button->setCaption("Invite friends");
  caption = button->getCaptionFrame();
  // The origin from setCaptionFrame is kept, and the size follows the new text.
  EXPECT_EQ(caption.origin, ui::Point(40, 5));
  EXPECT_FLOAT_EQ(caption.size.width, ui::textWidth("Invite friends", font));
  EXPECT_EQ(*button->getCaption(), "Invite friends");

  // A caption frame with a fixed size and x keeps them; only the centred axis is centred.
  auto fixed = utilities::RoundedRectImageTextButton::create(Rect(0, 0, 200, 60), std::nullopt, {}, nullptr, 8,
                                                             std::nullopt, Rect(), font, "OK", Rect(30, -1, 50, 20),
                                                             0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFC0C0C0u);
  // y = (60 - 20) / 2 = 20, while x 30 and the 50x20 size are kept.
  EXPECT_EQ(fixed->getCaptionFrame(), Rect(30, 20, 50, 20));
  EXPECT_FALSE(fixed->imageView());
  // No picture name gives no image view and an empty image frame.
  EXPECT_EQ(fixed->getImageFrame(), Rect());
}

TEST_F(WidgetsTest, RoundedButtonWithoutCaptionHasNoLabel) {
  // An absent caption and an empty one behave the same.
  for (std::optional<std::string> caption : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto button =
        utilities::RoundedRectImageTextButton::create(Rect(0, 0, 60, 30), std::nullopt, {}, nullptr, 5, "nothing.png",
                                                      Rect(), std::nullopt, caption, Rect(), 0, 0, 0, 0);
    // No label is made, so a later setCaption has nothing to change.
    EXPECT_FALSE(button->captionLabel());
    EXPECT_FALSE(button->imageView());
    button->setCaption("later");
    EXPECT_FALSE(button->getCaption());
    // With no label there is no caption colour either.
    EXPECT_FALSE(button->getCaptionColor());
    EXPECT_EQ(button->getCaptionFrame(), Rect());
    EXPECT_EQ(button->subviews().size(), 2u);  // only the platform button's own title and image views
  }
}

TEST_F(WidgetsTest, RoundedButtonIsSelectedWhilePressedAndClampsItsRadiusWhenDrawn) {
  // Radius 20 on a 30-high button. The last word, green, is the selected fill.
  auto button = utilities::RoundedRectImageTextButton::create(
      Rect(10, 10, 60, 30), std::nullopt, receiver_, onAction_, 20, std::nullopt, Rect(), std::nullopt, "Hi",
      Rect(-1, -1, 0, 0), 0xFF000000u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF00FF00u);
  stage().addSubview(button);
  // The background is clear, so the rounded fill is what shows.
  EXPECT_EQ(button->backgroundColor(), ui::kClearColor);
  // Touch-down marks the button selected.
  button->touchBegan(ui::Point(5, 5));
  EXPECT_TRUE(button->isSelected());
  // A software renderer, so pixels can be read back after drawing.
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  renderer->clear(Color{0, 0, 0, 255});
  ui::Window::shared().draw(*renderer);
  EXPECT_FLOAT_EQ(button->radius(), 15);  // 20 is more than half of the height
  // Where the frame shows the button (landscape points, origin bottom left): the selected fill in
  // the middle, the window's black beyond the rounded corner.
  ui::Point inside = ui::testkit::framePointOf(*button, ui::Point(48, 15));  // beside the caption
  // The renderer's rows run top-down, so the bottom-left frame y is flipped against the 320-point
  // height before the pixel is read.
  EXPECT_EQ(renderer->pixelAtPoint(ui::Point(inside.x, 320 - inside.y)), (Color{0, 255, 0, 255}));
  ui::Point corner = ui::testkit::framePointOf(*button, ui::Point(1.5f, 1.5f));
  // Outside the 15-point corner arc the black clear colour shows, not the fill.
  EXPECT_EQ(renderer->pixelAtPoint(ui::Point(corner.x, 320 - corner.y)), (Color{0, 0, 0, 255}));

  button->touchEnded(ui::Point(5, 5));
  // Lifting inside deselects the button and sends one action.
  EXPECT_FALSE(button->isSelected());
  EXPECT_EQ(receiver_->senders.size(), 1u);
  button->touchBegan(ui::Point(5, 5));
  // A touch dragged outside ends deselected and sends no action.
  button->touchMoved(ui::Point(500, 5));
  button->touchEnded(ui::Point(500, 5));
  EXPECT_FALSE(button->isSelected());
  EXPECT_EQ(receiver_->senders.size(), 1u);
}

// ---- CustomSegmentedControl ----

std::vector<Color> tints(const utilities::CustomSegmentedControl& control) {
  std::vector<Color> out;
  // Reads each segment view's tint by index, for one comparison per state.
  for (int i = 0; i < control.numberOfSegments(); ++i) out.push_back(control.segmentViewAtIndex(i)->tintColor());
  return out;
}

TEST_F(WidgetsTest, SegmentedControlTintsTheSelectedSegmentBeforeSystem5) {
  // 4.3 takes the pre-5 path, where the selected segment is tinted.
  setSystemVersion("4.3");
  const Color normal{0x10, 0x20, 0x30, 255}, selected{0xA0, 0xB0, 0xC0, 255};
  // The words are the font colour, the normal tint and the selected tint. 0xFF302010 read low byte
  // first is the normal colour 10 20 30.
  auto control = utilities::CustomSegmentedControl::create(Rect(0, 0, 300, 44), receiver_, onAction_,
                                                           ui::Font::systemFontOfSize(11), 0xFF0000FFu, 0xFF302010u,
                                                           0xFFC0B0A0u, {"All", "Friends", "Mine"});
  stage().addSubview(control);
  // Before version 5 the style is Bar.
  EXPECT_EQ(control->segmentedControlStyle(), ui::SegmentedControlStyle::Bar);
  EXPECT_EQ(control->backgroundColor(), ui::kClearColor);
  // Every segment starts with the normal tint.
  EXPECT_EQ(tints(*control), std::vector<Color>(3, normal));
  // With nothing selected nothing gets the selected tint.
  control->changeBackgroundColor();
  EXPECT_EQ(tints(*control), std::vector<Color>(3, normal));

  // A touch on the third segment: its view (the first subview) takes the selected tint.
  ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*control, ui::Point(250, 15))));
  EXPECT_EQ(control->selectedSegmentIndex(), 2);
  EXPECT_EQ(tints(*control), (std::vector<Color>{normal, normal, selected}));
  EXPECT_EQ(std::static_pointer_cast<ui::SegmentView>(control->subviews().front())->tintColor(), selected);
  ASSERT_EQ(receiver_->senders.size(), 1u);
  // The action's sender is the control itself.
  EXPECT_EQ(receiver_->senders[0], control.get());
  ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*control, ui::Point(20, 15))));
  // Selecting the first segment returns the third to the normal tint, and one more action is sent.
  EXPECT_EQ(tints(*control), (std::vector<Color>{selected, normal, normal}));
  EXPECT_EQ(receiver_->senders.size(), 2u);

  // The titles show in the owner's font from the start (the owner sized the control by it); the
  // font colour reaches them through changeFont().
  for (int i = 0; i < 3; ++i) EXPECT_EQ(control->segmentViewAtIndex(i)->font(), ui::Font::systemFontOfSize(11));
  // Before changeFont() the titles are white.
  EXPECT_EQ(control->segmentViewAtIndex(1)->textColor(), (Color{255, 255, 255, 255}));
  control->changeFont();
  EXPECT_EQ(control->segmentViewAtIndex(1)->textColor(), (Color{255, 0, 0, 255}));  // the word read low byte first
}

TEST_F(WidgetsTest, SegmentedControlFromSystem5KeepsTheNormalTintsAndStillReports) {
  setSystemVersion("5.1");
  // Read low byte first, the normal word 0xFF000011 is red 0x11 and the selected word 0xFF000022
  // is red 0x22.
  auto control = utilities::CustomSegmentedControl::create(Rect(0, 0, 200, 44), receiver_, onAction_, ui::Font(), 0,
                                                           0xFF000011u, 0xFF000022u, {"A", "B"});
  stage().addSubview(control);
  // From version 5 the style is Bezeled and the frame stays as given.
  EXPECT_EQ(control->segmentedControlStyle(), ui::SegmentedControlStyle::Bezeled);
  EXPECT_EQ(control->frame(), Rect(0, 0, 200, 44));
  ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*control, ui::Point(150, 20))));
  EXPECT_EQ(control->selectedSegmentIndex(), 1);
  // From version 5 every segment keeps the normal tint, even the selected one.
  EXPECT_EQ(tints(*control), std::vector<Color>(2, (Color{0x11, 0, 0, 255})));
  // The selected segment's face is the selected colour all the same (the normal one darkened
  // would not show on a black bar).
  EXPECT_EQ(control->segmentViewAtIndex(1)->selectedTintColor(), std::optional<Color>(Color{0x22, 0, 0, 255}));
  EXPECT_EQ(receiver_->senders.size(), 1u);
  // A target that went away gets nothing; a new one set later does.
  control->setTarget({});
  ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*control, ui::Point(50, 20))));
  EXPECT_EQ(receiver_->senders.size(), 1u);
  // A target set later receives the next tap's action.
  control->setTarget(receiver_);
  ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*control, ui::Point(150, 20))));
  EXPECT_EQ(receiver_->senders.size(), 2u);
}

// ---- slide animation ----

struct AnimationDelegate {
  std::vector<std::string> events;
  void willStart(const std::string& id) { events.push_back("start " + id); }
  // Only whether the slide finished is recorded, not its id.
  void didStop(const std::string& id, bool finished) { events.push_back(std::string("stop ") + (finished ? "done" : "cut")); }
};

TEST_F(WidgetsTest, SlideMovesFromStartToEndAndTellsTheDelegate) {
  auto view = ui::View::create(Rect(0, 0, 10, 10));
  auto delegate = std::make_shared<AnimationDelegate>();
  // The view slides from y 320 up to y 270.
  const Rect start(0, 320, 480, 50), end(0, 270, 480, 50);
  // The start and stop callbacks cast the target pointer back to the delegate.
  utilities::slideStart_end_duration_target_startSelector_endSelector(
      *view, start, end, 0.5, delegate,
      [](void* t, const std::string& id) { static_cast<AnimationDelegate*>(t)->willStart(id); },
      [](void* t, const std::string& id, bool f) { static_cast<AnimationDelegate*>(t)->didStop(id, f); });
  EXPECT_EQ(view->frame(), end);  // the program sees the end at once
  // The shown centre stays at the start until time moves.
  EXPECT_FLOAT_EQ(view->presentationCenter().y, start.midY());
  // willStart runs at once, with an empty id.
  EXPECT_EQ(delegate->events, std::vector<std::string>{"start "});
  advance(0.25);
  // Half of the 0.5-second slide has passed, so the view is still animating.
  EXPECT_TRUE(view->isAnimating());
  advance(0.25);
  // At 0.5 seconds the slide ends and didStop reports it finished.
  EXPECT_FALSE(view->isAnimating());
  EXPECT_FLOAT_EQ(view->presentationCenter().y, end.midY());
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start ", "stop done"}));

  // Without a delegate, or with one that went away, the slide still runs and tells nobody.
  auto gone = std::make_shared<AnimationDelegate>();
  bool called = false;
  // This target is dropped before any time passes, so its stop callback must not run.
  utilities::slideStart_end_duration_target_startSelector_endSelector(
      *view, end, start, 0.5, gone, nullptr, [&](void*, const std::string&, bool) { called = true; });
  gone.reset();
  // A slide with no target and no callbacks.
  utilities::slideStart_end_duration_target_startSelector_endSelector(*view, end, start, 0.5, {}, nullptr, nullptr);
  advance(0.5);
  EXPECT_FALSE(called);
  // The last slide set the frame back to start.
  EXPECT_EQ(view->frame(), start);
  EXPECT_FLOAT_EQ(view->presentationCenter().y, start.midY());
}

// ---- RoundedRectTextField ----

struct FieldDelegate : utilities::RoundedRectTextFieldDelegate {
  // Every call in order, with the range location and replacement text for each change.
  std::vector<std::string> calls;
  // One answer for every yes-or-no question.
  bool answer = true;
  // The selection seen inside didBegin and didEnd. The start values are the opposite of the
  // expected ones, so a missing call shows up.
  bool selectedAtBegin = false, selectedAtEnd = true;
  bool roundedRectTextFieldShouldBeginEditing(utilities::RoundedRectTextField&) override {
    calls.push_back("shouldBegin");
    return answer;
  }
  void roundedRectTextFieldDidBeginEditing(utilities::RoundedRectTextField& f) override {
    calls.push_back("didBegin");
    selectedAtBegin = f.isSelected();
  }
  bool roundedRectTextFieldShouldEndEditing(utilities::RoundedRectTextField&) override {
    calls.push_back("shouldEnd");
    return true;
  }
  void roundedRectTextFieldDidEndEditing(utilities::RoundedRectTextField& f) override {
    calls.push_back("didEnd");
    selectedAtEnd = f.isSelected();
  }
  bool roundedRectTextField_shouldChangeCharactersInRange_replacementString(utilities::RoundedRectTextField&,
                                                                            ui::TextRange r,
                                                                            const std::string& s) override {
    calls.push_back("change " + std::to_string(r.location) + " " + s);
    return answer;
  }
  bool roundedRectTextFieldShouldClear(utilities::RoundedRectTextField&) override {
    calls.push_back("shouldClear");
    return answer;
  }
  bool roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField&) override {
    calls.push_back("shouldReturn");
    return answer;
  }
};

// Implements only one operation: the others get the default answer.
struct PartialDelegate : utilities::RoundedRectTextFieldDelegate {
  // Counts didBegin, the only call this delegate implements.
  int began = 0;
  void roundedRectTextFieldDidBeginEditing(utilities::RoundedRectTextField&) override { ++began; }
};

class TextFieldTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    // The clear button's picture goes in the service folder, and the button takes its 19x19 size.
    writePng(dirs_.bundle() / "lumoResources" / "clear_button.png", 19, 19, 0x999999);
  }
  std::shared_ptr<utilities::RoundedRectTextField> makeField(
      std::weak_ptr<utilities::RoundedRectTextFieldDelegate> delegate) {
    // Radius 6, then words for the text, placeholder, border, normal fill and selected fill, in
    // the order the creation test reads them back.
    auto field = utilities::RoundedRectTextField::create(Rect(20, 20, 200, 32), std::move(delegate), 6, 0xFF111111u,
                                                         0xFF999999u, 0xFF444444u, 0xFFFFFFFFu, 0xFFFFEEDDu);
    // On the stage, so taps and typing reach it.
    stage().addSubview(field);
    return field;
  }
};

TEST_F(TextFieldTest, ColoursInsetAndClearButtonAtCreation) {
  auto field = makeField({});
  EXPECT_EQ(field->textColor(), (Color{0x11, 0x11, 0x11, 255}));
  EXPECT_EQ(field->getPlaceholderColor(), (Color{0x99, 0x99, 0x99, 255}));
  EXPECT_EQ(field->getBorderColor(), (Color{0x44, 0x44, 0x44, 255}));
  EXPECT_EQ(field->getNormalBackgroundColor(), (Color{255, 255, 255, 255}));
  // 0xFFFFEEDD read low byte first gives red DD, green EE and blue FF.
  EXPECT_EQ(field->getSelectedBackgroundColor(), (Color{0xDD, 0xEE, 0xFF, 255}));
  EXPECT_EQ(field->delegateImpl()->borderColor(), field->getBorderColor());  // the adapter holds them
  EXPECT_EQ(field->borderStyle(), ui::TextBorderStyle::None);
  // No platform border and a clear background: the field paints its own fill.
  EXPECT_EQ(field->backgroundColor(), ui::kClearColor);
  EXPECT_EQ(field->delegate(), field->delegateImpl());
  // Text starts 9 points in, the width of the left padding view.
  EXPECT_FLOAT_EQ(field->textRectForBounds(field->bounds()).minX(), 9);
  ASSERT_TRUE(field->leftView());
  EXPECT_EQ(field->leftView()->frame().size, Size(9, 32));
  auto clear = field->clearButton();
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->frame().size, Size(19, 19));  // its picture's size
  // The clear button is hidden while the field is empty.
  EXPECT_TRUE(clear->isHidden());
  field->setSelectedBackgroundColor(Color{1, 2, 3, 4});
  // The setter passes the colour on to the adapter too.
  EXPECT_EQ(field->delegateImpl()->selectedBackgroundColor(), (Color{1, 2, 3, 4}));
}

TEST_F(TextFieldTest, ClearButtonShowsExactlyWhileThereIsText) {
  auto delegate = std::make_shared<FieldDelegate>();
  auto field = makeField(delegate);
  auto clear = field->clearButton();
  // typeInto focuses the field and types; one character shows the clear button.
  ASSERT_TRUE(ui::testkit::typeInto(field.get(), "a"));
  EXPECT_FALSE(clear->isHidden());
  // The clear button empties the field without asking the delegate.
  ASSERT_TRUE(ui::testkit::tap(clear.get()));
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(clear->isHidden());
  // The delegate was never asked shouldClear.
  EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "shouldClear"), 0);
  field->setText("hello");
  // Text set in code updates the clear button as well.
  EXPECT_FALSE(clear->isHidden());
  field->layoutSubviews();  // a new layout does not change that
  EXPECT_FALSE(clear->isHidden());
  field->setText("");
  // Emptying the text in code hides the button again.
  EXPECT_TRUE(clear->isHidden());
  field->layoutSubviews();
  EXPECT_TRUE(clear->isHidden());
}

// A field's clear button empties it and nothing more: the keyboard stays where it was, in another
// field or with none, and the field begins no editing of its own (no screen's begin-editing work).
TEST_F(TextFieldTest, ClearButtonLeavesTheKeyboardWhereItWas) {
  // Both cases run in one loop, and each round cleans up at its end.
  for (const bool keyboardElsewhere : {true, false}) {
    SCOPED_TRACE(keyboardElsewhere ? "keyboard in another field" : "no keyboard");
    auto delegate = std::make_shared<FieldDelegate>();
    auto account = makeField(delegate);
    // A second field, with no delegate.
    auto password = utilities::RoundedRectTextField::create(Rect(20, 60, 200, 32), {}, 6, 0xFF111111u, 0xFF999999u,
                                                            0xFF444444u, 0xFFFFFFFFu, 0xFFFFEEDDu);
    stage().addSubview(password);
    account->setText("wrong@example.org");
    // Typing makes the password field the first responder.
    if (keyboardElsewhere) { ASSERT_TRUE(ui::testkit::typeInto(password.get(), "secret")); }
    // The responder before the tap is the password field, or none.
    ui::View* const before = ui::Window::shared().firstResponder();
    ASSERT_TRUE(ui::testkit::tap(account->clearButton().get()));
    EXPECT_EQ(account->text(), "");
    EXPECT_TRUE(account->clearButton()->isHidden());
    EXPECT_EQ(ui::Window::shared().firstResponder(), before);
    EXPECT_FALSE(account->isSelected());
    // The delegate got no calls at all, so no begin-editing work ran.
    EXPECT_TRUE(delegate->calls.empty());
    if (keyboardElsewhere) {
      // Further typing still reaches the password field.
      EXPECT_TRUE(ui::Window::shared().handleText("!"));
      EXPECT_EQ(password->text(), "secret!");
      EXPECT_EQ(account->text(), "");
    }
    // Resigning and removing both fields means the next round starts with no responder and an
    // empty stage.
    if (ui::View* r = ui::Window::shared().firstResponder()) r->resignFirstResponder();
    account->removeFromSuperview();
    password->removeFromSuperview();
  }
}

TEST_F(TextFieldTest, DelegateGetsEveryCallAndTheFieldIsSelectedWhileEditing) {
  auto delegate = std::make_shared<FieldDelegate>();
  auto field = makeField(delegate);
  EXPECT_FALSE(field->isSelected());
  // Typing "ab" then a newline: begin, one change at location 0 carrying both characters, then
  // return.
  ASSERT_TRUE(ui::testkit::typeInto(field.get(), "ab\n"));
  // The field was already selected when didBegin ran.
  EXPECT_TRUE(delegate->selectedAtBegin);
  EXPECT_TRUE(field->isSelected());
  // Resigning ends editing, and by didEnd the field is no longer selected.
  field->resignFirstResponder();
  EXPECT_FALSE(delegate->selectedAtEnd);
  EXPECT_FALSE(field->isSelected());
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "change 0 ab",
                                                       "shouldReturn", "shouldEnd", "didEnd"}));
  // The platform's own clear question is forwarded.
  EXPECT_TRUE(field->delegateImpl()->textFieldShouldClear(*field));
  EXPECT_EQ(delegate->calls.back(), "shouldClear");

  // Answers of the delegate hold: no change, no editing.
  delegate->answer = false;
  delegate->calls.clear();
  field->setText("");
  // shouldBegin answers no, so typing fails and the text stays empty.
  EXPECT_FALSE(ui::testkit::typeInto(field.get(), "x"));
  EXPECT_EQ(field->text(), "");
  EXPECT_FALSE(field->delegateImpl()->textFieldShouldClear(*field));
  EXPECT_FALSE(field->delegateImpl()->textFieldShouldReturn(*field));
  // Each question the adapter forwards now answers no.
  EXPECT_FALSE(field->delegateImpl()->textField_shouldChangeCharactersInRange_replacementString(*field, {}, "y"));
}

TEST_F(TextFieldTest, MissingOperationsOrDelegateAnswerYes) {
  auto partial = std::make_shared<PartialDelegate>();
  auto gone = std::make_shared<FieldDelegate>();
  struct Case {
    const char* name;
    std::weak_ptr<utilities::RoundedRectTextFieldDelegate> delegate;
  } cases[] = {{"partial", partial}, {"none", {}}, {"gone", gone}};
  // The last owner goes before any field is made.
  gone.reset();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto field = makeField(c.delegate);
    auto& impl = *field->delegateImpl();
    // Each question answers yes when the delegate lacks the method or is absent.
    EXPECT_TRUE(impl.textFieldShouldBeginEditing(*field));
    EXPECT_TRUE(impl.textFieldShouldEndEditing(*field));
    EXPECT_TRUE(impl.textField_shouldChangeCharactersInRange_replacementString(*field, {}, "z"));
    EXPECT_TRUE(impl.textFieldShouldClear(*field));
    EXPECT_TRUE(impl.textFieldShouldReturn(*field));
    ASSERT_TRUE(ui::testkit::typeInto(field.get(), "ok"));
    EXPECT_EQ(field->text(), "ok");
    // Editing still selects the field without a delegate.
    EXPECT_TRUE(field->isSelected());
    field->resignFirstResponder();
    field->removeFromSuperview();
  }
  // Only the partial delegate's didBegin ran, once.
  EXPECT_EQ(partial->began, 1);
  // A plain text field handed to the adapter gets the defaults and is not marked.
  auto plain = ui::TextField::create(Rect(0, 0, 10, 10));
  // An adapter made directly with a receiver, used on a plain platform field.
  auto impl = utilities::UITextFieldDelegateImpl::initWithReceiver(std::make_shared<FieldDelegate>());
  EXPECT_TRUE(impl->textFieldShouldBeginEditing(*plain));
}

TEST_F(TextFieldTest, DrawsTheFillOfItsStateWithAClampedRadius) {
  auto field = makeField({});
  // Radius 40 on a 32-high field is clamped to 16.
  field->setRadius(40);
  field->setPlaceholder("Account");
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  // Clears to black, draws the window and reads the pixel near the field's right end.
  auto fillAtCentre = [&] {
    renderer->clear(Color{0, 0, 0, 255});
    ui::Window::shared().draw(*renderer);
    ui::Point p = ui::testkit::framePointOf(*field, ui::Point(190, 16));
    return renderer->pixelAtPoint(ui::Point(p.x, 320 - p.y));
  };
  // While not editing, the fill is the normal white.
  EXPECT_EQ(fillAtCentre(), (Color{255, 255, 255, 255}));
  EXPECT_FLOAT_EQ(field->radius(), 16);
  // Typing nothing still begins editing, which switches to the selected fill.
  ASSERT_TRUE(ui::testkit::typeInto(field.get(), ""));
  EXPECT_EQ(fillAtCentre(), (Color{0xDD, 0xEE, 0xFF, 255}));
}

// ---- a picture for people to look at ----

TEST_F(TextFieldTest, ScreenshotOfTheWidgets) {
  // Pictures for the image button and the rounded button.
  writePng(dirs_.bundle() / "lumoResources" / "skin.png", 24, 24, 0x2C6FD1);
  writePng(dirs_.bundle() / "icon.png", 20, 20, 0xF0A020);
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  auto panel = ui::View::create(Rect(20, 20, 440, 280));
  panel->setBackgroundColor(Color{245, 245, 247, 255});
  stage().addSubview(panel);
  panel->addSubview(utilities::ImageButton::create("Image button", std::nullopt, {}, nullptr, Rect(20, 20, 180, 40),
                                                   Size(10, 10), ui::Font::boldSystemFontOfSize(14), 0xFFFFFFFFu,
                                                   "skin.png", std::nullopt, std::nullopt, true));
  panel->addSubview(utilities::FlatButton::create(Rect(220, 20, 180, 40), std::nullopt, {}, nullptr,
                                                  ui::Font::systemFontOfSize(14), "Flat button", 0xFFFFFFFFu,
                                                  0xFF3C9A3Cu, 0xFF1E5A1Eu));
  panel->addSubview(utilities::RoundedRectImageTextButton::create(
      Rect(20, 80, 180, 44), std::nullopt, {}, nullptr, 12, "icon.png", Rect(14, -1, 0, 0),
      ui::Font::systemFontOfSize(14), "Rounded", Rect(44, -1, 0, 0), 0xFF333333u, 0xFF888888u, 0xFFFFFFFFu,
      0xFFDDDDDDu));
  // The pre-5 segmented path, so the selected tint shows.
  setSystemVersion("4.3");
  auto segments = utilities::CustomSegmentedControl::create(
      Rect(220, 80, 200, 44), {}, nullptr, ui::Font(), 0xFFFFFFFFu, 0xFF806040u, 0xFF302010u, {"One", "Two", "Three"});
  panel->addSubview(segments);
  // The middle segment is selected in code, without a tap.
  segments->setSelectedSegmentIndex(1);
  auto field = utilities::RoundedRectTextField::create(Rect(20, 150, 250, 34), {}, 8, 0xFF111111u, 0xFF999999u,
                                                       0xFF666666u, 0xFFFFFFFFu, 0xFFFFF4E0u);
  field->setPlaceholder("Account name");
  panel->addSubview(field);
  // Radius 17 on a 34-high field is exactly half its height.
  auto filled = utilities::RoundedRectTextField::create(Rect(20, 200, 250, 34), {}, 17, 0xFF111111u, 0xFF999999u,
                                                        0xFF666666u, 0xFFFFFFFFu, 0xFFFFF4E0u);
  filled->setText("player@example.com");
  panel->addSubview(filled);

  renderer->clear(Color{70, 130, 200, 255});
  ui::Window::shared().draw(*renderer);
  // The output folder comes from GRULK_SCREENSHOTS, or is the working folder when the variable is
  // unset or empty.
  const char* dir = std::getenv("GRULK_SCREENSHOTS");
  const std::filesystem::path folder = dir && *dir ? dir : ".";
  EXPECT_TRUE(renderer->saveScreenshot(folder / "wrapper_widgets.png"));
  // Prints the absolute folder so the saved picture can be found.
  std::printf("saved wrapper_widgets.png in %s\n", std::filesystem::absolute(folder).c_str());
}

}  // namespace
