/*
 * Builds the mail and text-message compose panels and records finished messages in an outbox plist
 * file. ComposeViewController::loadView lays out a bar with Cancel, Send and a title, plus
 * whatever buttons the subclass adds through addBarButtons, then a "To:" line and the subclass's
 * fields from addFields. A finish first passes finishOnce, which marks the panel finished so later
 * button presses do nothing and reads the fields back. The subclass then appends a record through
 * Outbox::append and reports to its weakly held delegate. Outbox::append rereads the whole file,
 * adds to its "messages" array and writes it back, and refuses to touch a file not shaped like an
 * outbox.
 */
#include "platform/services/composers.h"

#include <algorithm>

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace services {

namespace {

constexpr float kBarHeight = 44;
constexpr float kLineHeight = 32;
constexpr float kMargin = 8;
constexpr float kCaptionWidth = 64;
constexpr ui::Color kPanelColor{246, 246, 248, 255};
constexpr ui::Color kBarColor{196, 202, 214, 255};
constexpr ui::Color kButtonColor{232, 235, 242, 255};
constexpr ui::Color kTextColor{24, 24, 28, 255};
constexpr ui::Color kCaptionColor{110, 112, 120, 255};

// The error a composer reports when its message could not be recorded.
constexpr int kOutboxWriteError = 1;

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, const std::string& text, float size, ui::Color color,
                                     ui::TextAlignment align = ui::TextAlignment::Left, bool bold = false) {
  auto l = ui::Label::create(frame, text);
  l->setFont(bold ? ui::kBoldSystemFont : ui::kSystemFont, size);
  l->setTextColor(color);
  l->setBackgroundColor(ui::kClearColor);
  l->setTextAlignment(align);
  return l;
}

// A caption ("To:") and a field beside it on one line.
std::shared_ptr<ui::TextField> addFieldLine(ui::View& panel, float y, float width, const std::string& caption,
                                            const std::string& text) {
  // The caption has a fixed width at the left margin, and the field fills the rest, inset 2 above
  // and below. A width of 320 gives a field at x 72 that is 240 wide and 28 tall.
  panel.addSubview(makeLabel(ui::Rect(kMargin, y, kCaptionWidth, kLineHeight), caption, 14, kCaptionColor));
  auto field = ui::TextField::create(ui::Rect(kMargin + kCaptionWidth, y + 2, width - kCaptionWidth - 2 * kMargin,
                                              kLineHeight - 4));
  field->setBorderStyle(ui::TextBorderStyle::Line);
  field->setFont(ui::Font{ui::kSystemFont, 14});
  field->setTextColor(kTextColor);
  field->setText(text);
  field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  panel.addSubview(field);
  return field;
}

// The body starts at the top of the room left to it and takes the height its text needs, up to the
// bottom of the panel.
void setBodyText(ui::Label& body, const std::string& text) {
  body.setText(text);
  ui::Rect frame = body.frame();
  // The room runs from the body's top to the panel's bottom less a margin; a body without a
  // superview keeps its current height.
  float room = body.superview() ? body.superview()->bounds().size.height - frame.origin.y - kMargin : frame.size.height;
  // The smaller of the room and the text's height, and never negative. On a panel 480 tall with
  // the body at y 116, text needing 500 gets 356.
  frame.size.height = std::max(0.0f, std::min(room, body.heightForWidth(frame.size.width)));
  body.setFrame(frame);
}

std::shared_ptr<ui::Label> addBody(ui::View& panel, float y, float width, const std::string& text) {
  // The body starts with zero height; setBodyText then sizes it to its text.
  auto body = makeLabel(ui::Rect(kMargin, y + kMargin, width - 2 * kMargin, 0), "", 14, kTextColor);
  body->setNumberOfLines(0);
  body->setLineBreakMode(ui::LineBreakMode::WordWrap);
  body->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  panel.addSubview(body);
  setBodyText(*body, text);
  return body;
}

std::string joinRecipients(const std::vector<std::string>& recipients) {
  std::string out;
  for (const auto& r : recipients) {
    // ", " goes between entries, never before the first.
    if (!out.empty()) out += ", ";
    out += r;
  }
  return out;
}

// "a@b, c@d" -> {"a@b", "c@d"}; empty entries are dropped.
std::vector<std::string> splitRecipients(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    size_t b = current.find_first_not_of(" \t");
    size_t e = current.find_last_not_of(" \t");
    // Blanks and tabs are trimmed from both ends, and an all-blank entry is dropped.
    if (b != std::string::npos) out.push_back(current.substr(b, e - b + 1));
    current.clear();
  };
  for (char c : text) {
    // Both ',' and ';' separate entries: " a@b ;; c@d" gives {"a@b", "c@d"}.
    if (c == ',' || c == ';') flush();
    else current += c;
  }
  flush();
  return out;
}

foundation::Array textArray(const std::vector<std::string>& texts) {
  foundation::Array out;
  for (const auto& t : texts) out.emplace_back(t);
  return out;
}

foundation::Dictionary messageRecord(const char* kind, const char* state, const std::vector<std::string>& to,
                                     const std::string& body) {
  // The date is the wall-clock time at which the record is built, that is, when the panel
  // finishes.
  return {{"kind", kind},
          {"state", state},
          {"date", foundation::Date{foundation::Clocks::wall().now()}},
          {"to", textArray(to)},
          {"body", body}};
}

}  // namespace

// ---- the outbox ----

std::filesystem::path Outbox::path() { return foundation::paths::dataDir() / "outbox.plist"; }

std::vector<foundation::Dictionary> Outbox::messages() {
  std::vector<foundation::Dictionary> out;
  auto root = foundation::plist::readDictionary(path(), foundation::stored::kOutbox.bounds);
  // A missing or unreadable file, or one without a "messages" array, gives an empty list. Entries
  // that are not dictionaries are skipped.
  if (!root) return out;
  auto it = root->find("messages");
  if (it == root->end() || !it->second.asArray()) return out;
  for (const auto& m : *it->second.asArray())
    if (const auto* d = m.asDictionary()) out.push_back(*d);
  return out;
}

bool Outbox::append(foundation::Dictionary message) {
  const std::filesystem::path file = path();
  foundation::Value root = foundation::Dictionary{};
  std::error_code ec;
  // With no file, or when its existence cannot be checked, a new dictionary is started.
  if (std::filesystem::exists(file, ec)) {
    auto existing = foundation::plist::readFile(file, foundation::stored::kOutbox.bounds, true);
    // Accepted only as a dictionary whose "messages" is absent, null or an array.
    if (!existing || !existing->isDictionary() ||
        !((*existing)["messages"].isNull() || (*existing)["messages"].isArray())) {
      // Someone else's file, or a damaged one: keep it for a person to look at.
      foundation::log::logf("outbox: %s is not an outbox; nothing recorded", file.c_str());
      return false;
    }
    root = std::move(*existing);
  }
  // Appending at the end keeps the messages in the order they were recorded.
  root.mutableDictionary()["messages"].mutableArray().emplace_back(std::move(message));
  // The whole file is written again on every append.
  if (!foundation::plist::writeFile(file, root, foundation::stored::kOutbox.bounds)) {
    foundation::log::logf("outbox: cannot write %s", file.c_str());
    return false;
  }
  return true;
}

// ---- the shared panel ----

void ComposeViewController::loadView() {
  // The panel takes the window's size and resizes with it.
  const ui::Size size = ui::Window::shared().size();
  auto panel = ui::View::create(ui::Rect(ui::Point(), size));
  panel->setBackgroundColor(kPanelColor);
  panel->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);

  auto bar = ui::View::create(ui::Rect(0, 0, size.width, kBarHeight));
  bar->setBackgroundColor(kBarColor);
  bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  cancel_ = barButton(ui::Rect(kMargin, 7, 72, 30), "Cancel", [](ComposeViewController& c) { c.cancelPressed(); });
  bar->addSubview(cancel_);
  send_ = barButton(ui::Rect(size.width - 72 - kMargin, 7, 72, 30), "Send",
                    [](ComposeViewController& c) { c.sendPressed(); });
  // The flexible left margin keeps Send at the right edge as the width changes.
  send_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  bar->addSubview(send_);
  // The title spans from Cancel to the leftmost subclass button: addBarButtons gets Send's x and
  // returns the left edge of what it added. At a width of 320 with mail's Save Draft at x 136, the
  // title runs from 88 to 128.
  const float titleLeft = cancel_->frame().maxX() + kMargin;
  const float titleRight = addBarButtons(*bar, send_->frame().origin.x) - kMargin;
  // max keeps the width from going negative on a narrow window.
  auto title = makeLabel(ui::Rect(titleLeft, 0, std::max(0.0f, titleRight - titleLeft), kBarHeight), panelTitle(), 17,
                         kTextColor, ui::TextAlignment::Center, true);
  title->setAdjustsFontSizeToFitWidth(true);
  title->setMinimumFontSize(11);
  title->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  bar->addSubview(title);
  panel->addSubview(bar);

  // The "To:" line sits just below the bar, filled from the recipients set before loading; the
  // subclass's fields start one line lower.
  to_ = addFieldLine(*panel, kBarHeight + 4, size.width, "To:", joinRecipients(recipients_));
  addFields(*panel, kBarHeight + 4 + kLineHeight, size.width);
  setView(panel);
}

std::shared_ptr<ui::Button> ComposeViewController::barButton(const ui::Rect& frame, const std::string& title,
                                                             std::function<void(ComposeViewController&)> choice) {
  auto button = ui::Button::create(frame, title);
  button->setBackgroundColor(kButtonColor);
  button->setTitleColor_forState(kTextColor, ui::ControlStates::Normal);
  // A weak pointer keeps the button's action from keeping the controller alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  button->setAction([weak, choice = std::move(choice)] {
    auto self = std::static_pointer_cast<ComposeViewController>(weak.lock());
    // Presses after finishing, or after the controller is gone, do nothing.
    if (self && !self->finished_) choice(*self);
  });
  return button;
}

void ComposeViewController::assignRecipients(std::vector<std::string> recipients) {
  recipients_ = std::move(recipients);
  // Before loadView, to_ is null; the recipients are kept and shown when the panel loads.
  if (to_) to_->setText(joinRecipients(recipients_));
}

void ComposeViewController::readFields() {
  // Once loaded, the field's text replaces any recipients set earlier, including the player's
  // edits.
  if (to_) recipients_ = splitRecipients(to_->text());
}

bool ComposeViewController::finishOnce() {
  // Only the first finish goes on; the fields are read before it returns, so the record sees their
  // final text.
  if (finished_) return false;
  finished_ = true;
  readFields();
  return true;
}

// ---- mail ----

bool MailComposeViewController::composerExists() {
  // Defaults to true when the setting is absent.
  return foundation::Settings::shared().boolean("MailComposerPresent", true);
}

bool MailComposeViewController::canSendMail() {
  // Needs both settings; without "MailAvailable" it is false.
  return composerExists() && foundation::Settings::shared().boolean("MailAvailable", false);
}

std::shared_ptr<MailComposeViewController> MailComposeViewController::create() {
  return std::shared_ptr<MailComposeViewController>(new MailComposeViewController);
}

void MailComposeViewController::setToRecipients(std::vector<std::string> recipients) {
  assignRecipients(std::move(recipients));
}

void MailComposeViewController::setSubject(const std::string& subject) {
  subject_ = subject;
  if (subjectField_) subjectField_->setText(subject_);
}

void MailComposeViewController::setMessageBody_isHTML(const std::string& body, bool isHTML) {
  body_ = body;
  isHTML_ = isHTML;
  refreshBody();
}

void MailComposeViewController::addAttachmentData_mimeType_fileName(foundation::Data data, const std::string& mimeType,
                                                                    const std::string& fileName) {
  attachments_.push_back({std::move(data), mimeType, fileName});
  refreshBody();
}

float MailComposeViewController::addBarButtons(ui::View& bar, float right) {
  // Save Draft is 96 wide, placed a margin left of the given x, and finishes as Saved.
  save_ = barButton(ui::Rect(right - kMargin - 96, 7, 96, 30), "Save Draft", [](ComposeViewController& c) {
    static_cast<MailComposeViewController&>(c).finishWithResult(MailComposeResult::Saved);
  });
  save_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  bar.addSubview(save_);
  return save_->frame().origin.x;
}

float MailComposeViewController::addFields(ui::View& panel, float y, float width) {
  subjectField_ = addFieldLine(panel, y, width, "Subject:", subject_);
  y += kLineHeight;
  // The body starts empty, and refreshBody fills it with the body text and attachment lines.
  bodyLabel_ = addBody(panel, y, width, "");
  refreshBody();
  return panel.bounds().size.height;
}

void MailComposeViewController::refreshBody() {
  if (!bodyLabel_) return;
  std::string text = body_;
  for (const auto& a : attachments_)
    text += "\n\n[" + a.fileName + " (" + a.mimeType + ", " + std::to_string(a.data.size()) + " bytes)]";
  setBodyText(*bodyLabel_, text);
}

void MailComposeViewController::readFields() {
  ComposeViewController::readFields();
  // The subject is read from its field; the body is a label, so body_ stays as it was set.
  if (subjectField_) subject_ = subjectField_->text();
}

void MailComposeViewController::finishWithResult(MailComposeResult result) {
  if (!finishOnce()) return;
  std::optional<ComposeError> error;
  // Cancelled and failed mails record nothing.
  if (result == MailComposeResult::Sent || result == MailComposeResult::Saved) {
    foundation::Dictionary record =
        messageRecord("mail", result == MailComposeResult::Sent ? "sent" : "draft", recipients_, body_);
    record["subject"] = subject_;
    record["isHTML"] = isHTML_;
    foundation::Array files;
    for (const auto& a : attachments_)
      files.emplace_back(foundation::Dictionary{{"mimeType", a.mimeType}, {"fileName", a.fileName}, {"data", a.data}});
    record["attachments"] = std::move(files);
    // When recording fails, the result becomes Failed and an error goes with it.
    if (!Outbox::append(std::move(record))) {
      result = MailComposeResult::Failed;
      error = ComposeError{kOutboxWriteError, "The message could not be recorded in the outbox."};
    }
  }
  // Keeps the composer alive through the delegate call, since the delegate may drop its last
  // reference to it.
  auto keep = shared_from_this();  // the delegate usually lets the composer go
  // If the delegate is gone, nobody is told, but the record has already been written.
  if (auto delegate = delegate_.lock()) delegate->mailComposeController_didFinishWithResult_error(*this, result, error);
}

// ---- text messages ----

bool MessageComposeViewController::composerExists() {
  // Defaults to true when the setting is absent.
  return foundation::Settings::shared().boolean("SMSComposerPresent", true);
}

bool MessageComposeViewController::canSendText() {
  // Needs both settings; without "SMSAvailable" it is false.
  return composerExists() && foundation::Settings::shared().boolean("SMSAvailable", false);
}

std::shared_ptr<MessageComposeViewController> MessageComposeViewController::create() {
  return std::shared_ptr<MessageComposeViewController>(new MessageComposeViewController);
}

void MessageComposeViewController::setRecipients(std::vector<std::string> recipients) {
  assignRecipients(std::move(recipients));
}

void MessageComposeViewController::setBody(const std::string& body) {
  body_ = body;
  refreshBody();
}

float MessageComposeViewController::addFields(ui::View& panel, float y, float width) {
  bodyLabel_ = addBody(panel, y, width, body_);
  return panel.bounds().size.height;
}

void MessageComposeViewController::refreshBody() {
  if (bodyLabel_) setBodyText(*bodyLabel_, body_);
}

void MessageComposeViewController::finishWithResult(MessageComposeResult result) {
  if (!finishOnce()) return;
  // Only a sent text is recorded; a failed append turns the result into Failed, with no error
  // value.
  if (result == MessageComposeResult::Sent && !Outbox::append(messageRecord("sms", "sent", recipients_, body_)))
    result = MessageComposeResult::Failed;
  // Keeps the composer alive through the delegate call, as for mail.
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->messageComposeViewController_didFinishWithResult(*this, result);
}

}  // namespace services
