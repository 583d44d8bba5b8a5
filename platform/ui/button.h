#pragma once
// A push button: a title and an image for each state, a background image for each state, and the
// touch-up-inside action. Highlighted while a finger that went down on it is over it.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace ui {

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
 public:
  static std::shared_ptr<Button> buttonWithType(ButtonType type);
  // A custom button with a dark title that darkens while pressed.
  static std::shared_ptr<Button> create(const Rect& frame, const std::string& title);
  explicit Button(const Rect& frame = Rect(), ButtonType type = ButtonType::Custom);

  ButtonType buttonType() const { return type_; }

  // Per-state values: the value of the control's exact state, else of its highlighted, disabled
  // or selected part, else of the normal state.
  void setTitle_forState(const std::string& title, ControlState state);
  std::string titleForState(ControlState state) const;
  void setTitleColor_forState(Color color, ControlState state);
  Color titleColorForState(ControlState state) const;
  void setImage_forState(std::shared_ptr<Image> image, ControlState state);
  std::shared_ptr<Image> imageForState(ControlState state) const;
  void setBackgroundImage_forState(std::shared_ptr<Image> image, ControlState state);
  std::shared_ptr<Image> backgroundImageForState(ControlState state) const;
  std::string currentTitle() const { return titleForState(state()); }
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The normal state's title.
  std::string title() const { return titleForState(ControlStates::Normal); }
  void setTitle(const std::string& title) { setTitle_forState(title, ControlStates::Normal); }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  // A fill over the button while it is highlighted (transparent: none).
  void setHighlightedBackgroundColor(Color c) { highlightedBackground_ = c; }
  bool showsTouchWhenHighlighted() const { return showsTouch_; }
  void setShowsTouchWhenHighlighted(bool s) { showsTouch_ = s; }
  bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
  void setAdjustsImageWhenHighlighted(bool a) { adjustsImage_ = a; }
  bool adjustsImageWhenDisabled() const { return adjustsImageDisabled_; }
  void setAdjustsImageWhenDisabled(bool a) { adjustsImageDisabled_ = a; }
  // Runs on touch-up-inside (one action; replaced by the next call).
  void setAction(std::function<void()> action);

  void setEnabled(bool e) override;
  void setHighlighted(bool h) override;
  void setSelected(bool s) override;
  Size sizeThatFits(Size size) const override;
  std::string visibleText() const override { return currentTitle(); }
  void layoutSubviews() override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 private:
  template <class T>
  static T lookup(const std::map<ControlState, T>& values, ControlState state, T fallback);
  void refresh();

  ButtonType type_;
  std::map<ControlState, std::string> titles_;
  std::map<ControlState, Color> titleColors_;
  std::map<ControlState, std::shared_ptr<Image>> images_, backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  Color highlightedBackground_ = kClearColor;
  bool showsTouch_ = false, adjustsImage_ = true, adjustsImageDisabled_ = true;
  std::function<void()> action_;
  bool actionRegistered_ = false;
};

}  // namespace ui
