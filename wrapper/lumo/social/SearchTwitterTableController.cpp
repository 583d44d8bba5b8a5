/*
 * Runs the Twitter followers search. Each step (login check, login, logout, one tweet) sets the
 * provider up on this screen's own manager and takes it down at its end, usually half a second
 * later. Login leads to the user-info request, then ownProfile(), the friend-list request and
 * harvest(). harvest() either registers the player's own id, when the register flag is set, or
 * searches the followers' ids directly. The module's static callbacks reach the screen through
 * gActiveScreen. providerGeneration_ keeps a delayed teardown from removing a provider set up by a
 * later step.
 */
#include "wrapper/lumo/social/SearchTwitterTableController.h"

#include <cstring>
#include <vector>

#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/social/SocialTexts.h"
#include "wrapper/sns/SNSManager.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {
constexpr int32_t kTwitter = SNS_PROVIDER_TWITTER;
// Passed to gameSnsRecord to pick the game's prepared text for a tweet to all followers.
constexpr int32_t kTweetToAllEvent = 0x1005;
// Passed to gameSnsRecord to pick the game's prepared text for a tweet inviting one follower.
constexpr int32_t kTweetInvitationEvent = 0x1006;

// The callbacks' process-wide state.
std::weak_ptr<SearchTwitterTableController> gActiveScreen;
// Set only on a cancel event, consumed by the next dialog-disappear event, and cleared at the
// start of every step.
bool gLoginFailedPending = false;  // a failed or cancelled login: the provider goes when its screen has gone

// A follower (or the player's own profile) as a user of the lists.
std::shared_ptr<LumoUser> followerUser(const SnsFriendInfo& info) {
  // The "0" id is overwritten with the fuid only for the player's own profile, in ownProfile().
  auto user = LumoUser::userWithUniqueId(std::string("0"));
  user->setUsername(recordText(info.name, sizeof info.name));
  user->setPubAvatarUrl(recordText(info.imageSource, sizeof info.imageSource));
  // The comment holds "@" plus the screen name, e.g. "@lumo", which goInvite_tableCell passes to
  // the composer.
  user->setComment("@" + recordText(info.screenName, sizeof info.screenName));
  return user;
}
}  // namespace

std::shared_ptr<SearchTwitterTableController> SearchTwitterTableController::create(
    std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<SearchTwitterTableController>(std::move(service), std::move(root));
}

SearchTwitterTableController::SearchTwitterTableController(std::shared_ptr<FriendScreenService> service,
                                                           std::weak_ptr<ui::ViewController> root)
    : SocialSearchTableController(std::move(service), std::move(root), "twitter", "friend_twitterIcon.png") {}

SearchTwitterTableController::~SearchTwitterTableController() {
  uninitUI_SearchTwitterTableController();
  letPanelGo(twitterMsgView_, &FriendTabRoot::setTwitterMsgView);
  // The provider is taken down only if a manager still exists.
  if (SNSmgr_) twitter_Uninitialize();
}

std::shared_ptr<SearchTwitterTableController> SearchTwitterTableController::activeScreen() { return gActiveScreen.lock(); }

// ---------------------------------------------------------------- view life

void SearchTwitterTableController::initUI_SearchTwitterTableController() {
  initFinderUI(text("Twitter Friends"));
  if (!twitterMsgView_) {
    std::weak_ptr<SocialPanelDelegate> self = std::dynamic_pointer_cast<SocialPanelDelegate>(shared_from_this());
    twitterMsgView_ = TwitterMessageView::create(ui::Rect(0, 60, 320, 213), self,
                                                 panelSelectorOf(&SearchTwitterTableController::onReleasedCancelButton),
                                                 panelSelectorOf(&SearchTwitterTableController::onReleasedSendButton));
  }
  // The Friend tab's root holds the panel, so that it is hidden when the main window closes even
  // while this screen is still on the stack.
  if (auto tabRoot = std::dynamic_pointer_cast<FriendTabRoot>(rootController())) tabRoot->setTwitterMsgView(twitterMsgView_);
}

void SearchTwitterTableController::uninitUI_SearchTwitterTableController() { uninitFinderUI(); }

void SearchTwitterTableController::viewDidLoad() {
  SocialSearchTableController::viewDidLoad();
  initUI_SearchTwitterTableController();
  // Set before the first-load work starts, so the module's callbacks during this load reach this
  // screen.
  gActiveScreen = std::static_pointer_cast<SearchTwitterTableController>(shared_from_this());
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    setWorking(true);
    checkNeedTobeLogoutTwitter();
  }
}

void SearchTwitterTableController::viewDidUnload() {
  SocialSearchTableController::viewDidUnload();
  uninitUI_SearchTwitterTableController();
}

// ---------------------------------------------------------------- provider

int32_t SearchTwitterTableController::twitter_Initialize(SnsEventCallback callback) {
  // The manager is created lazily; while a provider is up a second setup returns -1 and the step
  // fails.
  if (!SNSmgr_) SNSmgr_ = sns::SNSManager::create();
  if (IsSNSInited_) return -1;
  const auto& settings = foundation::Settings::shared();
  const int32_t result =
      OV_snsInitializeWithManager(kTwitter, callback, settings.string("TwitterConsumerKey").c_str(),
                                  settings.string("TwitterConsumerSecret").c_str(), SNSmgr_.get());
  if (result == 0) {
    IsSNSInited_ = true;
    // Each successful setup bumps the generation, which invalidates teardowns queued by earlier
    // steps.
    ++providerGeneration_;
  }
  return result;
}

void SearchTwitterTableController::twitter_Uninitialize() {
  // The state is cleared before the module call; a missing manager means nothing to take down.
  auto manager = std::move(SNSmgr_);
  SNSmgr_.reset();
  IsSNSInited_ = false;
  if (manager) OV_snsUninitializeWithManager(kTwitter, manager.get());
}

void SearchTwitterTableController::uninitializeLater() {
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  const unsigned generation = providerGeneration_;
  // Runs 0.5 seconds later and only if the screen still exists and no newer setup has happened
  // since.
  runAfter(0.5, [self, generation] {
    auto screen = std::static_pointer_cast<SearchTwitterTableController>(self.lock());
    if (screen && screen->providerGeneration_ == generation) screen->twitter_Uninitialize();
  });
}

bool SearchTwitterTableController::initializeTwitterModule(SnsEventCallback callback) {
  // A failed login of an earlier step must not take this step's provider down.
  gLoginFailedPending = false;
  showProgress();
  if (twitter_Initialize(callback) != 0) {
    hideProgress();
    setWorking(false);
    reloadTable();
    return false;
  }
  // The orientation is set only once the provider is up.
  SetTwitterOrientation(dialogOrientation());
  return true;
}

void SearchTwitterTableController::SetTwitterOrientation(int32_t orientation) {
  // Only the orientation field is filled; the rest of the record is zeroed.
  _SnsProperty record{};
  record.orientation = orientation;
  OV_snsSetPropertyWithManager(kTwitter, SNS_SET_ORIENTATION, record, SNSmgr_.get());
}

void SearchTwitterTableController::SetTwitterMentionMessage() {
  _SnsProperty record{};
  // The composer text is copied into the fixed-size message field, or an empty text when there is
  // no panel.
  foundation::copyIntoField(record.snsMessage, twitterMsgView_ ? twitterMsgView_->msg()->text() : std::string());
  OV_snsSetPropertyWithManager(kTwitter, SNS_SET_TEXTS, record, SNSmgr_.get());
}

void SearchTwitterTableController::endStep() {
  // Unlike uninitializeLater, this takes the provider down at once.
  twitter_Uninitialize();
  hideProgress();
  setWorking(false);
  reloadTable();
}

// ---------------------------------------------------------------- first load, login, logout

void SearchTwitterTableController::checkNeedTobeLogoutTwitter() {
  showProgress();
  // The logout flag is checked first, so a stored session is logged out before any login check.
  if (flagIsYes(kNeedLogoutFlag)) shouldbeLogout();
  else goTwitterLoginCheck();
}

void SearchTwitterTableController::shouldbeLogout() {
  // The fallback callback is used because this step only logs out and wants no friend list.
  if (twitter_Initialize(&SearchTwitterTableController::twitterEventFallback) != 0) {
    endStep();
    return;
  }
  twLoggedin_ = OV_snsIsConnectedWithManager(kTwitter, SNSmgr_.get()) == 1;
  if (twLoggedin_) {
    OV_snsLogoutWithManager(kTwitter, SNSmgr_.get());
    twLoggedin_ = false;
  }
  // Cleared once the stored account is known to be logged out, not before.
  setFlag(kNeedLogoutFlag, false);
  // The teardown after 0.5 seconds runs before the login check at 1.0 second, which needs the
  // provider down to set up again.
  uninitializeLater();
  after(1.0, &SearchTwitterTableController::goTwitterLoginCheck);
}

void SearchTwitterTableController::goTwitterLoginCheck() {
  hideProgress();
  twitterLoginCheck();
}

void SearchTwitterTableController::twitterLoginCheck() {
  // The friend-list callback drives the rest: login, user info, then the friend list.
  if (!initializeTwitterModule(&SearchTwitterTableController::twitterFriendListCallback)) return;
  twLoggedin_ = OV_snsIsConnectedWithManager(kTwitter, SNSmgr_.get()) == 1;
  if (twLoggedin_) {
    after(0.5, &SearchTwitterTableController::goTwitterMakeUserInfo);
    return;
  }
  // Setting the flag before logging in makes harvest() register the player's id once the new
  // login's list arrives.
  setFlag(kNeedRegisterFlag, true);
  // Any nonzero login result ends the step; success continues in the login event.
  if (OV_snsLoginWithManager(kTwitter, SNSmgr_.get()) != 0) endStep();
}

void SearchTwitterTableController::goTwitterMakeUserInfo() {
  // Delayed calls check IsSNSInited_, since the provider may have been taken down before they run.
  if (!IsSNSInited_ || OV_snsRequestUserInfoWithManager(kTwitter, SNSmgr_.get()) != 0) endStep();
}

void SearchTwitterTableController::goTwitterMakeFriendList() {
  if (!IsSNSInited_ || OV_snsRequestFriendListWithManager(kTwitter, SNS_FRIENDS_ALL, SNSmgr_.get()) != 0) endStep();
}

void SearchTwitterTableController::onTwitterLoginButtonReleased() {
  // Ignored while a step is running; the 0.5-second wait gives a teardown queued by
  // uninitializeLater time to run first.
  if (isWorking()) return;
  setWorking(true);
  after(IsSNSInited_ ? 0.5 : 0, &SearchTwitterTableController::goTwitterLogin);
}

void SearchTwitterTableController::goTwitterLogin() {
  if (!initializeTwitterModule(&SearchTwitterTableController::twitterFriendListCallback)) return;
  setFlag(kNeedRegisterFlag, true);
  // An account still logged in shows no login screen and sends no login event: go on with it.
  if (OV_snsIsConnectedWithManager(kTwitter, SNSmgr_.get()) == 1) {
    twLoggedin_ = true;
    after(0.5, &SearchTwitterTableController::goTwitterMakeUserInfo);
    return;
  }
  if (OV_snsLoginWithManager(kTwitter, SNSmgr_.get()) != 0) endStep();
}

void SearchTwitterTableController::onTwitterLogoutButtonReleased() {
  if (isWorking()) return;
  setWorking(true);
  after(IsSNSInited_ ? 0.5 : 0, &SearchTwitterTableController::goTwitterLogout);
}

void SearchTwitterTableController::goTwitterLogout() {
  if (!initializeTwitterModule(&SearchTwitterTableController::twitterEventFallback)) return;
  cancelLoadImageForAllCells();
  // Both the searched and the full lists are emptied before the logout itself.
  searchedUsers_->reset();
  allUsers_->reset();
  if (OV_snsIsConnectedWithManager(kTwitter, SNSmgr_.get()) == 1) OV_snsLogoutWithManager(kTwitter, SNSmgr_.get());
  twLoggedin_ = false;
  uninitializeLater();  // whether or not an account was logged in
  setWorking(false);
  hideProgress();
  reloadTable();
}

// ---------------------------------------------------------------- profile and followers

void SearchTwitterTableController::ownProfile() {
  SnsFriendInfo info{};
  // After the user-info event, entry 0 is read as the player's own profile.
  OV_snsGetFriendWithManager(kTwitter, 0, &info, SNSmgr_.get());
  mytwitter_ = followerUser(info);
  // The decimal fuid becomes the id passed to goRegisterAccount in harvest().
  mytwitter_->setUniqueId(std::to_string(info.fuid));
  after(0.5, &SearchTwitterTableController::goTwitterMakeFriendList);
}

void SearchTwitterTableController::harvest() {
  hideProgress();
  const int32_t count = OV_snsGetNumOfFriendsWithManager(kTwitter, SNSmgr_.get());
  // A negative count gives an empty list and no reads.
  std::vector<SnsFriendInfo> records(size_t(std::max(0, count)));
  for (int32_t i = 0; i < count; ++i) OV_snsGetFriendWithManager(kTwitter, i, &records[size_t(i)], SNSmgr_.get());
  allUsers_->reset();
  std::optional<std::string> keyword;
  for (const SnsFriendInfo& info : records) {
    const std::string key = std::to_string(info.fuid);
    // Ids are joined in module order, e.g. fuids 12 and 34 give "12|34"; the list itself is sorted
    // by username afterwards.
    keyword = keyword ? *keyword + "|" + key : key;
    allUsers_->add_user(key, followerUser(info));
  }
  allUsers_->sortByUsername();
  keyword_ = keyword;
  // The teardown is queued before the service calls, since the module has nothing more to deliver.
  uninitializeLater();
  // Registration happens only after a login in this step set the flag; otherwise the search runs
  // directly, and a missing profile registers no id.
  if (flagIsYes(kNeedRegisterFlag)) {
    setFlag(kNeedRegisterFlag, false);
    goRegisterAccount(mytwitter_ ? mytwitter_->uniqueId() : std::nullopt);
  } else {
    goSearch(keyword_);
  }
}

// ---------------------------------------------------------------- the composer

std::shared_ptr<ui::TableViewCell> SearchTwitterTableController::tweetRow() {
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  cell->setFrame(ui::Rect(0, 0, 320, 43));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto background = ui::View::create();
  background->setBackgroundColor(ui::Color{31, 31, 31, 255});
  cell->setBackgroundView(background);
  auto label = ui::Label::create(ui::Rect(10, 0, 300, 43), text("Tweet invitation to all"));
  label->setFont(ui::Font{"Helvetica", 14});
  label->setTextColor(ui::Color{255, 255, 255, 255});
  label->setBackgroundColor(ui::kClearColor);
  cell->contentView()->addSubview(label);
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  // The button's action finds the screen through the target, and a target of any other type does
  // nothing.
  cell->contentView()->addSubview(utilities::ImageButton::create(
      "TWEET", std::nullopt, utilities::ActionTarget(self),
      [](void* target, ui::Control& sender) {
        if (auto* screen = dynamic_cast<SearchTwitterTableController*>(static_cast<ui::ViewController*>(target)))
          screen->goTweetToAll(sender);
      },
      ui::Rect(257, 7, 57, 28), ui::Size(4, 4), ui::Font{"HelveticaNeue-Bold", 8.91f}, 0xFFFFFFFF,
      std::string("lumo_gray_button.png"), std::nullopt, std::nullopt, true));
  return cell;
}

std::optional<std::string> SearchTwitterTableController::getPreparedMessage(bool toAll) const {
  auto record = gameSnsRecord(toAll ? kTweetToAllEvent : kTweetInvitationEvent);
  // No record from the game means no prepared text for the composer.
  if (!record) return std::nullopt;
  return recordText(record->snsMessage, sizeof record->snsMessage);
}

void SearchTwitterTableController::goTweetToAll(ui::Control&) {
  // Cleared so that the tweet's success event marks no row as invited.
  inviting_ = false;
  // Nothing happens while the composer is already open.
  if (!twitterMsgView_ || twitterMsgView_->isShowing()) return;
  std::optional<std::string> gameName;
  // The game name stays empty when the manager or the game for its code cannot be found.
  if (auto manager = LumoManager::shared())
    if (auto game = LumoGames::sharedGames()->findFromCode(std::to_string(manager->gameCode())))
      gameName = game->gameName();
  twitterMsgView_->setPreparedMsg_myUsername_opponentUsernameOrGamename(getPreparedMessage(true),
                                                                        LumoUserMe::me()->username(), gameName);
  twitterMsgView_->setIsInvitation(false);
  twitterMsgView_->show(true);
}

void SearchTwitterTableController::goInvite_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rememberRow(index, cell);
  // The row is remembered even when the composer is already open, but inviting_ then keeps its
  // value.
  if (!twitterMsgView_ || twitterMsgView_->isShowing()) return;
  inviting_ = true;
  auto follower = allUsers_->userAtIndex(uint32_t(index));
  twitterMsgView_->setPreparedMsg_myUsername_opponentUsernameOrGamename(
      getPreparedMessage(false), LumoUserMe::me()->username(), follower ? follower->comment() : std::nullopt);
  twitterMsgView_->setIsInvitation(true);
  twitterMsgView_->show(true);
}

void SearchTwitterTableController::onReleasedCancelButton() {
  if (twitterMsgView_) twitterMsgView_->show(false);
}

void SearchTwitterTableController::onReleasedSendButton() {
  if (twitterMsgView_) twitterMsgView_->show(false);
  setWorking(true);
  // The send callback is set up for the tweet, and a failed setup ends the step itself.
  if (!initializeTwitterModule(&SearchTwitterTableController::twitterSendCallback)) return;
  if (IsSNSInited_ && twLoggedin_) {
    SetTwitterMentionMessage();
    after(0.5, &SearchTwitterTableController::goTwitterPostMsg);
    return;
  }
  // Reached when no account is logged in, since a successful setup has already set IsSNSInited_.
  endStep();  // nothing is posted, and nothing stays set up
}

void SearchTwitterTableController::goTwitterPostMsg() {
  if (!IsSNSInited_) {
    endStep();
    return;
  }
  // The connection is checked again; if it has dropped, a login starts instead, and its login
  // event sets the text and retries the post.
  twLoggedin_ = OV_snsIsConnectedWithManager(kTwitter, SNSmgr_.get()) == 1;
  const int32_t result = twLoggedin_ ? OV_snsPublishFeedWithManager(kTwitter, SNSmgr_.get())
                                     : OV_snsLoginWithManager(kTwitter, SNSmgr_.get());
  if (result != 0) endStep();
}

// ---------------------------------------------------------------- callbacks

void SearchTwitterTableController::twitterFriendListCallback(int32_t event, int32_t error, const char* message) {
  auto screen = activeScreen();
  // Events that arrive after the screen is gone are dropped.
  if (!screen) return;
  switch (event) {
    case POST_SNS_TWITTER_SUCCESS_LOGIN:
      screen->twLoggedin_ = true;
      screen->after(0.5, &SearchTwitterTableController::goTwitterMakeUserInfo);
      return;
    case POST_SNS_TWITTER_SUCCESS_USERINFO: screen->ownProfile(); return;
    case POST_SNS_TWITTER_SUCCESS_FRIENDS: screen->harvest(); return;
    // Failures, cancels and dialog events all go to twitterEventFallback.
    default: twitterEventFallback(event, error, message);
  }
}

void SearchTwitterTableController::twitterSendCallback(int32_t event, int32_t error, const char* message) {
  auto screen = activeScreen();
  if (!screen) return;
  switch (event) {
    case POST_SNS_TWITTER_SUCCESS_TWEET:
      screen->hideProgress();
      screen->uninitializeLater();
      if (screen->inviting_) {
        // The invited follower keeps the sent mark when the row is filled again.
        if (auto follower = screen->allUsers_->userAtIndex(uint32_t(screen->selectedCellIdx())))
          follower->setRelationship(kRelationshipFriends);
        if (auto row = screen->selectedCell()) row->ShowButtonTypeWith_animated(kButtonsSent, true);
      }
      screen->setWorking(false);
      screen->reloadTable();
      return;
    case POST_SNS_TWITTER_SUCCESS_LOGIN:
      screen->twLoggedin_ = true;
      screen->SetTwitterMentionMessage();
      screen->after(0.5, &SearchTwitterTableController::goTwitterPostMsg);
      return;
    default: twitterEventFallback(event, error, message);
  }
}

void SearchTwitterTableController::twitterEventFallback(int32_t event, int32_t, const char*) {
  auto screen = activeScreen();
  if (!screen) return;
  switch (event) {
    // -3 is handled exactly like POST_SNS_TWITTER_FAIL.
    case -3:
    case POST_SNS_TWITTER_FAIL:
      screen->hideProgress();
      screen->uninitializeLater();
      screen->setWorking(false);
      screen->reloadTable();
      return;
    case POST_SNS_TWITTER_CANCEL:
      // The provider is not taken down here; the flag lets the following dialog-disappear event
      // queue the teardown.
      gLoginFailedPending = true;
      screen->hideProgress();
      screen->setWorking(false);
      screen->reloadTable();
      return;
    case POST_SNS_TWITTER_DIALOG_DISAPPEAR:
      if (gLoginFailedPending) {
        gLoginFailedPending = false;
        screen->uninitializeLater();
      }
      return;
    // Every other event is ignored.
    default: return;
  }
}

}  // namespace lumo
