/*
 * Implements the multi-line text view on top of the scroll view: the text is wrapped into lines,
 * the content size follows the wrapped height, and typed or pasted text is always appended.
 * updateContent is the shared step that re-measures and adjusts the scroll offset; it runs after
 * text, font, layout, focus and text changes. Focus changes follow the same pattern as the text
 * field's, asking the weakly held delegate, and every accepted change goes through replace, which
 * tells the delegate and posts UITextViewTextDidChangeNotification. A tap, told apart from a drag
 * by the distance between touch down and up, gives an editable view the focus.
 */
#include "platform/ui/text_view.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/notifications.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/window.h"

namespace ui {

std::shared_ptr<TextView> TextView::create(const Rect& frame) { return std::make_shared<TextView>(frame); }

TextView::TextView(const Rect& frame) : ScrollView(frame) {
  setBackgroundColor(Color{255, 255, 255, 255});
  // Measures once at construction so the content size fits the empty text.
  updateContent();
}

void TextView::setText(const std::string& text) {
  text_ = text;
  updateContent();
}

void TextView::setFont(const Font& f) {
  font_ = f;
  updateContent();
}

void TextView::setEditable(bool e) {
  if (e == editable_) return;
  // Turning editing off asks to drop the focus first; editable_ turns false even if that is
  // refused.
  if (!e) resignFirstResponder();
  editable_ = e;
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
  delegate_ = d;
  // The text delegate also becomes the scroll view's delegate, converted through a temporary
  // strong pointer; an already gone delegate gives an empty one.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

// The content is as high as the wrapped text; while editing, the end (the caret) stays in sight.
void TextView::updateContent() {
  // Wrap width is the bounds width less the inset on both sides, never below 0; content height is
  // at least the view's height. When not editing, the offset is pulled back only if it lies past
  // the new end, e.g. after text was deleted, and never below 0.
  const Size size = bounds().size;
  TextLayout layout = layoutText(text_, font_, std::max(0.0f, size.width - 2 * kInset), 0);
  float height = std::max(size.height, layout.height + 2 * kInset);
  setContentSize(Size(size.width, height));
  if (isEditing() && height > size.height) setContentOffset(Point(0, height - size.height));
  else if (contentOffset().y > height - size.height) setContentOffset(Point(0, std::max(0.0f, height - size.height)));
}

void TextView::layoutSubviews() {
  // The scroll view lays out first, then the content is re-measured for the new bounds.
  ScrollView::layoutSubviews();
  updateContent();
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  Window* w = window();
  if (!w || !canBecomeFirstResponder()) return false;
  auto keep = shared_from_this();
  Window::ResponderChange change(*w);
  auto d = delegate_.lock();
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!View::becomeFirstResponder()) return false;
  editing_ = true;
  // Runs after editing_ is set, so the view scrolls to the end as editing starts.
  updateContent();
  if (d) d->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) {
    editing_ = false;
    return true;
  }
  Window* w = window();
  auto keep = shared_from_this();
  Window::ResponderChange change(*w);
  auto d = delegate_.lock();
  if (d && !d->textViewShouldEndEditing(*this)) return false;
  View::resignFirstResponder();
  editing_ = false;
  if (d) d->textViewDidEndEditing(*this);
  return true;
}

bool TextView::replace(TextRange range, const std::string& replacement) {
  // keep holds the view through the callbacks. The character range becomes byte offsets, and the
  // content is re-measured before the delegate and observers hear of the change.
  auto keep = shared_from_this();
  auto d = delegate_.lock();
  if (d && !d->textView_shouldChangeTextInRange_replacementText(*this, range, replacement)) return false;
  size_t from = byteOffset(text_, range.location), to = byteOffset(text_, range.location + range.length);
  text_.replace(from, to - from, replacement);
  updateContent();
  if (d) d->textViewDidChange(*this);
  foundation::NotificationCenter::defaultCenter().post(UITextViewTextDidChangeNotification, this);
  return true;
}

bool TextView::insertText(const std::string& text) {
  if (!isEditing() || text.empty()) return false;
  // Appends through an empty range at the end; empty text answers false.
  return replace(TextRange{characterCount(text_), 0}, text);
}

bool TextView::deleteBackward() {
  if (!isEditing()) return false;
  size_t n = characterCount(text_);
  // Removes only the last character; empty text is left alone, yet true is returned.
  if (n > 0) replace(TextRange{n - 1, 1}, "");
  return true;
}

bool TextView::paste() {
  const std::string& text = Pasteboard::generalPasteboard().string();
  if (!isEditing() || text.empty()) return false;
  return replace(TextRange{characterCount(text_), 0}, text);
}

void TextView::touchBegan(Point local) {
  // The start point is kept for the tap test in touchEnded.
  touchStart_ = local;
  ScrollView::touchBegan(local);
}

void TextView::touchEnded(Point local) {
  // The tap test needs less than 10 points between down and up and a lift inside the view: down at
  // (5,5) and up at (11,13) is exactly 10 apart and does not count.
  ScrollView::touchEnded(local);
  // A tap (not the end of a drag, which the scroll view took over) gives the view the focus.
  if (editable_ && std::hypot(local.x - touchStart_.x, local.y - touchStart_.y) < 10 && pointInside(local))
    becomeFirstResponder();
}

void TextView::drawRect(const DrawContext& c, const Rect& rect) const {
  const Rect b = bounds();
  // Lines are wrapped again at draw time with the same width as in updateContent; only lines
  // overlapping the visible bounds are drawn, each one line high, from kInset down.
  TextLayout layout = layoutText(text_, font_, std::max(0.0f, b.size.width - 2 * kInset), 0);
  float y = kInset;  // content coordinates: the bounds' origin is the scroll offset
  for (const std::string& line : layout.lines) {
    if (y + layout.lineHeight >= b.minY() && y <= b.maxY())
      drawTextLine(c, line, font_, Rect(kInset, y, b.size.width - 2 * kInset, layout.lineHeight), textColor_,
                   alignment_, LineBreakMode::Clip);
    y += layout.lineHeight;
  }
  if (isEditing()) {
    // The caret after the last character.
    float h = font_.lineHeight();
    // The caret goes after the last wrapped line; a trailing newline moves it to the start of the
    // next line. Its x is capped at the usable width.
    std::string last = layout.lines.empty() ? "" : layout.lines.back();
    float lastY = layout.lines.empty() ? kInset : kInset + (layout.lines.size() - 1) * layout.lineHeight;
    if (!text_.empty() && text_.back() == '\n') {
      last.clear();
      lastY += layout.lineHeight;
    }
    float x = kInset + std::min(textWidth(last, font_), b.size.width - 2 * kInset);
    c.fillRect(Rect(x + 1, lastY, 2, h), Color{66, 107, 242, 255});
  }
  // The scroll view's own drawing comes last, over the text.
  ScrollView::drawRect(c, rect);
}

}  // namespace ui
