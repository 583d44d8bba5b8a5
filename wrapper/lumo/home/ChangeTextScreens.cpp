/*
 * Builds and runs the four change screens where the player types a new value: the status comment
 * on one text area, and the e-mail, phone and password screens as rows of rounded text fields.
 * Each screen builds its views lazily and rebuilds them after an unload. On Save it reads its
 * fields and hands them to the check and change helpers: a refusal is applied back to the fields
 * and the error box, and a pass goes out through sendChange. Return keys walk down the rows and
 * save from the last one, and failureStep and didSendChange tidy the fields after the reply.
 */
#include "wrapper/lumo/home/ChangeTextScreens.h"

#include "platform/foundation/runloop.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/table_view_cell.h"
#include "wrapper/lumo/main/LumoMain.h"

namespace lumo {

namespace {

constexpr double kKeyboardDelaySeconds = 0.5;
constexpr uint32_t kFieldTextColor = 0xFF999999;

// The first load of a text screen gives its first input the keyboard once it has slid in.
void showKeyboardLater(ChangeBaseTableController& screen) {
  // The callback holds only a weak reference, so a screen closed within the half second is not
  // kept alive and gets no keyboard call.
  std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
  foundation::RunLoop::main().performAfter(kKeyboardDelaySeconds, [weak] {
    // The weak pointer is to the base view controller type, so it is cast back to reach the
    // screen's showKeyboard override.
    if (auto self = std::static_pointer_cast<ChangeBaseTableController>(weak.lock())) self->showKeyboard();
  });
}

// The comment screen's table: the edit actions its text area asks about are refused here.
class CommentTable : public ui::TableView {
 public:
  using ui::TableView::TableView;
  // Any edit action the text area asks about is refused, whatever its name. A menu already on
  // screen is put away first, without animation, so it does not stay up offering actions that
  // would now be refused.
  bool canPerformAction_withSender(const std::string&, ui::View*) override {
    ui::MenuController& menu = ui::MenuController::sharedMenuController();
    if (menu.isMenuVisible()) menu.setMenuVisible_animated(false, false);
    return false;
  }
};

}  // namespace

// ---------------------------------------------------------------- comment

void ChangeCommentTableController::loadView() {
  // The base builds the plain table first; this one is swapped for a CommentTable of the same
  // frame and resizing mask, so the refusal of edit actions applies to the comment's cells.
  ChangeBaseTableController::loadView();
  auto plain = tableView();
  auto table = std::make_shared<CommentTable>(plain->frame(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(plain->autoresizingMask());
  setTableView(table);
}

std::shared_ptr<ChangeCommentTableController> ChangeCommentTableController::create(
    std::shared_ptr<ChangeRootController> root) {
  return std::make_shared<ChangeCommentTableController>(std::move(root));
}

void ChangeCommentTableController::viewDidLoad() {
  ChangeBaseTableController::viewDidLoad();
  buildChangeLook("Status");
  tableView()->setSeparatorColor(ui::Color{62, 62, 62, 62});
  // The flag survives viewDidUnload, so a view rebuilt after an unload neither resets the working
  // state nor pops the keyboard up again.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    setIsWorking(false);
    showKeyboardLater(*this);
  }
}

void ChangeCommentTableController::viewDidUnload() {
  ChangeBaseTableController::viewDidUnload();
  takeDownChangeLook();
}

void ChangeCommentTableController::makeCommentArea() {
  // Built once per controller and kept across cells, so the typed text is not lost when the table
  // asks for its row again.
  if (commentTextView_) return;
  commentTextView_ = LumoEditableTextView::create(ui::Rect(86, 7, 225, 87));
  // The delegate is this controller, reached through its shared pointer and cast across to the
  // TextViewDelegate base.
  commentTextView_->setDelegate(
      std::dynamic_pointer_cast<ui::TextViewDelegate>(std::shared_ptr<ui::ViewController>(shared_from_this())));
  std::string current;
  auto root = rootController();
  // The starting text is whatever My page's comment view shows; without a root or that view the
  // area starts empty.
  if (LumoCommentTextView* shown = root ? root->getCommentContent() : nullptr) current = shown->text();
  // My page shows the prompt while there is no comment: the area then starts empty.
  if (current == text("What's on your mind?")) current.clear();
  commentTextView_->setText(current);
  // Called after every setText here and in textViewDidChange, so the area's length display always
  // follows the text it holds.
  commentTextView_->reloadLength();
}

std::shared_ptr<ui::TableViewCell> ChangeCommentTableController::tableView_cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
  // The one row holds the caption, the dotted bar and the text area. All three are created on
  // first need and then added again to each new cell.
  auto cell = makeRow();
  if (!commentTitle_) commentTitle_ = makeCaption(ui::Rect(11, 0, 90, 43), "Status", 2);
  if (!commentDotBar_) commentDotBar_ = makeDotBar(74);
  makeCommentArea();
  cell->contentView()->addSubview(commentTitle_);
  cell->contentView()->addSubview(commentDotBar_);
  cell->contentView()->addSubview(commentTextView_);
  return cell;
}

void ChangeCommentTableController::showKeyboard() {
  if (commentTextView_) commentTextView_->showKeyboard();
}

void ChangeCommentTableController::textViewDidChange(ui::TextView&) {
  if (!commentTextView_) return;
  // Cleared first, so an edit that breaks no rule removes the message an earlier edit left.
  setErrorText("");
  // Example: typing "a\nb" gives text "ab", changed true and the line-break message. A paste
  // making 51 UTF-16 units is cut to 50 and shows the maximum message instead.
  CommentEdit edit = editComment(commentTextView_->text());
  // The text is written back only when a rule altered it; an edit that passes both rules is left
  // as the player typed it.
  if (edit.changed) commentTextView_->setText(edit.text);
  if (!edit.message.empty()) setErrorText(edit.message);
  commentTextView_->reloadLength();
}

void ChangeCommentTableController::saveComment() {
  // While a change is already on its way, a second Save does nothing.
  if (isWorking()) return;
  // HTML-escaped here and escaped again for XML by the envelope: the service reads it that way.
  sendChange(commentChange(commentTextView_ ? commentTextView_->text() : std::string()));
}

void ChangeCommentTableController::failureStep(const std::shared_ptr<LumoResponse>&) {
  // A failed send leaves the typed comment in place and gives the area the keyboard back for
  // another try.
  if (commentTextView_) commentTextView_->showKeyboard();
}

// ---------------------------------------------------------------- the field screens

ChangeFieldsTableController::ChangeFieldsTableController(std::shared_ptr<ChangeRootController> root,
                                                         const char* titleKey, std::vector<ChangeFieldRow> rows)
    : ChangeBaseTableController(std::move(root)), titleKey_(titleKey), rows_(std::move(rows)) {}

void ChangeFieldsTableController::makeFields() {
  // Fields exist while fields_ is non-empty; viewDidUnload empties all three vectors, so the next
  // load builds them again. Captions, dot bars and fields keep the same index as their row in
  // rows_.
  if (!fields_.empty()) return;
  // The fields hold this controller as a weak delegate, so they do not keep the screen alive.
  std::weak_ptr<utilities::RoundedRectTextFieldDelegate> delegate =
      std::dynamic_pointer_cast<utilities::RoundedRectTextFieldDelegate>(std::shared_ptr<ui::ViewController>(shared_from_this()));
  for (const ChangeFieldRow& row : rows_) {
    captions_.push_back(makeCaption(row.captionFrame, row.caption, row.captionLines));
    dotBars_.push_back(makeDotBar(row.dotX));
    // The same colour constant is passed for both colour arguments of every field.
    auto field = utilities::RoundedRectTextField::create(row.fieldFrame, delegate, 0, kFieldTextColor, kFieldTextColor, 0, 0, 0);
    field->setReturnKeyType(row.returnKey);
    field->setKeyboardType(row.keyboard);
    field->setPlaceholder(text(row.placeholder));
    field->setSecureTextEntry(row.secure);
    field->setFont(ui::Font{"Helvetica", 12});
    field->setAutocapitalizationType(ui::AutocapitalizationType::None);
    field->setAutocorrectionType(ui::AutocorrectionType::No);
    // The return key stays disabled while a field is empty, so an empty field cannot step down or
    // save from its keyboard.
    field->setEnablesReturnKeyAutomatically(true);
    fields_.push_back(field);
  }
}

void ChangeFieldsTableController::viewDidLoad() {
  ChangeBaseTableController::viewDidLoad();
  buildChangeLook(titleKey_, true);
  makeFields();
  // As on the comment screen, only the first load resets the working state and schedules the
  // keyboard.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    setIsWorking(false);
    showKeyboardLater(*this);
  }
}

void ChangeFieldsTableController::viewDidUnload() {
  ChangeBaseTableController::viewDidUnload();
  takeDownChangeLook();
  captions_.clear();
  dotBars_.clear();
  fields_.clear();
}

void ChangeFieldsTableController::viewWillAppear(bool animated) {
  ChangeBaseTableController::viewWillAppear(animated);
  // Reloading on each appearance makes the table ask for its cells again, which re-adds the
  // current captions, bars and fields.
  tableView()->reloadData();
}

std::shared_ptr<ui::TableViewCell> ChangeFieldsTableController::tableView_cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
  auto cell = makeRow();
  makeFields();
  const auto row = static_cast<size_t>(path.row);
  // A row past the built fields comes back as an empty cell instead of indexing past the vectors.
  if (row >= fields_.size()) return cell;
  cell->contentView()->addSubview(captions_[row]);
  cell->contentView()->addSubview(dotBars_[row]);
  cell->contentView()->addSubview(fields_[row]);
  return cell;
}

utilities::RoundedRectTextField* ChangeFieldsTableController::fieldFor(ChangeField field) const {
  // A linear search over the screen's rows, bounded by both vectors, so it returns null before
  // makeFields has run. No row of these screens is ChangeField::None, so None finds nothing.
  for (size_t i = 0; i < rows_.size() && i < fields_.size(); ++i)
    if (rows_[i].field == field) return fields_[i].get();
  return nullptr;
}

std::string ChangeFieldsTableController::textOf(ChangeField field) const {
  utilities::RoundedRectTextField* f = fieldFor(field);
  return f ? f->text() : std::string();
}

void ChangeFieldsTableController::clear(const std::vector<ChangeField>& fields) {
  // Fields the screen does not have are skipped without error.
  for (ChangeField field : fields)
    if (utilities::RoundedRectTextField* f = fieldFor(field)) f->setText("");
}

void ChangeFieldsTableController::focus(ChangeField field) {
  // Focusing ChangeField::None, or a field the screen lacks, does nothing.
  if (utilities::RoundedRectTextField* f = fieldFor(field)) f->becomeFirstResponder();
}

void ChangeFieldsTableController::refuse(const SaveCheck& check) {
  // Fields are cleared before the focus moves. An empty message leaves the error box as it is,
  // which is how the phone screen refuses without words.
  clear(check.cleared);
  focus(check.focus);
  if (!check.message.empty()) setErrorText(check.message);
}

bool ChangeFieldsTableController::roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField& field) {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].get() != &field) continue;
    // Return on a row hands the keyboard to the next row. On the last row it calls save, so the
    // return key and the Save button reach the same checks.
    if (i + 1 < fields_.size()) fields_[i + 1]->becomeFirstResponder();
    else save();
    break;
  }
  // After the step above, the field gives up the keyboard only if it still has it, which puts the
  // keyboard away after a save from the last row.
  if (field.isFirstResponder()) field.resignFirstResponder();
  return true;
}

// ---------------------------------------------------------------- e-mail

std::shared_ptr<ChangeEmailTableController> ChangeEmailTableController::create(std::shared_ptr<ChangeRootController> root) {
  return std::make_shared<ChangeEmailTableController>(std::move(root));
}

// The order of the rows is the order Return walks: address, confirmation, then the current
// password, whose Done key saves.
ChangeEmailTableController::ChangeEmailTableController(std::shared_ptr<ChangeRootController> root)
    : ChangeFieldsTableController(
          std::move(root), "Email",
          {
              {ChangeField::Email, "New email", ui::Rect(11, 0, 90, 43), 2, 104, ui::Rect(109, 0, 210, 43),
               ui::ReturnKeyType::Next, ui::KeyboardType::EmailAddress, "Enter your new email address", false},
              {ChangeField::EmailConfirm, "Confirm", ui::Rect(11, 0, 90, 43), 2, 104, ui::Rect(109, 0, 210, 43),
               ui::ReturnKeyType::Next, ui::KeyboardType::EmailAddress, "Confirm your email address", false},
              {ChangeField::CurrentPassword, "Current\npassword", ui::Rect(11, 0, 90, 43), 2, 104,
               ui::Rect(109, 0, 210, 43), ui::ReturnKeyType::Done, ui::KeyboardType::Default,
               "Enter your current password", true},
          }) {}

void ChangeEmailTableController::saveEmail() {
  if (isWorking()) return;
  const std::string address = textOf(ChangeField::Email);
  const std::string password = textOf(ChangeField::CurrentPassword);
  // The confirmation is only checked; just the address and the current password go into the
  // change.
  SaveCheck check = checkEmailSave(address, textOf(ChangeField::EmailConfirm), password);
  // A failed check returns before sendChange, so nothing is sent and the fields are reset as the
  // check says.
  if (!check.send) return refuse(check);
  sendChange(emailChange(address, password));
}

void ChangeEmailTableController::resetTextFields() {
  clear({ChangeField::Email, ChangeField::EmailConfirm, ChangeField::CurrentPassword});
  focus(ChangeField::Email);
}

// ---------------------------------------------------------------- phone

std::shared_ptr<ChangePhoneTableController> ChangePhoneTableController::create(std::shared_ptr<ChangeRootController> root) {
  return std::make_shared<ChangePhoneTableController>(std::move(root));
}

ChangePhoneTableController::ChangePhoneTableController(std::shared_ptr<ChangeRootController> root)
    : ChangeFieldsTableController(std::move(root), "Phone",
                                  {
                                      {ChangeField::Phone, "New phone", ui::Rect(11, 0, 98, 43), 2, 112,
                                       ui::Rect(114, 0, 205, 43), ui::ReturnKeyType::Done, ui::KeyboardType::NumberPad,
                                       "Enter your phone number", false},
                                  }) {}

void ChangePhoneTableController::savePhone() {
  if (isWorking()) return;
  const std::string phone = textOf(ChangeField::Phone);
  SaveCheck check = checkPhoneSave(phone);
  if (!check.send) return refuse(check);
  sendChange(phoneChange(phone));
}

// The one field is emptied and given the keyboard again.
void ChangePhoneTableController::resetTextFields() {
  clear({ChangeField::Phone});
  focus(ChangeField::Phone);
}

// ---------------------------------------------------------------- password

std::shared_ptr<ChangePasswordTableController> ChangePasswordTableController::create(
    std::shared_ptr<ChangeRootController> root) {
  return std::make_shared<ChangePasswordTableController>(std::move(root));
}

// The current password comes first here. The confirmation caption is a single line, set 13 points
// down and 17 high, where the other captions fill the row's 43 points over two lines.
ChangePasswordTableController::ChangePasswordTableController(std::shared_ptr<ChangeRootController> root)
    : ChangeFieldsTableController(
          std::move(root), "Password",
          {
              {ChangeField::CurrentPassword, "Current\npassword", ui::Rect(11, 0, 90, 43), 2, 104,
               ui::Rect(109, 0, 210, 43), ui::ReturnKeyType::Next, ui::KeyboardType::Default,
               "Enter your current password", true},
              {ChangeField::Password, "New\npassword", ui::Rect(11, 0, 90, 43), 2, 104, ui::Rect(109, 0, 210, 43),
               ui::ReturnKeyType::Next, ui::KeyboardType::Default, "Enter a new password", true},
              {ChangeField::PasswordConfirm, "Confirm", ui::Rect(11, 13, 90, 17), 1, 104, ui::Rect(109, 0, 210, 43),
               ui::ReturnKeyType::Done, ui::KeyboardType::Default, "Confirm your password", true},
          }) {}

void ChangePasswordTableController::savePassword() {
  if (isWorking()) return;
  const std::string current = textOf(ChangeField::CurrentPassword);
  const std::string fresh = textOf(ChangeField::Password);
  SaveCheck check = checkPasswordSave(current, fresh, textOf(ChangeField::PasswordConfirm));
  if (!check.send) return refuse(check);
  // The new password goes first and the current one second, as passwordChange takes them.
  sendChange(passwordChange(fresh, current));
}

void ChangePasswordTableController::resetTextFields() {
  clear({ChangeField::CurrentPassword, ChangeField::Password, ChangeField::PasswordConfirm});
  focus(ChangeField::CurrentPassword);
}

void ChangePasswordTableController::failureStep(const std::shared_ptr<LumoResponse>& reply) {
  clear({ChangeField::CurrentPassword, ChangeField::Password, ChangeField::PasswordConfirm});
  // With a reply present, only the fields are emptied. With no reply at all, the current-password
  // field also gets the keyboard.
  if (!reply) focus(ChangeField::CurrentPassword);
}

void ChangePasswordTableController::didSendChange() {
  clear({ChangeField::CurrentPassword, ChangeField::Password, ChangeField::PasswordConfirm});
}

}  // namespace lumo
