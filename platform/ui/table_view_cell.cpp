/*
 * A table row view that builds its text label, detail label and image view on first request inside
 * a content view. It draws a built-in accessory or places a caller's accessory view at the right
 * edge, keeps background and selected-background views, and adds the edit control and Delete
 * button that editing states bring. Each state setter stores a flag and then calls either
 * refreshHighlight, which shows or hides the backgrounds and highlights the labels, or
 * layoutSubviews, which recomputes every frame from scratch. setState runs willTransitionToState
 * before storing state_ and didTransitionToState after layout; the base hook records shown_, which
 * layout reads for the editing indent. The touch handlers highlight on touch down, turn a mostly
 * sideways drag into a swipe, and report taps to the owning table on release.
 */
#include "platform/ui/table_view_cell.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace ui {

namespace {

constexpr float kDeleteButtonWidth = 64;
constexpr float kDeleteButtonHeight = 30;
// Horizontal travel in points that a touch needs, together with being more than twice its vertical
// travel, before touchMoved counts it as a swipe.
constexpr float kSwipeDistance = 20;
const Color kBlueSelection{4, 110, 225, 255};
const Color kGraySelection{190, 190, 190, 255};
const Color kDetailBlue{56, 84, 135, 255};
const Color kDeleteRed{204, 30, 30, 255};

// The round edit control at the left of a row in editing mode: a red minus (delete) or a green
// plus (insert).
class EditControl : public Button {
 public:
  // Starts at a fixed 30 by 30 frame; layoutSubviews moves it to the left edge of the row.
  explicit EditControl(TableViewCellEditingStyle style) : Button(Rect(0, 0, 30, 30)), style_(style) {}
  void setEditingStyle(TableViewCellEditingStyle s) { style_ = s; }
  void drawRect(const DrawContext& c, const Rect& r) const override {
    // A 20-point square with corner radius 10 gives a circle. The white 10 by 3 bar is the minus,
    // and Insert adds a 3 by 10 bar across it to make a plus.
    Rect dot(r.midX() - 10, r.midY() - 10, 20, 20);
    c.fillRoundedRect(dot, 10, style_ == TableViewCellEditingStyle::Insert ? Color{40, 170, 60, 255} : kDeleteRed);
    c.fillRect(Rect(dot.minX() + 5, dot.midY() - 1.5f, 10, 3), Color{255, 255, 255, 255});
    if (style_ == TableViewCellEditingStyle::Insert)
      c.fillRect(Rect(dot.midX() - 1.5f, dot.minY() + 5, 3, 10), Color{255, 255, 255, 255});
  }

 private:
  TableViewCellEditingStyle style_;
};

// The red button a row shows while its delete confirmation is up.
class DeleteButton : public Button {
 public:
  // Sized from the same constants that layoutSubviews uses to place it and to narrow the content
  // view.
  DeleteButton() : Button(Rect(0, 0, kDeleteButtonWidth, kDeleteButtonHeight)) {
    setTitleColor_forState(Color{255, 255, 255, 255}, ControlStates::Normal);
    titleLabel()->setFont(Font::boldSystemFontOfSize(14));
  }
  void drawRect(const DrawContext& c, const Rect& r) const override {
    c.fillRoundedRect(r, 5, isHighlighted() ? Color{150, 20, 20, 255} : kDeleteRed);
  }
};

// Draws the built-in accessory glyph centred in r. The ink is white while highlighted so it shows
// over the selection fill, and grey otherwise.
void drawAccessory(const DrawContext& c, TableViewCellAccessoryType type, const Rect& r, bool highlighted) {
  Color ink = highlighted ? Color{255, 255, 255, 255} : Color{128, 128, 128, 255};
  switch (type) {
    case TableViewCellAccessoryType::None: return;
    case TableViewCellAccessoryType::DisclosureIndicator: {
      // A chevron drawn as two short strokes of small squares.
      float cx = r.midX(), cy = r.midY();
      // Five steps. The first stroke goes down and right from (cx-2, cy-5), the second goes up and
      // right from (cx-2, cy+3). At i = 4 both reach (cx+2, cy-1), the point of the chevron.
      for (int i = 0; i <= 4; ++i) {
        float d = float(i);
        c.fillRect(Rect(cx - 2 + d, cy - 5 + d, 2.5f, 2.5f), ink);
        c.fillRect(Rect(cx - 2 + d, cy + 3 - d, 2.5f, 2.5f), ink);
      }
      return;
    }
    case TableViewCellAccessoryType::DetailDisclosureButton: {
      // A 22-point blue circle with three white squares inside it.
      Rect dot(r.midX() - 11, r.midY() - 11, 22, 22);
      c.fillRoundedRect(dot, 11, Color{36, 112, 216, 255});
      Color w{255, 255, 255, 255};
      c.fillRect(Rect(dot.midX() - 2, dot.midY() - 5, 2.5f, 2.5f), w);
      c.fillRect(Rect(dot.midX() - 2, dot.midY() + 2, 2.5f, 2.5f), w);
      c.fillRect(Rect(dot.midX() + 1, dot.midY() - 1.5f, 2.5f, 2.5f), w);
      return;
    }
    case TableViewCellAccessoryType::Checkmark: {
      Color check = highlighted ? Color{255, 255, 255, 255} : kDetailBlue;
      float cx = r.midX() - 3, cy = r.midY();
      // A short stroke of three squares falling to (cx-1, cy+1). The long stroke of six squares
      // then starts at (cx, cy+1) and rises 1.4 points per square to cy-6.
      for (int i = 0; i < 3; ++i) c.fillRect(Rect(cx - 3 + float(i), cy + float(i) - 1, 2.5f, 2.5f), check);
      for (int i = 0; i < 6; ++i) c.fillRect(Rect(cx + float(i), cy + 1 - float(i) * 1.4f, 2.5f, 2.5f), check);
      return;
    }
  }
}

}  // namespace

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, const std::string& reuseIdentifier) {
  return std::make_shared<TableViewCell>(style, reuseIdentifier);
}

// Starts 320 wide by the default row height. The content view is given flexible width and height
// so it follows the row when the row is resized.
TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(Rect(0, 0, 320, kTableViewDefaultRowHeight)), style_(style), reuseIdentifier_(reuseIdentifier) {
  setBackgroundColor(Color{255, 255, 255, 255});
  contentView_ = View::create(bounds());
  contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  addSubview(contentView_);
}

TableViewCell::~TableViewCell() = default;

// Clears the flags directly rather than through the virtual setters, so subclass overrides of
// those setters do not run here. Accessory, backgrounds, label text and indentation are left as
// they are.
void TableViewCell::prepareForReuse() {
  highlighted_ = false;
  selected_ = false;
  editing_ = false;
  // Clearing these means a touch that was under way when the row left the table cannot end as a
  // tap or a swipe.
  touching_ = swiped_ = false;
  // Goes through setState so the transition hooks run and the edit control and Delete button are
  // hidden.
  if (state_ != TableViewCellState::Default) setState(TableViewCellState::Default);
  refreshHighlight();
}

Label* TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = Label::create(Rect());
    textLabel_->setBackgroundColor(kClearColor);
    // Bold sizes by style: 12 for Value2, 18 for Subtitle, 17 for Value1, 20 otherwise.
    textLabel_->setFont(style_ == TableViewCellStyle::Value2 ? Font::boldSystemFontOfSize(12)
                        : style_ == TableViewCellStyle::Subtitle ? Font::boldSystemFontOfSize(18)
                        : style_ == TableViewCellStyle::Value1 ? Font::boldSystemFontOfSize(17)
                                                                : Font::boldSystemFontOfSize(20));
    if (style_ == TableViewCellStyle::Value2) {
      textLabel_->setTextColor(kDetailBlue);
      textLabel_->setTextAlignment(TextAlignment::Right);
    }
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
    // Laid out at once so the new label has its frame before the caller sets its text.
    layoutSubviews();
  }
  return textLabel_.get();
}

Label* TableViewCell::detailTextLabel() {
  // In the Default style this returns null on every call and never makes a label.
  if (!detailTextLabel_ && style_ != TableViewCellStyle::Default) {
    detailTextLabel_ = Label::create(Rect());
    detailTextLabel_->setBackgroundColor(kClearColor);
    switch (style_) {
      case TableViewCellStyle::Value1:
        detailTextLabel_->setFont(Font::systemFontOfSize(17));
        detailTextLabel_->setTextColor(kDetailBlue);
        detailTextLabel_->setTextAlignment(TextAlignment::Right);
        break;
      case TableViewCellStyle::Value2: detailTextLabel_->setFont(Font::boldSystemFontOfSize(15)); break;
      default:
        detailTextLabel_->setFont(Font::systemFontOfSize(14));
        detailTextLabel_->setTextColor(Color{128, 128, 128, 255});
        break;
    }
    contentView_->addSubview(detailTextLabel_);
    layoutSubviews();
  }
  // The default style has no detail label, as on the platform.
  return detailTextLabel_.get();
}

ImageView* TableViewCell::imageView() {
  if (!imageView_ && style_ != TableViewCellStyle::Value1 && style_ != TableViewCellStyle::Value2) {
    imageView_ = ImageView::create(Rect());
    imageView_->setBackgroundColor(kClearColor);
    // Centre mode does not scale the image; layoutSubviews caps the frame at the row height
    // instead.
    imageView_->setContentMode(ContentMode::Center);
    contentView_->addSubview(imageView_);
    layoutSubviews();
  }
  // The value styles have no image, as on the platform.
  return imageView_.get();
}

// Each accessory change lays out again at once, because the accessory narrows the content view.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType t) {
  accessoryType_ = t;
  layoutSubviews();
}

void TableViewCell::setEditingAccessoryType(TableViewCellAccessoryType t) {
  editingAccessoryType_ = t;
  layoutSubviews();
}

// The old view leaves the row and a null argument just clears it. The view is added to the row
// itself, not the content view, so the content view's frame does not move it.
void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(v);
  if (accessoryView_) addSubview(accessoryView_);
  layoutSubviews();
}

// Shared by both background setters. The view fills the bounds and resizes with the row. Because
// the content view was added first, inserting at an index at or below it keeps the background
// behind the content. refreshHighlight then hides or shows the new view to match the current
// selection.
void TableViewCell::installBackground(std::shared_ptr<View>& slot, std::shared_ptr<View> v, size_t index) {
  if (slot) slot->removeFromSuperview();
  slot = std::move(v);
  if (slot) {
    slot->setFrame(bounds());
    slot->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    insertSubview_atIndex(slot, index);
  }
  refreshHighlight();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) { installBackground(backgroundView_, std::move(v), 0); }

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
  // Above the background, below the content.
  installBackground(selectedBackgroundView_, std::move(v), backgroundView_ ? 1 : 0);
}

// The animated flag is ignored; the change is immediate.
void TableViewCell::setSelected_animated(bool selected, bool) {
  selected_ = selected;
  refreshHighlight();
}

void TableViewCell::setHighlighted_animated(bool highlighted, bool) {
  highlighted_ = highlighted;
  refreshHighlight();
}

void TableViewCell::refreshHighlight() {
  // lit is false under selection style None, so such a row never shows a selected look.
  bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!lit);
  // The plain background hides only when there is a selected background to take its place. Without
  // one, drawRect paints the selection colour.
  if (backgroundView_) backgroundView_->setHidden(lit && selectedBackgroundView_ != nullptr);
  // The built-in labels turn white over the selection, as the platform's do.
  if (textLabel_) textLabel_->setHighlighted(lit);
  if (detailTextLabel_) detailTextLabel_->setHighlighted(lit);
}

// Returning early on no change avoids a needless layout.
void TableViewCell::setEditing_animated(bool editing, bool) {
  if (editing_ == editing) return;
  editing_ = editing;
  layoutSubviews();
}

void TableViewCell::setState(TableViewCellStateMask state) {
  if (state == state_) return;
  willTransitionToState(state);
  state_ = state;
  layoutSubviews();
  didTransitionToState(state);
}

// shown_ is recorded only here, so a subclass that skips the base keeps the old shown_. Layout
// then neither indents nor shows the control.
void TableViewCell::willTransitionToState(TableViewCellStateMask state) {
  shown_ = state;
  bool editControl = (state & TableViewCellState::ShowingEditControl) && editingStyle_ != TableViewCellEditingStyle::None;
  // Made on the first transition that needs it and kept; later transitions only hide or show it.
  if (editControl && !editControl_) {
    auto control = std::make_shared<EditControl>(editingStyle_);
    // The check reads table_ at tap time, so a row outside a table ignores the tap.
    control->setAction([this] {
      if (table_) table_->cellDeleteControlTapped(*this);
    });
    editControl_ = control;
    addSubview(editControl_);
  }
  if (editControl_) {
    // Picks up the current editingStyle_ on every transition.
    static_cast<EditControl*>(editControl_.get())->setEditingStyle(editingStyle_);
    editControl_->setHidden(!editControl);
  }
  bool confirm = (state & TableViewCellState::ShowingDeleteConfirmation) != 0;
  if (confirm && !deleteButton_) {
    deleteButton_ = std::make_shared<DeleteButton>();
    deleteButton_->setTitle("Delete");
    deleteButton_->setAction([this] {
      if (table_) table_->cellDeleteButtonTapped(*this);
    });
    addSubview(deleteButton_);
  }
  if (deleteButton_) deleteButton_->setHidden(!confirm);
}

// Retitles the Delete button only once it has been made; with no button, nothing changes.
void TableViewCell::setDeleteButtonTitle(const std::string& title) {
  if (!deleteButton_) {
    if (!(state_ & TableViewCellState::ShowingDeleteConfirmation)) return;
  }
  if (deleteButton_) deleteButton_->setTitle(title);
}

bool TableViewCell::showsDeleteButton() const { return deleteButton_ && !deleteButton_->isHidden(); }

// The rightmost accessory width plus 10 points, full height. At 320 wide that is x 290 to 320.
Rect TableViewCell::accessoryRect() const {
  Rect b = bounds();
  return Rect(b.maxX() - kTableViewCellAccessoryWidth - 10, b.minY(), kTableViewCellAccessoryWidth + 10, b.size.height);
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  float left = b.minX(), right = b.maxX();
  // Editing counts either the row's own editing flag or the edit-control bit set by the table.
  bool editingNow = editing_ || (state_ & TableViewCellState::ShowingEditControl);
  // The indent applies only when the base transition actually showed the edit control.
  if (editingNow && (shown_ & TableViewCellState::ShowingEditControl)) left += indent_;
  if (editControl_ && !editControl_->isHidden()) {
    editControl_->setFrame(Rect(b.minX() + 2, b.midY() - 15, 30, 30));
  }
  TableViewCellAccessoryType accessory = editingNow ? editingAccessoryType_ : accessoryType_;
  // The right edge goes, in order of precedence, to the Delete button, then the accessory view
  // (not while editing), then a built-in accessory.
  if (deleteButton_ && !deleteButton_->isHidden()) {
    deleteButton_->setFrame(Rect(right - kDeleteButtonWidth - 8, b.midY() - kDeleteButtonHeight / 2,
                                 kDeleteButtonWidth, kDeleteButtonHeight));
    // At 320 wide the button sits at x 248 and the content stops at 240.
    right -= kDeleteButtonWidth + 16;
  } else if (accessoryView_ && !editingNow) {
    Size s = accessoryView_->bounds().size;
    accessoryView_->setFrame(Rect(right - s.width - 10, b.midY() - s.height / 2, s.width, s.height));
    // An accessory view 50 wide at a 320-wide row sits at x 260 and the content stops at 250.
    right -= s.width + 20;
  } else if (accessory != TableViewCellAccessoryType::None) {
    right = accessoryRect().minX();
  }
  // The accessory view is hidden while editing or while the Delete button shows.
  if (accessoryView_) accessoryView_->setHidden(editingNow || (deleteButton_ && !deleteButton_->isHidden()));
  // Level 2 at the default width of 10 moves the content a further 20 points right.
  left += float(indentationLevel_) * indentationWidth_;
  contentView_->setFrame(Rect(left, b.minY(), std::max(0.0f, right - left), b.size.height));

  // The built-in views by style, in the content view's points.
  Rect c = contentView_->bounds();
  // The built-in views are placed in the content view's own coordinates with a 10-point margin.
  float x = c.minX() + 10;
  if (imageView_ && imageView_->image()) {
    Size is = imageView_->image()->size();
    // The image frame is capped at the content height. A 60 by 60 image in a 44-point row gets a
    // 44 by 44 frame, and the text starts 54 points further right.
    float w = std::min(is.width, c.size.height);
    imageView_->setFrame(Rect(x, c.midY() - std::min(is.height, c.size.height) / 2, w, std::min(is.height, c.size.height)));
    x += w + 10;
  } else if (imageView_) {
    // With no image the view collapses to zero size, so the text starts at the margin.
    imageView_->setFrame(Rect(x, c.midY(), 0, 0));
  }
  float width = std::max(0.0f, c.maxX() - 10 - x);
  switch (style_) {
    case TableViewCellStyle::Default:
      if (textLabel_) textLabel_->setFrame(Rect(x, c.minY(), width, c.size.height));
      break;
    case TableViewCellStyle::Subtitle: {
      // A 40-point block of 22 plus 18 centred vertically. In a 44-point row the text spans 2 to
      // 24 and the detail spans 24 to 42.
      float top = c.midY() - 20;
      if (textLabel_) textLabel_->setFrame(Rect(x, top, width, 22));
      if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x, top + 22, width, 18));
      break;
    }
    case TableViewCellStyle::Value1:
      if (textLabel_) {
        // The text label is only as wide as its measured text; the detail label takes what remains
        // after a 6-point gap.
        float tw = std::min(width, textWidth(textLabel_->text(), textLabel_->font()));
        textLabel_->setFrame(Rect(x, c.minY(), tw, c.size.height));
        if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x + tw + 6, c.minY(), std::max(0.0f, width - tw - 6), c.size.height));
      } else if (detailTextLabel_) {
        detailTextLabel_->setFrame(Rect(x, c.minY(), width, c.size.height));
      }
      break;
    case TableViewCellStyle::Value2: {
      // A fixed 67-point column, or less when the row is narrower.
      float column = std::min(67.0f, width);
      if (textLabel_) textLabel_->setFrame(Rect(x, c.minY(), column, c.size.height));
      if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x + column + 6, c.minY(), std::max(0.0f, width - column - 6), c.size.height));
      break;
    }
  }
}

View* TableViewCell::hitTest(Point local) {
  View* hit = View::hitTest(local);
  if (!hit) return nullptr;
  // Controls inside the row (buttons, switches) and the rows of a table inside the row take their
  // own touches; the rest of the row is one target, so a tap on a label or picture selects the row.
  for (View* v = hit; v && v != this; v = v->superview())
    if (dynamic_cast<Control*>(v) || dynamic_cast<TableViewCell*>(v)) return hit;
  // Any other hit, a label or the content view for example, counts as a hit on the row.
  return this;
}

// The row highlights only in a table that shows no delete confirmation, allows selection, and is
// either not editing or allows selection during editing.
void TableViewCell::touchBegan(Point local) {
  touching_ = true;
  swiped_ = false;
  touchStart_ = local;
  if (table_ && !table_->isShowingDeleteConfirmation() && (!table_->isEditing() || table_->allowsSelectionDuringEditing()) &&
      table_->allowsSelection())
    setHighlighted(true);
}

void TableViewCell::touchMoved(Point local) {
  if (!touching_ || swiped_) return;
  float dx = local.x - touchStart_.x, dy = local.y - touchStart_.y;
  // dx 25 with dy 10 is a swipe, since 25 >= 20 and 25 > 20. dx 25 with dy 15 is not, since 25 is
  // not more than 30.
  if (std::fabs(dx) >= kSwipeDistance && std::fabs(dx) > 2 * std::fabs(dy)) {
    // Set before the table hears of it, so each touch yields at most one swipe and later moves are
    // ignored.
    swiped_ = true;
    setHighlighted(false);
    if (table_) table_->cellSwiped(*this);
  }
}

void TableViewCell::touchEnded(Point local) {
  if (!touching_) return;
  touching_ = false;
  setHighlighted(false);
  // The highlight always clears. A swipe, a release outside the row or the lack of a table means
  // no tap is reported.
  if (swiped_ || !pointInside(local) || !table_) return;
  // The detail disclosure area reports an accessory tap only when the row's own editing flag is
  // off, and only for the normal accessory type.
  if (accessoryType_ == TableViewCellAccessoryType::DetailDisclosureButton && !editing_ &&
      accessoryRect().containsPoint(local))
    table_->cellAccessoryTapped(*this);
  else
    table_->cellTapped(*this);
}

void TableViewCell::touchCancelled() {
  touching_ = false;
  setHighlighted(false);
}

void TableViewCell::drawRect(const DrawContext& c, const Rect& rect) const {
  // The row paints the selection colour itself only when no selected background view exists; any
  // style other than Gray uses blue.
  bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  if (lit && !selectedBackgroundView_)
    c.fillRect(rect, selectionStyle_ == TableViewCellSelectionStyle::Gray ? kGraySelection : kBlueSelection);
  bool editingNow = editing_ || (state_ & TableViewCellState::ShowingEditControl);
  bool confirming = deleteButton_ && !deleteButton_->isHidden();
  // The built-in glyph is drawn only when there is no accessory view and no Delete button showing;
  // while editing it uses the editing accessory.
  if (!accessoryView_ && !confirming)
    drawAccessory(c, editingNow ? editingAccessoryType_ : accessoryType_, accessoryRect(), lit);
  // The separator under the row; in the grouped style it runs inside the section's rounded box.
  if (separatorShown_) c.fillRect(Rect(rect.minX(), rect.maxY() - 1, rect.size.width, 1), separatorColor_);
}

std::string TableViewCell::visibleText() const {
  std::string text = textLabel_ ? textLabel_->text() : std::string();
  // Joins the two texts with a space. "Mail" and "3" give "Mail 3", a detail alone gives "3", and
  // rows with neither label give an empty string.
  if (detailTextLabel_ && !detailTextLabel_->text().empty()) text += (text.empty() ? "" : " ") + detailTextLabel_->text();
  return text;
}

}  // namespace ui
