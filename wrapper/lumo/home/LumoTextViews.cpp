/*
 * Builds the two Home text views from platform subviews and keeps their labels in step with the
 * text. LumoEditableTextView::create stacks a full-size background picture, then the editable
 * area, then the counter, so the counter draws on top; the one-argument create only supplies
 * defaults. reloadLength recomputes the counter from the current text on each call.
 * LumoCommentTextView::setText lays out the label and the bubble from the view's bounds at the
 * moment it is called, so a later resize keeps the old layout until setText runs again.
 */
#include "wrapper/lumo/home/LumoTextViews.h"

#include "platform/foundation/text.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/lumo/home/LumoTextCounter.h"

namespace lumo {
namespace {

// Builds an opaque grey with equal red, green and blue. The level is cast to 8 bits, so only
// values from 0 to 255 keep their meaning.
constexpr ui::Color grey(int level) {
  return ui::Color{static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(level), 255};
}

}  // namespace

std::shared_ptr<LumoEditableTextView> LumoEditableTextView::create(
    const ui::Rect& frame, const ui::Rect& textViewFrame, const ui::Font& font, ui::Color textColor,
    bool scrollEnabled, const ui::Font& lengthFont, ui::Color lengthColor, ui::Size lengthBias,
    std::shared_ptr<ui::Image> bgImage, int maxLength) {
  auto view = std::make_shared<LumoEditableTextView>(frame);
  view->setBackgroundColor(ui::kClearColor);

  // The picture covers the whole view from its own origin; the default create passes no picture
  // here.
  view->backgroundImageView_ = ui::ImageView::create(ui::Rect(0, 0, frame.size.width, frame.size.height), std::move(bgImage));
  view->addSubview(view->backgroundImageView_);

  view->textView_ = ui::TextView::create(textViewFrame);
  view->textView_->setEditable(true);
  view->textView_->setFont(font);
  view->textView_->setTextColor(textColor);
  view->textView_->setScrollEnabled(scrollEnabled);
  view->textView_->setBackgroundColor(ui::kClearColor);
  view->addSubview(view->textView_);

  view->maxLength_ = maxLength;

  // The counter is sized for its widest sample, so the real count never needs a wider label.
  std::string sample = (maxLength > 99 ? "000/" : "00/") + std::to_string(maxLength);
  ui::Size size = ui::sizeWithFont(sample, lengthFont);
  // The counter's origin is `lengthBias` back from the lower right corner: with the defaults on a
  // 200 x 100 view, it sits at (170, 65). It shows the sample text until the first reloadLength.
  view->length_ = ui::Label::create(ui::Rect(frame.size.width - lengthBias.width, frame.size.height - lengthBias.height,
                                             size.width, size.height),
                                    sample);
  view->length_->setFont(lengthFont);
  view->length_->setTextColor(lengthColor);
  view->length_->setBackgroundColor(ui::kClearColor);
  view->addSubview(view->length_);
  return view;
}

std::shared_ptr<LumoEditableTextView> LumoEditableTextView::create(const ui::Rect& frame) {
  return create(frame, ui::Rect(0, 0, frame.size.width, frame.size.height), ui::Font::systemFontOfSize(12),
                ui::Color{255, 255, 255, 255}, false, ui::Font::fontWithName_size("Helvetica", 9.6f), grey(116),
                ui::Size(30, 35), nullptr, 50);
}

void LumoEditableTextView::reloadLength() {
  // Counting is in UTF-16 units, so a character outside the basic plane counts as 2 toward the
  // maximum.
  int length = static_cast<int>(foundation::utf16Length(textView_->text()));
  length_->setText(lengthCounterText(length, maxLength_));
}

void LumoEditableTextView::showKeyboard() {
  // The first-responder check makes repeated calls do nothing once the keyboard is up.
  if (!textView_->isFirstResponder()) textView_->becomeFirstResponder();
}

void LumoEditableTextView::removeKeyboard() {
  if (textView_->isFirstResponder()) textView_->resignFirstResponder();
}

std::shared_ptr<LumoCommentTextView> LumoCommentTextView::create(const ui::Rect& frame) {
  auto view = std::make_shared<LumoCommentTextView>(frame);
  view->bubble_ = ui::ImageView::create(frame, LumoImage::imageNamed(std::string("home_comment_bubble.png")));
  view->addSubview(view->bubble_);
  // The label starts with an empty frame and gets its real one only from setText.
  view->comment_ = ui::Label::create(ui::Rect(), "");
  view->comment_->setTextAlignment(ui::TextAlignment::Left);
  view->comment_->setBackgroundColor(ui::kClearColor);
  view->comment_->setNumberOfLines(2);
  view->comment_->setUserInteractionEnabled(false);
  view->addSubview(view->comment_);
  view->setBackgroundColor(ui::kClearColor);
  return view;
}

void LumoCommentTextView::setText(const std::optional<std::string>& comment) {
  std::string shown;
  if (comment && comment->empty()) {
    shown = homeText("What's on your mind?");
    comment_->setTextColor(grey(164));
  } else {
    if (comment) shown = *comment;
    comment_->setTextColor(grey(88));
  }
  comment_->setText(shown);

  const ui::Rect b = bounds();
  // The text keeps 60 points of width and 34 of height free for the bubble's edges: on a 280 x 70
  // view, the label is 220 x 36 at (18, 18).
  const float width = b.size.width - 60;
  const float height = b.size.height - 34;
  const ui::Font large = ui::Font::systemFontOfSize(12);
  // The text is measured at the label's width with unlimited height. Under 20 points means one
  // line of the 12-point font, so the bubble keeps the full bounds.
  if (ui::sizeWithFont(shown, large, ui::Size(width, 0)).height < 20) {
    comment_->setFont(large);
    comment_->setFrame(ui::Rect(18, 18, width, height));
    bubble_->setFrame(b);
    return;
  }
  // Two lines: the smaller font, one point higher, and a bubble no wider than the text needs.
  const ui::Font small = ui::Font::systemFontOfSize(9.4f);
  ui::Size measured = ui::sizeWithFont(shown, small, ui::Size(width, 0));
  comment_->setFont(small);
  comment_->setFrame(ui::Rect(18, 17, width, height));
  // Once the small-font text measures 17 or more high, the bubble narrows by the column's unused
  // width plus 2. For a 280-wide view whose text measures 180 in a 220 column, the bubble is 280 +
  // 180 - 220 - 2 = 238 wide.
  float bubbleWidth = measured.height >= 17 ? b.size.width + measured.width - width - 2 : b.size.width;
  bubble_->setFrame(ui::Rect(b.origin.x, b.origin.y, bubbleWidth, b.size.height));
}

}  // namespace lumo
