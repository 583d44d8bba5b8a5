#pragma once
// The title bar at the top of every account screen: the service logo over a red and grey rule (the
// login strip), or a title behind a short red bar (the other screens); a close button at the right
// whose receiver the screen chooses.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

class LumoUIDTitleView : public ui::View {
 public:
  // `initWithFrame:isLogoView:title:`.
  static std::shared_ptr<LumoUIDTitleView> create(const ui::Rect& frame, bool isLogoView,
                                                  const std::optional<std::string>& title);
  explicit LumoUIDTitleView(const ui::Rect& frame) : ui::View(frame) {}

  // Logo and rule shown, title and red bar hidden; or the reverse.
  void setLogoView(bool isLogoView);
  void setTitle(const std::string& title);
  void setTitleFont(const ui::Font& font);
  // The close button's touch that ends inside it goes to `selector` on `target`.
  void setCloseTarget_action(utilities::ActionTarget target, utilities::ActionSelector selector);

  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  void setTitleLabel(std::shared_ptr<ui::Label> label);
  const std::shared_ptr<utilities::ImageButton>& close() const { return close_; }
  const std::shared_ptr<utilities::ImageButton>& logo() const { return logo_; }
  const std::shared_ptr<ui::Label>& decorationH1() const { return decorationH1_; }
  const std::shared_ptr<ui::Label>& decorationH2() const { return decorationH2_; }
  const std::shared_ptr<ui::Label>& decorationV() const { return decorationV_; }

 private:
  std::shared_ptr<utilities::ImageButton> logo_;
  std::shared_ptr<ui::Label> decorationH1_, decorationH2_, decorationV_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<utilities::ImageButton> close_;
};

// A label used as a coloured bar (the account screens' rules and bars).
std::shared_ptr<ui::Label> colouredBar(const ui::Rect& frame, ui::Color colour);

// The account screens' red and the rule's grey.
inline constexpr ui::Color kAccountRed{226, 5, 11, 255};
inline constexpr ui::Color kAccountRuleGrey{217, 217, 217, 255};

}  // namespace lumo
