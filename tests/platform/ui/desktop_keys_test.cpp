// The desktop's keys as the host hands them to the view toolkit: Tab walks the text fields in the
// order they show on the screen with the caret in the field that types, Return and Escape answer
// an alert's default and cancel buttons, and Escape answers a shown panel's Cancel or Done.
#include <SDL2/SDL_keycode.h>

#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/overlay.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

class DesktopKeysTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    installOverlay();
  }
  void TearDown() override {
    host::setOverlay(nullptr);
    UiTest::TearDown();
  }
  // A key pressed and let go, through the host's layer above the game; answers whether the
  // toolkit took the press.
  static bool press(int key) {
    const bool taken = host::overlay()->handleKey(key, true);
    host::overlay()->handleKey(key, false);
    return taken;
  }
};

struct ReturnRecorder : TextFieldDelegate {
  int returns = 0;
  bool textFieldShouldReturn(TextField&) override {
    ++returns;
    return true;
  }
};

// The fields that show the caret (those being edited).
std::vector<TextField*> withCaret(const std::vector<std::shared_ptr<TextField>>& fields) {
  std::vector<TextField*> out;
  for (const auto& f : fields)
    if (f->isEditing()) out.push_back(f.get());
  return out;
}

TEST_F(DesktopKeysTest, TabWalksTheFieldsInTheirScreenOrderWithTheCaretInTheFieldThatTypes) {
  // Frames in the order the views are added; the order Tab visits them from the first.
  const struct {
    const char* name;
    std::vector<Rect> frames;
    std::vector<int> order;
  } cases[] = {
      {"added top first", {Rect(10, 10, 200, 30), Rect(10, 50, 200, 30), Rect(10, 90, 200, 30)}, {0, 1, 2}},
      {"added bottom first", {Rect(10, 90, 200, 30), Rect(10, 50, 200, 30), Rect(10, 10, 200, 30)}, {2, 1, 0}},
      {"a row of two, then one below",
       {Rect(10, 60, 200, 30), Rect(220, 10, 100, 30), Rect(10, 10, 200, 30)},
       {2, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window().reset();
    auto panel = View::create(Rect(0, 0, 480, 320));
    window().presentationLayer()->addSubview(panel);
    std::vector<std::shared_ptr<TextField>> fields;
    for (const Rect& frame : c.frames) {
      fields.push_back(TextField::create(frame));
      panel->addSubview(fields.back());
    }
    ASSERT_TRUE(fields[c.order[0]]->becomeFirstResponder());
    // Twice round, so that the last field goes back to the first.
    for (size_t step = 1; step <= 2 * c.order.size(); ++step) {
      EXPECT_TRUE(press(SDLK_TAB));
      TextField* expected = fields[c.order[step % c.order.size()]].get();
      EXPECT_EQ(window().firstResponder(), expected) << "after Tab " << step;
      EXPECT_EQ(withCaret(fields), std::vector<TextField*>{expected}) << "after Tab " << step;
      // What is typed goes where the caret is.
      EXPECT_TRUE(host::overlay()->handleText("x"));
      EXPECT_EQ(expected->text(), std::string(step > c.order.size() ? 2 : 1, 'x')) << "after Tab " << step;
    }
  }
}

// Rows whose cells each hold one field: the table puts each new row behind the rows before it.
struct FieldRows : TableViewDataSource {
  std::vector<std::shared_ptr<TextField>> fields;
  int tableView_numberOfRowsInSection(TableView&, int) override { return int(fields.size()); }
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView&, const IndexPath& p) override {
    auto cell = TableViewCell::create(TableViewCellStyle::Default, "");
    cell->contentView()->addSubview(fields[size_t(p.row)]);
    return cell;
  }
};

TEST_F(DesktopKeysTest, TabGoesDownTheRowsOfATable) {
  auto rows = std::make_shared<FieldRows>();
  for (int i = 0; i < 3; ++i) rows->fields.push_back(TextField::create(Rect(100, 5, 200, 34)));
  auto table = TableView::create(Rect(0, 0, 480, 320), TableViewStyle::Plain);
  table->setDataSource(rows);
  window().presentationLayer()->addSubview(table);
  table->layoutSubviews();
  ASSERT_TRUE(rows->fields[0]->becomeFirstResponder());
  for (int next : {1, 2, 0}) {
    EXPECT_TRUE(press(SDLK_TAB));
    EXPECT_EQ(window().firstResponder(), rows->fields[size_t(next)].get());
    EXPECT_EQ(withCaret(rows->fields), std::vector<TextField*>{rows->fields[size_t(next)].get()});
  }
}

struct AlertRecorder : AlertViewDelegate {
  std::vector<int> clicked;
  void alertView_clickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
};

TEST_F(DesktopKeysTest, ReturnAnswersTheDefaultButtonAndEscapeTheCancelButton) {
  const struct {
    const char* cancel;
    std::vector<std::string> others;
    int key;
    std::vector<int> clicked;  // empty: the alert stays
  } cases[] = {
      {"OK", {}, SDLK_RETURN, {0}},         {"OK", {}, SDLK_KP_ENTER, {0}},  {"OK", {}, SDLK_ESCAPE, {0}},
      {"No", {"Yes"}, SDLK_RETURN, {1}},    {"No", {"Yes"}, SDLK_ESCAPE, {0}},
      {"", {"Retry", "Quit"}, SDLK_RETURN, {0}}, {"", {"Retry", "Quit"}, SDLK_ESCAPE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cancel) + " + " + std::to_string(c.others.size()) + " others, key " +
                 std::to_string(c.key));
    window().reset();
    // A field with the focus behind the alert: the keys are the alert's, not the field's.
    auto field = TextField::create(Rect(10, 10, 200, 30));
    auto fieldDelegate = std::make_shared<ReturnRecorder>();
    field->setDelegate(fieldDelegate);
    window().presentationLayer()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto recorder = std::make_shared<AlertRecorder>();
    auto alert = AlertView::create("Title", "Message", recorder, c.cancel, c.others);
    alert->show();
    EXPECT_TRUE(press(c.key));
    EXPECT_EQ(recorder->clicked, c.clicked);
    EXPECT_EQ(alert->isVisible(), c.clicked.empty());
    EXPECT_EQ(fieldDelegate->returns, 0);
    EXPECT_TRUE(field->isFirstResponder());
  }
}

// A panel with a Done button of its own, as the leaderboards and the picker sheets are.
struct DonePanel : View, Cancellable {
  using View::View;
  int done = 0;
  bool cancelFromKeyboard() override {
    ++done;
    return true;
  }
};

TEST_F(DesktopKeysTest, EscapeAnswersTheFrontPanelOnceNoFieldHasTheFocus) {
  auto screen = View::create(Rect(0, 0, 320, 480));
  auto behind = std::make_shared<DonePanel>(Rect(0, 0, 320, 200));
  auto front = std::make_shared<DonePanel>(Rect(0, 200, 320, 200));
  auto field = TextField::create(Rect(10, 10, 200, 30));
  screen->addSubview(behind);
  screen->addSubview(field);
  screen->addSubview(front);
  window().rootView()->addSubview(screen);
  ASSERT_TRUE(field->becomeFirstResponder());

  // The first Escape puts the keyboard away; the next one is the front panel's Done.
  EXPECT_TRUE(press(SDLK_ESCAPE));
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(front->done, 0);
  EXPECT_TRUE(press(SDLK_ESCAPE));
  EXPECT_EQ(front->done, 1);
  EXPECT_EQ(behind->done, 0);

  // A hidden panel is not answered; the one behind it is.
  front->setHidden(true);
  EXPECT_TRUE(press(SDLK_ESCAPE));
  EXPECT_EQ(front->done, 1);
  EXPECT_EQ(behind->done, 1);

  // A presented screen covers the window's own views: their panels wait.
  auto presented = View::create(Rect(0, 0, 480, 320));
  window().presentationLayer()->addSubview(presented);
  EXPECT_FALSE(press(SDLK_ESCAPE));
  EXPECT_EQ(behind->done, 1);
  // An alert over everything takes Escape first.
  auto recorder = std::make_shared<AlertRecorder>();
  presented->removeFromSuperview();
  AlertView::create("", "Gone", recorder, "OK")->show();
  EXPECT_TRUE(press(SDLK_ESCAPE));
  EXPECT_EQ(recorder->clicked, std::vector<int>{0});
  EXPECT_EQ(behind->done, 1);
}

}  // namespace
