// The view toolkit under the headless host: the front window's "overlay" lines and pictures, and
// the script's text and keys reaching the text field with the keyboard focus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/director.h"
#include "platform/engine/texture.h"
#include "platform/foundation/runloop.h"
#include "platform/host/host.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/overlay.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

using namespace ui;
namespace fs = std::filesystem;

namespace {

// A module's panel with two fields, in a bare holder view, as a host controller shows it.
class LoginPanel : public View {
 public:
  using View::View;
};

struct ReturnRecorder : TextFieldDelegate {
  std::vector<std::string> returns;
  bool textFieldShouldReturn(TextField& field) override {
    returns.push_back(field.text());
    return true;
  }
};

struct PanelDelegate : host::AppDelegate {
  std::shared_ptr<View> holder = View::create(Rect(0, 0, 480, 320));
  std::shared_ptr<LoginPanel> panel = std::make_shared<LoginPanel>(Rect(90, -200, 300, 200));
  std::shared_ptr<TextField> account = TextField::create(Rect(10, 10, 280, 30));
  std::shared_ptr<TextField> password = TextField::create(Rect(10, 50, 280, 30));
  std::shared_ptr<ReturnRecorder> recorder = std::make_shared<ReturnRecorder>();
  std::shared_ptr<AlertView> alert;
  View* focusAtEnd = reinterpret_cast<View*>(1);

  void applicationDidFinishLaunching(const foundation::Dictionary&) override {
    installOverlay();
    panel->setBackgroundColor(Color{240, 240, 240, 255});
    password->setDelegate(recorder);
    panel->addSubview(account);
    panel->addSubview(password);
    holder->addSubview(panel);
    Window::shared().presentationLayer()->addSubview(holder);
    View::animateWithDuration(0.5, [this] { panel->setFrame(Rect(90, 60, 300, 200)); });
    account->becomeFirstResponder();
    auto& loop = foundation::RunLoop::main();
    // An alert prints nothing; the window under it stays the front window.
    loop.performAfter(1.0, [this] {
      alert = AlertView::create("Network", "Cannot connect", {}, "OK");
      alert->show();
    });
    // The window closes; its empty holder is no window of its own.
    loop.performAfter(1.5, [this] { panel->removeFromSuperview(); });
  }
  void applicationWillTerminate() override { focusAtEnd = Window::shared().firstResponder(); }
};

TEST(HeadlessOverlay, FrontWindowLinesAndKeysForTheFocusedField) {
  fs::path dir = fs::temp_directory_path() / ("ui_headless_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "script.txt") << "0.2 text grulk\n0.2 key TAB\n0.3 text s3cret!\n0.3 key BACKSPACE\n"
                                       "0.4 key RETURN\n0.5 key ESCAPE\n1.1 key ESCAPE\n";
  host::Options options;
  options.headless = true;
  options.seconds = 2;
  options.scriptFile = (dir / "script.txt").string();
  options.screenshotDir = (dir / "shots").string();
  Window::shared().reset();
  PanelDelegate delegate;
  host::HeadlessHost headless(options);
  std::ostringstream out;
  headless.setOutput(&out);
  ASSERT_EQ(headless.run(delegate), 0);

  EXPECT_EQ(out.str(), "overlay LoginPanel\noverlay none\n");
  EXPECT_EQ(delegate.account->text(), "grulk");
  EXPECT_EQ(delegate.password->text(), "s3cret");
  EXPECT_EQ(delegate.recorder->returns, (std::vector<std::string>{"s3cret"}));
  EXPECT_EQ(delegate.focusAtEnd, nullptr);  // Escape took the focus away
  EXPECT_FALSE(Window::shared().hasModalView());  // the second Escape answered the alert

  // The panel's picture shows it where its slide ended (above the keyboard).
  const fs::path shot = dir / "shots" / "overlay-01-LoginPanel.png";
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_TRUE(fs::exists(dir / "shots" / "overlay-02-none.png"));
  auto picture = engine::TextureCache::shared().addImage(shot.string());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelAt(240, 105), (engine::Color4B{240, 240, 240, 255}));
  engine::TextureCache::shared().removeAllTextures();

  host::setOverlay(nullptr);
  Window::shared().reset();
  engine::Director::shared().reset();
  fs::remove_all(dir);
}

// The script's mouse wheel: it scrolls the list under the pointer and turns the picker column under
// it, and leaves what is not under it alone.
struct WheelDelegate : host::AppDelegate, PickerViewDataSource, PickerViewDelegate {
  std::shared_ptr<ScrollView> list = ScrollView::create(Rect(0, 0, 240, 320));
  std::shared_ptr<PickerView> picker = PickerView::create(Rect(240, 52, 240, 216));
  std::vector<int> picked;

  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int pickerView_numberOfRowsInComponent(PickerView&, int) override { return 30; }
  void pickerView_didSelectRow_inComponent(PickerView&, int row, int component) override {
    picked.push_back(component * 100 + row);
  }
  void applicationDidFinishLaunching(const foundation::Dictionary&) override {
    installOverlay();
    list->setContentSize(Size(240, 2000));
    Window::shared().presentationLayer()->addSubview(list);
    Window::shared().presentationLayer()->addSubview(picker);
  }
};

TEST(HeadlessOverlay, TheWheelScrollsTheListOrPickerUnderThePointer) {
  fs::path dir = fs::temp_directory_path() / ("ui_wheel_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Game points, origin bottom left: the list on the left half, the picker's columns on the right.
  std::ofstream(dir / "script.txt") << "0.2 wheel 120 160 -3\n0.3 wheel 120 160 1\n"
                                       "0.4 wheel 420 160 -2\n0.5 wheel 300 160 1\n0.6 wheel 300 10 -1\n";
  host::Options options;
  options.headless = true;
  options.seconds = 2;
  options.scriptFile = (dir / "script.txt").string();
  Window::shared().reset();
  auto delegate = std::make_shared<WheelDelegate>();
  delegate->picker->setDataSource(std::static_pointer_cast<PickerViewDataSource>(delegate));
  delegate->picker->setDelegate(std::static_pointer_cast<PickerViewDelegate>(delegate));
  delegate->picker->selectRow_inComponent_animated(10, 0, false);
  host::HeadlessHost headless(options);
  std::ostringstream out;
  headless.setOutput(&out);
  ASSERT_EQ(headless.run(*delegate), 0);

  EXPECT_EQ(delegate->list->contentOffset().y, 2 * ScrollView::kWheelStep);
  EXPECT_EQ(delegate->picker->selectedRowInComponent(1), 2);  // two notches towards the player
  EXPECT_EQ(delegate->picker->selectedRowInComponent(0), 9);
  EXPECT_EQ(delegate->picked, (std::vector<int>{102, 9}));  // reported as a tap on a row is
  EXPECT_EQ(delegate->picker->columnShift(0), 0);  // and shown standing on it

  host::setOverlay(nullptr);
  Window::shared().reset();
  engine::Director::shared().reset();
  fs::remove_all(dir);
}

}  // namespace
