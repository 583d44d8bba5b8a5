#pragma once
// The four change screens where the player types the new value: the status comment (a text area
// with its counter), the e-mail address, the phone number and the password (rows of rounded text
// fields whose return keys walk down the rows and save from the last one). The checks and the values
// sent are the rules of ChangeScreenChecks.h; the screens apply them to their fields.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/keyboard.h"
#include "platform/ui/text_view.h"
#include "wrapper/lumo/home/ChangeBaseTableController.h"
#include "wrapper/lumo/home/LumoTextViews.h"
#include "wrapper/utilities/rounded_rect_text_field.h"

namespace lumo {

// The comment screen, pushed by My page (which blocks tab changes first).
class ChangeCommentTableController : public ChangeBaseTableController, public ui::TextViewDelegate {
 public:
  static std::shared_ptr<ChangeCommentTableController> create(std::shared_ptr<ChangeRootController> root);
  explicit ChangeCommentTableController(std::shared_ptr<ChangeRootController> root)
      : ChangeBaseTableController(std::move(root)) {}

  // The comment My page showed when it opened the screen (kept; the area starts from My page's
  // comment view).
  const std::string& orgContents() const { return orgContents_; }
  void setOrgContents(const std::string& text) { orgContents_ = text; }
  const std::shared_ptr<LumoEditableTextView>& commentTextView() const { return commentTextView_; }

  void save() override { saveComment(); }
  void saveComment();
  void showKeyboard() override;
  void textViewDidChange(ui::TextView& textView) override;

  // The screen's table refuses every edit action and puts the edit menu down
  // (`canPerformAction:withSender:`): a comment is typed, not pasted.
  void loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 78; }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;

 protected:
  void failureStep(const std::shared_ptr<LumoResponse>& reply) override;

 private:
  void makeCommentArea();

  bool isNotFirstLoad_ = false;
  std::string orgContents_;
  std::shared_ptr<ui::Label> commentTitle_;
  std::shared_ptr<ui::ImageView> commentDotBar_;
  std::shared_ptr<LumoEditableTextView> commentTextView_;
};

// One row of a field screen: caption, dotted separator and its rounded text field.
struct ChangeFieldRow {
  ChangeField field;
  const char* caption;
  ui::Rect captionFrame;
  int captionLines;
  float dotX;
  ui::Rect fieldFrame;
  ui::ReturnKeyType returnKey;
  ui::KeyboardType keyboard;
  const char* placeholder;
  bool secure;
};

// The e-mail, phone and password screens: rows of fields from a table, 43 high each.
class ChangeFieldsTableController : public ChangeBaseTableController, public utilities::RoundedRectTextFieldDelegate {
 public:
  // The field of a row (null before the view is built or for a field the screen lacks).
  utilities::RoundedRectTextField* fieldFor(ChangeField field) const;
  utilities::RoundedRectTextField* fieldAt(size_t row) const { return row < fields_.size() ? fields_[row].get() : nullptr; }

  // The first row's field takes the keyboard.
  void showKeyboard() override { focus(rows_.front().field); }
  // Return walks down the rows; the last one saves.
  bool roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField& field) override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(rows_.size()); }
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;

 protected:
  ChangeFieldsTableController(std::shared_ptr<ChangeRootController> root, const char* titleKey,
                              std::vector<ChangeFieldRow> rows);

  std::string textOf(ChangeField field) const;
  void clear(const std::vector<ChangeField>& fields);
  void focus(ChangeField field);
  // A failed check: its fields cleared, its field focused, its message in the error box.
  void refuse(const SaveCheck& check);

 private:
  void makeFields();

  const char* titleKey_;
  std::vector<ChangeFieldRow> rows_;
  std::vector<std::shared_ptr<ui::Label>> captions_;
  std::vector<std::shared_ptr<ui::ImageView>> dotBars_;
  std::vector<std::shared_ptr<utilities::RoundedRectTextField>> fields_;
  bool isNotFirstLoad_ = false;
};

class ChangeEmailTableController : public ChangeFieldsTableController {
 public:
  static std::shared_ptr<ChangeEmailTableController> create(std::shared_ptr<ChangeRootController> root);
  explicit ChangeEmailTableController(std::shared_ptr<ChangeRootController> root);

  void save() override { saveEmail(); }
  void saveEmail();
  // All three fields cleared, the new-address field focused.
  void resetTextFields() override;

 protected:
  void failureStep(const std::shared_ptr<LumoResponse>&) override { resetTextFields(); }
  // The current password does not stay in its field once its digest is on the way.
  void didSendChange() override { clear({ChangeField::CurrentPassword}); }
};

class ChangePhoneTableController : public ChangeFieldsTableController {
 public:
  static std::shared_ptr<ChangePhoneTableController> create(std::shared_ptr<ChangeRootController> root);
  explicit ChangePhoneTableController(std::shared_ptr<ChangeRootController> root);

  void save() override { savePhone(); }
  void savePhone();
  void resetTextFields() override;

 protected:
  void failureStep(const std::shared_ptr<LumoResponse>&) override { resetTextFields(); }
};

class ChangePasswordTableController : public ChangeFieldsTableController {
 public:
  static std::shared_ptr<ChangePasswordTableController> create(std::shared_ptr<ChangeRootController> root);
  explicit ChangePasswordTableController(std::shared_ptr<ChangeRootController> root);

  void save() override { savePassword(); }
  void savePassword();
  // All three fields cleared, the current-password field focused.
  void resetTextFields() override;

 protected:
  // A refusal clears the three fields and leaves the focus; no reply also focuses the first.
  void failureStep(const std::shared_ptr<LumoResponse>& reply) override;
  // No typed password stays in a field once its digest is on the way.
  void didSendChange() override;
};

}  // namespace lumo
