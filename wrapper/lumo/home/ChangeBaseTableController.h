#pragma once
// The base of the eight account change screens: the screen that pushed it (its root controller,
// which gives the main module and refreshes its rows after a change), the red error box under the
// table, the busy spinner over the navigation controller's view, and the busy flag that keeps Save
// quiet while a change is out. The main module reaches it through ChangeBaseScreen when the
// service answers a change with an error reply.
//
// Every change follows one road: Save runs the screen's own checks, sends one account_info_modify
// change, and the result either pops the screen and asks the root for the account data again, or
// runs the screen's failure step and shows the reply's message (or the connect-failure text).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_controller.h"
#include "wrapper/lumo/home/ChangeScreenChecks.h"
#include "wrapper/lumo/main/LumoTabScreens.h"

namespace lumo {

class LumoCommentTextView;
class LumoMain;
class LumoProgressView;
class LumoResponse;

// What a change screen needs of the screen that pushed it (the account settings table, My page).
// (The main module is asked by a name of its own: My page's `lumoMain` is the Friend lists'.)
class ChangeRootController {
 public:
  virtual ~ChangeRootController() = default;
  // The main module the change is sent through.
  virtual LumoMain* lumoMainForChanges() const = 0;
  // Asks the service for the account data again; the reply refreshes the shown values.
  virtual void requestAccountInfo() = 0;
  // The status comment as My page shows it (the comment screen starts from it); none elsewhere.
  virtual LumoCommentTextView* getCommentContent() { return nullptr; }
};

class ChangeBaseTableController : public ui::TableViewController, public ChangeBaseScreen {
 public:
  ~ChangeBaseTableController() override;

  const std::shared_ptr<ChangeRootController>& rootController() const { return rootController_; }
  void setRootController(std::shared_ptr<ChangeRootController> root) { rootController_ = std::move(root); }
  LumoMain* lumoMain() const;
  ui::Label* errorBox() const { return errorBox_.get(); }
  LumoProgressView* progressView() const { return progress_.get(); }
  bool isWorking() const { return isWorking_; }

  // ---- what the main module does to the top screen after an error reply
  void setIsWorking(bool working) override { isWorking_ = working; }
  void hideProgress() override;
  void setErrorText(const std::string& text) override;
  // Clears the screen's fields and focuses the first (the field screens); nothing here.
  void resetTextFields() override {}

  // Gives the first input the keyboard (the text screens); nothing here.
  virtual void showKeyboard() {}

  // The save operation of the screen (the bar button "Save").
  virtual void save() = 0;

  // The service's text of a key.
  static std::string text(const std::string& key);

 protected:
  // `initWithRootController:style:` (plain style).
  explicit ChangeBaseTableController(std::shared_ptr<ChangeRootController> root);

  // The common look: title, the "Save" button, table colours, and a 320 x 20 footer holding the
  // error box (`withErrorBox` false: a 320 x 10 footer without one).
  void buildChangeLook(const std::string& titleKey, bool withErrorBox = true);
  // Takes the look down again: title, Save button, error box.
  void takeDownChangeLook();
  // The busy spinner over the navigation controller's view, made on first use.
  void ensureProgress();

  // Sends the change unless a change is out; true when it went (the spinner then shows). A change
  // that cannot be sent is answered at once like a failed exchange.
  bool sendChange(const AccountChange& change);
  // The result: success pops the screen and refreshes the root; anything else runs
  // `failureStep` (with the reply, or none) and shows the reply's message or the connect-failure text.
  void resultHandler(const std::shared_ptr<LumoResponse>& reply);
  virtual void failureStep(const std::shared_ptr<LumoResponse>& reply) {}
  // After a change went out (the password screens clear what was typed).
  virtual void didSendChange() {}

  // ---- row parts
  // A caption label (Helvetica 12, white, clear background).
  static std::shared_ptr<ui::Label> makeCaption(const ui::Rect& frame, const std::string& key, int lines);
  // The dotted separator "common_dots.png", 1 x 9 at (x, 17).
  static std::shared_ptr<ui::ImageView> makeDotBar(float x);
  // A plain row with the grey background and no selection style.
  static std::shared_ptr<ui::TableViewCell> makeRow();

  std::shared_ptr<ui::Label> errorBox_;

 private:
  std::shared_ptr<ChangeRootController> rootController_;
  std::shared_ptr<LumoProgressView> progress_;
  bool isWorking_ = false;
};

}  // namespace lumo
