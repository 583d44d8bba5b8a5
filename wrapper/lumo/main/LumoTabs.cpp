#include "wrapper/lumo/main/LumoTabs.h"

#include <array>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/main/LumoMain.h"

namespace lumo {

namespace {

std::array<LumoTabMaker, 3>& makers() {
  static std::array<LumoTabMaker, 3> table;
  return table;
}

size_t slotOf(LumoTab tab) { return static_cast<size_t>(tab) - 1; }

std::string textFor(LumoMain& main, const std::string& key) {
  return main.manager() ? main.manager()->stringWithCurrentLanguageForKey(key) : key;
}

// The root screen of a tab that has no screens yet: the tab's name, and on the Home tab the front
// page's login row.
class PlaceholderScreen : public ui::ViewController {
 public:
  PlaceholderScreen(LumoMain& main, LumoTab tab) : main_(&main), tab_(tab) {}

  void loadView() override {
    auto view = ui::View::create(ui::Rect(0, 0, 320, 367));
    view->setBackgroundColor(ui::Color{236, 236, 236, 255});
    if (tab_ == LumoTab::Home) {
      // The front page's first row: white, full width, the text on the left like a table row.
      auto row = ui::Button::create(ui::Rect(10, 20, 300, 44), textFor(*main_, "Login / Join"));
      row->setBackgroundColor(ui::Color{255, 255, 255, 255});
      row->setTitleColor_forState(ui::Color{0, 0, 0, 255}, ui::ControlStates::Normal);
      LumoMain* main = main_;
      row->setAction([main] { main->callLogin(); });
      view->addSubview(row);
    }
    auto note = ui::Label::create(ui::Rect(10, tab_ == LumoTab::Home ? 80 : 20, 300, 20), "");
    note->setText(tab_ == LumoTab::Home ? textFor(*main_, "Welcome") : tab_ == LumoTab::Friend ? "Friends" : "Games");
    note->setTextColor(ui::Color{90, 90, 90, 255});
    note->setBackgroundColor(ui::kClearColor);
    note->setTextAlignment(ui::TextAlignment::Center);
    view->addSubview(note);
    setView(view);
  }

 private:
  LumoMain* main_;  // the module outlives its window's tabs
  LumoTab tab_;
};

}  // namespace

void setTabMaker(LumoTab tab, LumoTabMaker maker) { makers()[slotOf(tab)] = std::move(maker); }

std::shared_ptr<LumoTabNavigationController> makeTab(LumoTab tab, LumoMain& main) {
  if (const LumoTabMaker& maker = makers()[slotOf(tab)]) {
    if (auto made = maker(main)) return made;
  }
  auto nav = std::make_shared<LumoTabNavigationController>();
  auto root = std::make_shared<PlaceholderScreen>(main, tab);
  root->setTitle(tab == LumoTab::Home ? textFor(main, "Welcome") : tab == LumoTab::Friend ? "Friends" : "Games");
  nav->setViewControllers({root});
  nav->navigationBar()->setBarStyle(ui::BarStyle::Black);
  return nav;
}

}  // namespace lumo
