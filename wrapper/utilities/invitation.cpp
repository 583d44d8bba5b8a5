/*
 * Runs friend invitations by mail or SMS. A C entry point checks the composer, creates an
 * OvnUtilMailSMS as the module's current invitation, and asks the back office for texts. It does
 * this through a Sender that forwards replies only while the invitation lives. A texts reply fills
 * the subject, the body, an optional picture address and the module-wide index, then opens the
 * matching composer over the game. The composer's result goes to the one stored callback as a
 * code. A sent result also starts a separate object that logs the send and keeps itself alive
 * until that request ends.
 */
#include "wrapper/utilities/invitation.h"

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/strings.h"
#include "platform/ui/overlay.h"
#include "platform/ui/window.h"
#include "wrapper/utilities/backoffice_request.h"
#include "wrapper/utilities/country_information.h"

namespace utilities {

using services::MailComposeResult;
using services::MailComposeViewController;
using services::MessageComposeResult;
using services::MessageComposeViewController;

namespace {

// backoffice::fillTemplate fills the placeholders in order with the application id, the device id,
// the language, the kind text ("email" or "sms") and kTextsVersion.
constexpr const char* kTextsTemplate =
    R"({"appid":"%@", "udid":"%@", "language":"%@", "type":"%@", "ver":%d})";
// Filled with gIndex, the index taken from the last texts reply.
constexpr const char* kSendLogTemplate = R"({"idx":%d})";
constexpr int32_t kTextsVersion = 1;

// Module-wide state.
OV_MailSmsCallback gCallback = nullptr;
// Never destroyed: an invitation still open at exit must not reach for the window's views after
// the window has gone.
std::shared_ptr<OvnUtilMailSMS>& gCurrent = *new std::shared_ptr<OvnUtilMailSMS>;
// The kind of the request started last by any invitation; kind_ keeps each object's own kind.
int32_t gKind = 0;
// The "idx" of the last texts reply from any invitation, 0 when the reply had none; sendConfirm
// sends this value.
int32_t gIndex = 0;

// Codes are dropped while no callback has been kept.
void report(int32_t code) {
  if (gCallback) gCallback(code);
}

// The first of the user's preferred languages.
std::string firstPreferredLanguage() {
  // Falls back to the foundation's preferred language when the list is null or empty.
  auto languages = CountryInformation::preferredLanguages();
  if (languages && !languages->empty()) return languages->front();
  return foundation::preferredLanguage();
}

// A member that must be non-empty text; null (after its log line) when it is not.
const std::string* requiredText(const foundation::Dictionary& reply, const char* key, const char* missingLog,
                                const char* emptyLog) {
  auto it = reply.find(key);
  // A member that is present but not text is treated as missing.
  const std::string* text = it == reply.end() ? nullptr : it->second.asString();
  if (!text) {
    FLOG("%s", missingLog);
    return nullptr;
  }
  if (text->empty()) {
    FLOG("%s", emptyLog);
    return nullptr;
  }
  return text;
}

// The picture to attach, fetched at once; nothing when it cannot be had.
std::optional<foundation::Data> downloadPicture(const std::string& address) {
  // The request is synchronous, so showMailComposer waits for the picture before the composer
  // appears.
  foundation::URLRequest request(address, backoffice::kRequestTimeout);
  request.followRedirects = true;
  foundation::URLResponse response;
  foundation::URLError error;
  std::optional<foundation::Data> data = foundation::URLConnection::sendSynchronousRequest(request, &response, &error);
  if (!data) {
    FLOG("OvnUtilMailSMS picture download failed: %s", error.localizedDescription().c_str());
    return std::nullopt;
  }
  // An error page is not a picture.
  if (response.statusCode < 200 || response.statusCode > 299 || data->empty()) return std::nullopt;
  return data;
}

// Removes a composer's view only when it is loaded and attached, wrapping the removal in
// disappearance calls. The reference is dropped whether or not the composer was shown.
template <class Composer>
void takeOffScreen(std::shared_ptr<Composer>& composer) {
  if (!composer) return;
  if (composer->isViewLoaded() && composer->view()->superview()) {
    composer->beginAppearance(false, false);
    composer->view()->removeFromSuperview();
    composer->endAppearance(false, false);
  }
  composer.reset();
}

// Over the game, on the screen less the status bar, the way a presented screen shows.
template <class Composer>
void showOnScreen(Composer& composer) {
  ui::installOverlay();
  ui::Window& window = ui::Window::shared();
  const ui::Size size = window.size();
  const float top = window.isStatusBarHidden() ? 0 : ui::Window::kStatusBarHeight;
  const auto& view = composer.view();
  // For example, a 320x480 window with a visible status bar of height h gives the frame (0, h,
  // 320, 480 - h).
  view->setFrame(ui::Rect(0, top, size.width, size.height - top));
  composer.beginAppearance(true, false);
  // Touches in progress are cancelled before the composer's view is put on top of the game.
  window.cancelAllTouches();
  window.presentationLayer()->addSubview(view);
  composer.endAppearance(true, false);
}

}  // namespace

// The back-office request of one invitation; it reports to its invitation while that lives.
class OvnUtilMailSMS::Sender final : public backoffice::BackOfficeSender {
 public:
  // Holds its invitation weakly, so a pending request never keeps an invitation alive. The
  // invitation owns this Sender through sender_.
  explicit Sender(std::weak_ptr<OvnUtilMailSMS> owner) : owner_(std::move(owner)) {}
  void send(const std::string& path, const std::string& body) { sendRequest(path, body); }
  const std::shared_ptr<foundation::URLConnection>& connection() const { return _connection; }
  void setResponseRet(uint8_t value) { _responseRet = value; }

 private:
  void didReceiveStatus(int32_t status) override {
    // Replies that arrive after the invitation has gone are dropped here.
    if (auto owner = owner_.lock()) owner->didReceiveStatus(status);
  }
  void didFinish(const std::string& text) override {
    if (auto owner = owner_.lock()) owner->didFinish(text);
  }
  void didFail(const foundation::URLError& error) override {
    if (auto owner = owner_.lock()) owner->didFail(error);
  }

  std::weak_ptr<OvnUtilMailSMS> owner_;
};

// ---- plain functions ----

// The plain functions keep C linkage: these are the global faces declared in the header.
extern "C" {

// A non-null callback replaces the stored one and is called with 1 at once. A null callback leaves
// the old one in place and sends it -1.
void OV_utilInviteFriendInitialize(OV_MailSmsCallback callback) {
  if (callback) {
    gCallback = callback;
    callback(1);
    return;
  }
  FLOG("OV_utilMailSmsInitialize fail: No Callback function");
  report(-1);
}

int32_t OV_utilInviteFriendSpportsSMS(void) {
  if (!MessageComposeViewController::composerExists()) {
    FLOG("SMS not supported on this device.");
    return 0;
  }
  if (!MessageComposeViewController::canSendText()) {
    FLOG("Cannot send SMS.");
    return 0;
  }
  return 1;
}

int32_t OV_utilInviteFriendSpportsEMAIL(void) {
  if (!MailComposeViewController::composerExists()) {
    FLOG("Mail not supported on this device.");
    return 0;
  }
  if (!MailComposeViewController::canSendMail()) {
    FLOG("Cannot send mail.");
    return 0;
  }
  return 1;
}

void OV_utilInviteFriendSendSMS(void) {
  // When SMS cannot be sent, this returns after the check's log line and sends no code to the
  // callback.
  if (OV_utilInviteFriendSpportsSMS() != 1) return;
  auto invitation = OvnUtilMailSMS::create();
  // Assigning gCurrent drops the module's hold on any earlier invitation. That invitation's
  // destructor then takes its composer off the screen.
  gCurrent = invitation;
  invitation->startSMS();
}

void OV_utilInviteFriendSendEMAIL(void) {
  if (OV_utilInviteFriendSpportsEMAIL() != 1) return;
  auto invitation = OvnUtilMailSMS::create();
  gCurrent = invitation;
  invitation->startEmail();
}

}  // extern "C"

// ---- OvnUtilMailSMS ----

std::shared_ptr<OvnUtilMailSMS> OvnUtilMailSMS::create() {
  // The constructor is private, so creation goes through here. The shared_ptr has to exist first
  // so the Sender can take a weak reference to it.
  std::shared_ptr<OvnUtilMailSMS> invitation(new OvnUtilMailSMS);
  invitation->sender_ = std::make_shared<Sender>(invitation);
  return invitation;
}

OvnUtilMailSMS::~OvnUtilMailSMS() { removeComposers(); }

std::shared_ptr<OvnUtilMailSMS> OvnUtilMailSMS::self() {
  // shared_from_this works only once a shared_ptr owns the object, which create ensures.
  return std::static_pointer_cast<OvnUtilMailSMS>(shared_from_this());
}

std::shared_ptr<OvnUtilMailSMS> OvnUtilMailSMS::current() { return gCurrent; }
int32_t OvnUtilMailSMS::requestKind() { return gKind; }
int32_t OvnUtilMailSMS::invitationIndex() { return gIndex; }

void OvnUtilMailSMS::resetForTests() {
  gCallback = nullptr;
  gCurrent.reset();
  gKind = 0;
  gIndex = 0;
}

std::string OvnUtilMailSMS::digest(const std::string& body) { return backoffice::digest(body); }

std::shared_ptr<foundation::URLConnection> OvnUtilMailSMS::_connection() const { return sender_->connection(); }
uint8_t OvnUtilMailSMS::responseRet() const { return sender_->responseRet(); }
int32_t OvnUtilMailSMS::statusCode() const { return sender_->statusCode(); }

void OvnUtilMailSMS::startEmail() {
  send(kMailTexts, backoffice::kRecommendRequestPath,
       backoffice::fillTemplate(kTextsTemplate, {backoffice::applicationIdentifier(), backoffice::deviceIdentifier(),
                                                 firstPreferredLanguage(), "email", kTextsVersion}));
}

void OvnUtilMailSMS::startSMS() {
  send(kSmsTexts, backoffice::kRecommendRequestPath,
       backoffice::fillTemplate(kTextsTemplate, {backoffice::applicationIdentifier(), backoffice::deviceIdentifier(),
                                                 firstPreferredLanguage(), "sms", kTextsVersion}));
}

void OvnUtilMailSMS::sendConfirm() {
  // selfHold_ keeps this log-sending object alive even though its creator drops it at once.
  // didFinish and didFail release it.
  selfHold_ = self();
  send(kSendLog, backoffice::kRecommendSendLogPath, backoffice::fillTemplate(kSendLogTemplate, {gIndex}));
}

void OvnUtilMailSMS::send(Kind kind, const std::string& path, const std::string& body) {
  // Each invitation remembers what it asked for, so that a reply is read as the answer to its own
  // request even when another invitation has started one since.
  kind_ = kind;
  gKind = kind;
  requestData_ = body;
  sender_->send(path, body);
}

void OvnUtilMailSMS::didReceiveStatus(int32_t status) {
  // A 2xx status is silent. Any other status reports -4, but the transfer goes on to didFinish or
  // didFail.
  if (status >= 200 && status <= 299) return;
  // keep holds this object until the method returns, so a callback that drops other references
  // cannot destroy it mid-call.
  auto keep = self();
  report(-4);
}

void OvnUtilMailSMS::didFinish(const std::string& text) {
  // keep is taken before selfHold_ is cleared, so a log sender whose only owner was selfHold_
  // survives until this method returns.
  auto keep = self();
  selfHold_.reset();
  FLOG("OvnUtilMailSMS connectionDidFinishLoading size: %d", int(text.size()));
  // An empty body sets the sender's response flag to 1 and sends nothing to the callback.
  if (text.empty()) {
    sender_->setResponseRet(1);
    return;
  }
  // A log reply is not parsed: any non-empty body counts as the confirmation.
  if (kind_ == kSendLog) {
    FLOG("OvnUtilMailSMS Confirm OK.");
    return;
  }
  if (!takeTexts(text)) {
    report(-6);
    return;
  }
  // The composer opened is chosen by this object's own kind_, not by the module-wide gKind.
  if (kind_ == kMailTexts) showMailComposer();
  else if (kind_ == kSmsTexts) showMessageComposer();
}

void OvnUtilMailSMS::didFail(const foundation::URLError& error) {
  auto keep = self();
  selfHold_.reset();
  FLOG("OvnUtilMailSMS connection didFailWithError: %s", error.localizedDescription().c_str());
  report(-5);
}

bool OvnUtilMailSMS::takeTexts(const std::string& text) {
  // A reply that is not a JSON object has no title either.
  const foundation::Dictionary reply = foundation::json::parseObject(text).value_or(foundation::Dictionary{});
  const std::string* title = requiredText(reply, "title", "OvnUtilMailSMS Error: Title field missing.",
                                          "OvnUtilMailSMS Error: Title field empty abort.");
  if (!title) return false;
  const std::string* body = requiredText(reply, "body", "OvnUtilMailSMS Error: Body field missing.",
                                         "OvnUtilMailSMS Error: Body field empty abort.");
  if (!body) return false;
  mailSubject_ = *title;
  mailBody_ = *body;
  // The picture address is cleared first, so a reply without one does not keep an earlier address.
  attachURL_.reset();
  auto url = reply.find("attachurl");
  if (url != reply.end() && url->second.asString() && !url->second.asString()->empty())
    attachURL_ = *url->second.asString();
  auto idx = reply.find("idx");
  // The module-wide index is written even if the player never sends, so sendConfirm logs the index
  // of the last texts reply from any invitation.
  gIndex = idx == reply.end() ? 0 : idx->second.intValue();
  return true;
}

void OvnUtilMailSMS::showMailComposer() {
  auto picker = MailComposeViewController::create();
  // The composer holds this invitation only weakly. gCurrent keeps it alive while the composer
  // shows.
  picker->setMailComposeDelegate(std::weak_ptr<services::MailComposeViewControllerDelegate>(self()));
  picker->setSubject(mailSubject_);
  picker->setMessageBody_isHTML(mailBody_, false);
  if (attachURL_) {
    // The back office promises a picture; it goes in as a PNG named "image" whatever it is.
    if (auto picture = downloadPicture(*attachURL_))
      picker->addAttachmentData_mimeType_fileName(std::move(*picture), "image/png", "image");
  }
  // Any earlier composer of this invitation is taken off before the new one is stored and shown.
  removeComposers();
  mailPicker_ = picker;
  showOnScreen(*picker);
}

void OvnUtilMailSMS::showMessageComposer() {
  auto picker = MessageComposeViewController::create();
  picker->setMessageComposeDelegate(std::weak_ptr<services::MessageComposeViewControllerDelegate>(self()));
  picker->setBody(mailBody_);
  removeComposers();
  messagePicker_ = picker;
  showOnScreen(*picker);
}

void OvnUtilMailSMS::removeComposers() {
  // Delegates are detached before the views are removed, so a composer that reports late no longer
  // calls back into this object.
  if (mailPicker_) mailPicker_->setMailComposeDelegate({});
  if (messagePicker_) messagePicker_->setMessageComposeDelegate({});
  takeOffScreen(mailPicker_);
  takeOffScreen(messagePicker_);
}

void OvnUtilMailSMS::mailComposeController_didFinishWithResult_error(
    MailComposeViewController&, MailComposeResult result, const std::optional<services::ComposeError>& error) {
  auto keep = self();
  if (error) FLOG("Mail Error: %s", error->localizedDescription().c_str());
  // Starts at the mail failure code, so a result that no case sets still reports -3.
  int32_t code = -3;
  switch (result) {
    case MailComposeResult::Cancelled:
      code = -10;
      break;
    case MailComposeResult::Saved:
      code = -11;
      break;
    case MailComposeResult::Sent:
      // The confirmation goes through a fresh self-holding object, so this invitation can be
      // released just below. That object sends the current gIndex.
      create()->sendConfirm();
      code = 8;
      break;
    case MailComposeResult::Failed:
      code = -3;
      break;
    default:
      FLOG("Result: Mail not sent (default)");
      code = -3;
  }
  report(code);
  finishInvitation();
}

void OvnUtilMailSMS::messageComposeViewController_didFinishWithResult(MessageComposeViewController&,
                                                                      MessageComposeResult result) {
  auto keep = self();
  // Starts at the SMS failure code, mirroring the mail handler's mapping to -2.
  int32_t code = -2;
  switch (result) {
    case MessageComposeResult::Cancelled:
      code = -9;
      break;
    case MessageComposeResult::Sent:
      // As for mail, a separate object logs the send and reports nothing further to the callback.
      create()->sendConfirm();
      code = 7;
      break;
    case MessageComposeResult::Failed:
      code = -2;
      break;
    default:
      FLOG("Result: SNS not sent (default)");
      code = -2;
  }
  report(code);
  finishInvitation();
}

void OvnUtilMailSMS::finishInvitation() {
  removeComposers();
  // Besides the composers, this controller's own view is detached if it was ever loaded.
  if (isViewLoaded()) view()->removeFromSuperview();
  // Only this invitation is let go: the callback may already have started the next one.
  if (gCurrent.get() == this) gCurrent.reset();
}

}  // namespace utilities
