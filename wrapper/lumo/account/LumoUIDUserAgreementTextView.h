#pragma once
// The terms text screen: the service's terms and privacy text ("License.txt" of the service's
// resource bundle, else of the application's resources) with the service logo under it, in a
// scrolling view below a titled bar whose close button asks the parent view (the account window) to
// close it. While the screen exists the parent view takes no touches.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"
#include "wrapper/lumo/account/LumoUIDBaseView.h"

namespace lumo {

class LumoUnifiedIDView;

class LumoUIDUserAgreementTextView : public LumoUIDBaseView {
 public:
  // `initWithFrame:title:parentView:` (the window uses 0, 0, 320, 480 and the text of "Terms &
  // Conditions and Privacy Policy").
  static std::shared_ptr<LumoUIDUserAgreementTextView> create(const ui::Rect& frame, const std::string& title,
                                                              const std::shared_ptr<LumoUnifiedIDView>& parentView);
  explicit LumoUIDUserAgreementTextView(const ui::Rect& frame) : LumoUIDBaseView(frame) {}
  // Gives the parent view its touches back.
  ~LumoUIDUserAgreementTextView() override;

  // The terms text: the service bundle's "License.txt", else the application's; none when neither
  // can be read.
  static std::optional<std::string> licenseText();

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scroll_; }
  const std::shared_ptr<ui::TextView>& textView() const { return text_; }
  // The container of the logo, under the text.
  const std::shared_ptr<ui::View>& logoContainer() const { return logoContainer_; }

 private:
  std::weak_ptr<ui::View> parentView_;
  std::shared_ptr<ui::ScrollView> scroll_;
  std::shared_ptr<ui::TextView> text_;
  std::shared_ptr<ui::View> logoContainer_;
};

}  // namespace lumo
