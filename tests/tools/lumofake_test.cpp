/*
 * Tests the lumofake fake service in five areas. The first is how it reads a client envelope and
 * refuses malformed ones. The second is how a Service answers by envelope type or by path and
 * applies injected faults. The third runs the standalone lumofake program and checks its log line
 * and clean exit. The fourth covers the World that fakes accounts, avatars, news and the
 * catalogue, plus the back office and the run script's settings. The last covers the Contacts
 * fake: token sign-in, paging and filters.
 */
#include "tools/lumofake/lumofake.h"
#include "tools/lumofake/back_office.h"
#include "tools/lumofake/contacts.h"
#include "tools/lumofake/pictures.h"
#include "tools/lumofake/world.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/foundation/plist.h"
#include "platform/foundation/url_connection.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/digests.h"

using lumofake::Fault;
using lumofake::Reply;
using lumofake::Request;
using lumofake::Service;

namespace {

// A request of the keyed family, rendered by the client's own envelope code.
class Ping : public lumo::LumoRequest {
 public:
  Ping() : LumoRequest(0x1001) {}
  // WithRequestKey makes the header carry a request key, which the envelope test expects back as a
  // 32-character reqkey.
  std::optional<std::string> getRequestHeaderString() const override {
    return headerFor(std::string("ping"), HeaderForm::WithRequestKey);
  }
  // The email value holds &, < and >, so the round trip checks that the client's escaping and
  // readEnvelope's unescaping agree; the fields must come back in this order.
  std::string getRequestString() const override {
    return renderDocument({{"email", "a&b<c>@x"}, {"password", "5f933566e6a228758725650790720349"}});
  }
};

// Builds a bare POST with no path or headers and lets readEnvelope fill in the type, version,
// language, key, fields, envelopeRead and envelopeError in place, so only the envelope parse is
// exercised.
Request read(std::string body) {
  Request r;
  r.method = "POST";
  r.body = std::move(body);
  lumofake::readEnvelope(r);
  return r;
}

// The XML declaration with a CRLF ending; the refusal rows require it first in the body and
// require CRLF between lines.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

TEST(LumoFake, ReadsTheClientsEnvelope) {
  // The variable stays set only while mac is alive, so the client's envelope code below runs with
  // it.
  testing_support::ScopedEnv mac("GRULKBAND_MAC", "00:11:22:33:44:55");
  Ping ping;
  ping.setVersion(std::string("1.0.1"));
  ping.setLanguage(std::string("eng"));
  // Only the rendered document is read; the expectations show that it carries the header's type,
  // version, language and key as well as the fields.
  Request r = read(ping.getRequestString());
  ASSERT_TRUE(r.envelopeRead) << r.envelopeError;
  EXPECT_EQ(r.type, "ping");
  EXPECT_EQ(r.ver, "1.0.1");
  EXPECT_EQ(r.lang, "eng");
  ASSERT_TRUE(r.reqkey);
  EXPECT_EQ(r.reqkey->size(), 32u);
  EXPECT_EQ(r.fields, (lumofake::Fields{{"email", "a&b<c>@x"}, {"password", "5f933566e6a228758725650790720349"}}));
  // a family without a request key
  Request plain = read(kDecl + "<orvanelumo type=\"t\" ver=\"1\" lang=\"kor\">\r\n<a>1</a>\r\n</orvanelumo>");
  // This body has no reqkey attribute, so the envelope still reads but reqkey stays empty.
  ASSERT_TRUE(plain.envelopeRead);
  EXPECT_FALSE(plain.reqkey);
}

TEST(LumoFake, RefusesWhatTheServiceWouldRefuse) {
  const std::string root = "<orvanelumo type=\"t\" ver=\"1\" lang=\"eng\">";
  // Each row breaks one rule: the body is empty, the declaration is missing, LF is used instead of
  // CRLF, a line break trails the body, the root is not orvanelumo, a field has a child element,
  // or tags mismatch.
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
    // A refusal must both clear envelopeRead and leave a reason in envelopeError; the row's name
    // labels a failure.
    EXPECT_FALSE(r.envelopeRead) << what;
    EXPECT_FALSE(r.envelopeError.empty()) << what;
  }
}

TEST(LumoFake, AnswersByTypeAndPathWithFaults) {
  Service fake;
  // Handlers are keyed by envelope type and receive the Service, so a handler can read state such
  // as requestCount.
  fake.setHandler("t", [](Service& s, const Request& r) {
    return Reply::document(lumofake::replyDocument("t", 100, "OK|seen " + std::to_string(s.requestCount()),
                                                   {{"echo", r.field("a").value_or("")}}));
  });
  // The GET at the feed path with "?x=1" still gets this page, so the query string is ignored when
  // matching a page.
  fake.setPage("/feed.xml", "<rss/>", "text/xml");
  const std::string body = kDecl + "<orvanelumo type=\"t\" ver=\"1\" lang=\"eng\">\r\n<a>x&amp;y</a>\r\n</orvanelumo>";
  Reply ok = fake.handle("POST", "/lumo/func/auth.func", {}, body);
  EXPECT_EQ(ok.status, 200);
  // "seen 1" shows that requestCount already includes the request being answered.
  EXPECT_NE(ok.body.find("<resultmsg>OK|seen 1</resultmsg>"), std::string::npos);
  // The input arrives escaped and must come back escaped exactly once in the echo.
  EXPECT_NE(ok.body.find("<echo>x&amp;y</echo>"), std::string::npos);
  // The command recorded for a request is the last segment of its path.
  EXPECT_EQ(fake.requests()[0].command, "auth.func");

  // A type with no handler gets a reply document of type error rather than a failed HTTP status.
  Reply unknown = fake.handle("POST", "/lumo/func/auth.func", {}, kDecl + "<orvanelumo type=\"u\">\r\n</orvanelumo>");
  EXPECT_NE(unknown.body.find("type=\"error\""), std::string::npos);
  EXPECT_EQ(fake.handle("GET", "/feed.xml?x=1", {}, "").body, "<rss/>");
  EXPECT_EQ(fake.handle("GET", "/nothing", {}, "").status, 404);

  // One expectation per fault: status, whether the reply is held, whether the connection closes
  // with no reply, and the Content-Type header ("" when none is set).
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
    // Each pass sets the next fault for type t; the expectations show it replaces the previous
    // one.
    fake.setFault("t", row.fault);
    Reply r = fake.handle("POST", "/lumo/func/auth.func", {}, body);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.hold, row.hold);
    EXPECT_EQ(r.closeWithoutReply, row.close);
    std::string type;
    // The last Content-Type header wins; type stays "" when there is none.
    for (const auto& [name, value] : r.headers)
      if (name == "Content-Type") type = value;
    EXPECT_EQ(type, row.contentType);
  }
  fake.setFault("t", Fault::Trickle);
  Reply trickle = fake.handle("POST", "/lumo/func/auth.func", {}, body);
  // Trickle splits the reply into chunks whose count times chunkDelay exceeds 30. The last chunk
  // still holds the normal result message, so the reply is delayed but its content is kept.
  EXPECT_GT(trickle.chunks.size() * trickle.chunkDelay, 30.0);
  EXPECT_NE(trickle.chunks.back().find("OK|seen"), std::string::npos);
  fake.clearFaults();
  // Faults can be keyed by a page path as well as by an envelope type; the malformed reply still
  // contains a fragment of a closing tag.
  fake.setFault("/feed.xml", Fault::MalformedXML);  // by path
  EXPECT_NE(fake.handle("GET", "/feed.xml", {}, "").body.find("</res"), std::string::npos);
  // Ten requests of type t: the first answer, the eight fault rows and the trickle; the type-u
  // request and the GETs are not counted.
  EXPECT_EQ(fake.requestsOfType("t").size(), 10u);
}

TEST(LumoFake, TheProgramPrintsRequestsWithoutTheirValues) {
  // The lumofake program is expected beside the test executable; "--port 0" leaves the choice of
  // port to the system, and the program prints the address it chose.
  const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lumofake";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // In the child, stdout becomes the pipe's write end; if execl fails, _exit(127) ends the
    // child, and the parent's first fgets then fails instead of hanging.
    dup2(out[1], 1);
    close(out[0]);
    execl(program.c_str(), "lumofake", "--port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must close its copy of the write end, or fgets would never see end of file if the
  // child died.
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char line[512];
  ASSERT_TRUE(fgets(line, sizeof line, lines));
  std::string first = line;
  // rfind with position 0 is a prefix test: the first line must start with the listening address.
  ASSERT_EQ(first.rfind("lumofake listening on http://127.0.0.1:", 0), 0u) << first;
  std::string base = first.substr(std::string("lumofake listening on ").size());
  // Drops the trailing newline, which assumes the whole line fit in the 512-byte buffer.
  base.pop_back();  // the newline
  foundation::URLRequest post(base + "/lumo/func/auth.func", 10);
  post.method = "POST";
  // Only the field names may appear in the log line checked below; neither the email nor the
  // password value may be printed, and reqkey shows as a bare word.
  post.body = kDecl + "<orvanelumo type=\"login\" ver=\"1\" lang=\"eng\" reqkey=\"k\">\r\n"
                      "<email>a@b</email>\r\n<password>5f933566e6a228758725650790720349</password>\r\n</orvanelumo>";
  foundation::URLResponse response;
  auto reply = foundation::URLConnection::sendSynchronousRequest(post, &response);
  ASSERT_TRUE(reply);
  EXPECT_EQ(response.statusCode, 200);
  ASSERT_TRUE(fgets(line, sizeof line, lines));
  EXPECT_EQ(std::string(line),
            "POST /lumo/func/auth.func type=login ver=1 lang=eng reqkey fields: email password\n");
  // SIGTERM must lead to a normal exit with status 0; being killed by the signal fails WIFEXITED.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  fclose(lines);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

// The World hands out addresses on this base; get() strips it and calls handle directly, so
// nothing listens there.
const std::string kBase = "http://127.0.0.1:9";

// An envelope of the account or main family posted to the fake.
Reply post(Service& fake, const std::string& type, const lumofake::Fields& fields) {
  std::string body = kDecl + "<orvanelumo type=\"" + type + "\" ver=\"1.0.0\" lang=\"eng\">\r\n";
  for (const auto& [name, value] : fields) body += "<" + name + ">" + value + "</" + name + ">\r\n";
  return fake.handle("POST", "/lumo/func/account.func", {}, body + "</orvanelumo>");
}

// A GET of an address the fake handed out (on kBase).
Reply get(Service& fake, const std::string& address) {
  // A plain EXPECT, so a wrong address is reported but still requested; the remaining path keeps
  // its leading slash.
  EXPECT_EQ(address.rfind(kBase + "/", 0), 0u) << address;
  return fake.handle("GET", address.substr(kBase.size()), {}, "");
}

// The texts of every element of that name, in order.
std::vector<std::string> elements(const std::string& body, const std::string& name) {
  // Collects the text between each "<name>" and the following "</name>". For "<a>1</a><a>2</a>" it
  // yields {"1","2"}. Tags with attributes are not matched, and an unclosed tag ends the search.
  std::vector<std::string> found;
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  for (size_t at = body.find(open); at != std::string::npos; at = body.find(open, at + 1)) {
    const size_t start = at + open.size(), end = body.find(close, start);
    if (end == std::string::npos) break;
    found.push_back(body.substr(start, end - start));
  }
  return found;
}
std::string element(const std::string& body, const std::string& name) {
  auto found = elements(body, name);
  // The first such element's text, or "" when there is none.
  return found.empty() ? "" : found[0];
}

std::string contentType(const Reply& reply) {
  for (const auto& [name, value] : reply.headers)
    if (name == "Content-Type") return value;
  return "";
}

TEST(LumoFakeWorld, AnUploadedPrivateAvatarIsServedBackAndOnlyTheLastIsKept) {
  Service fake;
  lumofake::World world(kBase);
  world.install(fake);
  world.addAccount("Bo", "bo@grulk.com", "secret");
  // The login sends the MD5 of the password rather than the password itself; its reply supplies
  // the uid, did and sessionkey that every upload repeats.
  Reply login = post(fake, "login", {{"id", "bo@grulk.com"}, {"password", utilities::getMD5("secret")}});
  const lumofake::Fields me{{"uid", element(login.body, "uid")},
                            {"did", element(login.body, "did")},
                            {"sessionkey", element(login.body, "sessionkey")}};
  // Uploads a picture as base64 with its MD5, requires result 100, and returns the private avatar
  // address the reply gives.
  auto upload = [&](const std::string& picture, const std::string& kind) {
    lumofake::Fields fields = me;
    fields.push_back({"avatartype", kind});
    fields.push_back({"avatar", *utilities::base64Encode(picture)});
    fields.push_back({"avatarhash", utilities::getMD5(picture)});
    Reply reply = post(fake, "private_avatar_modify", fields);
    EXPECT_EQ(element(reply.body, "result"), "100") << reply.body;
    return element(reply.body, "privavatar");
  };

  const std::string png = lumofake::pngPicture(8, 8, 0x336699);
  const std::string firstAddress = upload(png, "image");
  Reply first = get(fake, firstAddress);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, png);
  EXPECT_EQ(contentType(first), "image/png");
  // and at its thumbnail's address, as lists ask for it
  std::string thumbnail = firstAddress;
  // The served address ends with "_s." before the extension; replacing that gives the thumbnail
  // address, so ".../X_s.png" becomes ".../X_t50.png", which must serve the same bytes.
  ASSERT_NE(thumbnail.rfind("_s."), std::string::npos) << thumbnail;
  thumbnail.replace(thumbnail.rfind("_s."), 3, "_t50.");
  EXPECT_EQ(get(fake, thumbnail).body, png);

  // Set as the public avatar too; a JPEG this time.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "the rest of a photo";
  // An upload of kind "public" still returns a new privavatar address and also sets the account's
  // pubavatar, as checked through findUid with me[0], the uid.
  const std::string secondAddress = upload(jpeg, "public");
  EXPECT_NE(secondAddress, firstAddress);
  Reply second = get(fake, secondAddress);
  EXPECT_EQ(second.body, jpeg);
  EXPECT_EQ(contentType(second), "image/jpeg");
  EXPECT_EQ(world.findUid(me[0].second)->pubavatar, secondAddress);

  // One picture an account: the earlier address no longer gives the earlier upload.
  EXPECT_EQ(world.stored().size(), 1u);
  EXPECT_NE(get(fake, firstAddress).body, png);
  // Another account's address is not served the upload.
  auto& other = world.addAccount("Cy", "cy@grulk.com", "secret");
  // The address is built in the private avatar form with Cy's uid; Bo's upload must not be served
  // there.
  other.privavatar = kBase + "/avatars/private/" + other.uid + "_s.jpg";
  EXPECT_NE(get(fake, other.privavatar).body, jpeg);
}

TEST(LumoFakeWorld, EveryNewsItemOfTheFeedAndTheStoreLinkOfTheCatalogueOpenAPage) {
  Service fake;
  lumofake::World world(kBase);
  world.install(fake);
  world.addGame({"1024", "Grulk Band"});
  Reply feed = fake.handle("GET", "/news/feed.rss", {}, "");
  const auto links = elements(feed.body, "link");
  // The first link belongs to the channel; item i links to a page titled "News i", counting from
  // 1.
  ASSERT_EQ(links.size(), size_t(1 + world.newsItems));  // the channel's and the items'
  for (size_t i = 1; i < links.size(); ++i) {
    SCOPED_TRACE(links[i]);
    Reply page = get(fake, links[i]);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(element(page.body, "title"), "News " + std::to_string(i));
    // as the tablet opens a news link
    EXPECT_EQ(get(fake, links[i] + "?isMobile=true").status, 200);
  }
  // Item numbers out of range, with trailing characters, or absent all get 404.
  for (const char* missing : {"/news/0", "/news/6", "/news/1x", "/news/"})
    EXPECT_EQ(get(fake, kBase + missing).status, 404) << missing;

  // The catalogue's store link goes through the maker's redirect, which the settings list as an
  // outside-link prefix; the page loads it as well.
  Reply catalogue = fake.handle("GET", "/link/moregames/?nolayout=true", {}, "");
  const std::string redirect = kBase + "/r?c=";
  const size_t at = catalogue.body.find(redirect);
  ASSERT_NE(at, std::string::npos) << catalogue.body;
  // The store address runs from the redirect prefix up to the next double quote, so the catalogue
  // must quote it.
  const std::string store = catalogue.body.substr(at, catalogue.body.find('"', at) - at);
  Reply page = get(fake, store);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(element(page.body, "title"), "Grulk Band on the store");
  // An unknown redirect code gets 404 rather than a store page.
  EXPECT_EQ(get(fake, redirect + "9999").status, 404);
  // The page shows its games, not the address it was asked with.
  Reply asked = fake.handle("GET", "/link/moregames/?nolayout=true&appid=org.example.grulkband&lang=eng", {}, "");
  EXPECT_NE(asked.body.find("Grulk Band"), std::string::npos);
  // Neither appid nor the language parameter may appear in the page, so the catalogue renders its
  // games without echoing the query.
  EXPECT_EQ(asked.body.find("appid"), std::string::npos) << asked.body;
  EXPECT_EQ(asked.body.find("lang=eng"), std::string::npos) << asked.body;
}

// The back office beside the service: the push registration and its confirmations are answered
// with the empty reply that is its success, the banner list only when the fake is given banners.
TEST(LumoFakeBackOffice, AnswersThePushRegistrationAndTheBannerListWhenAsked) {
  // -1 means the fake has no banner list, 0 gives an empty list, and 2 gives two banners, each
  // with a served picture; the three paths are checked for each.
  for (long banners : {-1L, 0L, 2L}) {
    SCOPED_TRACE(banners);
    Service fake;
    lumofake::installBackOffice(fake, kBase, banners, 0);
    for (const char* path : {"/common/apns/register.php", "/common/apns/confirm.ovn", "/common/apns/localconfirm.ovn"}) {
      // as the push sender posts it
      Reply r = fake.handle("POST", path, {{"Content-Type", "text/xml"}}, R"({"appid":"org.x","udid":"u"})");
      EXPECT_EQ(r.status, 200) << path;
      EXPECT_EQ(r.body, "") << path;
    }
    Reply list = fake.handle("POST", "/common/promotion/request.ovn", {{"Content-Type", "text/xml"}}, "{}");
    if (banners < 0) {
      EXPECT_EQ(list.body.find("\"banner\""), std::string::npos) << list.body;
      continue;
    }
    // The list must start with the count, e.g. {"count":2, for two banners.
    EXPECT_EQ(list.body.rfind("{\"count\":" + std::to_string(banners) + ",", 0), 0u) << list.body;
    for (long i = 1; i <= banners; ++i) {
      // Banner pictures are numbered from 1 under /banners/ with the "_hor.png" ending.
      const std::string picture = kBase + "/banners/" + std::to_string(i) + "_hor.png";
      EXPECT_NE(list.body.find(picture), std::string::npos) << list.body;
      EXPECT_EQ(get(fake, picture).status, 200);
    }
  }
}

// The settings override the run script writes point the game at the fake: its service, catalogue
// and member site, and the maker's redirect as the first outside-link prefix.
TEST(LumoFakeWorld, TheRunScriptsSettingsPointAtTheFakeAndItsRedirect) {
  testing_support::TempDataDir folder;
  const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lumofake";
  const auto script = std::filesystem::path(GRULK_SOURCE_DIR) / "scripts" / "lumofake.sh";
  // Inside bash, $0 is the script being sourced, $1 the program and $2 the folder; start_fake and
  // stop_fake must both succeed for exit status 0.
  const std::string command = "bash -c '. \"$0\"; start_fake \"$1\" \"$2\"; stop_fake' \"" + script.string() +
                              "\" \"" + program.string() + "\" \"" + folder.path().string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The script writes settings.plist into the folder passed as $2.
  auto settings =
      foundation::plist::readDictionary(folder.path() / "settings.plist", foundation::plist::kBundleListBounds);
  ASSERT_TRUE(settings);
  std::string base = (*settings)["LumoBaseURL"].stringValue();
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
  while (!base.empty() && base.back() == '/') base.pop_back();
  EXPECT_EQ((*settings)["MoreGamesURL"].stringValue(), base + "/link/moregames/");
  EXPECT_EQ((*settings)["LumoMemberSiteURL"].stringValue(), base);
  EXPECT_EQ((*settings)["OutsideLinkPrefix1"].stringValue(), base + "/r?c=");
  // The back office and the push registration too, so that no start asks port 80 for them.
  EXPECT_EQ((*settings)["BackOfficeURL"].stringValue(), base);
  EXPECT_EQ((*settings)["PushRegisterURL"].stringValue(), base + "/common/apns/register.php");
  EXPECT_EQ((*settings)["PushConfirmURL"].stringValue(), base + "/common/apns/confirm.ovn");
  EXPECT_EQ((*settings)["PushLocalConfirmURL"].stringValue(), base + "/common/apns/localconfirm.ovn");
}

}  // namespace

namespace {

TEST(LumoFakeContacts, SignInTokensPagesAndFilters) {
  Service service;
  lumofake::Contacts contacts("https://127.0.0.1:9");
  // With two per page, paging shows up with only a handful of contacts.
  contacts.pageSize = 2;
  contacts.install(service);
  contacts.addAccount("bo@example.com", "p&ss");
  for (const char* id : {"c1", "c2", "c3"}) contacts.addContact("bo@example.com", {id, id, "", {{std::string(id) + "@x.org", true}}});
  contacts.addContact("bo@example.com", {"c4", "gone", "", {}, true});
  // The feeds show the flags at work: c4 appears only with show-deleted, and c5 is dropped by the
  // group-contacts filter.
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
    // No reply may echo the password, whatever the outcome.
    EXPECT_EQ(r.body.find("p&ss"), std::string::npos);
    // The prefix {"token":" is 10 characters and 12 adds the closing "}; {"token":"ab"} has 14
    // characters, so substr(10, 2) yields "ab".
    if (r.status == 200) token = r.body.substr(10, r.body.size() - 12);  // {"token":"..."}
  }
  ASSERT_FALSE(token.empty());
  const lumofake::Fields auth{{"Authorization", "Token " + token}};

  // A request with no token or with an unknown one gets 401.
  EXPECT_EQ(service.handle("GET", "/contacts/default/thin", {}, "").status, 401);
  EXPECT_EQ(service.handle("GET", "/contacts/default/thin", {{"Authorization", "Token nope"}}, "").status, 401);
  const struct {
    const char* target;
    std::vector<std::string> ids;
    // Paging counts over the listed contacts. Without show-deleted they are c1, c2, c3, c5, so
    // start=2 gives the last page with no next. With it there are five, so start=2 gives c3 and c4
    // and next is start=4 with the other query kept. max-results=3 caps the whole list at c1 to c3
    // before paging.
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
    // Each id follows the six characters "id":" and ends at the next quote.
    for (size_t at = r.body.find("\"id\":\""); at != std::string::npos; at = r.body.find("\"id\":\"", at + 1))
      ids.push_back(r.body.substr(at + 6, r.body.find('"', at + 6) - at - 6));
    EXPECT_EQ(ids, f.ids);
    const size_t next = r.body.find("\"next\":\"");
    // The next address follows the eight characters "next":"; a missing key counts as "", the last
    // page.
    EXPECT_EQ(next == std::string::npos ? std::string() : r.body.substr(next + 8, r.body.find('"', next + 8) - next - 8),
              f.next);
  }
  Reply groups = service.handle("GET", "/contacts/groups/default/thin", auth, "");
  // The groups feed must include the system group named Contacts.
  EXPECT_NE(groups.body.find("\"systemGroup\":\"Contacts\""), std::string::npos);
}

}  // namespace
