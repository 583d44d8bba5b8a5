#pragma once
// Two small views of the change screens and My page:
// LumoEditableTextView, a multi-line text area over an optional background picture with a counter
// of length and maximum in its lower right corner (the view cuts nothing itself: its owner does,
// and calls reloadLength after each edit);
// LumoCommentTextView, the player's status comment in a speech bubble, with a prompt when the
// comment is empty; a comment that wraps moves to a smaller font and the bubble narrows to it.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

namespace lumo {

class LumoEditableTextView : public ui::View {
 public:
  // `lengthBias` is the counter's offset from the view's lower right corner.
  static std::shared_ptr<LumoEditableTextView> create(const ui::Rect& frame, const ui::Rect& textViewFrame,
                                                      const ui::Font& font, ui::Color textColor, bool scrollEnabled,
                                                      const ui::Font& lengthFont, ui::Color lengthColor,
                                                      ui::Size lengthBias, std::shared_ptr<ui::Image> bgImage,
                                                      int maxLength);
  // The text area fills the view: system font 12 in white, no scrolling, the counter in
  // "Helvetica" 9.6 grey 116/255 at (30, 35) from the corner, no picture, at most 50.
  static std::shared_ptr<LumoEditableTextView> create(const ui::Rect& frame);
  explicit LumoEditableTextView(const ui::Rect& frame) : ui::View(frame) {}

  // Sets the text; the counter keeps its old value until reloadLength().
  void setText(const std::string& text) { textView_->setText(text); }
  const std::string& text() const { return textView_->text(); }
  // The counter shows the text's length in UTF-16 units against the maximum.
  void reloadLength();
  void setDelegate(std::weak_ptr<ui::TextViewDelegate> delegate) { textView_->setDelegate(std::move(delegate)); }
  void showKeyboard();
  void removeKeyboard();
  ui::Rect viewFrame() const { return frame(); }
  int maxLength() const { return maxLength_; }

  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::Label>& lengthLabel() const { return length_; }

 private:
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Label> length_;
  int maxLength_ = 50;
};

class LumoCommentTextView : public ui::View {
 public:
  static std::shared_ptr<LumoCommentTextView> create(const ui::Rect& frame);
  explicit LumoCommentTextView(const ui::Rect& frame) : ui::View(frame) {}

  // An empty comment shows the looked-up prompt "What's on your mind?" in a lighter grey; a
  // missing one (no comment at all, unlike the empty text) shows an empty label in the darker grey
  // of a real comment.
  void setText(const std::optional<std::string>& comment);
  // What the label shows: the prompt when the comment was empty.
  const std::string& text() const { return comment_->text(); }

  const std::shared_ptr<ui::ImageView>& bubble() const { return bubble_; }
  const std::shared_ptr<ui::Label>& commentLabel() const { return comment_; }

 private:
  std::shared_ptr<ui::ImageView> bubble_;
  std::shared_ptr<ui::Label> comment_;
};

}  // namespace lumo
