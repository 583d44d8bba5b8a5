/*
 * Checks the JSON reader and writer against the Value tree, and the reachability decision.
 * json::parse turns text into a Value or nothing, and parseObject also requires an object at the
 * root. Limits on nesting depth and on the total number of values make oversized input read as
 * nothing; the value-count refusal also writes a log line, caught by log::Capture. json::write and
 * json::escaped produce text that parse reads back. Reachability::statusFrom decides a status from
 * route-table texts and interface names, and a test override replaces the machine's answer until
 * it is cleared with nullopt.
 */
#include <gtest/gtest.h>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reachability.h"

using namespace foundation;

namespace {

TEST(JSONTest, ReadsIntoTheValueTree) {
  // The input mixes an integer, a real, a nested array of objects with a null member, a number too
  // large for a signed 64-bit integer, and a repeated key.
  auto v = json::parse(R"({"count":2,"delay":5.5,"banner":[{"pid":"7","ok":true,"none":null}],"big":18446744073709551615,"k":1,"k":2})");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["count"].type(), Value::Type::Integer);
  EXPECT_EQ((*v)["count"].intValue(), 2);
  EXPECT_DOUBLE_EQ((*v)["delay"].doubleValue(), 5.5);
  EXPECT_EQ((*v)["banner"].at(0)["pid"].stringValue(), "7");
  EXPECT_TRUE((*v)["banner"].at(0)["ok"].boolValue());
  // A null member still counts as present for has.
  EXPECT_TRUE((*v)["banner"].at(0).has("none"));
  // 18446744073709551615 exceeds the largest signed 64-bit integer, so it is kept as a real.
  EXPECT_EQ((*v)["big"].type(), Value::Type::Real);
  EXPECT_EQ((*v)["k"].intValue(), 2);  // the last of a repeated key
}

TEST(JSONTest, BadTextReadsAsNothing) {
  // Each text is malformed in one way: empty, unclosed, a missing value, a trailing comma, a
  // cut-off literal, text after the value, and a byte that is not valid UTF-8 inside a string.
  for (std::string text : {"", "{", "{\"a\":}", "[1,]", "nul", "{\"a\":1} x", "\"\xff\""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(json::parse(text));
  }
  // The brackets balance, so only the nesting depth of 100000 makes this text bad.
  EXPECT_FALSE(json::parse(std::string(100000, '[') + std::string(100000, ']')));  // too deep, no crash
  // An array root or a bare word fails parseObject, while the empty object passes.
  EXPECT_FALSE(json::parseObject("[1,2]"));
  EXPECT_FALSE(json::parseObject("OK"));
  EXPECT_TRUE(json::parseObject("{}"));
}

// A text of `count` values: an array of empty objects, or an object whose one key holds them.
std::string flood(size_t count, bool inObject) {
  // The count includes the outer containers. The array form is the array plus count - 1 objects.
  // The object form is the object, its array and count - 2 objects. For example, count 5 gives
  // "[{},{},{},{}]".
  std::string text = inObject ? "{\"list\":[" : "[";
  const size_t inner = count - (inObject ? 2 : 1);
  // Every object after the first adds the three characters ",{}".
  text.reserve(3 * inner + 16);
  for (size_t i = 0; i < inner; ++i) text += i ? ",{}" : "{}";
  return text + (inObject ? "]}" : "]");
}

TEST(JSONTest, AFloodOfValuesPastTheBoundReadsAsNothingWithALogLine) {
  log::Capture capture;
  // Exactly kMaxValues values pass: the array then holds kMaxValues - 1 objects and nothing is
  // logged.
  auto within = json::parse(flood(json::kMaxValues, /*inObject=*/false));
  ASSERT_TRUE(within);
  EXPECT_EQ(within->size(), json::kMaxValues - 1);
  EXPECT_TRUE(within->at(0).isDictionary());
  EXPECT_TRUE(capture.lines().empty());

  // One value past the bound is refused, and the refusal is logged with the bound.
  EXPECT_FALSE(json::parse(flood(json::kMaxValues + 1, /*inObject=*/true)));
  EXPECT_TRUE(capture.contains("holds more than 500000 values"));
  // plain values count as containers do
  capture.clear();
  std::string numbers = "[0";
  for (size_t i = 0; i < json::kMaxValues; ++i) numbers += ",0";
  // "[0" plus kMaxValues of ",0" puts kMaxValues + 1 numbers in the array, kMaxValues + 2 values
  // in all, past the bound.
  EXPECT_FALSE(json::parse(numbers + "]"));
  EXPECT_TRUE(capture.contains("refused"));
}

TEST(JSONTest, WritesAndReadsBack) {
  Dictionary d{{"title", "Hi \"you\"\n"}, {"n", 42}, {"x", 1.5}, {"list", Array{true, Value(), "é"}},
               {"bytes", Data{'a', 'b', 'c'}}, {"bad", std::string("\xff")}};
  std::string text = json::write(Value(d));
  auto back = json::parseObject(text);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["title"], d["title"]);
  EXPECT_EQ((*back)["n"].intValue(), 42);
  EXPECT_EQ((*back)["list"], d["list"]);
  // Binary data is written as a string, so it reads back as text rather than as data.
  EXPECT_EQ((*back)["bytes"].stringValue(), "YWJj");
  // A byte that is not valid UTF-8 is replaced on writing, and reads back as the three bytes
  // shown.
  EXPECT_EQ((*back)["bad"].stringValue(), "\xEF\xBF\xBD");
  // The output is compact, with no spaces between tokens.
  EXPECT_EQ(json::write(Value(Dictionary{{"a", 1}})), "{\"a\":1}");
}

TEST(JSONTest, EscapesTextForAHandWrittenString) {
  const struct {
    std::string_view text;
    std::string escaped;
  } cases[] = {
      {"plain", "plain"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\\b", "a\\\\b"},
      {"line\nnext\t", "line\\u000anext\\u0009"},
      {std::string_view("\0x", 2), "\\u0000x"},
      {"caf\xc3\xa9 / </tag>", "caf\xc3\xa9 / </tag>"},  // UTF-8 and slashes stand
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::escaped(c.text), c.escaped) << c.text;
    // what it makes reads back as the text
    auto read = json::parse("\"" + json::escaped(c.text) + "\"");
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(read->stringValue(), std::string(c.text));
  }
}

TEST(ReachabilityTest, DecidesFromRoutesAndInterfaces) {
  // The IPv4 rows follow this header's tab-separated columns. The IPv6 row is space-separated
  // hexadecimal fields ending with an interface name.
  const std::string v4Header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
  const std::string v4Default = v4Header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string v4Mobile = v4Header + "wwan0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string v4Local = v4Header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  const std::string v6Default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 "
      "00000400 00000002 00000000 00000003     eth0\n";
  using S = Reachability::Status;
  // A default route, with destination and mask all zeros and a gateway, on an interface named as
  // up gives ReachableViaGateway. Either table alone is enough, as the next call shows with only
  // the IPv6 default route.
  EXPECT_EQ(Reachability::statusFrom(v4Default, "", "eth0"), S::ReachableViaGateway);
  EXPECT_EQ(Reachability::statusFrom(v4Header, v6Default, "eth0"), S::ReachableViaGateway);
  // The same default route on wwan0 reports reachability over the mobile network.
  EXPECT_EQ(Reachability::statusFrom(v4Mobile, "", "wwan0"), S::ReachableViaWWAN);
  // A route with a zero gateway gives ReachableDirect rather than a gateway status.
  EXPECT_EQ(Reachability::statusFrom(v4Local, "", "eth0"), S::ReachableDirect);
  EXPECT_EQ(Reachability::statusFrom(v4Default, "", ""), S::NotReachable);  // its interface is down
  // Empty or unparsable texts give NotReachable rather than an error.
  EXPECT_EQ(Reachability::statusFrom("", "", ""), S::NotReachable);
  EXPECT_EQ(Reachability::statusFrom("garbage\nx y z\n", "junk", ""), S::NotReachable);
}

TEST(ReachabilityTest, TestsCanOverrideTheMachine) {
  Reachability::setOverrideForTests(Reachability::Status::NotReachable);
  EXPECT_FALSE(Reachability::isReachable());
  Reachability::setOverrideForTests(Reachability::Status::ReachableViaWWAN);
  EXPECT_EQ(Reachability::currentStatus(), Reachability::Status::ReachableViaWWAN);
  // nullopt clears the override; the call after it only has to return.
  Reachability::setOverrideForTests(std::nullopt);
  Reachability::currentStatus();  // the machine's answer, whatever it is
}

}  // namespace
