/*
 * Drives the invite-a-friend flow end to end against a loopback server.
 * OV_utilInviteFriendInitialize registers a plain-function callback for result codes, and
 * OV_utilInviteFriendSendEMAIL or SendSMS posts a texts request whose usable reply opens a mail or
 * message composer on the shared window. Finishing the composer reports a code. A sent message
 * also records an Outbox entry and posts a log request carrying the invitation index. The current
 * invitation is one shared OvnUtilMailSMS, reset with the window around every test, and composer
 * support is switched through settings overrides.
 */
#include "wrapper/utilities/invitation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/button.h"
#include "platform/ui/testing.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

using foundation::RunLoop;
using foundation::URLConnection;
using services::MailComposeResult;
using services::MessageComposeResult;
using services::Outbox;
using testing_support::LoopbackServer;
using testing_support::ScriptedReply;
using testing_support::TempDataDir;

namespace {

// Written to the device_id file in SetUp; it appears as udid in every texts request body.
constexpr const char* kUdid = "00112233445566778899aabbccddeeff00112233";
// The texts request fetches the title and body. The log request follows a successful send.
constexpr const char* kTextsPath = "/common/recommend/request.ovn";
constexpr const char* kLogPath = "/common/recommend/sendLog.ovn";

// Global because the callbacks are plain function pointers with no context; SetUp and invite()
// clear it.
std::vector<int32_t> gCodes;
void recordCode(int32_t code) { gCodes.push_back(code); }
// A second sink, used to show that a later Initialize changes which callback hears the codes.
std::vector<int32_t> gOtherCodes;
void recordOtherCode(int32_t code) { gOtherCodes.push_back(code); }

// Builds {"title":...,"body":...} with `more` inserted unchanged before the closing brace, so
// `more` must begin with a comma, as in ,"idx":42.
std::string texts(const std::string& title, const std::string& body, const std::string& more = "") {
  return R"({"title":")" + title + R"(","body":")" + body + "\"" + more + "}";
}

class InvitationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    utilities::OvnUtilMailSMS::resetForTests();
    ui::Window::shared().reset();
    gCodes.clear();
    gOtherCodes.clear();
    // The bundle identifier, device id and first preferred language (ko) written here are what the
    // texts request body carries.
    dir_.writeBundle("Info.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>CFBundleIdentifier</key><string>org.example.invite</string></dict></plist>\n");
    dir_.write("device_id", std::string(kUdid) + "\n");
    foundation::UserDefaults::standard().setObject("AppleLanguages", foundation::Array{"ko", "en"});
    useSettings(true, true, true, true);
    // Every route answers OK unless a test routes it differently.
    server_.setDefault(ScriptedReply::text("OK"));
  }
  void TearDown() override {
    // Lets any log request still in flight finish before requiring no open connections, then
    // resets the shared invitation so it cannot report into the next test.
    settle();
    EXPECT_EQ(URLConnection::activeCount(), 0u);
    utilities::OvnUtilMailSMS::resetForTests();
    ui::Window::shared().reset();
  }
  void useSettings(bool mailPresent, bool mailAvailable, bool smsPresent, bool smsAvailable) {
    foundation::Settings::overrideForTests({{"BackOfficeURL", server_.url("")},
                                            {"MailComposerPresent", mailPresent},
                                            {"MailAvailable", mailAvailable},
                                            {"SMSComposerPresent", smsPresent},
                                            {"SMSAvailable", smsAvailable}});
  }
  // Runs the main loop until no URL connection is open; it returns false if some remain after
  // `seconds`.
  bool settle(double seconds = 20) {
    return RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, seconds);
  }
  // Starts an invitation whose texts request gets `reply`, and waits for its end.
  void invite(bool mail, ScriptedReply reply) {
    // Initialize itself reports 1 to the new callback, so the codes are cleared to leave only
    // those from the send.
    OV_utilInviteFriendInitialize(recordCode);
    gCodes.clear();
    // Routed before the send, so the texts request gets this reply rather than the default OK.
    server_.route(kTextsPath, std::move(reply));
    mail ? OV_utilInviteFriendSendEMAIL() : OV_utilInviteFriendSendSMS();
    ASSERT_TRUE(settle());
  }
  std::shared_ptr<services::MailComposeViewController> mailComposer() const {
    auto current = utilities::OvnUtilMailSMS::current();
    return current ? current->mailPicker() : nullptr;
  }
  std::shared_ptr<services::MessageComposeViewController> messageComposer() const {
    auto current = utilities::OvnUtilMailSMS::current();
    return current ? current->messagePicker() : nullptr;
  }
  // On screen means the view of the composer is loaded and attached directly to the presentation
  // layer of the window; dismissing it detaches the view.
  static bool onScreen(const std::shared_ptr<services::ComposeViewController>& composer) {
    return composer && composer->isViewLoaded() &&
           composer->view()->superview() == ui::Window::shared().presentationLayer().get();
  }
  // Filters the recorded requests by path, in the order the server received them.
  std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<testing_support::RecordedRequest> out;
    for (auto& r : server_.requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }

  TempDataDir dir_{/*withBundle=*/true};
  LoopbackServer server_;
  foundation::log::Capture log_;
};

// The body comes from a template with one space after each comma and must match byte for byte; the
// digest header is the SHA-1 of exactly that body. requestKind is 1 for mail and 2 for SMS.
TEST_F(InvitationTest, TextsRequestIsTheFormWithItsOwnSpacing) {
  struct Case {
    bool mail;
    const char* type;
    const char* digest;
  };
  for (const Case& c : {Case{true, "email", "f2c9cebb372585373ccb72c079179f038b005496"},
                        Case{false, "sms", "0e175974195a6a2e253063abf2c084a38a1ea3fd"}}) {
    const size_t before = server_.requestCount();
    invite(c.mail, ScriptedReply::text(""));
    auto seen = server_.requests();
    ASSERT_EQ(seen.size(), before + 1) << c.type;
    // Drops the requests of earlier iterations, so seen[0] is this invitation's texts request.
    seen.erase(seen.begin(), seen.begin() + long(before));
    const std::string body = std::string(R"({"appid":"org.example.invite", "udid":")") + kUdid +
                             R"(", "language":"ko", "type":")" + c.type + R"(", "ver":1})";
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, kTextsPath);
    EXPECT_EQ(seen[0].body, body);
    std::vector<std::string> names;
    for (const auto& h : seen[0].headers) names.push_back(h.first);
    // The header order is fixed: Host first, then the three form headers in the order makeRequest
    // adds them.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "Ovn_DATA_VERIFY", "Content-Type", "Content-Length"}));
    EXPECT_EQ(seen[0].header("Ovn_DATA_VERIFY"), c.digest) << c.type;
    EXPECT_EQ(seen[0].header("Content-Type"), "text/xml");
    EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(utilities::OvnUtilMailSMS::requestKind(), c.mail ? 1 : 2);
    // An empty reply reports nothing and opens nothing.
    EXPECT_EQ(gCodes, std::vector<int32_t>{});
    ASSERT_TRUE(utilities::OvnUtilMailSMS::current());
    // responseRet is 1 even though the empty reply opened no composer.
    EXPECT_EQ(utilities::OvnUtilMailSMS::current()->responseRet(), 1);
    EXPECT_FALSE(mailComposer());
    EXPECT_FALSE(messageComposer());
  }
}

TEST_F(InvitationTest, SentMailGives8AndLogsTheInvitationIndex) {
  invite(true, ScriptedReply::text(texts("Hi", "Come play", R"(,"idx":42)")));
  auto composer = mailComposer();
  ASSERT_TRUE(composer);
  EXPECT_TRUE(onScreen(composer));
  EXPECT_EQ(composer->subject(), "Hi");
  EXPECT_EQ(composer->body(), "Come play");
  EXPECT_FALSE(composer->isHTML());
  EXPECT_TRUE(composer->recipients().empty());
  EXPECT_TRUE(composer->attachments().empty());
  // The idx field of the texts reply becomes invitationIndex, which the log request sends back
  // after Send.
  EXPECT_EQ(utilities::OvnUtilMailSMS::invitationIndex(), 42);

  // The player types a friend's address and presses Send.
  EXPECT_TRUE(ui::testkit::typeInto(composer->toField().get(), "friend@example.org"));
  EXPECT_TRUE(ui::testkit::tap(composer->sendButton().get()));
  // Code 8 is reported as soon as Send is tapped, before the log request; the composer is
  // dismissed and the current invitation dropped at once.
  EXPECT_EQ(gCodes, std::vector<int32_t>{8});
  EXPECT_FALSE(onScreen(composer));
  EXPECT_FALSE(utilities::OvnUtilMailSMS::current());
  ASSERT_TRUE(settle());

  auto logs = requestsTo(kLogPath);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].body, R"({"idx":42})");
  EXPECT_EQ(logs[0].header("Ovn_DATA_VERIFY"), "31eae49288a5c814c66133cfc28e8fbc384148fc");
  // requestKind 3 marks the log request. Its confirmation is only logged, so the callback still
  // holds just 8.
  EXPECT_EQ(utilities::OvnUtilMailSMS::requestKind(), 3);
  EXPECT_TRUE(log_.contains("OvnUtilMailSMS Confirm OK."));
  EXPECT_EQ(gCodes, std::vector<int32_t>{8});

  // The Outbox records the sent mail with its subject, body and the typed recipient.
  auto outbox = Outbox::messages();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0]["kind"], "mail");
  EXPECT_EQ(outbox[0]["state"], "sent");
  EXPECT_EQ(outbox[0]["subject"], "Hi");
  EXPECT_EQ(outbox[0]["body"], "Come play");
  EXPECT_EQ(outbox[0]["to"], foundation::Array{"friend@example.org"});
}

TEST_F(InvitationTest, SentSmsGives7AndAReplyWithoutIdxLogsIndex0) {
  invite(false, ScriptedReply::text(texts("Hi", "Join me")));
  auto composer = messageComposer();
  ASSERT_TRUE(composer);
  EXPECT_TRUE(onScreen(composer));
  EXPECT_EQ(composer->body(), "Join me");
  EXPECT_TRUE(composer->recipients().empty());
  EXPECT_TRUE(ui::testkit::tap(composer->sendButton().get()));
  // A sent SMS gives 7. With no idx in the reply, the index is 0, which the log body carries.
  EXPECT_EQ(gCodes, std::vector<int32_t>{7});
  ASSERT_TRUE(settle());
  auto logs = requestsTo(kLogPath);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].body, R"({"idx":0})");
  auto outbox = Outbox::messages();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0]["kind"], "sms");
  EXPECT_EQ(outbox[0]["body"], "Join me");
}

TEST_F(InvitationTest, EachComposerResultHasItsCode) {
  struct Case {
    bool mail;
    int result;
    int32_t code;
    const char* log;
  };
  // Mail results map to cancelled -10, saved -11 and failed -3; message results map to cancelled
  // -9 and failed -2. An unknown result (9) falls to the failure code of its kind and writes a
  // default log line.
  const Case cases[] = {
      {true, int(MailComposeResult::Cancelled), -10, nullptr},
      {true, int(MailComposeResult::Saved), -11, nullptr},
      {true, int(MailComposeResult::Failed), -3, nullptr},
      {true, 9, -3, "Result: Mail not sent (default)"},
      {false, int(MessageComposeResult::Cancelled), -9, nullptr},
      {false, int(MessageComposeResult::Failed), -2, nullptr},
      {false, 9, -2, "Result: SNS not sent (default)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.mail ? "mail " : "sms ") << c.result);
    log_.clear();
    invite(c.mail, ScriptedReply::text(texts("Hi", "Come play")));
    std::shared_ptr<services::ComposeViewController> composer;
    if (c.mail) {
      auto m = mailComposer();
      ASSERT_TRUE(m);
      composer = m;
      m->finishWithResult(MailComposeResult(c.result));
    } else {
      auto s = messageComposer();
      ASSERT_TRUE(s);
      composer = s;
      s->finishWithResult(MessageComposeResult(c.result));
    }
    EXPECT_EQ(gCodes, std::vector<int32_t>{c.code});
    if (c.log) {
      EXPECT_TRUE(log_.contains(c.log));
    }
    EXPECT_FALSE(onScreen(composer));
    EXPECT_FALSE(utilities::OvnUtilMailSMS::current());
    ASSERT_TRUE(settle());
  }
  // Only the saved draft was recorded, and no log request was sent.
  auto outbox = Outbox::messages();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0]["state"], "draft");
  EXPECT_TRUE(requestsTo(kLogPath).empty());
}

// After the first result, a tap on the dismissed Cancel button and a later finishWithResult(Sent)
// are both ignored, so each composer reports exactly one code.
TEST_F(InvitationTest, ComposerButtonsChooseTheResultOnce) {
  invite(true, ScriptedReply::text(texts("Hi", "Come play")));
  auto composer = mailComposer();
  ASSERT_TRUE(composer);
  auto cancel = composer->cancelButton();
  EXPECT_TRUE(ui::testkit::tap(cancel.get()));
  EXPECT_EQ(gCodes, std::vector<int32_t>{-10});
  cancel->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);  // off screen, and finished
  composer->finishWithResult(MailComposeResult::Sent);
  EXPECT_EQ(gCodes, std::vector<int32_t>{-10});

  invite(true, ScriptedReply::text(texts("Hi", "Come play")));
  ASSERT_TRUE(mailComposer());
  EXPECT_TRUE(ui::testkit::tap(mailComposer()->saveButton().get()));
  EXPECT_EQ(gCodes, std::vector<int32_t>{-11});

  invite(false, ScriptedReply::text(texts("Hi", "Come play")));
  ASSERT_TRUE(messageComposer());
  EXPECT_TRUE(ui::testkit::tap(messageComposer()->cancelButton().get()));
  EXPECT_EQ(gCodes, std::vector<int32_t>{-9});
}

// A reply that is not a JSON object, or whose title or body is missing, not a string or empty,
// ends with -6, a log line and no composer. The title is checked first, so a reply lacking both
// names only the title.
TEST_F(InvitationTest, RepliesWithoutUsableTextsGiveMinus6) {
  struct Case {
    bool mail;
    std::string reply;
    const char* log;
  };
  const Case cases[] = {
      {true, R"({"title":"","body":"Come play"})", "OvnUtilMailSMS Error: Title field empty abort."},
      {true, R"({"title":"Hi"})", "OvnUtilMailSMS Error: Body field missing."},
      {true, R"({"title":"Hi","body":""})", "OvnUtilMailSMS Error: Body field empty abort."},
      {true, "<html>busy</html>", "OvnUtilMailSMS Error: Title field missing."},
      {true, R"(["Hi","Come play"])", "OvnUtilMailSMS Error: Title field missing."},
      {true, R"({"title":7,"body":"Come play"})", "OvnUtilMailSMS Error: Title field missing."},
      {false, R"({"body":"Join me"})", "OvnUtilMailSMS Error: Title field missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    log_.clear();
    invite(c.mail, ScriptedReply::text(c.reply));
    EXPECT_EQ(gCodes, std::vector<int32_t>{-6});
    EXPECT_TRUE(log_.contains(c.log));
    EXPECT_FALSE(mailComposer());
    EXPECT_FALSE(messageComposer());
    // The connection is released once the reply has been handled, even when the reply is unusable.
    EXPECT_FALSE(utilities::OvnUtilMailSMS::current()->_connection());
  }
}

// A non-2xx status reports -4, but the body is still read: usable texts open the composer anyway.
// An empty 404 adds nothing more, while an unusable 503 body adds -6 after -4.
TEST_F(InvitationTest, HttpErrorGivesMinus4AndUsableTextsStillOpenTheComposer) {
  invite(true, ScriptedReply::text(texts("Hi", "Come play"), 500));
  EXPECT_EQ(gCodes, std::vector<int32_t>{-4});
  EXPECT_EQ(utilities::OvnUtilMailSMS::current()->statusCode(), 500);
  EXPECT_TRUE(onScreen(mailComposer()));

  invite(false, ScriptedReply::text("", 404));
  EXPECT_EQ(gCodes, std::vector<int32_t>{-4});
  EXPECT_FALSE(messageComposer());

  invite(false, ScriptedReply::text("busy", 503));
  EXPECT_EQ(gCodes, (std::vector<int32_t>{-4, -6}));
}

// A connection closed without any reply reports -5, logs the error, opens no composer and releases
// the connection.
TEST_F(InvitationTest, ConnectionFailureGivesMinus5) {
  ScriptedReply gone;
  gone.closeWithoutReply = true;
  invite(true, gone);
  EXPECT_EQ(gCodes, std::vector<int32_t>{-5});
  EXPECT_TRUE(log_.contains("OvnUtilMailSMS connection didFailWithError: "));
  EXPECT_FALSE(mailComposer());
  EXPECT_FALSE(utilities::OvnUtilMailSMS::current()->_connection());
}

// After 8, a failing log request still reaches the callback: a 500 adds -4 and a dropped
// connection adds -5. An idx given as the text "5" is sent back as the number 5.
TEST_F(InvitationTest, TheLogRequestsFailuresStillReachTheCallback) {
  ScriptedReply gone;
  gone.closeWithoutReply = true;
  for (const auto& [reply, code] : {std::pair{ScriptedReply::text("oops", 500), -4}, std::pair{gone, -5}}) {
    invite(true, ScriptedReply::text(texts("Hi", "Come play", R"(,"idx":"5")")));
    server_.route(kLogPath, reply);
    ASSERT_TRUE(mailComposer());
    mailComposer()->finishWithResult(MailComposeResult::Sent);
    ASSERT_TRUE(settle());
    EXPECT_EQ(gCodes, (std::vector<int32_t>{8, code}));
    EXPECT_EQ(requestsTo(kLogPath).back().body, R"({"idx":5})");
  }
}

// The log reply is held until the next invitation's composer is open. The late OK is handled as
// the log confirmation, with no code and Confirm OK logged, and the subject shows that the texts
// reply went to the new invitation.
TEST_F(InvitationTest, ALateLogReplyIsNotTakenForTheNextInvitationsTexts) {
  invite(true, ScriptedReply::text(texts("Hi", "Come play", R"(,"idx":1)")));
  ScriptedReply held = ScriptedReply::text("OK");
  held.hold = true;
  server_.route(kLogPath, held);
  mailComposer()->finishWithResult(MailComposeResult::Sent);
  // Waits until both the texts request and the held log request have reached the server.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server_.requestCount() == 2; }, 20));

  // The player invites again before the log request has its answer.
  server_.route(kTextsPath, ScriptedReply::text(texts("Again", "Still here")));
  OV_utilInviteFriendSendEMAIL();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return bool(mailComposer()); }, 20));
  server_.release();
  ASSERT_TRUE(settle());
  EXPECT_EQ(gCodes, std::vector<int32_t>{8});
  EXPECT_TRUE(log_.contains("OvnUtilMailSMS Confirm OK."));
  EXPECT_EQ(mailComposer()->subject(), "Again");
}

// Starting a new invitation dismisses the previous composer, and finishing that old composer
// afterwards reports nothing.
TEST_F(InvitationTest, ANewInvitationReplacesTheCurrentOneAndItsComposer) {
  invite(true, ScriptedReply::text(texts("Hi", "Come play")));
  auto first = mailComposer();
  ASSERT_TRUE(onScreen(first));
  invite(false, ScriptedReply::text(texts("Hi", "Join me")));
  EXPECT_FALSE(onScreen(first));
  EXPECT_TRUE(onScreen(messageComposer()));
  first->finishWithResult(MailComposeResult::Sent);  // its invitation has gone: nobody hears it
  EXPECT_EQ(gCodes, std::vector<int32_t>{});
}

// The attachurl of the texts reply is fetched before the composer opens. The attachment is named
// image with type image/png whatever content type the server sent, and its bytes are kept as
// received.
TEST_F(InvitationTest, MailAttachesThePictureOfTheReply) {
  const std::string picture("\x89PNG\r\n\x1a\n-not-really-a-png");
  server_.route("/pic.gif", ScriptedReply::text(picture, 200, "image/gif"));
  invite(true, ScriptedReply::text(texts("Hi", "Come play", R"(,"attachurl":")" + server_.url("/pic.gif") + "\"")));
  ASSERT_TRUE(mailComposer());
  ASSERT_EQ(mailComposer()->attachments().size(), 1u);
  const auto& a = mailComposer()->attachments()[0];
  EXPECT_EQ(a.mimeType, "image/png");
  EXPECT_EQ(a.fileName, "image");
  EXPECT_EQ(std::string(a.data.begin(), a.data.end()), picture);
  EXPECT_EQ(utilities::OvnUtilMailSMS::current()->attachURL(), server_.url("/pic.gif"));

  // A picture that cannot be had leaves the mail without attachment.
  server_.route("/missing", ScriptedReply::text("no such picture", 404));
  invite(true, ScriptedReply::text(texts("Hi", "Come play", R"(,"attachurl":")" + server_.url("/missing") + "\"")));
  ASSERT_TRUE(mailComposer());
  EXPECT_TRUE(mailComposer()->attachments().empty());
  // A picture fetch that fails reports no code.
  EXPECT_EQ(gCodes, std::vector<int32_t>{});
}

// A null callback logs a failure and, when a callback is already registered, tells that callback
// -1. Each non-null callback gets 1 on registration, so the second null call reaches only
// recordOtherCode.
TEST_F(InvitationTest, InitialisingWithoutACallbackTellsTheEarlierOne) {
  OV_utilInviteFriendInitialize(nullptr);  // nobody to tell yet
  EXPECT_TRUE(log_.contains("OV_utilMailSmsInitialize fail: No Callback function"));
  OV_utilInviteFriendInitialize(recordCode);
  OV_utilInviteFriendInitialize(nullptr);
  EXPECT_EQ(gCodes, (std::vector<int32_t>{1, -1}));
  OV_utilInviteFriendInitialize(recordOtherCode);
  OV_utilInviteFriendInitialize(nullptr);
  EXPECT_EQ(gCodes, (std::vector<int32_t>{1, -1}));
  EXPECT_EQ(gOtherCodes, (std::vector<int32_t>{1, -1}));
}

// The support checks return 1 only when the composer exists and can send. A missing composer logs
// that it is not supported, and an unavailable one logs that it cannot send. After the loop the
// composers are absent, so the send calls start no invitation, no request and no code.
TEST_F(InvitationTest, ComposersThatCannotSendStartNothing) {
  struct Case {
    bool present, available;
    int32_t result;
    const char* mailLog;
    const char* smsLog;
  };
  const Case cases[] = {
      {true, true, 1, nullptr, nullptr},
      {true, false, 0, "Cannot send mail.", "Cannot send SMS."},
      {false, true, 0, "Mail not supported on this device.", "SMS not supported on this device."},
  };
  OV_utilInviteFriendInitialize(recordCode);
  gCodes.clear();
  for (const Case& c : cases) {
    log_.clear();
    useSettings(c.present, c.available, c.present, c.available);
    EXPECT_EQ(OV_utilInviteFriendSpportsEMAIL(), c.result);
    EXPECT_EQ(OV_utilInviteFriendSpportsSMS(), c.result);
    if (c.mailLog) {
      EXPECT_TRUE(log_.contains(c.mailLog));
    }
    if (c.smsLog) {
      EXPECT_TRUE(log_.contains(c.smsLog));
    }
  }
  OV_utilInviteFriendSendEMAIL();
  OV_utilInviteFriendSendSMS();
  EXPECT_FALSE(utilities::OvnUtilMailSMS::current());
  EXPECT_EQ(URLConnection::activeCount(), 0u);
  EXPECT_EQ(gCodes, std::vector<int32_t>{});
}

// When the Outbox file holds something that is not a property list, recording the sent mail fails.
// The callback then gets -3 instead of 8, the file is left as it was, and no log request follows.
TEST_F(InvitationTest, AnOutboxThatCannotBeWrittenFailsTheSendAndIsKept) {
  const std::string foreign = "not a property list";
  ASSERT_TRUE(foundation::files::writeAtomically(Outbox::path(), foreign));
  invite(true, ScriptedReply::text(texts("Hi", "Come play")));
  ASSERT_TRUE(mailComposer());
  mailComposer()->finishWithResult(MailComposeResult::Sent);
  EXPECT_EQ(gCodes, std::vector<int32_t>{-3});
  EXPECT_TRUE(log_.contains("Mail Error: "));
  EXPECT_EQ(foundation::files::read(Outbox::path()), foreign);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(requestsTo(kLogPath).empty());
}

}  // namespace
