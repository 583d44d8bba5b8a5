/*
 * Implements the one-line text input: the editing session, text changes, touches and drawing.
 * becomeFirstResponder and resignFirstResponder bracket a session, asking the weakly held delegate
 * first and then sending control events and notifications. insertText, deleteBackward and paste
 * act only while editing and all go through replace, which asks the delegate, edits the UTF-8 text
 * by character range and announces the change. A touch starts a delayed long-press call whose id
 * is kept in longPress_ and cancelled on lift, cancel and destruction. Layout and drawing share
 * the geometry of textRectForBounds and clearButtonRectForBounds.
 */
#include "platform/ui/text_field.h"

#include <algorithm>

#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
// Side of the square clear button, used as both its width and height.
constexpr float kClearSize = 19;

void postNote(const char* name, const TextField* field) {
  foundation::NotificationCenter::defaultCenter().post(name, field);
}
}  // namespace

// Counts only lead bytes (those not of the form 10xxxxxx). For a three-character text whose second
// character takes two bytes: index 0 gives 0, 1 gives 1, 2 gives 3, and any index of 3 or more
// gives 3, the size.
size_t byteOffset(const std::string& s, size_t index) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (count == index) return i;
    ++count;
  }
  return s.size();
}

size_t characterCount(const std::string& s) {
  // Same lead-byte rule: each character is counted once, by its first byte.
  return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::shared_ptr<TextField> TextField::create(const Rect& frame) { return std::make_shared<TextField>(frame); }

TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setLeftView(std::shared_ptr<View> v) {
  // The old view is detached before the new one is added, and layout runs at once so its frame and
  // visibility follow the mode.
  if (left_) left_->removeFromSuperview();
  left_ = std::move(v);
  if (left_) addSubview(left_);
  layoutSubviews();
}

void TextField::setRightView(std::shared_ptr<View> v) {
  if (right_) right_->removeFromSuperview();
  right_ = std::move(v);
  if (right_) addSubview(right_);
  layoutSubviews();
}

bool TextField::shown(TextFieldViewMode mode) const {
  // WhileEditing and UnlessEditing depend on isEditing, which needs both the editing flag and
  // first-responder status.
  switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return isEditing();
    case TextFieldViewMode::UnlessEditing: return !isEditing();
  }
  return false;
}

// Empty text hides the button whatever the mode.
bool TextField::isClearButtonShown() const { return !text_.empty() && shown(clearMode_); }

Rect TextField::clearButtonRectForBounds(const Rect& b) const {
  // The button sits 4 points inside the right edge, further left by the right view's width when
  // that view shows, and is vertically centred. With bounds 200 wide at x 0 and no right view: x =
  // 196 - 19 = 177.
  float right = b.maxX() - 4;
  if (right_ && shown(rightMode_)) right -= right_->frame().size.width;
  return Rect(right - kClearSize, b.midY() - kClearSize / 2, kClearSize, kClearSize);
}

Rect TextField::textRectForBounds(const Rect& b) const {
  // Insets: 0 without a border, 8 for RoundedRect, 4 for Line and Bezel.
  float inset = border_ == TextBorderStyle::None ? 0 : (border_ == TextBorderStyle::RoundedRect ? 8 : 4);
  float left = b.minX() + inset, right = b.maxX() - inset;
  // A shown side view replaces the inset only when it is wider: with RoundedRect and a 30-point
  // left view, the text starts 30 points in.
  if (left_ && shown(leftMode_)) left = std::max(left, b.minX() + left_->frame().size.width);
  if (right_ && shown(rightMode_)) right = std::min(right, b.maxX() - right_->frame().size.width);
  // Leaves 2 points before the clear button; the width is clamped at 0 so crowded parts give an
  // empty rect instead of a negative one.
  if (isClearButtonShown()) right = std::min(right, clearButtonRectForBounds(b).minX() - 2);
  return Rect(left, b.minY(), std::max(0.0f, right - left), b.size.height);
}

// Side views keep their own size, pinned to their edge and vertically centred; visibility follows
// the mode, which is why the editing changes call this.
void TextField::layoutSubviews() {
  Rect b = bounds();
  if (left_) {
    Size s = left_->frame().size;
    left_->setFrame(Rect(b.minX(), b.midY() - s.height / 2, s.width, s.height));
    left_->setHidden(!shown(leftMode_));
  }
  if (right_) {
    Size s = right_->frame().size;
    right_->setFrame(Rect(b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height));
    right_->setHidden(!shown(rightMode_));
  }
}

// ---------------------------------------------------------------- editing

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  Window* w = window();
  if (!w || !canBecomeFirstResponder()) return false;
  // keep holds the field alive through the delegate callbacks and actions; the ResponderChange
  // object lasts for the rest of the call.
  auto keep = shared_from_this();
  Window::ResponderChange change(*w);
  auto d = delegate_.lock();
  // A refusal by the delegate or by the base class leaves editing_ unset and sends nothing.
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!View::becomeFirstResponder()) return false;
  editing_ = true;
  // Clearing comes before layout and the did-begin callbacks, so they already see the empty text.
  if (clearsOnBegin_) text_.clear();
  layoutSubviews();
  if (d) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidBegin);
  postNote(UITextFieldTextDidBeginEditingNotification, this);
  return true;
}

void TextField::selectAll() {
  // Ignored while not editing or when the text is empty.
  if (isEditing() && !text_.empty()) allSelected_ = true;
}

bool TextField::resignFirstResponder() {
  // The selection ends even if the delegate then refuses to let the focus go.
  allSelected_ = false;
  // A field that is not first responder only drops the flag and answers true, with no callbacks.
  if (!isFirstResponder()) {
    editing_ = false;
    return true;
  }
  Window* w = window();
  auto keep = shared_from_this();
  Window::ResponderChange change(*w);
  auto d = delegate_.lock();
  if (d && !d->textFieldShouldEndEditing(*this)) return false;
  View::resignFirstResponder();
  editing_ = false;
  layoutSubviews();
  if (d) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
  postNote(UITextFieldTextDidEndEditingNotification, this);
  return true;
}

TextRange TextField::insertionRange() const {
  const size_t n = characterCount(text_);
  // All selected gives {0, n}, replacing everything; otherwise {n, 0}, an empty range at the end.
  return allSelected_ ? TextRange{0, n} : TextRange{n, 0};
}

bool TextField::replace(TextRange range, const std::string& replacement) {
  auto d = delegate_.lock();
  // A refused change leaves the text and the selection as they were and sends no events.
  if (d && !d->textField_shouldChangeCharactersInRange_replacementString(*this, range, replacement)) return false;
  // Character positions become byte offsets; an end past the text maps to its size. Replacing {1,
  // 1} in a three-character text whose second character has two bytes gives from 1 and to 3, so
  // those two bytes are swapped out.
  size_t from = byteOffset(text_, range.location), to = byteOffset(text_, range.location + range.length);
  text_.replace(from, to - from, replacement);
  allSelected_ = false;
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  postNote(UITextFieldTextDidChangeNotification, this);
  return true;
}

void TextField::pressReturn() {
  auto keep = shared_from_this();
  auto d = delegate_.lock();
  if (d && !d->textFieldShouldReturn(*this)) return;
  // Whether any action is registered for the exit event is read before sending it; only then does
  // the field resign.
  bool exits = (allControlEvents() & ControlEvent::EditingDidEndOnExit) != 0;
  sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
  if (exits) resignFirstResponder();
}

bool TextField::insertText(const std::string& text) {
  if (!isEditing()) return false;
  auto keep = shared_from_this();
  size_t start = 0;
  // Splits at each "\n": each piece goes in through replace and each newline presses Return. For
  // "ab\ncd", "ab" is inserted, Return pressed, and "cd" follows only if the field still edits;
  // empty pieces (as in "\n\n") are skipped but their Returns still happen.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string chunk = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!chunk.empty()) replace(insertionRange(), chunk);
    if (nl == std::string::npos) break;
    pressReturn();
    if (!isEditing()) break;
    start = nl + 1;
  }
  return true;
}

bool TextField::deleteBackward() {
  if (!isEditing()) return false;
  size_t n = characterCount(text_);
  // With all selected, Backspace deletes the whole text; otherwise the last character; empty text
  // is left alone, yet true is returned.
  if (allSelected_) replace(insertionRange(), "");
  else if (n > 0) replace(TextRange{n - 1, 1}, "");
  return true;
}

bool TextField::paste() {
  const std::string& text = Pasteboard::generalPasteboard().string();
  // An empty pasteboard does nothing and answers false.
  if (!isEditing() || text.empty()) return false;
  replace(insertionRange(), text);
  return true;
}

TextField::~TextField() {
  // The pending delayed call is invalidated along with the field.
  if (longPress_) foundation::RunLoop::main().invalidate(longPress_);
}

void TextField::beginTracking(Point) {
  auto& loop = foundation::RunLoop::main();
  // An earlier pending call is cancelled first, so at most one is outstanding. The closure holds
  // the field weakly and skips a gone field; it clears longPress_ before the menu shows, and shows
  // it only if the finger is still tracking.
  if (longPress_) loop.invalidate(longPress_);
  std::weak_ptr<View> weak = weak_from_this();
  longPress_ = loop.performAfter(MenuController::kLongPressSeconds, [weak] {
    auto self = std::static_pointer_cast<TextField>(weak.lock());
    if (!self) return;
    self->longPress_ = 0;
    if (self->isTracking()) MenuController::sharedMenuController().showEditMenuFor(*self);
  });
}

void TextField::touchCancelled() {
  if (longPress_) foundation::RunLoop::main().invalidate(longPress_);
  longPress_ = 0;
  Control::touchCancelled();
}

void TextField::endTracking(Point local, bool inside) {
  if (longPress_) foundation::RunLoop::main().invalidate(longPress_);
  longPress_ = 0;
  // The long press is already cancelled; a lift outside does nothing more.
  if (!inside) return;
  auto keep = shared_from_this();
  // A lift on the shown clear button while editing clears the whole text, if the delegate allows,
  // and keeps the focus; any other inside lift asks for the focus, which returns at once when the
  // field already has it.
  if (isEditing() && isClearButtonShown() && clearButtonRectForBounds(bounds()).containsPoint(local)) {
    auto d = delegate_.lock();
    if (!d || d->textFieldShouldClear(*this)) replace(TextRange{0, characterCount(text_)}, "");
    return;
  }
  becomeFirstResponder();
}

// ---------------------------------------------------------------- drawing

void TextField::drawRect(const DrawContext& c, const Rect& rect) const {
  // Border first, then the selection highlight, the text or placeholder, the caret, and the clear
  // button on top.
  switch (border_) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line: c.strokeRect(rect, Color{0, 0, 0, 255}); break;
    case TextBorderStyle::Bezel:
      c.fillRect(rect, Color{255, 255, 255, 255});
      c.strokeRect(rect, Color{120, 120, 120, 255});
      break;
    case TextBorderStyle::RoundedRect:
      c.fillRect(rect, Color{255, 255, 255, 255});
      c.strokeRect(rect, Color{170, 170, 170, 255});
      break;
  }
  if (text_.empty()) {
    // The placeholder shows only for empty text, editing or not.
    if (!placeholder_.empty()) drawPlaceholderInRect(c, placeholderRectForBounds(rect));
  } else {
    if (isAllSelected()) {
      // The selection behind the whole text, in place of the caret.
      Rect t = textRectForBounds(rect);
      // The highlight is the drawn text's width, capped by the text rect, placed by alignment:
      // from minX for left, ending at maxX for right, centred otherwise.
      float w = std::min(textWidth(displayedText(), font_), t.size.width);
      float x = alignment_ == TextAlignment::Left    ? t.minX()
                : alignment_ == TextAlignment::Right ? t.maxX() - w
                                                     : t.midX() - w / 2;
      float h = font_.lineHeight();
      c.fillRect(Rect(x, t.midY() - h / 2, w, h), Color{181, 213, 255, 255});
    }
    drawTextInRect(c, textRectForBounds(rect));
  }
  if (isEditing() && !isAllSelected()) {
    // The caret after the text.
    Rect t = textRectForBounds(rect);
    float w = std::min(textWidth(displayedText(), font_), t.size.width);
    // The caret follows the capped text width: t.minX + w for left, t.maxX for right, t.midX + w /
    // 2 for centre; it is 2 wide, 1 point past that x, one line high and vertically centred.
    float x = alignment_ == TextAlignment::Left    ? t.minX() + w
              : alignment_ == TextAlignment::Right ? t.maxX()
                                                   : t.midX() + w / 2;
    float h = font_.lineHeight();
    c.fillRect(Rect(x + 1, t.midY() - h / 2, 2, h), Color{66, 107, 242, 255});
  }
  if (isClearButtonShown()) {
    Rect r = clearButtonRectForBounds(rect);
    c.fillRect(r, Color{178, 178, 178, 255});
    drawTextLine(c, "\xC3\x97", Font::boldSystemFontOfSize(13), r, Color{255, 255, 255, 255}, TextAlignment::Center);
  }
}

std::string TextField::displayedText() const {
  if (!traits_.secureTextEntry) return text_;
  std::string bullets;
  // One bullet per character, so the drawn length matches while the characters stay hidden.
  for (size_t i = 0; i < characterCount(text_); ++i) bullets += "\xE2\x80\xA2";
  return bullets;
}

void TextField::drawTextInRect(const DrawContext& c, const Rect& rect) const {
  std::string shown = displayedText();
  // While editing, the end of a long text stays in sight.
  LineBreakMode mode = isEditing() ? LineBreakMode::HeadTruncation : LineBreakMode::TailTruncation;
  drawTextLine(c, shown, font_, rect, textColor_, alignment_, mode);
}

void TextField::drawPlaceholderInRect(const DrawContext& c, const Rect& rect) const {
  drawTextLine(c, placeholder_, font_, rect, placeholderColor_, alignment_, LineBreakMode::TailTruncation);
}

}  // namespace ui
