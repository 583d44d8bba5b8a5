/*
 * Lays out the tweet composer panel and keeps its text, character counter and Send button in step.
 * create() makes the panel and then runs build(), which adds the background slices, title,
 * counter, text view and the two buttons. Texts set through the setter are only stored, and
 * resetform() turns them into the editable message. Each edit reaches textViewDidChange and
 * refreshes the counter. isInvitation_ is shared state: it picks the title, the placeholder name
 * and the default text.
 */
#include "wrapper/lumo/social/TwitterMessageView.h"

#include <cstdio>

#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"
#include "platform/ui/image_view.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/social/SocialTexts.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

using utilities::ActionSelector;
using utilities::ActionTarget;
using utilities::ImageButton;
using utilities::selectorOf;

namespace {
// Counter colours: grey while the text fits the limit, red once it is over.
const ui::Color kCounterGrey{174, 174, 174, 255};
const ui::Color kCounterRed{255, 0, 0, 255};
const ui::Color kWhite{255, 255, 255, 255};

// The search resumes after the inserted text, so a replacement that itself contains `what` is not
// replaced again. For example, "$OPPONENT vs $OPPONENT" with "Ann" becomes "Ann vs Ann".
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}
}  // namespace

// build() runs only after make_shared because it calls shared_from_this and weak_from_this, which
// need the panel to be owned by a shared_ptr already.
std::shared_ptr<TwitterMessageView> TwitterMessageView::create(const ui::Rect& frame,
                                                               std::weak_ptr<SocialPanelDelegate> delegate,
                                                               PanelSelector cancelSelector, PanelSelector sendSelector) {
  auto panel = std::make_shared<TwitterMessageView>(frame, std::move(delegate), std::move(cancelSelector),
                                                    std::move(sendSelector));
  panel->build();
  return panel;
}

TwitterMessageView::TwitterMessageView(const ui::Rect& frame, std::weak_ptr<SocialPanelDelegate> delegate,
                                       PanelSelector cancelSelector, PanelSelector sendSelector)
    : SocialPopupPanel(frame, std::move(delegate), std::move(cancelSelector)), sendSelector_(std::move(sendSelector)) {}

void TwitterMessageView::build() {
  // The backgrounds are three slices: fixed caps and a stretched middle. With W = 320, the outer
  // middle is 288 wide and the inner middle is 264.
  const float W = frame().size.width, H = frame().size.height;
  auto picture = [this](const ui::Rect& r, const char* name) {
    addSubview(ui::ImageView::create(r, LumoImage::imageNamed(std::string(name))));
  };
  picture(ui::Rect(0, 0, 16, H), "friend_twitter_message_outter_panel_left.png");
  picture(ui::Rect(W - 16, 0, 16, H), "friend_twitter_message_outter_panel_right.png");
  picture(ui::Rect(16, 0, W - 32, H), "friend_twitter_message_outter_panel_mid.png");
  picture(ui::Rect(W - 90, 22, 78, 26), "friend_twitterLogo.png");
  picture(ui::Rect(18, 57, 10, 99), "friend_twitter_message_inner_panel_left.png");
  picture(ui::Rect(W - 28, 57, 10, 99), "friend_twitter_message_inner_panel_right.png");
  picture(ui::Rect(28, 57, W - 56, 99), "friend_twitter_message_inner_panel_mid.png");

  // The title starts with an empty frame. setIsInvitation gives it its frame, text and font.
  title_ = ui::Label::create(ui::Rect());
  title_->setTextColor(kWhite);
  title_->setBackgroundColor(ui::kClearColor);
  addSubview(title_);
  // Re-applies a flag that was set before build(), because setIsInvitation changes nothing while
  // title_ is still null.
  setIsInvitation(isInvitation_);

  length_ = ui::Label::create(ui::Rect(W - 64, 140, 42, 10));
  length_->setFont(ui::Font{"Helvetica", 10});
  length_->setTextColor(kCounterGrey);
  length_->setBackgroundColor(ui::kClearColor);
  addSubview(length_);

  msg_ = ui::TextView::create(ui::Rect(23, 63, W - 46, 82));
  // The panel is the text view's delegate, so every edit reaches textViewDidChange.
  msg_->setDelegate(std::static_pointer_cast<TwitterMessageView>(shared_from_this()));
  msg_->setTextColor(ui::Color{0, 0, 0, 255});
  msg_->setFont(ui::Font{"Helvetica", 13});
  msg_->setReturnKeyType(ui::ReturnKeyType::Go);
  msg_->setKeyboardType(ui::KeyboardType::Default);
  msg_->setAutocapitalizationType(ui::AutocapitalizationType::None);
  msg_->setAutocorrectionType(ui::AutocorrectionType::No);
  msg_->setEnablesReturnKeyAutomatically(true);
  msg_->setDataDetectorTypes(ui::DataDetector::Link);
  msg_->setBackgroundColor(ui::kClearColor);
  addSubview(msg_);

  // The buttons get the panel as a target built from a weak reference.
  ActionTarget self = weak_from_this();
  addSubview(ImageButton::create(FriendBaseTableController::text("Cancel"), std::nullopt, self, selectorOf(&TwitterMessageView::onCancel),
                                 ui::Rect(23, H - 49, 90, 28), ui::Size(4, 4), ui::Font{"HelveticaNeue-Bold", 14},
                                 0xFFFFFFFF, std::string("lumo_gray_button.png"), std::nullopt, std::nullopt, true));
  // The Send button is kept in sendButton_ so that the accessor can return it.
  sendButton_ = ImageButton::create(FriendBaseTableController::text("Send"), std::nullopt, self, selectorOf(&TwitterMessageView::onSend),
                                    ui::Rect(208, H - 49, 90, 28), ui::Size(4, 4), ui::Font{"HelveticaNeue-Bold", 14},
                                    0xFFFFCC33, std::string("lumo_gray_button.png"), std::nullopt, std::nullopt, true);
  addSubview(sendButton_);
}

// Only stores the texts. Nothing is shown until resetform() runs.
void TwitterMessageView::setPreparedMsg_myUsername_opponentUsernameOrGamename(
    const std::optional<std::string>& preparedMsg, const std::optional<std::string>& myUsername,
    const std::optional<std::string>& opponentOrGame) {
  preparedMsg_ = preparedMsg;
  myUsername_ = myUsername;
  opponentUsernameOrGamename_ = opponentOrGame;
}

// Safe to call before build(). The flag is kept and is applied to the title once the title exists.
void TwitterMessageView::setIsInvitation(bool invitation) {
  isInvitation_ = invitation;
  if (!title_) return;
  if (invitation) {
    title_->setFrame(ui::Rect(29, 31, 90, 15));
    title_->setText(FriendBaseTableController::text("Invitation"));
    title_->setFont(ui::Font{"HelveticaNeue-Bold", 18});
  } else {
    title_->setFrame(ui::Rect(29, 29, 190, 15));
    title_->setText(FriendBaseTableController::text("Tweet on your twitter page"));
    title_->setFont(ui::Font{"HelveticaNeue-Bold", 14});
  }
}

// With a prepared text, the mode picks the token to replace: "$OPPONENT" for an invitation,
// "$GAMENAME" otherwise. A name that is absent leaves its token as written. For example, "Hi
// $OPPONENT, $MYLUMONAME here" as an invitation with "Ann" and "Bo" becomes "Hi Ann, Bo here".
// Without a prepared text, the first "%s" gets the opponent or game name and the second gets the
// player's name.
void TwitterMessageView::resetform() {
  std::string message;
  if (preparedMsg_) {
    message = *preparedMsg_;
    if (opponentUsernameOrGamename_)
      replaceAll(message, isInvitation_ ? "$OPPONENT" : "$GAMENAME", *opponentUsernameOrGamename_);
    if (myUsername_) replaceAll(message, "$MYLUMONAME", *myUsername_);
  } else {
    // A name that was not given shows as nothing.
    message = fillPlaceholders(isInvitation_ ? kInvitationText : kTweetToAllText,
                               {opponentUsernameOrGamename_.value_or(""), myUsername_.value_or("")}) +
              " " + foundation::Settings::shared().string("LumoMakerSiteURL");
  }
  msg_->setText(message);
  // Updates the count but keeps the counter's current colour.
  showLength(false);
}

// The count is in UTF-16 units, padded to three digits: 7 units shows "007/140". The counter is
// grey up to 140 and red from 141.
void TwitterMessageView::showLength(bool recolour) {
  const size_t length = foundation::utf16Length(msg_->text());
  char counter[32];
  std::snprintf(counter, sizeof counter, "%03zu/140", length);
  length_->setText(counter);
  if (recolour) length_->setTextColor(length <= kMaxLength ? kCounterGrey : kCounterRed);
}

void TwitterMessageView::textViewDidChange(ui::TextView&) { showLength(true); }

void TwitterMessageView::onCancel(ui::Control&) { cancelPressed(); }

void TwitterMessageView::onSend(ui::Control&) {
  // Uses the same measure as the counter, so Send refuses exactly when the counter would be red.
  if (foundation::utf16Length(msg_->text()) > kMaxLength) return;  // the red counter says why
  perform(sendSelector_);
}

}  // namespace lumo
