#pragma once
// A row of a table: a content view (where a row's own subviews go), optional built-in text label,
// detail label and image view laid out by the row's style, an accessory at the right edge, a
// background and a selected background. Rows are made for a reuse identifier; a table keeps rows
// that scrolled away in its reuse pool under that identifier and hands them out again
// (TableView::dequeueReusableCellWithIdentifier), after prepareForReuse().
//
// The built-in labels and image view exist only once asked for, so rows that bring their own
// subviews carry none. Layout, in the row's bounds: the accessory (or accessory view) takes the
// right edge; in editing mode the edit control takes the left 32 points (when the table indents
// the row); a row showing its delete confirmation gives the right edge to the Delete button. The
// content view fills the rest.
//
// Editing states follow the platform's bits: the table sets them and the row hears
// willTransitionToState() before and didTransitionToState() after. The base transition shows or
// hides the edit control and the Delete button; a row that overrides willTransitionToState() and
// does not call the base keeps them from showing (a row with its own remove button does that for
// the delete confirmation).
#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/view.h"

namespace ui {

class Button;
class ImageView;
class Label;
class TableView;

enum class TableViewCellStyle {
  Default,   // image, then one bold text label
  Value1,    // text label at the left, detail label right-aligned in blue-grey
  Value2,    // small blue text label right-aligned in a narrow column, detail label beside it
  Subtitle,  // image, text label with the grey detail label under it
};

enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };

using TableViewCellStateMask = unsigned;
namespace TableViewCellState {
inline constexpr TableViewCellStateMask Default = 0;
inline constexpr TableViewCellStateMask ShowingEditControl = 1u << 0;
inline constexpr TableViewCellStateMask ShowingDeleteConfirmation = 1u << 1;
}  // namespace TableViewCellState

// Row geometry the toolkit shares.
inline constexpr float kTableViewDefaultRowHeight = 44;
inline constexpr float kTableViewCellEditControlWidth = 32;
inline constexpr float kTableViewCellAccessoryWidth = 20;

class TableViewCell : public View {
 public:
  static std::shared_ptr<TableViewCell> create(TableViewCellStyle style, const std::string& reuseIdentifier);
  TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier);
  ~TableViewCell() override;

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Called when the table hands the row out of its reuse pool: clears highlight, selection and
  // editing states. Rows that keep per-use state override it and call the base.
  virtual void prepareForReuse();

  // ---- content ----
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  // Made on first use, inside the content view.
  Label* textLabel();
  Label* detailTextLabel();
  ImageView* imageView();
  // Without making them.
  Label* existingTextLabel() const { return textLabel_.get(); }
  Label* existingDetailTextLabel() const { return detailTextLabel_.get(); }
  ImageView* existingImageView() const { return imageView_.get(); }

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType t);
  TableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
  void setEditingAccessoryType(TableViewCellAccessoryType t);
  // A view of the caller's in place of the accessory (kept at its own size, centred vertically).
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> v);

  // Shown behind the content; the selected one while the row is highlighted or selected (in place
  // of the selection style's fill).
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> v);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }

  // ---- states ----
  bool isSelected() const { return selected_; }
  virtual void setSelected_animated(bool selected, bool animated);
  void setSelected(bool s) { setSelected_animated(s, false); }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted_animated(bool highlighted, bool animated);
  void setHighlighted(bool h) { setHighlighted_animated(h, false); }
  bool isEditing() const { return editing_; }
  virtual void setEditing_animated(bool editing, bool animated);
  void setEditing(bool e) { setEditing_animated(e, false); }
  bool showingDeleteConfirmation() const { return (state_ & TableViewCellState::ShowingDeleteConfirmation) != 0; }
  TableViewCellStateMask state() const { return state_; }
  // The platform's transition hooks (see the top of this file).
  virtual void willTransitionToState(TableViewCellStateMask state);
  virtual void didTransitionToState(TableViewCellStateMask state) {}
  // What the base transition shows: the edit control, the Delete button (tests, drawing).
  bool showsEditControl() const { return (shown_ & TableViewCellState::ShowingEditControl) != 0; }
  bool showsDeleteButton() const;
  Button* deleteButton() const { return deleteButton_.get(); }
  Button* editControl() const { return editControl_.get(); }
  // Points the content moves right in editing mode (0 when the table does not indent the row).
  float indentationWhileEditing() const { return indent_; }
  int indentationLevel() const { return indentationLevel_; }
  void setIndentationLevel(int l) { indentationLevel_ = l; setNeedsLayout(); }
  float indentationWidth() const { return indentationWidth_; }
  void setIndentationWidth(float w) { indentationWidth_ = w; setNeedsLayout(); }

  // The table that shows the row (null in the reuse pool or outside a table).
  TableView* tableView() const { return table_; }

  void layoutSubviews() override;
  View* hitTest(Point local) override;
  void touchBegan(Point local) override;
  void touchMoved(Point local) override;
  void touchEnded(Point local) override;
  void touchCancelled() override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;
  std::string visibleText() const override;

 private:
  friend class TableView;
  void setState(TableViewCellStateMask state);
  void setDeleteButtonTitle(const std::string& title);
  void refreshHighlight();
  void installBackground(std::shared_ptr<View>& slot, std::shared_ptr<View> v, size_t index);
  Rect accessoryRect() const;

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_, detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> accessoryView_, backgroundView_, selectedBackgroundView_;
  std::shared_ptr<Button> deleteButton_, editControl_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  TableViewCellAccessoryType editingAccessoryType_ = TableViewCellAccessoryType::None;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::Delete;
  TableViewCellStateMask state_ = TableViewCellState::Default;
  TableViewCellStateMask shown_ = TableViewCellState::Default;
  bool selected_ = false, highlighted_ = false, editing_ = false;
  float indent_ = 0;
  int indentationLevel_ = 0;
  float indentationWidth_ = 10;
  Color separatorColor_{224, 224, 224, 255};
  bool separatorShown_ = true, grouped_ = false;
  TableView* table_ = nullptr;
  // The touch: where it went down, and whether it became a swipe across the row.
  Point touchStart_;
  bool touching_ = false, swiped_ = false;
};

}  // namespace ui
