#pragma once
// The platform's mail and text-message composers, as stand-ins: view controllers that show the
// message to be sent (recipients, subject, body, attachments) with buttons for the person to
// choose what happens to it, and report that choice to their delegate.
//
// They send nothing anywhere and never pretend to. A message "sent" or a mail "saved" as a draft
// is recorded in the outbox, the property list "outbox.plist" in the data folder, where people
// and tests can read it (Outbox below). When the outbox cannot be written (or holds something
// that is not an outbox, which is then kept as it is), sending fails.
//
// Whether a composer exists on this device and whether it can send now are settings:
// "MailComposerPresent" / "SMSComposerPresent" (true when missing) and "MailAvailable" /
// "SMSAvailable" (false when missing).
//
// The composer's view fills the screen in the status bar's orientation; its owner puts it where it
// should show (for example on the window's presentation layer) and takes it away when the
// delegate hears the result. A composer reports once: buttons pressed after that do nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/view_controller.h"

namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui

namespace services {

// The platform's result values; a delegate must expect others too.
enum class MailComposeResult : int { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };
enum class MessageComposeResult : int { Cancelled = 0, Sent = 1, Failed = 2 };

struct ComposeError {
  int code = 0;
  std::string description;
  std::string localizedDescription() const { return description; }
};

struct MailAttachment {
  foundation::Data data;
  std::string mimeType;
  std::string fileName;
};

class MailComposeViewController;
class MessageComposeViewController;

class MailComposeViewControllerDelegate {
 public:
  virtual ~MailComposeViewControllerDelegate() = default;
  virtual void mailComposeController_didFinishWithResult_error(MailComposeViewController& controller,
                                                               MailComposeResult result,
                                                               const std::optional<ComposeError>& error) = 0;
};

class MessageComposeViewControllerDelegate {
 public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void messageComposeViewController_didFinishWithResult(MessageComposeViewController& controller,
                                                                MessageComposeResult result) = 0;
};

// What the two composers share: recipients, body, the panel with its bar of buttons, and the
// one-time report.
class ComposeViewController : public ui::ViewController {
 public:
  const std::vector<std::string>& recipients() const { return recipients_; }
  const std::string& body() const { return body_; }
  // Whether the result has been reported.
  bool isFinished() const { return finished_; }

  // The panel's parts (made with the view).
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancel_; }
  const std::shared_ptr<ui::Button>& sendButton() const { return send_; }
  const std::shared_ptr<ui::TextField>& toField() const { return to_; }

  void loadView() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) override { return ui::isLandscape(o); }

 protected:
  ComposeViewController() = default;
  virtual std::string panelTitle() const = 0;
  // Adds the kind's own parts below the recipients line, from `y` down; answers the next free y.
  virtual float addFields(ui::View& panel, float y, float width) { return y; }
  // Adds the kind's own buttons to the bar, left of `right`; answers their left edge.
  virtual float addBarButtons(ui::View& bar, float right) { return right; }
  void assignRecipients(std::vector<std::string> recipients);
  // Takes what the person typed into the fields back into the message.
  virtual void readFields();
  // A button of the bar that runs `choice` while the composer has not finished.
  std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const std::string& title,
                                        std::function<void(ComposeViewController&)> choice);
  // Marks the composer finished and takes in what was typed; false when it already was.
  bool finishOnce();

  std::vector<std::string> recipients_;
  std::string body_;

 private:
  virtual void cancelPressed() = 0;
  virtual void sendPressed() = 0;

  bool finished_ = false;
  std::shared_ptr<ui::Button> cancel_, send_;
  std::shared_ptr<ui::TextField> to_;
};

class MailComposeViewController : public ComposeViewController {
 public:
  // Whether the platform has a mail composer at all (setting "MailComposerPresent").
  static bool composerExists();
  // Whether mail can be sent now (setting "MailAvailable").
  static bool canSendMail();
  static std::shared_ptr<MailComposeViewController> create();

  // Held weakly: a delegate that has gone hears nothing.
  void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }

  void setToRecipients(std::vector<std::string> recipients);
  void setSubject(const std::string& subject);
  void setMessageBody_isHTML(const std::string& body, bool isHTML);
  void addAttachmentData_mimeType_fileName(foundation::Data data, const std::string& mimeType,
                                           const std::string& fileName);

  const std::string& subject() const { return subject_; }
  bool isHTML() const { return isHTML_; }
  const std::vector<MailAttachment>& attachments() const { return attachments_; }
  const std::shared_ptr<ui::Button>& saveButton() const { return save_; }

  // What the buttons do, for the person and for tests alike: Sent records the mail in the outbox
  // and Saved records it as a draft (either becomes Failed, with an error, when the outbox cannot
  // be written); any other result is reported as it is. Reported once; later calls do nothing.
  void finishWithResult(MailComposeResult result);

 private:
  std::string panelTitle() const override { return "New Message"; }
  float addFields(ui::View& panel, float y, float width) override;
  float addBarButtons(ui::View& bar, float right) override;
  void readFields() override;
  void cancelPressed() override { finishWithResult(MailComposeResult::Cancelled); }
  void sendPressed() override { finishWithResult(MailComposeResult::Sent); }
  void refreshBody();

  std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
  std::string subject_;
  bool isHTML_ = false;
  std::vector<MailAttachment> attachments_;
  std::shared_ptr<ui::Button> save_;
  std::shared_ptr<ui::TextField> subjectField_;
  std::shared_ptr<ui::Label> bodyLabel_;
};

class MessageComposeViewController : public ComposeViewController {
 public:
  // Whether the platform has a message composer at all (setting "SMSComposerPresent").
  static bool composerExists();
  // Whether text messages can be sent now (setting "SMSAvailable").
  static bool canSendText();
  static std::shared_ptr<MessageComposeViewController> create();

  void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return delegate_.lock(); }

  void setRecipients(std::vector<std::string> recipients);
  void setBody(const std::string& body);

  // As the mail composer's: Sent records the message in the outbox (Failed when it cannot).
  void finishWithResult(MessageComposeResult result);

 private:
  std::string panelTitle() const override { return "New Text Message"; }
  float addFields(ui::View& panel, float y, float width) override;
  void cancelPressed() override { finishWithResult(MessageComposeResult::Cancelled); }
  void sendPressed() override { finishWithResult(MessageComposeResult::Sent); }
  void refreshBody();

  std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
  std::shared_ptr<ui::Label> bodyLabel_;
};

// The record of what the composers sent or saved: "outbox.plist" in the data folder, a dictionary
// whose "messages" array holds one dictionary per message, oldest first: "kind" ("mail" or "sms"),
// "state" ("sent" or "draft"), "date" (wall clock), "to" (array of texts), "body", and for mail
// "subject", "isHTML" and "attachments" (dictionaries with "mimeType", "fileName", "data").
struct Outbox {
  static std::filesystem::path path();
  // Appends one message, whole and atomically; false (with a log line) when it cannot.
  static bool append(foundation::Dictionary message);
  // The recorded messages; empty when there are none or the file is not an outbox.
  static std::vector<foundation::Dictionary> messages();
};

}  // namespace services
