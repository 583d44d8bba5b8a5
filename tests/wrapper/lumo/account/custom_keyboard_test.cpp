// The join pages' keyboard bar: where it stands over a 216-point keyboard, how much of the page it
// takes, the input methods that hide it, the system versions that change it, none on the tablet.
#include <gtest/gtest.h>

#include "platform/device/profile.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/account/CustomKeyboard.h"
#include "wrapper/lumo/account/LumoUIDJoinBaseView.h"

namespace {

using namespace lumo;

// A 320x460 join page whose scroll view covers it; the scroll view is a member so the delegate can
// name it as the view to resize, and SetUp adds it as a subview.
class Page : public LumoUIDJoinBaseView {
 public:
  Page() : LumoUIDJoinBaseView(ui::Rect(0, 0, 320, 460)) {}
  std::shared_ptr<ui::ScrollView> scroll = ui::ScrollView::create(ui::Rect(0, 0, 320, 460));
};

// Records what the bar sends. `answersSubView` chooses whether setSubView names `answer` or
// nothing, in which case the page itself is resized; `takesShow` makes willShowKeyboard return
// true, which leaves the frames alone and the bar hidden.
struct Delegate : CustomKeyboardDelegate {
  ui::View* answer = nullptr;
  bool answersSubView = true, takesShow = false;
  int dones = 0;
  std::vector<int> segments;
  std::optional<ui::View*> setSubView() override {
    return answersSubView ? std::optional<ui::View*>(answer) : std::nullopt;
  }
  bool willShowKeyboard(const foundation::Notification&) override { return takesShow; }
  void onSegmentedControl(ui::SegmentedControl& c) override { segments.push_back(c.selectedSegmentIndex()); }
  void onDoneButton() override { ++dones; }
};

// The case-loop test calls SetUp and TearDown by hand for each case, so both are written to run
// repeatedly on a fresh page, delegate and window.
class CustomKeyboardTest : public ::testing::Test {
 protected:
  // The profile is saved for TearDown; manual clocks let advance() decide when timers fire; the
  // run loop and window are reset so nothing from earlier cases remains.
  void SetUp() override {
    saved_ = device::DeviceProfile::current();
    clocks_ = foundation::Clocks::useManual();
    foundation::RunLoop::main().reset();
    ui::Window::shared().reset();
    page_ = std::make_shared<Page>();
    page_->addSubview(page_->scroll);
    delegate_ = std::make_shared<Delegate>();
    delegate_->answer = page_->scroll.get();
  }
  void TearDown() override {
    // The bar is released first, while the window and run loop it used still exist.
    keyboard_.reset();
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::Clocks::reset();
    device::DeviceProfile::setCurrent(saved_);
  }
  void useSystem(const char* version, const char* model = "iPhone") {
    // Starts from the saved profile and changes only the system version and model.
    device::DeviceProfile p = saved_;
    p.systemVersion = version;
    p.model = model;
    device::DeviceProfile::setCurrent(p);
  }
  void makeKeyboardBar() {
    keyboard_ = CustomKeyboard::initWithTargetView(page_.get());
    // An ASSERT in a helper returns only from the helper; the calling test keeps running.
    ASSERT_TRUE(keyboard_);
    keyboard_->setDelegate(delegate_);
  }
  // The keyboard's notifications as the phone sends them for its 216-point portrait keyboard.
  static void post(const char* name, double duration = 0.3) {
    // Both "WillShow" and "DidShow" count as up. Up moves from y 480, just below a 480-point
    // screen, to y 264 = 480 - 216; hides get the reverse frames.
    const bool up = std::string(name).find("Show") != std::string::npos;
    const ui::Rect down(0, 480, 320, 216), raised(0, 264, 320, 216);
    foundation::Dictionary info;
    info[ui::UIKeyboardFrameBeginUserInfoKey] = ui::stringFromRect(up ? down : raised);
    info[ui::UIKeyboardFrameEndUserInfoKey] = ui::stringFromRect(up ? raised : down);
    // This duration becomes keyboardTimerinterval on a show; a zero is replaced by 0.25.
    info[ui::UIKeyboardAnimationDurationUserInfoKey] = duration;
    info[ui::UIKeyboardAnimationCurveUserInfoKey] = 0;
    foundation::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
  }
  void advance(double seconds) {
    // The manual clock moves first, then one pass of the main run loop fires whatever became due.
    clocks_.advance(seconds);
    foundation::RunLoop::main().runOnce();
  }
  device::DeviceProfile saved_;
  testing_support::TempDataDir dirs_;
  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<Page> page_;
  std::shared_ptr<Delegate> delegate_;
  std::unique_ptr<CustomKeyboard> keyboard_;
};

// No bar is made on a tablet model, for a view that is not a join page, or for null; a new bar
// reports an interval of 0 until a show arrives.
TEST_F(CustomKeyboardTest, NoneOnTheTabletNorForOtherViews) {
  useSystem("4.3", "iPad");
  EXPECT_FALSE(CustomKeyboard::initWithTargetView(page_.get()));
  useSystem("4.3");
  auto plain = ui::View::create(ui::Rect(0, 0, 320, 480));
  EXPECT_FALSE(CustomKeyboard::initWithTargetView(plain.get()));
  EXPECT_FALSE(CustomKeyboard::initWithTargetView(nullptr));
  auto keyboard = CustomKeyboard::initWithTargetView(page_.get());
  ASSERT_TRUE(keyboard);
  EXPECT_EQ(keyboard->keyboardTimerinterval(), 0);
}

// Over a 216-point keyboard the lift is 241 (216 before system 3.2); from system 5.0 the scrolling
// area is set to what the keyboard leaves; before 3.2 there is no bar.
TEST_F(CustomKeyboardTest, ScrollingAreaAndBarFollowTheKeyboardBySystemVersion) {
  // Worked numbers: from system 5.0 a named scroll view is set to 480 - 241 = 239 and back to 480;
  // before 5.0 it shrinks from its own 460 to 219 and is restored to 460; on 3.1.3 the lift is
  // 216, giving 244. The page itself goes to 219 on 5.0 as well.
  struct Case {
    const char* version;
    bool answersSubView;
    ui::Rect shrunk;    // the scroll view (or the page) while the keyboard is up
    ui::Rect restored;  // after the keyboard went
    bool bar;
  };
  const Case cases[] = {
      {"5.0", true, {0, 0, 320, 239}, {0, 0, 320, 480}, true},
      {"6.1", true, {0, 0, 320, 239}, {0, 0, 320, 480}, true},
      {"4.3", true, {0, 0, 320, 219}, {0, 0, 320, 460}, true},
      {"3.2", true, {0, 0, 320, 219}, {0, 0, 320, 460}, true},
      {"3.1.3", true, {0, 0, 320, 244}, {0, 0, 320, 460}, false},
      {"4.3", false, {0, 0, 320, 219}, {0, 0, 320, 460}, true},  // the page itself
      {"5.0", false, {0, 0, 320, 219}, {0, 0, 320, 460}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + (c.answersSubView ? " scroll view" : " page"));
    // gtest has already run SetUp once before the body; calling it again gives each case a fresh
    // fixture, and the TearDown at the end of each pass leaves nothing for the next.
    SetUp();
    useSystem(c.version);
    delegate_->answersSubView = c.answersSubView;
    makeKeyboardBar();
    // The view whose frame the keyboard changes: the scroll view when the delegate names it,
    // otherwise the page.
    ui::View& resized = c.answersSubView ? static_cast<ui::View&>(*page_->scroll) : *page_;
    post(ui::UIKeyboardWillShowNotification);
    EXPECT_EQ(resized.frame(), c.shrunk);
    EXPECT_EQ(keyboard_->keyboardTimerinterval(), 0.3);
    ASSERT_EQ(bool(keyboard_->keyboardToolbar()), c.bar);
    if (c.bar) {
      auto bar = keyboard_->keyboardToolbar();
      // 220 = 264 - 44, the top of the raised keyboard less the bar's height.
      EXPECT_EQ(bar->frame(), ui::Rect(0, 220, 320, 44));  // just above the 216-point keyboard
      EXPECT_EQ(bar->superview(), page_.get());
      EXPECT_TRUE(bar->isHidden());  // until the keyboard is fully up
      // The bar takes no touches while it is hidden.
      EXPECT_FALSE(bar->isUserInteractionEnabled());
      EXPECT_EQ(bar->barStyle(), ui::BarStyle::Black);
      ASSERT_EQ(bar->items().size(), 3u);
      // Item 0 holds the segmented control, item 1 a flexible space, and item 2 the done button.
      EXPECT_EQ(keyboard_->segmentedControl(), bar->viewForItem(0));
      EXPECT_EQ(bar->items()[1]->systemItem(), ui::BarButtonSystemItem::FlexibleSpace);
    }
    // The show animation finishes before DidShow reveals the bar.
    advance(0.3);
    post(ui::UIKeyboardDidShowNotification);
    if (c.bar) {
      EXPECT_FALSE(keyboard_->keyboardToolbar()->isHidden());
      EXPECT_TRUE(keyboard_->keyboardToolbar()->isUserInteractionEnabled());
    }
    post(ui::UIKeyboardWillHideNotification);
    EXPECT_EQ(resized.frame(), c.restored);
    if (c.bar) {
      // On a hide the bar drops to y 480, the top of the lowered keyboard, and hides again.
      EXPECT_EQ(keyboard_->keyboardToolbar()->frame(), ui::Rect(0, 480, 320, 44));
      EXPECT_TRUE(keyboard_->keyboardToolbar()->isHidden());
    }
    advance(0.3);
    post(ui::UIKeyboardDidHideNotification);
    TearDown();
  }
}

TEST_F(CustomKeyboardTest, ZeroDurationShowsInAQuarterSecondAndTheBarIsMadeOnce) {
  useSystem("4.3");
  makeKeyboardBar();
  post(ui::UIKeyboardWillShowNotification, 0);
  // A zero duration on show becomes 0.25, so the scroll view is still animating until 0.26 s have
  // passed.
  EXPECT_EQ(keyboard_->keyboardTimerinterval(), 0.25);
  EXPECT_TRUE(page_->scroll->isAnimating());
  advance(0.26);
  EXPECT_FALSE(page_->scroll->isAnimating());
  auto first = keyboard_->keyboardToolbar();
  post(ui::UIKeyboardDidShowNotification);
  post(ui::UIKeyboardWillHideNotification, 0);  // the hide takes the duration as it comes
  EXPECT_FALSE(page_->scroll->isAnimating());
  post(ui::UIKeyboardDidHideNotification);
  post(ui::UIKeyboardWillShowNotification, 0.4);
  // A later non-zero duration replaces the 0.25, and the bar made on the first show is reused.
  EXPECT_EQ(keyboard_->keyboardTimerinterval(), 0.4);
  EXPECT_EQ(keyboard_->keyboardToolbar(), first);
}

TEST_F(CustomKeyboardTest, ChineseAndJapaneseInputMethodsHideTheBar) {
  struct Case {
    const char* language;
    bool hides;
  };
  // Only the full codes zh-Hant, zh-Hans and ja-JP hide the bar; bare "zh" and "ja" do not.
  const Case cases[] = {{"zh-Hant", true}, {"zh-Hans", true}, {"ja-JP", true}, {"en-US", false},
                        {"ko-KR", false},  {"zh", false},     {"ja", false}};
  for (const Case& c : cases) EXPECT_EQ(CustomKeyboard::doesNotSupportLanguage(c.language), c.hides) << c.language;

  useSystem("5.0");
  makeKeyboardBar();
  // While the keyboard is up (from system 5.0) the bar follows changes of the shared window
  // keyboard's primary language as they happen.
  auto& keyboard = ui::Window::shared().keyboard();
  keyboard.setPrimaryLanguage("ja-JP");
  post(ui::UIKeyboardWillShowNotification);
  post(ui::UIKeyboardDidShowNotification);
  auto bar = keyboard_->keyboardToolbar();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isHidden());  // and so takes no touch
  keyboard.setPrimaryLanguage("en-US");  // switching back shows it again
  EXPECT_FALSE(bar->isHidden());
  EXPECT_TRUE(bar->isUserInteractionEnabled());
  keyboard.setPrimaryLanguage("zh-Hant");
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(bar->isUserInteractionEnabled());
  post(ui::UIKeyboardWillHideNotification);
  post(ui::UIKeyboardDidHideNotification);
  keyboard.setPrimaryLanguage("en-US");  // no longer followed while the keyboard is down
  EXPECT_TRUE(bar->isHidden());
}

TEST_F(CustomKeyboardTest, BeforeSystem5TheInputMethodIsNotAsked) {
  useSystem("4.3");
  makeKeyboardBar();
  // The language is set before the show, yet on 4.3 the bar appears and stays visible after a
  // later change.
  ui::Window::shared().keyboard().setPrimaryLanguage("zh-Hans");
  post(ui::UIKeyboardWillShowNotification);
  post(ui::UIKeyboardDidShowNotification);
  ASSERT_TRUE(keyboard_->keyboardToolbar());
  EXPECT_FALSE(keyboard_->keyboardToolbar()->isHidden());
  ui::Window::shared().keyboard().setPrimaryLanguage("ja-JP");
  EXPECT_FALSE(keyboard_->keyboardToolbar()->isHidden());
}

TEST_F(CustomKeyboardTest, ButtonsReachTheDelegateAndADelegateMayTakeTheKeyboardOver) {
  useSystem("4.3");
  makeKeyboardBar();
  post(ui::UIKeyboardWillShowNotification);
  post(ui::UIKeyboardDidShowNotification);
  auto bar = keyboard_->keyboardToolbar();
  ASSERT_TRUE(bar);
  auto* segments = keyboard_->segmentedControl();
  ASSERT_TRUE(segments);
  // Momentary: each selection is sent to the delegate. On 4.3 selections made from code also reach
  // it, unlike on 5.0 in the test below.
  EXPECT_TRUE(segments->isMomentary());
  segments->setSelectedSegmentIndex(1);  // a touch on "Next", then on "Prev"
  segments->setSelectedSegmentIndex(0);
  EXPECT_EQ(delegate_->segments, (std::vector<int>{1, 0}));
  // Item 2 is a control 56x34; one touch-up-inside counts one done.
  auto* done = dynamic_cast<ui::Control*>(bar->viewForItem(2));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->frame().size, ui::Size(56, 34));
  done->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(delegate_->dones, 1);
  post(ui::UIKeyboardWillHideNotification);
  post(ui::UIKeyboardDidHideNotification);

  // When the delegate takes the show over, the scroll frame is not changed and the bar stays
  // hidden, taking no touches.
  delegate_->takesShow = true;
  const ui::Rect before = page_->scroll->frame();
  post(ui::UIKeyboardWillShowNotification);
  EXPECT_EQ(page_->scroll->frame(), before);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(bar->isUserInteractionEnabled());
}

TEST_F(CustomKeyboardTest, PrevAndNextAreWholeInTheBarAndTakeTouches) {
  useSystem("5.0");
  // The page goes into the window's root view so taps are delivered through the window.
  ui::Window::shared().rootView()->addSubview(page_);
  makeKeyboardBar();
  post(ui::UIKeyboardWillShowNotification);
  advance(0.3);
  post(ui::UIKeyboardDidShowNotification);
  auto* segments = keyboard_->segmentedControl();
  ASSERT_TRUE(segments);
  for (int i = 0; i < 2; ++i) {
    auto segment = segments->segmentViewAtIndex(i);
    ASSERT_TRUE(segment);
    SCOPED_TRACE(segment->title());
    // Each segment must fit its title with at least 8 points to spare and be 30 points high.
    EXPECT_GE(segment->frame().size.width, ui::textWidth(segment->title(), segment->font()) + 8);
    EXPECT_EQ(segment->frame().size.height, 30);
  }
  // From system 5.0 selecting from the program sends nothing: only real touches reach the delegate.
  ASSERT_TRUE(ui::testkit::tap(segments->segmentViewAtIndex(1).get()));
  ASSERT_TRUE(ui::testkit::tap(segments->segmentViewAtIndex(0).get()));
  EXPECT_EQ(delegate_->segments, (std::vector<int>{1, 0}));
}

TEST_F(CustomKeyboardTest, AlignToTopMakesALabelAsTallAsItsText) {
  auto label = ui::Label::create(ui::Rect(15, 40, 291, 80), "Short");
  label->setFont("Helvetica", 12);
  // alignToTop keeps x, y and width and sets the height to that of the text, here one line of
  // 12-point Helvetica.
  alignToTop(*label);
  const float oneLine = ui::sizeWithFont("Short", label->font()).height;
  EXPECT_EQ(label->frame(), ui::Rect(15, 40, 291, oneLine));
  auto longer = ui::Label::create(ui::Rect(0, 0, 60, 200), "several words that wrap over lines");
  longer->setFont("Helvetica", 12);
  longer->setNumberOfLines(0);
  longer->setLineBreakMode(ui::LineBreakMode::WordWrap);
  // The wrapping label grows past two lines but not past its original 200-point height.
  alignToTop(*longer);
  EXPECT_GT(longer->frame().size.height, 2 * oneLine);
  EXPECT_LE(longer->frame().size.height, 200);
}

}  // namespace
