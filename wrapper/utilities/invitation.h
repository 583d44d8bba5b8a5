#pragma once
// Inviting friends by mail or text message with texts that the publisher's back office supplies.
//
// A send function asks the back office for a title, a body, an optional picture address and an
// invitation index ("/common/recommend/request.ovn"), opens the mail or message composer filled
// with them over the game, and when the player sends, logs the sent invitation back with that
// index ("/common/recommend/sendLog.ovn"). Every outcome reaches the game through one callback:
//
//    1 initialised            7 SMS sent (log request started)    8 mail sent (log request started)
//   -1 initialised without a callback (to the earlier callback)
//   -2 SMS failed or an unexpected composer result       -3 the same for mail
//   -4 back-office reply with an HTTP status outside 200-299 (the transfer goes on)
//   -5 back-office connection failed                     -6 reply without a usable title or body
//   -9 SMS cancelled   -10 mail cancelled   -11 mail saved as a draft
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/url_connection.h"
#include "platform/services/composers.h"
#include "platform/ui/view_controller.h"

extern "C" {

typedef void (*OV_MailSmsCallback)(int32_t result);

// Keeps the callback and calls it at once with 1. Without one, logs the failure and gives -1 to
// the callback kept before (which stays).
void OV_utilInviteFriendInitialize(OV_MailSmsCallback callback);
// 1 when a message composer exists and can send now; else 0 with a log line.
int32_t OV_utilInviteFriendSpportsSMS(void);
// 1 when a mail composer exists and can send now; else 0 with a log line.
int32_t OV_utilInviteFriendSpportsEMAIL(void);
// When the composer can send: a new invitation becomes the current one and asks for the texts.
// An invitation it replaces goes, and its request with it.
void OV_utilInviteFriendSendSMS(void);
void OV_utilInviteFriendSendEMAIL(void);
}

namespace utilities {

// One invitation: the texts request, the composer it opens, and the result codes. Also the
// sender of the sent-invitation log, which keeps itself alive until its request ends.
class OvnUtilMailSMS : public ui::ViewController,
                       public services::MailComposeViewControllerDelegate,
                       public services::MessageComposeViewControllerDelegate {
 public:
  // Request kinds.
  enum Kind : int32_t { kMailTexts = 1, kSmsTexts = 2, kSendLog = 3 };

  static std::shared_ptr<OvnUtilMailSMS> create();
  ~OvnUtilMailSMS() override;  // cancels its request and takes its composer off the screen

  // Ask for the mail or SMS texts.
  void startEmail();
  void startSMS();
  // Logs the sent invitation with the current invitation index; the object lives until the
  // request ends even when nobody holds it.
  void sendConfirm();

  static std::string digest(const std::string& body);

  void mailComposeController_didFinishWithResult_error(services::MailComposeViewController& controller,
                                                       services::MailComposeResult result,
                                                       const std::optional<services::ComposeError>& error) override;
  void messageComposeViewController_didFinishWithResult(services::MessageComposeViewController& controller,
                                                        services::MessageComposeResult result) override;

  // The request in flight (none when idle).
  std::shared_ptr<foundation::URLConnection> _connection() const;
  uint8_t responseRet() const;
  int32_t statusCode() const;
  // This object's request kind (0 before it sent one) and the body it sent.
  int32_t kind() const { return kind_; }
  const std::string& requestData() const { return requestData_; }
  const std::string& mailSubject() const { return mailSubject_; }
  const std::string& mailBody() const { return mailBody_; }
  const std::optional<std::string>& attachURL() const { return attachURL_; }
  const std::shared_ptr<services::MailComposeViewController>& mailPicker() const { return mailPicker_; }
  const std::shared_ptr<services::MessageComposeViewController>& messagePicker() const { return messagePicker_; }

  // Module-wide state.
  static std::shared_ptr<OvnUtilMailSMS> current();  // the invitation driving the composer
  static int32_t requestKind();                      // the kind of the request started last
  static int32_t invitationIndex();                  // "idx" of the last texts reply (0 when absent)
  // Forgets the callback, the current invitation, the kind and the index (tests).
  static void resetForTests();

 private:
  class Sender;
  friend class Sender;
  OvnUtilMailSMS() = default;

  void send(Kind kind, const std::string& path, const std::string& body);
  void didReceiveStatus(int32_t status);
  void didFinish(const std::string& text);
  void didFail(const foundation::URLError& error);
  // Reads the texts reply; false (with its log line) when the title or body is not usable.
  bool takeTexts(const std::string& text);
  void showMailComposer();
  void showMessageComposer();
  void removeComposers();
  // After a composer closed: its view goes, and the module lets this invitation go.
  void finishInvitation();
  std::shared_ptr<OvnUtilMailSMS> self();

  std::shared_ptr<Sender> sender_;
  int32_t kind_ = 0;
  std::string requestData_;
  std::string mailSubject_;
  std::string mailBody_;
  std::optional<std::string> attachURL_;
  std::shared_ptr<services::MailComposeViewController> mailPicker_;
  std::shared_ptr<services::MessageComposeViewController> messagePicker_;
  std::shared_ptr<OvnUtilMailSMS> selfHold_;  // the log sender's hold on itself while it sends
};

}  // namespace utilities
