/*
 * Implements what the account change screens share: the common title, Save button and footer look,
 * a busy spinner made on demand, and the send-and-result cycle. sendChange passes an AccountChange
 * to the main module's modifyAccountInfo with a callback that holds the screen weakly. A change
 * that cannot go out is handed straight to resultHandler with no reply. resultHandler clears the
 * busy state, then either pops the screen and asks the root to refresh, or runs failureStep and
 * writes a message into the error box.
 */
#include "wrapper/lumo/home/ChangeBaseTableController.h"

#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/lumo/main/LumoMain.h"

namespace lumo {

namespace {
const ui::Color kTableGrey{31, 31, 31, 255};
const ui::Color kSeparatorGrey{62, 62, 62, 255};
const ui::Color kErrorRed{255, 0, 0, 255};
}  // namespace

ChangeBaseTableController::ChangeBaseTableController(std::shared_ptr<ChangeRootController> root)
    : ui::TableViewController(ui::TableViewStyle::Plain), rootController_(std::move(root)) {}

ChangeBaseTableController::~ChangeBaseTableController() {
  // The spinner is hidden only while it sits in a view, then detached, so a screen destroyed while
  // a change is out leaves nothing over the navigation view.
  if (progress_) {
    if (progress_->currentView()) progress_->hide();
    progress_->removeFromSuperview();
  }
}

std::string ChangeBaseTableController::text(const std::string& key) { return homeText(key); }

LumoMain* ChangeBaseTableController::lumoMain() const {
  // Null without a root; sendChange then counts the change as not sent.
  return rootController_ ? rootController_->lumoMainForChanges() : nullptr;
}

void ChangeBaseTableController::hideProgress() {
  if (progress_) progress_->hide();
}

void ChangeBaseTableController::setErrorText(const std::string& message) {
  // Screens built with `withErrorBox` false have no error box, so their messages are dropped.
  if (errorBox_) errorBox_->setText(message);
}

void ChangeBaseTableController::buildChangeLook(const std::string& titleKey, bool withErrorBox) {
  setTitle(text(titleKey));
  // The Save action holds the screen weakly, so the button kept by the navigation item does not
  // keep the screen alive; a tap reaches the subclass through the virtual save().
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::create(text("Save"), ui::BarButtonItemStyle::Bordered, [weak](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<ChangeBaseTableController>(weak.lock())) self->save();
      }));
  auto table = tableView();
  table->setSeparatorColor(kSeparatorGrey);
  table->setBackgroundColor(kTableGrey);
  // The footer is 320 wide, 20 tall with the error box and 10 without; the error box takes the
  // footer's whole frame.
  auto footer = ui::View::create(ui::Rect(0, 0, 320, withErrorBox ? 20 : 10));
  footer->setBackgroundColor(ui::kClearColor);
  if (withErrorBox) {
    errorBox_ = ui::Label::create(footer->frame());
    errorBox_->setText("");
    errorBox_->setFont(ui::Font{"Helvetica", 12});
    errorBox_->setTextColor(kErrorRed);
    errorBox_->setBackgroundColor(ui::kClearColor);
    errorBox_->setTextAlignment(ui::TextAlignment::Center);
    footer->addSubview(errorBox_);
  }
  table->setTableFooterView(footer);
}

void ChangeBaseTableController::takeDownChangeLook() {
  setTitle("");
  navigationItem()->setRightBarButtonItem(nullptr);
  if (errorBox_) {
    errorBox_->removeFromSuperview();
    errorBox_.reset();
  }
}

void ChangeBaseTableController::ensureProgress() {
  if (progress_) return;
  ui::NavigationController* navigation = navigationController();
  // Before the screen is in a navigation controller nothing is made and progress_ stays null, so a
  // later call tries again.
  if (!navigation) return;
  progress_ = LumoProgressView::create(ui::Rect(), navigation->view());
  if (progress_) navigation->view()->addSubview(progress_);
}

bool ChangeBaseTableController::sendChange(const AccountChange& change) {
  LumoMain* main = lumoMain();
  // Starting at -1 makes a missing main module take the same path as a nonzero return from
  // modifyAccountInfo.
  int32_t result = -1;
  if (main) {
    std::array<std::optional<std::string>, 5> values;
    for (size_t i = 0; i < values.size(); ++i) values[i] = change.values[i];
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    result = main->modifyAccountInfo(
        [weak](const std::shared_ptr<LumoResponse>& reply) {
          if (auto self = std::static_pointer_cast<ChangeBaseTableController>(weak.lock())) self->resultHandler(reply);
        },
        change.type, values, nullptr);
  }
  // A failed send runs resultHandler(nullptr) at once: failureStep gets no reply and the
  // connect-failure text shows. The busy flag is never set here.
  if (result != 0) {
    resultHandler(nullptr);
    return false;
  }
  // The flag is set only once the request is out; the subclasses' save methods check isWorking()
  // to ignore repeated taps.
  isWorking_ = true;
  ensureProgress();
  if (progress_ && navigationController()) progress_->show(navigationController()->view());
  didSendChange();
  return true;
}

void ChangeBaseTableController::resultHandler(const std::shared_ptr<LumoResponse>& reply) {
  // Keeps the screen alive while it pops itself.
  std::shared_ptr<ui::ViewController> self = shared_from_this();
  isWorking_ = false;
  hideProgress();
  if (reply && reply->isSucceeded()) {
    if (ui::NavigationController* navigation = navigationController()) navigation->popViewControllerAnimated(true);
    if (rootController_) rootController_->requestAccountInfo();
    return;
  }
  // failureStep runs before the message is written, so a subclass may clear fields first. A reply
  // without a message shows an empty box; no reply at all shows the connect-failure text.
  failureStep(reply);
  setErrorText(reply ? reply->message().value_or("")
                     : text("Cannot connect to Orvane Lumo network. Please try again later."));
}

std::shared_ptr<ui::Label> ChangeBaseTableController::makeCaption(const ui::Rect& frame, const std::string& key,
                                                                  int lines) {
  auto label = ui::Label::create(frame);
  label->setText(text(key));
  // `lines` is the label's line count; 0 lets the label take as many lines as its frame allows.
  label->setNumberOfLines(lines);
  // A caption of two or three lines wraps between its words.
  if (lines != 1) label->setLineBreakMode(ui::LineBreakMode::WordWrap);
  label->setFont(ui::Font{"Helvetica", 12});
  label->setTextColor(ui::Color{255, 255, 255, 255});
  label->setBackgroundColor(ui::kClearColor);
  return label;
}

std::shared_ptr<ui::ImageView> ChangeBaseTableController::makeDotBar(float x) {
  return ui::ImageView::create(ui::Rect(x, 17, 1, 9), LumoImage::imageNamed(std::string("common_dots.png")));
}

std::shared_ptr<ui::TableViewCell> ChangeBaseTableController::makeRow() {
  // Cells are made fresh each time with an empty reuse identifier, so nothing is dequeued.
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  auto background = ui::View::create();
  background->setBackgroundColor(kTableGrey);
  cell->setBackgroundView(background);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

}  // namespace lumo
