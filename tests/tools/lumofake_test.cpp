#include "tools/lumofake/lumofake.h"
#include "tools/lumofake/contacts.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/foundation/url_connection.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoMessage.h"

using lumofake::Fault;
using lumofake::Reply;
using lumofake::Request;
using lumofake::Service;

namespace {

// A request of the keyed family, rendered by the client's own envelope code.
class Ping : public lumo::LumoRequest {
 public:
  Ping() : LumoRequest(0x1001) {}
  std::optional<std::string> getRequestHeaderString() const override {
    return headerFor(std::string("ping"), HeaderForm::WithRequestKey);
  }
  std::string getRequestString() const override {
    return renderDocument({{"email", "a&b<c>@x"}, {"password", "5f4dcc3b5aa765d61d8327deb882cf99"}});
  }
};

Request read(std::string body) {
  Request r;
  r.method = "POST";
  r.body = std::move(body);
  lumofake::readEnvelope(r);
  return r;
}

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

TEST(LumoFake, ReadsTheClientsEnvelope) {
  testing_support::ScopedEnv mac("GRULKBAND_MAC", "00:11:22:33:44:55");
  Ping ping;
  ping.setVersion(std::string("1.0.1"));
  ping.setLanguage(std::string("eng"));
  Request r = read(ping.getRequestString());
  ASSERT_TRUE(r.envelopeRead) << r.envelopeError;
  EXPECT_EQ(r.type, "ping");
  EXPECT_EQ(r.ver, "1.0.1");
  EXPECT_EQ(r.lang, "eng");
  ASSERT_TRUE(r.reqkey);
  EXPECT_EQ(r.reqkey->size(), 32u);
  EXPECT_EQ(r.fields, (lumofake::Fields{{"email", "a&b<c>@x"}, {"password", "5f4dcc3b5aa765d61d8327deb882cf99"}}));
  // a family without a request key
  Request plain = read(kDecl + "<orvanelumo type=\"t\" ver=\"1\" lang=\"kor\">\r\n<a>1</a>\r\n</orvanelumo>");
  ASSERT_TRUE(plain.envelopeRead);
  EXPECT_FALSE(plain.reqkey);
}

TEST(LumoFake, RefusesWhatTheServiceWouldRefuse) {
  const std::string root = "<orvanelumo type=\"t\" ver=\"1\" lang=\"eng\">";
  const std::pair<const char*, std::string> rows[] = {
      {"empty body", ""},
      {"without the declaration", root + "\r\n<a>1</a>\r\n</orvanelumo>"},
      {"LF line ends", kDecl + root + "\n<a>1</a>\r\n</orvanelumo>"},
      {"a line break at the end", kDecl + root + "\r\n<a>1</a>\r\n</orvanelumo>\r\n"},
      {"another root", kDecl + "<other type=\"t\">\r\n</other>"},
      {"a nested field", kDecl + root + "\r\n<a><b>1</b></a>\r\n</orvanelumo>"},
      {"not well formed", kDecl + root + "\r\n<a>1</b>\r\n</orvanelumo>"},
  };
  for (const auto& [what, body] : rows) {
    Request r = read(body);
    EXPECT_FALSE(r.envelopeRead) << what;
    EXPECT_FALSE(r.envelopeError.empty()) << what;
  }
}

TEST(LumoFake, AnswersByTypeAndPathWithFaults) {
  Service fake;
  fake.setHandler("t", [](Service& s, const Request& r) {
    return Reply::document(lumofake::replyDocument("t", 100, "OK|seen " + std::to_string(s.requestCount()),
                                                   {{"echo", r.field("a").value_or("")}}));
  });
  fake.setPage("/feed.xml", "<rss/>", "text/xml");
  const std::string body = kDecl + "<orvanelumo type=\"t\" ver=\"1\" lang=\"eng\">\r\n<a>x&amp;y</a>\r\n</orvanelumo>";
  Reply ok = fake.handle("POST", "/lumo/func/auth.func", {}, body);
  EXPECT_EQ(ok.status, 200);
  EXPECT_NE(ok.body.find("<resultmsg>OK|seen 1</resultmsg>"), std::string::npos);
  EXPECT_NE(ok.body.find("<echo>x&amp;y</echo>"), std::string::npos);
  EXPECT_EQ(fake.requests()[0].command, "auth.func");

  Reply unknown = fake.handle("POST", "/lumo/func/auth.func", {}, kDecl + "<orvanelumo type=\"u\">\r\n</orvanelumo>");
  EXPECT_NE(unknown.body.find("type=\"error\""), std::string::npos);
  EXPECT_EQ(fake.handle("GET", "/feed.xml?x=1", {}, "").body, "<rss/>");
  EXPECT_EQ(fake.handle("GET", "/nothing", {}, "").status, 404);

  struct Row {
    Fault fault;
    int status;
    bool hold, close;
    std::string contentType;
  } rows[] = {
      {Fault::Status401, 401, false, false, "text/html"}, {Fault::Status403, 403, false, false, "text/html"},
      {Fault::Status404, 404, false, false, "text/html"}, {Fault::Status408, 408, false, false, "text/html"},
      {Fault::Status503, 503, false, false, "text/html"}, {Fault::NoAnswer, 200, true, false, ""},
      {Fault::CloseWithoutReply, 200, false, true, ""},   {Fault::ApplicationXml, 200, false, false, "application/xml"},
  };
  for (const auto& row : rows) {
    fake.setFault("t", row.fault);
    Reply r = fake.handle("POST", "/lumo/func/auth.func", {}, body);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.hold, row.hold);
    EXPECT_EQ(r.closeWithoutReply, row.close);
    std::string type;
    for (const auto& [name, value] : r.headers)
      if (name == "Content-Type") type = value;
    EXPECT_EQ(type, row.contentType);
  }
  fake.setFault("t", Fault::Trickle);
  Reply trickle = fake.handle("POST", "/lumo/func/auth.func", {}, body);
  EXPECT_GT(trickle.chunks.size() * trickle.chunkDelay, 30.0);
  EXPECT_NE(trickle.chunks.back().find("OK|seen"), std::string::npos);
  fake.clearFaults();
  fake.setFault("/feed.xml", Fault::MalformedXML);  // by path
  EXPECT_NE(fake.handle("GET", "/feed.xml", {}, "").body.find("</res"), std::string::npos);
  EXPECT_EQ(fake.requestsOfType("t").size(), 10u);
}

TEST(LumoFake, TheProgramPrintsRequestsWithoutTheirValues) {
  const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lumofake";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(program.c_str(), "lumofake", "--port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char line[512];
  ASSERT_TRUE(fgets(line, sizeof line, lines));
  std::string first = line;
  ASSERT_EQ(first.rfind("lumofake listening on http://127.0.0.1:", 0), 0u) << first;
  std::string base = first.substr(std::string("lumofake listening on ").size());
  base.pop_back();  // the newline
  foundation::URLRequest post(base + "/lumo/func/auth.func", 10);
  post.method = "POST";
  post.body = kDecl + "<orvanelumo type=\"login\" ver=\"1\" lang=\"eng\" reqkey=\"k\">\r\n"
                      "<email>a@b</email>\r\n<password>5f4dcc3b5aa765d61d8327deb882cf99</password>\r\n</orvanelumo>";
  foundation::URLResponse response;
  auto reply = foundation::URLConnection::sendSynchronousRequest(post, &response);
  ASSERT_TRUE(reply);
  EXPECT_EQ(response.statusCode, 200);
  ASSERT_TRUE(fgets(line, sizeof line, lines));
  EXPECT_EQ(std::string(line),
            "POST /lumo/func/auth.func type=login ver=1 lang=eng reqkey fields: email password\n");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  fclose(lines);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

TEST(LumoFakeContacts, SignInTokensPagesAndFilters) {
  Service service;
  lumofake::Contacts contacts("https://127.0.0.1:9");
  contacts.pageSize = 2;
  contacts.install(service);
  contacts.addAccount("bo@example.com", "p&ss");
  for (const char* id : {"c1", "c2", "c3"}) contacts.addContact("bo@example.com", {id, id, "", {{std::string(id) + "@x.org", true}}});
  contacts.addContact("bo@example.com", {"c4", "gone", "", {}, true});
  contacts.addContact("bo@example.com", {"c5", "outside", "", {}, false, false});

  // Sign-in: a form POST; a wrong password, a GET or missing fields are refused.
  const struct {
    const char* method;
    const char* body;
    int status;
  } signIns[] = {
      {"POST", "account=bo%40example.com&password=wrong", 403},
      {"GET", "", 405},
      {"POST", "account=bo%40example.com", 400},
      {"POST", "account=nobody&password=p%26ss", 403},
      {"POST", "account=bo%40example.com&password=p%26ss", 200},
  };
  std::string token;
  for (const auto& s : signIns) {
    SCOPED_TRACE(s.body);
    Reply r = service.handle(s.method, "/accounts/signin", {}, s.body);
    EXPECT_EQ(r.status, s.status);
    EXPECT_EQ(r.body.find("p&ss"), std::string::npos);
    if (r.status == 200) token = r.body.substr(10, r.body.size() - 12);  // {"token":"..."}
  }
  ASSERT_FALSE(token.empty());
  const lumofake::Fields auth{{"Authorization", "Token " + token}};

  EXPECT_EQ(service.handle("GET", "/contacts/default/thin", {}, "").status, 401);
  EXPECT_EQ(service.handle("GET", "/contacts/default/thin", {{"Authorization", "Token nope"}}, "").status, 401);
  const struct {
    const char* target;
    std::vector<std::string> ids;
    const char* next;  // the next page's address, or "" for the last page
  } feeds[] = {
      {"/contacts/default/thin", {"c1", "c2"}, "https://127.0.0.1:9/contacts/default/thin?start=2"},
      {"/contacts/default/thin?start=2", {"c3", "c5"}, ""},
      {"/contacts/default/thin?show-deleted=true&start=2", {"c3", "c4"}, "https://127.0.0.1:9/contacts/default/thin?show-deleted=true&start=4"},
      {"/contacts/default/thin?max-results=3&start=2", {"c3"}, ""},
      {"/contacts/default/thin?group=group-contacts&start=2", {"c3"}, ""},
      {"/contacts/default/thin?group=other", {}, ""},
  };
  for (const auto& f : feeds) {
    SCOPED_TRACE(f.target);
    Reply r = service.handle("GET", f.target, auth, "");
    ASSERT_EQ(r.status, 200);
    std::vector<std::string> ids;
    for (size_t at = r.body.find("\"id\":\""); at != std::string::npos; at = r.body.find("\"id\":\"", at + 1))
      ids.push_back(r.body.substr(at + 6, r.body.find('"', at + 6) - at - 6));
    EXPECT_EQ(ids, f.ids);
    const size_t next = r.body.find("\"next\":\"");
    EXPECT_EQ(next == std::string::npos ? std::string() : r.body.substr(next + 8, r.body.find('"', next + 8) - next - 8),
              f.next);
  }
  Reply groups = service.handle("GET", "/contacts/groups/default/thin", auth, "");
  EXPECT_NE(groups.body.find("\"systemGroup\":\"Contacts\""), std::string::npos);
}

}  // namespace
