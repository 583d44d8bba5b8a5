#pragma once
// Reusable controls of the notice banners and the service's screens: a button skinned with
// stretchable images, a flat-coloured button, a bordered rounded button with a picture and a
// caption, a segmented control with its own tints, and a slide animation for any view.
//
// Colours come in as packed colour words (red bits 0-7, green 8-15, blue 16-23, alpha 24-31).
//
// A button's action: when its URL is set and not empty, the URL is opened; otherwise, when it has
// a live target and a selector, the selector is sent to the target with the button; otherwise
// nothing. Targets are not held: once a target is gone, nothing is sent to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"

namespace utilities {

// The colour of a packed colour word (0xFF000000 opaque black, 0xFFFFFFFF opaque white, 0 clear).
ui::Color colorWithPackedWord(uint32_t word);

// The receiver of an action; held weakly.
using ActionTarget = std::weak_ptr<void>;
// An operation sent to a target (the pointer held by the ActionTarget) with the sending control.
using ActionSelector = std::function<void(void* target, ui::Control& sender)>;

// The selector that calls `method` on a target of type T (the target must have been given as a
// shared_ptr<T>).
template <class T>
ActionSelector selectorOf(void (T::*method)(ui::Control& sender)) {
  return [method](void* target, ui::Control& sender) { (static_cast<T*>(target)->*method)(sender); };
}

// Picture lookup of the widgets: the service's image lookup, then the application bundle's resource
// of that name; with `asFilePath` finally the name as the path of an existing file. Null when none.
std::shared_ptr<ui::Image> widgetImageNamed(const std::string& name, bool asFilePath);

// ---------------------------------------------------------------- ImageButton

class ImageButton : public ui::Button {
 public:
  // `initWithTitle:url:target:selector:frame:stretchableSize:font:color:imageNormal:imagePressed:
  // imageDisabled:enabled:`. A zero width or height of the frame takes the normal image's.
  // A cap size of (-1, -1) leaves the images unstretched.
  static std::shared_ptr<ImageButton> create(const std::string& title, const std::optional<std::string>& url,
                                             ActionTarget target, ActionSelector selector, const ui::Rect& frame,
                                             ui::Size stretchableSize, const std::optional<ui::Font>& font,
                                             uint32_t color, const std::optional<std::string>& imageNormal,
                                             const std::optional<std::string>& imagePressed,
                                             const std::optional<std::string>& imageDisabled, bool enabled);
  explicit ImageButton(const ui::Rect& frame);

  // Title colour of the normal state.
  void setTextColor(uint32_t color);
  // Background pictures of the normal, highlighted and disabled states (a name or a file path;
  // nothing changes when the picture is not found).
  void setNormalImage_stretchableSize(const std::optional<std::string>& name, ui::Size stretchableSize);
  void setPressedImage_stretchableSize(const std::optional<std::string>& name, ui::Size stretchableSize);
  void setDisabledImage_stretchableSize(const std::optional<std::string>& name, ui::Size stretchableSize);
  const std::optional<std::string>& url() const { return url_; }
  void setUrl(const std::optional<std::string>& url) { url_ = url; }

 private:
  void setImage_state_stretchableSize(const std::optional<std::string>& name, ui::ControlState state,
                                      ui::Size stretchableSize);
  void onReleased(ui::Control& sender);

  ActionTarget target_;
  ActionSelector selector_;
  std::optional<std::string> url_;
};

// ---------------------------------------------------------------- FlatButton

class FlatButton : public ui::Button {
 public:
  // `initWithFrame:url:target:selector:normalBackgroundColor:selectedBackgroundColor:`.
  static std::shared_ptr<FlatButton> create(const ui::Rect& frame, const std::optional<std::string>& url,
                                            ActionTarget target, ActionSelector selector,
                                            uint32_t normalBackgroundColor, uint32_t selectedBackgroundColor);
  // `initWithFrame:url:target:selector:font:title:titleColor:normalBackgroundColor:
  // selectedBackgroundColor:`: the same with a centred title.
  static std::shared_ptr<FlatButton> create(const ui::Rect& frame, const std::optional<std::string>& url,
                                            ActionTarget target, ActionSelector selector,
                                            const std::optional<ui::Font>& font, const std::string& title,
                                            uint32_t titleColor, uint32_t normalBackgroundColor,
                                            uint32_t selectedBackgroundColor);
  explicit FlatButton(const ui::Rect& frame);

  ui::Color normalBackgroundColor() const { return normalBackgroundColor_; }
  void setNormalBackgroundColor(ui::Color c);
  ui::Color selectedBackgroundColor() const { return selectedBackgroundColor_; }
  void setSelectedBackgroundColor(ui::Color c);
  const std::optional<std::string>& url() const { return url_; }
  void setUrl(const std::optional<std::string>& url) { url_ = url; }

 protected:
  // The first initialiser's steps (the handlers below are registered for the touch events).
  void initFlat(const std::optional<std::string>& url, ActionTarget target, ActionSelector selector,
                uint32_t normalBackgroundColor, uint32_t selectedBackgroundColor);
  // Touch-down, touch-up-inside and touch-up-outside.
  virtual void onPressed(ui::Control& sender);
  virtual void onReleased(ui::Control& sender);
  virtual void onReleasedOutside(ui::Control& sender);
  void performAction();

 private:
  std::optional<std::string> url_;
  ActionTarget touchTarget_;
  ActionSelector touchSelector_;
  ui::Color normalBackgroundColor_ = ui::kClearColor;
  ui::Color selectedBackgroundColor_ = ui::kClearColor;
};

// ---------------------------------------------------------------- RoundedRectImageTextButton

class RoundedRectImageTextButton : public FlatButton {
 public:
  // `initWithFrame:url:target:selector:radius:image:imageFrame:font:caption:captionFrame:
  // captionColor:borderColor:normalBackgroundColor:selectedBackgroundColor:`. The picture and the
  // caption are centred in the button, then moved to the x and y of their frames that are not -1;
  // the image frame's size is not used. No label is made for a missing or empty caption.
  static std::shared_ptr<RoundedRectImageTextButton> create(
      const ui::Rect& frame, const std::optional<std::string>& url, ActionTarget target, ActionSelector selector,
      float radius, const std::optional<std::string>& image, const ui::Rect& imageFrame,
      const std::optional<ui::Font>& font, const std::optional<std::string>& caption, const ui::Rect& captionFrame,
      uint32_t captionColor, uint32_t borderColor, uint32_t normalBackgroundColor,
      uint32_t selectedBackgroundColor);
  explicit RoundedRectImageTextButton(const ui::Rect& frame);
  ~RoundedRectImageTextButton() override;

  // The caption keeps its top-left corner and takes the text's size (set the frame afterwards to
  // place it again). Nothing without a label.
  void setCaption(const std::string& caption);
  std::optional<std::string> getCaption() const;
  std::shared_ptr<ui::Image> getImage() const;
  void setImage(std::shared_ptr<ui::Image> image);
  ui::Rect getImageFrame() const;
  void setImageFrame(const ui::Rect& frame);
  ui::Rect getCaptionFrame() const;
  void setCaptionFrame(const ui::Rect& frame);
  std::optional<ui::Color> getCaptionColor() const;
  void setCaptionColor(ui::Color color);
  // Drawing reduces a radius larger than half the width, then half the height, and keeps it.
  float radius() const { return radius_; }
  void setRadius(float r) { radius_ = r; }
  ui::Color borderColor() const { return borderColor_; }
  void setBorderColor(ui::Color c) { borderColor_ = c; }
  // The picture and label views (null when none was made).
  const std::shared_ptr<ui::ImageView>& imageView() const { return image_; }
  const std::shared_ptr<ui::Label>& captionLabel() const { return caption_; }

  void drawRect(const ui::DrawContext& context, const ui::Rect& rect) const override;

 protected:
  void onPressed(ui::Control& sender) override;
  void onReleased(ui::Control& sender) override;
  void onReleasedOutside(ui::Control& sender) override;

 private:
  void calculateCaptionRect_font(const std::string& text, const ui::Font& font);
  void centreInButton(ui::View& view) const;

  mutable float radius_ = 0;
  std::shared_ptr<ui::ImageView> image_;
  std::shared_ptr<ui::Label> caption_;
  ui::Color borderColor_ = ui::kClearColor;
};

// Draws the rounded shape of the rounded button and field: the bounds filled and stroked one point
// wide, the radius first reduced to half the width and then to half the height (and stored back).
void drawRoundedShape(const ui::DrawContext& context, const ui::Rect& bounds, float& radius, ui::Color border,
                      ui::Color fill);

// ---------------------------------------------------------------- CustomSegmentedControl

class CustomSegmentedControl : public ui::SegmentedControl {
 public:
  // `initWithFrame:target:selector:font:fontColor:normalBackgroundColor:selectedBackgroundColor:
  // items:`. Every segment starts in the normal tint; the bar style before system 5.0, bezeled from
  // it. The segments show their titles in the font (in the font colour only after changeFont()),
  // and the selected segment in the selected tint (on every system).
  static std::shared_ptr<CustomSegmentedControl> create(const ui::Rect& frame, ActionTarget target,
                                                        ActionSelector selector, const ui::Font& font,
                                                        uint32_t fontColor, uint32_t normalBackgroundColor,
                                                        uint32_t selectedBackgroundColor,
                                                        const std::vector<std::string>& items);
  explicit CustomSegmentedControl(const std::vector<std::string>& items);

  const ActionTarget& target() const { return target_; }
  void setTarget(ActionTarget t) { target_ = std::move(t); }
  const ActionSelector& selector() const { return selector_; }
  void setSelector(ActionSelector s) { selector_ = std::move(s); }
  const ui::Font& font() const { return font_; }
  ui::Color fontColor() const { return fontColor_; }
  ui::Color normalBackgroundColor() const { return normalBackgroundColor_; }
  ui::Color selectedBackgroundColor() const { return selectedBackgroundColor_; }

  // Every segment in the normal tint, then the selected one (if any) in the selected tint.
  void changeBackgroundColor();
  // The kept font and colour on every segment title.
  void changeFont();

 private:
  void onItemSelected(ui::Control& sender);

  ActionTarget target_;
  ActionSelector selector_;
  ui::Font font_;
  ui::Color fontColor_ = ui::kClearColor;
  ui::Color normalBackgroundColor_ = ui::kClearColor;
  ui::Color selectedBackgroundColor_ = ui::kClearColor;
};

// -1, 0 or 1 as dotted version texts compare numerically, part by part ("4.3" < "5.0" < "10").
int compareSystemVersions(const std::string& a, const std::string& b);

// ---------------------------------------------------------------- slide animation

// Operations sent to an animation's delegate as it starts and stops.
using AnimationStartSelector = std::function<void(void* target, const std::string& animationID)>;
using AnimationStopSelector = std::function<void(void* target, const std::string& animationID, bool finished)>;

// `slideStart:end:duration:target:startSelector:endSelector:`: puts the view at `start`, then
// animates it to `end` over `duration` seconds (the default curve). The selectors given are sent
// to the delegate while it lives.
void slideStart_end_duration_target_startSelector_endSelector(ui::View& view, const ui::Rect& start,
                                                              const ui::Rect& end, double duration,
                                                              ActionTarget delegate,
                                                              AnimationStartSelector startSelector,
                                                              AnimationStopSelector endSelector);

}  // namespace utilities
