#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/xml_parser.h"
#include "platform/foundation/value.h"
#include "support/temp_dir.h"

using namespace foundation;
namespace fs = std::filesystem;

TEST(Value, LenientConversionsOfText) {
  struct Case {
    const char* text;
    int32_t i;
    int64_t l;
    double d;
    bool b;
  } cases[] = {
      {" 12x", 12, 12, 12.0, true},
      {"-3", -3, -3, -3.0, true},  // the platform's rule: a non-zero digit, Y or T after sign and zeros
      {"", 0, 0, 0.0, false},
      {"2147483648", INT32_MAX, 2147483648LL, 2147483648.0, true},
      {"1.5e1", 1, 1, 15.0, true},
      {"abc", 0, 0, 0.0, false},
      {"0x10", 0, 0, 0.0, false},
      {"YES", 0, 0, 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Value v(c.text);
    EXPECT_EQ(v.intValue(), c.i);
    EXPECT_EQ(v.longValue(), c.l);
    EXPECT_DOUBLE_EQ(v.doubleValue(), c.d);
    EXPECT_FLOAT_EQ(v.floatValue(), float(c.d));
    EXPECT_EQ(v.boolValue(), c.b);
  }
}

TEST(Value, NumbersAndMissingKeys) {
  Dictionary d{{"real", 2.75}, {"int", 7}, {"big", (long long)INT64_MAX}, {"yes", true}, {"size", size_t(3)}};
  Value v(d);
  EXPECT_EQ(v["real"].intValue(), 2);
  EXPECT_EQ(v["int"].floatValue(), 7.0f);
  EXPECT_EQ(v["big"].intValue(), INT32_MAX);
  EXPECT_EQ(v["yes"].intValue(), 1);
  EXPECT_EQ(v["size"].longValue(), 3);
  EXPECT_TRUE(v["missing"].isNull());
  EXPECT_EQ(v["missing"].intValue(), 0);
  EXPECT_EQ(v["missing"]["deeper"].stringValue(), "");
  EXPECT_TRUE(v.at(0).isNull());
  EXPECT_EQ(Value(1234567.0).stringValue(), "1234567");
  EXPECT_EQ(Value(0.1).stringValue(), "0.1");
  EXPECT_EQ(Value(-42).stringValue(), "-42");
}

TEST(Value, CopiesDoNotShareChanges) {
  Value a(Dictionary{{"k", 1}});
  Value b = a;
  b.mutableDictionary()["k"] = 2;
  EXPECT_EQ(a["k"].intValue(), 1);
  EXPECT_EQ(b["k"].intValue(), 2);
}

// Every empty array and dictionary shares one container, which a write never reaches: the writer
// gets a container of its own first.
TEST(Value, EmptyContainersAreSharedUntilWrittenTo) {
  Value a(Array{}), b(Array{});
  EXPECT_EQ(a.asArray(), b.asArray());
  b.mutableArray().push_back(1);
  EXPECT_NE(a.asArray(), b.asArray());
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(Value(Array{}).size(), 0u);

  Value c(Dictionary{}), d(Dictionary{});
  EXPECT_EQ(c.asDictionary(), d.asDictionary());
  d.mutableDictionary()["k"] = 1;
  EXPECT_EQ(c.size(), 0u);
  EXPECT_EQ(Value(Dictionary{}).size(), 0u);
  EXPECT_EQ(d["k"].intValue(), 1);
  // a copy of the written one still copies on its own write
  Value e = d;
  e.mutableDictionary()["k"] = 2;
  EXPECT_EQ(d["k"].intValue(), 1);
}

TEST(Plist, EveryTypeRoundTripsThroughAFile) {
  testing_support::TempDataDir dir;
  Dictionary root{
      {"true", true},
      {"false", false},
      {"zero", 0},
      {"negative", -3},
      {"large", (long long)INT64_MAX},
      {"smallest", (long long)INT64_MIN},
      {"real", 1.5},
      {"wholeReal", 2.0},
      {"string", "<&> \"quoted\" \xED\x95\x9C\xEA\xB8\x80"},
      {"empty", ""},
      {"data", Data{0, 1, 2, 254, 255}},
      {"date", Date{1700000000}},  // the XML form keeps whole seconds
      {"array", Array{1, "two", Array{}, Dictionary{}}},
      {"dict", Dictionary{{"nested", Dictionary{{"x", 1.25}}}}},
  };
  fs::path file = dir.documents() / "all.plist";
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(plist::writeFile(file, Value(root), plist::kBundleListBounds));
  auto back = plist::readDictionary(file, plist::kBundleListBounds);
  ASSERT_TRUE(back);
  for (const auto& [key, v] : root) {
    SCOPED_TRACE(key);
    EXPECT_EQ((*back)[key], v);
  }
  EXPECT_EQ(back->size(), root.size());
}

TEST(Plist, ReadsTheStandardXmlForms) {
  auto v = plist::parse(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>n</key><integer>-5</integer><key>d</key><date>2001-01-01T00:00:00Z</date>"
      "<key>t</key><string>12</string></dict></plist>", plist::kBundleListBounds);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["n"].intValue(), -5);
  ASSERT_TRUE((*v)["d"].asDate());
  EXPECT_DOUBLE_EQ((*v)["d"].asDate()->seconds, 978307200.0);
  EXPECT_EQ((*v)["t"].intValue(), 12);
}

TEST(Plist, BadFilesReadAsNothingWithALogLine) {
  testing_support::TempDataDir dir;
  std::string good = plist::toXml(Value(Dictionary{{"a", 1}, {"b", "text"}}));
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"empty.plist", "", "malformed"},
      {"truncated.plist", good.substr(0, good.size() / 2), "malformed"},
      {"garbage.plist", "not a property list at all", "malformed"},
      {"array.plist", plist::toXml(Value(Array{1, 2})), "no dictionary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir.write(c.name, c.bytes);
    log::Capture capture;
    EXPECT_FALSE(plist::readDictionary(p, plist::kBundleListBounds));
    EXPECT_TRUE(capture.contains(c.logged));
    EXPECT_EQ(*files::read(p), c.bytes);  // a failed read changes nothing
  }
  log::Capture capture;
  EXPECT_FALSE(plist::readDictionary(dir.data() / "missing.plist", plist::kBundleListBounds));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_FALSE(plist::readDictionary(dir.data() / "missing.plist", plist::kBundleListBounds, /*logMissing=*/true));
  EXPECT_TRUE(capture.contains("missing"));
}

// A NUL inside a string or key (XML, binary ASCII and binary UTF-16) marks the file as damaged:
// it reads as nothing, like any other malformed file, instead of stopping the process.
TEST(Plist, NulInsideAStringOrKeyIsADamagedFile) {
  for (const char* name : {"plist_nul_string.plist", "plist_nul_key.plist", "plist_nul_key_binary.plist",
                           "plist_nul_key_utf16.plist"}) {
    SCOPED_TRACE(name);
    const fs::path path = fs::path(GRULK_FIXTURES_DIR) / "foundation" / name;
    log::Capture capture;
    EXPECT_FALSE(plist::readFile(path, plist::kBundleListBounds));
    EXPECT_TRUE(capture.contains("malformed"));
  }
  // NUL bytes after the end of an XML document are padding, as before.
  auto padded =
      plist::parse(plist::toXml(Value(Dictionary{{"a", "b"}})) + std::string(3, '\0'), plist::kBundleListBounds);
  ASSERT_TRUE(padded);
  EXPECT_EQ((*padded)["a"].stringValue(), "b");
}

// A binary property list whose top array names one integer object `times` times: the integer is
// built again for each reference.
std::string binaryArrayOfOneObject(size_t times) {
  std::string out = "bplist00";
  const size_t integerAt = out.size();
  out += "\x10\x07";  // the integer 7
  const size_t arrayAt = out.size();
  out += '\xAF';  // an array whose count follows as an integer of 4 bytes
  out += '\x12';
  for (int shift = 24; shift >= 0; shift -= 8) out += char((times >> shift) & 0xFF);
  out.append(times, '\0');  // every reference names object 0
  const size_t tableAt = out.size();
  for (size_t at : {integerAt, arrayAt})
    for (int shift = 24; shift >= 0; shift -= 8) out += char((at >> shift) & 0xFF);
  auto number = [&](uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
  };
  out.append(6, '\0');
  out += '\x04';  // offsets of 4 bytes
  out += '\x01';  // references of 1 byte
  number(2);
  number(1);  // the top object is the array
  number(tableAt);
  return out;
}

// Shared objects are built again at each reference, so a binary file is refused by the objects it
// expands to, counted as they are built and stopping at the bound: a hundred bytes doubling at
// every level, or one object named past the bound. What stays within the bound still reads.
TEST(Plist, BinaryFilesExpandingPastTheBoundAreRefused) {
  testing_support::TempDataDir dir;
  for (const char* name : {"plist_bomb_arrays.plist", "plist_bomb_dictionaries.plist"}) {
    SCOPED_TRACE(name);
    const fs::path path = fs::path(GRULK_FIXTURES_DIR) / "foundation" / name;
    const std::string before = *files::read(path);
    ASSERT_LT(before.size(), 300u);
    log::Capture capture;
    EXPECT_FALSE(plist::readFile(path, plist::kBundleListBounds));
    EXPECT_TRUE(capture.contains("expands to more than 100000 objects"));
    EXPECT_TRUE(capture.contains("malformed"));
  }

  auto within = plist::parse(binaryArrayOfOneObject(plist::kBundleListBounds.maxObjects - 1), plist::kBundleListBounds);
  ASSERT_TRUE(within);
  ASSERT_EQ(within->size(), plist::kBundleListBounds.maxObjects - 1);
  EXPECT_EQ(within->at(plist::kBundleListBounds.maxObjects - 2).intValue(), 7);
  log::Capture capture;
  EXPECT_FALSE(plist::parse(binaryArrayOfOneObject(plist::kBundleListBounds.maxObjects), plist::kBundleListBounds));
  EXPECT_TRUE(capture.contains("refused"));
  // an array that names itself expands without end
  capture.clear();
  std::string loop = "bplist00\xA1";
  loop += '\0';
  loop += '\x08';  // the table: the array is at offset 8
  loop += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + '\x01' + std::string(8, '\0') +
          std::string(7, '\0') + '\x0A';
  EXPECT_FALSE(plist::parse(loop, plist::kBundleListBounds));
  EXPECT_TRUE(capture.contains("refused"));
}

// XML property lists are read by one reader, on the XML reader's events, within the bounds: a
// document type's literal is a literal, entities are decoded once, every object and byte of text
// and CDATA counts before it is held, and no piece of markup is held past the text bound. What
// reads writes back and reads equal.
TEST(Plist, CraftedXmlFilesReadWithinTheBoundsOrAreRefused) {
  const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">";
  auto repeat = [](const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;           // the refusal logged, or nullptr when it reads
    std::optional<Value> read;  // what it reads as
  } cases[] = {
      {"nested 300,000 levels", head + repeat("<array>", 300'000) + repeat("</array>", 300'000) + "</plist>",
       "nests deeper than 30 levels", {}},
      {"nested one level past the bound",
       head + repeat("<array>", plist::kMaxDepth + 1) + repeat("</array>", plist::kMaxDepth + 1) + "</plist>",
       "nests deeper than 30 levels", {}},
      {"more objects than the bound",
       head + "<array>" + repeat("<true/>", plist::kBundleListBounds.maxObjects) + "</array></plist>",
       "more than 100000 objects", {}},
      {"more text than the bound",
       head + "<array>" + repeat("<string>" + std::string(1 << 20, 'x') + "</string>", 5) + "</array></plist>",
       "bytes of text", {}},
      {"more CDATA than the bound",
       head + "<array>" + repeat("<string><![CDATA[" + std::string(1 << 20, 'x') + "]]></string>", 5) +
           "</array></plist>",
       "bytes of text", {}},
      {"a tag longer than the text bound",
       head + "<array><true a=\"" + std::string(plist::kBundleListBounds.maxTextBytes + 1, 'a') +
           "\"/></array></plist>",
       "markup longer than", {}},
      {"a comment longer than the text bound",
       head + "<!--" + std::string(plist::kBundleListBounds.maxTextBytes, 'c') + "--><dict/></plist>",
       "markup longer than", {}},
      {"larger than a file is read with",
       head + "<!--" + std::string(plist::kBundleListBounds.maxFileBytes, '-') + "--><dict/></plist>",
       "larger than", {}},
      {"a document type of its own",
       "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;</string></plist>",
       "document type", {}},
      {"a control character", head + "<string>&#1;</string></plist>", "", {}},
      {"an element of no property list", head + "<dict><key>a</key><span/></dict></plist>", "<span>", {}},
      {"a key without a value", head + "<dict><key>a</key></dict></plist>", "a key without a value", {}},
      {"an integer that is no number", head + "<integer>12x</integer></plist>", "<integer>", {}},
      // single quotes around a literal holding ">" and elements: a literal, as XML reads it
      {"a document type whose literal holds elements",
       "<!DOCTYPE plist SYSTEM '>" + repeat("<array>", 100'000) + "'><plist><dict/></plist>", nullptr,
       Value(Dictionary{})},
      {"262,144 escaped \"<\" in one string", head + "<string>" + repeat("&lt;", 262'144) + "</string></plist>",
       nullptr, Value(std::string(262'144, '<'))},
      {"a string as long as the bound, escaped",
       head + "<string>" + repeat("&amp;", plist::kBundleListBounds.maxTextBytes) + "</string></plist>", nullptr,
       Value(std::string(plist::kBundleListBounds.maxTextBytes, '&'))},
      {"as deep as the bound",
       head + repeat("<array>", plist::kMaxDepth) + "<integer>7</integer>" + repeat("</array>", plist::kMaxDepth) +
           "</plist>",
       nullptr, [&] {
         Value v(7);
         for (size_t i = 0; i < plist::kMaxDepth; ++i) v = Value(Array{v});
         return v;
       }()},
      {"as many objects as the bound",
       head + "<array>" + repeat("<true/>", plist::kBundleListBounds.maxObjects - 1) + "</array></plist>",
       nullptr, Value(Array(plist::kBundleListBounds.maxObjects - 1, Value(true)))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log::Capture capture;
    auto read = plist::parse(c.bytes, plist::kBundleListBounds);
    if (c.why) {
      EXPECT_FALSE(read);
      EXPECT_TRUE(capture.contains("property list of " + std::to_string(c.bytes.size()) + " bytes refused"));
      EXPECT_TRUE(capture.contains(c.why)) << (capture.lines().empty() ? "" : capture.lines().back());
      continue;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, *c.read);
    auto written = plist::xml(*read, nullptr, plist::kBundleListBounds);
    ASSERT_TRUE(written);
    EXPECT_EQ(plist::parse(*written, plist::kBundleListBounds), read);
  }
}

TEST(Plist, DatesTheFormatCannotHoldAreWrittenAsTheNearestItCan) {
  const double first = 978307200.0 + double(INT32_MIN), last = 978307200.0 + double(INT32_MAX);
  struct Case {
    double seconds, expected;
  } cases[] = {{1e300, last}, {-1e300, first}, {std::nan(""), 978307200.0}, {1000.5, 1000.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto back = plist::parse(plist::toXml(Value(Date{c.seconds})), plist::kBundleListBounds);
    ASSERT_TRUE(back && back->asDate());
    EXPECT_NEAR(back->asDate()->seconds, c.expected, 1.0);
  }
}

TEST(Plist, AFailedAtomicWriteKeepsTheOldFile) {
  testing_support::TempDataDir dir;
  fs::path file = dir.data() / "keep.plist";
  ASSERT_TRUE(plist::writeFile(file, Value(Dictionary{{"score", 100}}), plist::kBundleListBounds));
  const std::string before = *files::read(file);

  // A file-size limit makes the write of the temporary file fail half-way, even for root.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written;
  {
    log::Capture capture;
    written = plist::writeFile(file, Value(Dictionary{{"score", std::string(4096, 'x')}}), plist::kBundleListBounds);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(capture.contains("cannot write"));
  }
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(*files::read(file), before);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.data())) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind

  log::Capture capture;
  EXPECT_FALSE(plist::writeFile(dir.data() / "no-such-folder" / "x.plist", Value(1), plist::kBundleListBounds));
  EXPECT_TRUE(capture.contains("cannot write"));
}

// Lines from other threads (a writer thread's failed write) reach a capture one at a time.
TEST(Log, LinesFromSeveralThreadsAreAllCaptured) {
  constexpr int kLines = 2000;
  log::Capture capture;
  std::thread other([] {
    for (int i = 0; i < kLines; ++i) log::logf("other %d", i);
  });
  for (int i = 0; i < kLines; ++i) log::logf("main %d", i);
  other.join();
  EXPECT_EQ(capture.lines().size(), size_t(2 * kLines));
  EXPECT_TRUE(capture.contains("other 1999"));
}

// A message quoting a whole server reply is cut, at a character boundary, with how much was cut.
TEST(Log, LongLinesAreCut) {
  const std::string reply = "\xC3\xA9" + std::string(1 << 20, 'x');  // starts with a two-byte character
  log::Capture capture;
  FLOG("reply: %s", reply.c_str());
  log::logf("%s", reply.c_str());
  log::write(std::string(log::kLongestLine - 1, 'y') + "\xC3\xA9");
  log::logf("short %d", 1);
  ASSERT_EQ(capture.lines().size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    const std::string& line = capture.lines()[i];
    SCOPED_TRACE(i);
    EXPECT_LE(line.size(), log::kLongestLine + 40);
    EXPECT_NE(line.find("more bytes)"), std::string::npos);
    const size_t cutAt = line.find("... (");
    EXPECT_NE(static_cast<unsigned char>(line[cutAt - 1]), 0xC3);  // no half character
  }
  EXPECT_NE(capture.lines()[2].find("... (2 more bytes)"), std::string::npos);
  EXPECT_EQ(capture.lines()[3], "short 1");
}
