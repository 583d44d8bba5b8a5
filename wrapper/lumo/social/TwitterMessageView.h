#pragma once
// The tweet composer: a pop-up panel in which the player edits a tweet before the Twitter search
// screen sends it, either to all followers ("Tweet on your twitter page") or as an invitation of
// one follower ("Invitation"). It fills its text from a prepared text (placeholders "$OPPONENT",
// "$GAMENAME", "$MYLUMONAME") or a default text ending with the maker's web site address (the
// setting "LumoMakerSiteURL"), counts the text in UTF-16 units against 140 and hands Cancel and
// Send to its delegate; it sends nothing itself. Send does nothing while the text is too long.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "wrapper/lumo/social/SocialPopupPanel.h"

namespace utilities {
class ImageButton;
}

namespace lumo {

class TwitterMessageView : public SocialPopupPanel, public ui::TextViewDelegate {
 public:
  static constexpr size_t kMaxLength = 140;

  // `initWithFrame:delegate:performCancel:performSend:`.
  static std::shared_ptr<TwitterMessageView> create(const ui::Rect& frame, std::weak_ptr<SocialPanelDelegate> delegate,
                                                    PanelSelector cancelSelector, PanelSelector sendSelector);
  TwitterMessageView(const ui::Rect& frame, std::weak_ptr<SocialPanelDelegate> delegate, PanelSelector cancelSelector,
                     PanelSelector sendSelector);

  // `setPreparedMsg:myUsername:opponentUsernameOrGamename:`: keeps copies of the three texts.
  void setPreparedMsg_myUsername_opponentUsernameOrGamename(const std::optional<std::string>& preparedMsg,
                                                           const std::optional<std::string>& myUsername,
                                                           const std::optional<std::string>& opponentOrGame);
  bool isInvitation() const { return isInvitation_; }
  void setIsInvitation(bool invitation);
  // Fills the text and the counter from the kept texts.
  void resetform() override;
  void onCancel(ui::Control& sender);
  void onSend(ui::Control& sender);
  void textViewDidChange(ui::TextView& textView) override;

  ui::TextView* msg() const { return msg_.get(); }
  ui::Label* titleLabel() const { return title_.get(); }
  ui::Label* lengthLabel() const { return length_.get(); }
  utilities::ImageButton* sendButton() const { return sendButton_.get(); }
  // The default texts' fixed parts (the address follows after a blank).
  static constexpr const char* kInvitationText = "Hi, %s! Let's enjoy Orvane games. I am '%s'. Plz be my friend on #OrvaneLumo";
  static constexpr const char* kTweetToAllText = "Let's enjoy '%s'. I am '%s' on #OrvaneLumo";

 protected:
  ui::View* firstField() const override { return msg_.get(); }

 private:
  void build();
  void showLength(bool recolour);

  bool isInvitation_ = false;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::TextView> msg_;
  std::shared_ptr<ui::Label> length_;
  std::shared_ptr<utilities::ImageButton> sendButton_;
  std::optional<std::string> preparedMsg_, myUsername_, opponentUsernameOrGamename_;
  PanelSelector sendSelector_;
};

}  // namespace lumo
