/*
 * Runs the email invitation screen: goSearch checks the typed address and asks the server whether
 * a registered user has it. If none does, goInvite sends the invitation straight away. If one
 * does, that user is kept in user_, their relationship is shown as the error text, and a single
 * row opens their profile. The email field and INVITE button are made once per view load and
 * placed into the field section's header every time that header is built. searchedEmail_ holds the
 * address across the requests after the field has been cleared.
 */
#include "wrapper/lumo/friends/InviteTableController.h"

#include "platform/ui/table_view.h"
#include "wrapper/lumo/core/LumoTextFormat.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

using utilities::ImageButton;
using utilities::RoundedRectTextField;

namespace {
const ui::Color kTableGrey{31, 31, 31, 255};
const ui::Color kRed{255, 0, 0, 255};
const ui::Color kWhite{255, 255, 255, 255};
constexpr int kFieldSection = 1;
}  // namespace

std::shared_ptr<InviteTableController> InviteTableController::create(std::shared_ptr<FriendScreenService> service,
                                                                     std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<InviteTableController>(std::move(service), std::move(root));
}

std::shared_ptr<InviteTableController> InviteTableController::initWithEmail(const std::optional<std::string>& email,
                                                                            std::shared_ptr<FriendScreenService> service,
                                                                            std::weak_ptr<ui::ViewController> root) {
  auto screen = create(std::move(service), std::move(root));
  // A missing email is stored as an empty string; the header puts it into the field once.
  screen->receivedEmail_ = email.value_or("");
  return screen;
}

InviteTableController::InviteTableController(std::shared_ptr<FriendScreenService> service,
                                             std::weak_ptr<ui::ViewController> root)
    : UserFinderTableController(std::move(service), std::move(root), kSourceTag, "friend_inviteIcon.png") {}

InviteTableController::~InviteTableController() {
  // The field and button are torn down here too, so neither outlives the screen.
  uninitUI_InviteTableController();
}

// ---------------------------------------------------------------- view life

void InviteTableController::initUI_InviteTableController() {
  initFinderUI(text("Email Invitation"));
  auto self = std::static_pointer_cast<InviteTableController>(shared_from_this());
  // The action captures nothing; it casts the target back to this screen and runs the search.
  utilities::ActionSelector search = [](void* target, ui::Control&) {
    static_cast<InviteTableController*>(target)->goSearch();
  };
  inviteBtn_ = ImageButton::create(text("INVITE"), std::nullopt, utilities::ActionTarget(self), search,
                                   ui::Rect(257, 7, 57, 28), ui::Size(4, 4), ui::Font{"HelveticaNeue-Bold", 8.91f},
                                   0xFFFFFFFF, std::string("lumo_gray_button.png"), std::nullopt, std::nullopt, true);
  emailField_ = RoundedRectTextField::create(ui::Rect(6, 8, 246, 27), self, 4, 0xFFABABAB, 0xFFABABAB, 0xFFFFFFFF,
                                             0xFFFFFFFF, 0xFFFFFFFF);
  emailField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  emailField_->setFont(ui::Font{"Helvetica", 14});
  emailField_->setReturnKeyType(ui::ReturnKeyType::Go);
  emailField_->setKeyboardType(ui::KeyboardType::EmailAddress);
  emailField_->setAutocapitalizationType(ui::AutocapitalizationType::None);
  emailField_->setAutocorrectionType(ui::AutocorrectionType::No);
  // The return key stays off while the field is empty, and roundedRectTextFieldShouldReturn checks
  // for that case again.
  emailField_->setEnablesReturnKeyAutomatically(true);
  emailField_->setPlaceholder(text("Enter an email address"));
}

void InviteTableController::uninitUI_InviteTableController() {
  uninitFinderUI();
  if (inviteBtn_) inviteBtn_->removeFromSuperview();
  inviteBtn_.reset();
  if (emailField_) {
    // The field gives up the keyboard before it leaves the view.
    if (emailField_->isFirstResponder()) emailField_->resignFirstResponder();
    emailField_->removeFromSuperview();
  }
  emailField_.reset();
}

void InviteTableController::viewDidLoad() {
  UserFinderTableController::viewDidLoad();
  initUI_InviteTableController();
  // The screen starts idle, so the first search is accepted.
  setWorking(false);
}

void InviteTableController::viewDidUnload() {
  UserFinderTableController::viewDidUnload();
  uninitUI_InviteTableController();
}

// ---------------------------------------------------------------- lookup and invitation

void InviteTableController::goSearch() {
  // A search is ignored while another request is running, or before the field exists.
  if (isWorking() || !emailField_) return;
  if (emailField_->isFirstResponder()) emailField_->resignFirstResponder();
  // The address is kept because the field is cleared below, and later messages and the invitation
  // need it.
  searchedEmail_ = emailField_->text();
  setErrorText("");
  setErrorColor(kRed);
  auto problem = findTextProblem(searchedEmail_, true);
  // Any earlier match is dropped, so the reload removes its row.
  user_.reset();
  // On a bad address, the message is shown, the typed text stays in the field, and the keyboard
  // comes back for a correction.
  if (problem) {
    setErrorText(*problem);
    emailField_->setPlaceholder(text("Enter an email address"));
    reloadTable();
    emailField_->becomeFirstResponder();
    return;
  }
  // While the field is empty, the placeholder shows which address is being looked up.
  emailField_->setPlaceholder(fillName(text("Search by '%@'"), searchedEmail_));
  emailField_->setText("");
  reloadTable();
  setWorking(true);
  showProgress();
  auto handler = handlerFor(&InviteTableController::ReceiveResultOfSearch_Friendsearch);
  if (!lumoMain() || lumoMain()->requestFriendSearch(handler, std::string(kSourceTag), searchedEmail_) != 0)
    handler(nullptr);
}

std::string InviteTableController::standingMessage(const LumoUser& user) {
  const std::string name = user.username().value_or("");
  switch (user.relationship()) {
    case kRelationshipFriends: return fillName(text("'%@' is already your friend."), name);
    case kRelationshipRequest: return text("Already sent friend request.");
    case kRelationshipRequested: return fillName(text("'%@' has sent you a friend request."), name);
    // Any relationship not listed above, including unknown, gets the message that the person is
    // already a user.
    default: return fillName(text("'%@' is already a Orvane Lumo user."), name);
  }
}

void InviteTableController::ReceiveResultOfSearch_Friendsearch(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  setWorking(false);
  auto search = std::dynamic_pointer_cast<LumoMainResponseFriendSearch>(reply);
  std::string message;
  if (search && search->isSucceeded()) {
    const auto& found = search->registeredUsers();
    std::shared_ptr<LumoUser> first;
    if (found)
      for (const auto& [keyword, user] : *found)
        if (user) {
          first = user;
          break;
        }
    // With no registered user for the address, the invitation goes out at once. The error text
    // stays empty as goSearch left it.
    if (!first) {
      if (emailField_) emailField_->setPlaceholder(fillName(text("Send to %@"), searchedEmail_));
      reloadTable();
      goInvite();
      return;
    }
    user_ = first;
    message = standingMessage(*user_);
  } else if (reply) {
    message = reply->message().value_or("");
  }
  setErrorText(message);
  setErrorColor(kRed);
  reloadTable();
}

void InviteTableController::goInvite() {
  showProgress();
  auto handler = handlerFor(&InviteTableController::ReceiveResultOfInvite_Friendrequestinvite);
  if (!lumoMain() || lumoMain()->requestFriendRequestInvite(handler, searchedEmail_) != 0) handler(nullptr);
}

void InviteTableController::ReceiveResultOfInvite_Friendrequestinvite(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  // A failed invitation shows nothing new; the placeholder still reads "Send to" the address.
  if (!reply || !reply->isSucceeded()) return;
  setErrorText(text("Email has been successfully sent."));
  setErrorColor(kWhite);
  reloadTable();
}

// At most one user is ever shown, in row 0.
std::shared_ptr<LumoUser> InviteTableController::userAtRow(int index) const { return index == 0 ? user_ : nullptr; }

// ---------------------------------------------------------------- field

void InviteTableController::endEditing() {
  if (emailField_ && emailField_->isFirstResponder()) {
    emailField_->resignFirstResponder();
    // The table is reloaded only when the keyboard was actually up.
    reloadTable();
  }
}

bool InviteTableController::roundedRectTextFieldShouldReturn(RoundedRectTextField& field) {
  // Nothing happens on return with an empty field; otherwise the same search as the INVITE button
  // runs.
  if (field.text().empty()) return false;
  goSearch();
  return true;
}

// Starting to scroll the table puts the keyboard away.
void InviteTableController::scrollViewWillBeginDragging(ui::ScrollView&) { endEditing(); }

// ---------------------------------------------------------------- table

int InviteTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  // Only the field section has a row, and only when a found user's relationship is known.
  return section == kFieldSection && user_ && user_->relationship() != kRelationshipUnknown ? 1 : 0;
}

std::optional<float> InviteTableController::tableView_heightForHeaderInSection(ui::TableView&, int section) {
  // The field section's header height matches the 43-point header view built below.
  return section == kFieldSection ? 43 : 25;
}

std::shared_ptr<ui::View> InviteTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  if (section != kFieldSection) return sectionHeader(text("Send email to invite your friends"), kTableGrey);
  auto header = ui::View::create(ui::Rect(0, 0, 320, 43));
  header->setBackgroundColor(kTableGrey);
  // a handed-in address is put in once, so a later rebuild keeps what the player typed
  if (receivedEmail_ && emailField_) {
    emailField_->setText(*receivedEmail_);
    receivedEmail_.reset();
  }
  // The same field and button go into each new header, so the text typed so far stays.
  if (emailField_) header->addSubview(emailField_);
  if (inviteBtn_) header->addSubview(inviteBtn_);
  return header;
}

std::shared_ptr<ui::TableViewCell> InviteTableController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                          const ui::IndexPath& path) {
  // Rows outside the field section, or with no user, become blank message rows.
  auto user = path.section == kFieldSection ? userAtRow(path.row) : nullptr;
  if (!user) return messageRow("", 1);
  return userRow(table, path.row, user);
}

void InviteTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  if (path.section != kFieldSection || path.row != 0) return;
  // The keyboard is put away before the found user's profile opens.
  endEditing();
  if (user_) LoadProfileTableController(user_);
}

}  // namespace lumo
