// The request envelope: the document bytes, the request key, the POST and the module base.
#include <gtest/gtest.h>

#include <set>

#include "service_test_kit.h"
#include "support/temp_dir.h"

using namespace lumo_test;

namespace {

// The hardware address goes into the request key, so pinning it for the fixture's lifetime keeps
// kKey reproducible.
class EnvelopeTest : public ServiceTest {
 protected:
  testing_support::ScopedEnv mac_{"GRULKBAND_MAC", "00:11:22:33:44:55"};
};

// MD5 of "2026-12-14 09:00:00 +0000 -12345 00:11:22:33:44:55": the fixed date text and random
// number of the test kit, and the pinned hardware address.
constexpr const char* kKey = "11c9e1a7c9667bbb7329747cb7658fbb";

TEST_F(EnvelopeTest, GoldenDocumentBytes) {
  // Builds a keyed request. Type 0x1001 has a type string in the header; the 0x1002 row uses a
  // type without one, which makes the whole document empty.
  auto keyed = [](std::optional<std::string> name, std::optional<std::string> note, int32_t type = 0x1001) {
    auto r = std::make_shared<KeyedRequest>(type);
    r->name = std::move(name);
    r->note = std::move(note);
    r->setVersion(std::string("1.0.1"));
    r->setLanguage(std::string("eng"));
    return std::shared_ptr<lumo::LumoRequest>(r);
  };
  // Builds a plain request, whose header carries no reqkey attribute.
  auto plain = [](std::optional<std::string> token) {
    auto r = std::make_shared<PlainRequest>();
    r->token = std::move(token);
    r->setVersion(std::string("1.0.0"));
    r->setLanguage(std::string("kor"));
    return std::shared_ptr<lumo::LumoRequest>(r);
  };
  // Every line of the document ends in CRLF except the closing tag.
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";
  const std::string keyedHeader =
      "<orvanelumo type=\"ping\" ver=\"1.0.1\" lang=\"eng\" reqkey=\"" + std::string(kKey) + "\">\r\n";
  // These rows set the rules: name is required and its absence gives "". A note that is nullopt is
  // left out, while an empty note is written as an empty element. <, & and > are escaped, but
  // quotes are kept as they are.
  struct Row {
    const char* what;
    std::shared_ptr<lumo::LumoRequest> request;
    std::string bytes;
  } rows[] = {
      {"keyed, one field", keyed("bob", std::nullopt), decl + keyedHeader + "<name>bob</name>\r\n</orvanelumo>"},
      {"keyed, two fields in order, escaped", keyed("a<b & c>d", std::string("\"quoted\" 'too'")),
       decl + keyedHeader + "<name>a&lt;b &amp; c&gt;d</name>\r\n<note>\"quoted\" 'too'</note>\r\n</orvanelumo>"},
      {"keyed, UTF-8 and an empty value", keyed("\xed\x95\x9c", std::string("")),
       decl + keyedHeader + "<name>\xed\x95\x9c</name>\r\n<note></note>\r\n</orvanelumo>"},
      {"keyed, required field missing", keyed(std::nullopt, std::string("x")), ""},
      {"keyed, type without a type string", keyed("bob", std::nullopt, 0x1002), ""},
      {"plain, no request key", plain("abc"),
       decl + "<orvanelumo type=\"token_register\" ver=\"1.0.0\" lang=\"kor\">\r\n<token>abc</token>\r\n</orvanelumo>"},
      {"plain, required field missing", plain(std::nullopt), ""},
  };
  // The what text names the failing row.
  for (const auto& row : rows) EXPECT_EQ(row.request->getRequestString(), row.bytes) << row.what;
}

TEST_F(EnvelopeTest, RequestKeyIsFreshForEveryHeader) {
  KeyedRequest r;
  // With the test kit's fixed date text and random number, the key equals the precomputed MD5.
  EXPECT_EQ(r.getRequestKeyString(), kKey);
  // Two headers in the same second differ by their random part.
  int32_t next = 1;
  // The date text stays fixed and the random part counts up 1, 2, 3. Three distinct keys therefore
  // prove that each call recomputes the key instead of caching it.
  lumo::LumoRequest::setKeySourceForTests({[] { return std::string("2026-12-14 09:00:00 +0000"); },
                                           [&next] { return next++; }});
  std::set<std::string> keys;
  for (int i = 0; i < 3; ++i) keys.insert(r.getRequestKeyString().value());
  EXPECT_EQ(keys.size(), 3u);
  // The default date text and random source also give a key.
  lumo::LumoRequest::setKeySourceForTests({});
  auto key = r.getRequestKeyString();
  ASSERT_TRUE(key);
  // 32 characters is the length of an MD5 digest in hexadecimal.
  EXPECT_EQ(key->size(), 32u);
}

TEST_F(EnvelopeTest, PostCarriesTheDocument) {
  auto r = std::make_shared<KeyedRequest>();
  r->name = "\xc3\xa9t\xc3\xa9";  // 3 characters, 5 bytes
  r->setHost(std::string("https://svc.example"));
  r->setCommand(std::string("auth.func"));
  // The argument is the timeout. Without a path, the URL is host, slash, command.
  const auto& post = r->getRequest(30);
  EXPECT_EQ(post.url, "https://svc.example/auth.func");  // no path: host and command
  // The path goes between the host and the command.
  r->setPath(std::string(lumo::kServicePath));
  const auto& withPath = r->getRequest(60);
  EXPECT_EQ(withPath.url, "https://svc.example/lumo/func/auth.func");
  EXPECT_EQ(withPath.method, "POST");
  EXPECT_EQ(withPath.timeoutInterval, 60);
  EXPECT_EQ(withPath.body, r->getRequestString());
  EXPECT_EQ(withPath.valueForHTTPHeaderField("Content-Type"), "text/xml");
  // Content-Length counts bytes, so the 3-character name adds 5, not 3.
  EXPECT_EQ(withPath.valueForHTTPHeaderField("Content-Length"), std::to_string(withPath.body.size()));
  // An unrenderable request still goes out, empty.
  auto empty = std::make_shared<KeyedRequest>();
  empty->setHost(std::string("https://svc.example"));
  EXPECT_EQ(empty->getRequest(30).body, "");
  EXPECT_EQ(empty->getRequest(30).valueForHTTPHeaderField("Content-Length"), "0");
}

TEST_F(EnvelopeTest, MessagesStartEmptyAndModulesTakeTheServiceAddress) {
  lumo::LumoResponse response;
  // A fresh response is type 0, code 0, not succeeded and without a message; an error response is
  // type 1.
  EXPECT_EQ(response.type(), 0);
  EXPECT_EQ(response.code(), 0);
  EXPECT_FALSE(response.isSucceeded());
  EXPECT_FALSE(response.message());
  EXPECT_EQ(lumo::LumoResponseError().type(), 1);

  // Trailing slashes, one or two, are trimmed from the LumoBaseURL setting.
  for (const char* setting : {"https://svc.example", "https://svc.example/", "https://svc.example//"}) {
    // Copies every current setting so that only LumoBaseURL changes in the override.
    foundation::Dictionary values = foundation::Settings::shared().all();
    values["LumoBaseURL"] = setting;
    foundation::Settings::overrideForTests(values);
    EXPECT_EQ(lumo::LumoBase::defaultServer(), "https://svc.example") << setting;
    // A module built after the override takes defaultServer() as its server.
    EXPECT_EQ(TestModule().server(), "https://svc.example") << setting;
  }
  TestModule module;
  // Without an info object the game code is dropped, so getGameCode() stays empty.
  module.setGameCode(std::string("1024"));  // no info object: nothing to keep it in
  EXPECT_FALSE(module.getGameCode());
  module.setInfo(std::make_shared<lumo::LumoInfo>());
  module.setGameCode(std::string("1024"));
  EXPECT_EQ(module.getGameCode(), "1024");
}

}  // namespace
