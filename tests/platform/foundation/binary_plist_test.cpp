// Binary property lists: read by our own reader, which holds the bounds as it builds the values;
// and the one count of the bounds, held alike by both readers and the writer.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/value.h"

using namespace foundation;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

std::string big(uint64_t v, size_t bytes) {
  std::string out;
  for (size_t i = bytes; i-- > 0;) out += char((v >> (8 * i)) & 0xFF);
  return out;
}

// An object's marker with its count: in the marker up to 14, else as an integer of 4 bytes after it.
std::string marker(unsigned kind, uint64_t count) {
  if (count < 15) return std::string(1, char(kind << 4 | count));
  return std::string(1, char(kind << 4 | 0xF)) + "\x12" + big(count, 4);
}

// A binary property list built from its objects' bytes: references are indexes into `objects`.
struct BinaryList {
  std::vector<std::string> objects;
  uint64_t top = 0;
  size_t refSize = 1, offsetSize = 4;

  // A container of `kind` naming the objects `refs` (a dictionary: its keys, then its values).
  std::string container(unsigned kind, const std::vector<uint64_t>& refs, uint64_t count) const {
    std::string out = marker(kind, count);
    for (uint64_t r : refs) out += big(r, refSize);
    return out;
  }
  std::string array(const std::vector<uint64_t>& refs) const { return container(0xA, refs, refs.size()); }
  std::string dictionary(const std::vector<uint64_t>& keys, const std::vector<uint64_t>& values) const {
    std::vector<uint64_t> refs = keys;
    refs.insert(refs.end(), values.begin(), values.end());
    return container(0xD, refs, keys.size());
  }
  static std::string ascii(const std::string& text) { return marker(0x5, text.size()) + text; }

  std::string bytes() const {
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    for (const auto& o : objects) {
      offsets.push_back(out.size());
      out += o;
    }
    const uint64_t tableAt = out.size();
    for (uint64_t at : offsets) out += big(at, offsetSize);
    out += std::string(6, '\0') + char(offsetSize) + char(refSize) + big(objects.size(), 8) + big(top, 8) +
           big(tableAt, 8);
    return out;
  }
};

// A trailer's field, overwritten: its offset from the trailer's start, its size and the new value.
std::string withTrailer(std::string bytes, size_t field, size_t size, uint64_t value) {
  bytes.replace(bytes.size() - 32 + field, size, big(value, size));
  return bytes;
}

// An array holding `times` references to one string of `length` bytes.
std::string arrayNamingOneString(size_t times, size_t length) {
  BinaryList list;
  list.refSize = 1;
  list.objects = {list.container(0xA, std::vector<uint64_t>(times, 1), times),
                  BinaryList::ascii(std::string(length, 's'))};
  return list.bytes();
}

// `levels` arrays, each holding the next.
std::string nestedArrays(size_t levels) {
  BinaryList list;
  list.refSize = 4;
  for (size_t i = 0; i + 1 < levels; ++i) list.objects.push_back(list.array({i + 1}));
  list.objects.push_back(list.array({}));
  return list.bytes();
}

// A dictionary of `entries` keys ("0", "1", ...) whose values all name one string of `length` bytes.
std::string dictionaryNamingOneString(size_t entries, size_t length) {
  BinaryList list;
  list.refSize = 4;
  std::vector<uint64_t> keys, values(entries, 1);
  list.objects = {"", BinaryList::ascii(std::string(length, 'v'))};
  for (size_t i = 0; i < entries; ++i) {
    keys.push_back(list.objects.size());
    list.objects.push_back(BinaryList::ascii(std::to_string(i)));
  }
  list.objects[0] = list.dictionary(keys, values);
  return list.bytes();
}

// Two chains of `levels` arrays under one top array; the second ends in the first, named again.
std::string chainNamedAgainBelowItself(size_t levels) {
  BinaryList list;
  list.refSize = 4;
  list.objects.push_back(list.array({1, levels + 1}));
  for (size_t i = 1; i < levels; ++i) list.objects.push_back(list.array({i + 1}));
  list.objects.push_back(list.array({}));
  for (size_t i = 1; i < levels; ++i) list.objects.push_back(list.array({levels + i + 1}));
  list.objects.push_back(list.array({1}));
  return list.bytes();
}

// An array naming `times` times one array that holds a string of `length` bytes.
std::string arrayNamingOneArrayOfAString(size_t times, size_t length) {
  BinaryList list;
  list.refSize = 1;
  list.objects = {list.container(0xA, std::vector<uint64_t>(times, 1), times), list.array({2}),
                  BinaryList::ascii(std::string(length, 's'))};
  return list.bytes();
}

// Writes the value with the property-list library's own binary writer, by way of its XML.
std::string libraryBinary(const Value& value) {
  const std::string xml = plist::toXml(value);
  plist_t node = nullptr;
  plist_from_xml(xml.data(), uint32_t(xml.size()), &node);
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(node, &bin, &length);
  std::string out(bin, length);
  free(bin);
  plist_free(node);
  return out;
}

}  // namespace

// What the library's binary writer writes reads back as the XML of the same values reads, which is
// how the library's binary reader gave them too.
TEST(BinaryPlist, ValuesWrittenByTheLibraryReadBackAsTheirXml) {
  const Value values[] = {
      Value(Dictionary{
          {"true", true},
          {"false", false},
          {"small", 7},
          {"two bytes", 300},
          {"four bytes", 70000},
          {"eight bytes", (long long)INT64_MAX},
          {"negative", -5},
          {"smallest", (long long)INT64_MIN},
          {"real", 1.25},
          {"negative real", -1e300},
          {"ascii", "plain text of more than fifteen characters"},
          {"empty", ""},
          {"unicode \xED\x95\x9C", "\xED\x95\x9C\xEA\xB8\x80 and \xF0\x9F\x8E\xB5"},  // UTF-16 with a surrogate pair
          {"data", Data{0, 1, 2, 254, 255}},
          {"date", Date{1700000000}},
          {"array", Array{1, "two", Array{}, Dictionary{}, Array{Array{Array{3}}}}},
          {"dict", Dictionary{{"nested", Dictionary{{"x", 1.25}}}}},
          {"long array", Array(40, Value("same"))},
      }),
      Value(Array{}),
      Value("a string at the top"),
      Value(Dictionary{}),
  };
  for (const auto& value : values) {
    const std::string bin = libraryBinary(value);
    ASSERT_EQ(bin.compare(0, 8, "bplist00"), 0);
    auto read = plist::parse(bin, plist::kBundleListBounds);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, *plist::parse(plist::toXml(value), plist::kBundleListBounds));
    EXPECT_EQ(*read, value);
  }
}

// Every kind of value, at each bound it counts against and one step past it: what the writer
// writes at the bound both readers read back equal (from its XML and from the library's binary
// form); what is one past it the writer refuses and both readers refuse, however it was written.
TEST(PlistBounds, EveryKindRoundTripsAtEachBoundAndIsRefusedOnePast) {
  // `n` values of a kind side by side in the root, and what each counts for: its objects and its
  // bytes of text as written
  struct Kind {
    const char* name;
    std::function<Value(size_t n)> make;
    size_t objects, text;
  } kinds[] = {
      {"string", [](size_t n) { return Value(Array(n, Value("text"))); }, 1, 4},
      {"key",
       [](size_t n) {
         Dictionary d;
         for (size_t i = 0; i < n; ++i) d["k" + std::to_string(i)] = true;
         return Value(d);
       },
       2, 2},
      {"data", [](size_t n) { return Value(Array(n, Value(Data{1, 2, 3}))); }, 1, 4},  // "AQID"
      {"integer", [](size_t n) { return Value(Array(n, Value((long long)INT64_MIN))); }, 1, 20},
      {"real", [](size_t n) { return Value(Array(n, Value(-1.0e-300))); }, 1, 7},
      {"date", [](size_t n) { return Value(Array(n, Value(Date{1700000000}))); }, 1, 20},
      {"bool", [](size_t n) { return Value(Array(n, Value(false))); }, 1, 0},
      {"array", [](size_t n) { return Value(Array(n, Value(Array{}))); }, 1, 0},
      {"dict", [](size_t n) { return Value(Array(n, Value(Dictionary{}))); }, 1, 0},
  };
  // The writer writes `at` within `bounds` and both readers read it back equal; `past` the writer
  // refuses, and so do both readers, however it was written.
  auto check = [](const Value& at, const Value& past, const plist::Bounds& bounds) {
    auto written = plist::xml(at, nullptr, bounds);
    ASSERT_TRUE(written);
    EXPECT_EQ(plist::parse(*written, bounds), at);
    EXPECT_EQ(plist::parse(libraryBinary(at), bounds), at);
    log::Capture capture;
    EXPECT_FALSE(plist::xml(past, nullptr, bounds));
    EXPECT_FALSE(plist::parse(plist::toXml(past), bounds));
    EXPECT_FALSE(plist::parse(libraryBinary(past), bounds));
  };
  constexpr size_t n = 3;
  for (const auto& kind : kinds) {
    const Value at = kind.make(n), past = kind.make(n + 1);
    {
      SCOPED_TRACE(std::string(kind.name) + ": objects");
      plist::Bounds bounds = plist::kBundleListBounds;
      bounds.maxObjects = 1 + n * kind.objects;
      check(at, past, bounds);
    }
    if (kind.text > 0) {
      SCOPED_TRACE(std::string(kind.name) + ": text");
      plist::Bounds bounds = plist::kBundleListBounds;
      bounds.maxTextBytes = n * kind.text;
      check(at, past, bounds);
    }
    {
      SCOPED_TRACE(std::string(kind.name) + ": file");
      plist::Bounds bounds = plist::kBundleListBounds;
      bounds.maxFileBytes = plist::toXml(at).size();
      check(at, past, bounds);
    }
  }
  // arrays and dictionaries nested as deep as the bound, and one deeper
  for (const char* name : {"array", "dict"}) {
    SCOPED_TRACE(std::string(name) + ": depth");
    auto nested = [&](size_t levels) {
      Value v(1);
      for (size_t i = 0; i < levels; ++i) v = name[0] == 'a' ? Value(Array{v}) : Value(Dictionary{{"k", v}});
      return v;
    };
    plist::Bounds bounds = plist::kBundleListBounds;
    bounds.maxDepth = 4;
    check(nested(4), nested(5), bounds);
  }
}

// The objects the library writes differently or not at all, built by hand.
TEST(BinaryPlist, EveryKindOfObjectReads) {
  BinaryList list;
  list.objects = {
      "",                                               // 0: the top array, below
      "\x00"s,                                          // 1: null
      "\x0F"s,                                          // 2: fill
      "\x09",                                           // 3: true
      "\x10\xFF",                                       // 4: 255 (1, 2 and 4 bytes are unsigned)
      "\x11\xFF\xFF",                                   // 5: 65535
      "\x12\xFF\xFF\xFF\xFF",                           // 6: 4294967295
      "\x13" + big(uint64_t(-2), 8),                    // 7: -2 (8 bytes are signed)
      "\x14" + big(1, 8) + big(uint64_t(-3), 8),        // 8: 16 bytes count by their low 8: -3
      "\x22" + big(0x3FC00000, 4),                      // 9: the real 1.5 in 4 bytes
      "\x33" + big(0x41D0000000000000ull, 8),           // 10: a date 2^30 s after 2001
      "\x42\x00\x01"s,                                  // 11: two bytes of data
      "\x62\xD8\x3C\xDF\xB5",                           // 12: a surrogate pair: U+1F3B5
      "\x62\xD8\x00\x00\x61"s,                          // 13: a lone surrogate, then "a"
      "\x81\x00\x05"s,                                  // 14: a keyed archive's reference
      list.container(0xC, {3, 4}, 2),                   // 15: a set reads as an array
      "\x65\x00\x68\x00\xE9\x00\x6C\x00\x6C\x00\x6F"s,  // 16: "héllo" in UTF-16
  };
  std::vector<uint64_t> all;
  for (uint64_t i = 1; i < list.objects.size(); ++i) all.push_back(i);
  list.objects[0] = list.array(all);
  auto read = plist::parse(list.bytes(), plist::kBundleListBounds);
  ASSERT_TRUE(read);
  const Value& a = *read;
  ASSERT_EQ(a.size(), all.size());
  // null and fill read as the empty string they are written as, and so does a reference
  EXPECT_EQ(a.at(0), Value(""));
  EXPECT_EQ(a.at(1), Value(""));
  EXPECT_EQ(a.at(2), Value(true));
  EXPECT_EQ(a.at(3), Value(255));
  EXPECT_EQ(a.at(4), Value(65535));
  EXPECT_EQ(a.at(5), Value(4294967295LL));
  EXPECT_EQ(a.at(6), Value(-2));
  EXPECT_EQ(a.at(7), Value(-3));
  EXPECT_EQ(a.at(8), Value(1.5));
  ASSERT_TRUE(a.at(9).asDate());
  EXPECT_DOUBLE_EQ(a.at(9).asDate()->seconds, 978307200.0 + 1073741824.0);
  EXPECT_EQ(a.at(10), Value(Data{0, 1}));
  EXPECT_EQ(a.at(11), Value("\xF0\x9F\x8E\xB5"));
  EXPECT_EQ(a.at(12), Value("\xEF\xBF\xBD"
                            "a"));
  EXPECT_EQ(a.at(13), Value(""));
  EXPECT_EQ(a.at(14), Value(Array{true, 255}));
  EXPECT_EQ(a.at(15), Value("h\xC3\xA9llo"));

  // a repeated key: the last value wins, as before
  BinaryList repeated;
  repeated.objects = {repeated.dictionary({1, 1}, {2, 3}), BinaryList::ascii("k"), "\x10\x01", "\x10\x02"};
  auto dict = plist::parse(repeated.bytes(), plist::kBundleListBounds);
  ASSERT_TRUE(dict);
  EXPECT_EQ(*dict, Value(Dictionary{{"k", 2}}));
}

// Crafted and damaged files are refused quickly, without recursion or large memory, each with a
// line saying why: the same nothing that any malformed file reads as.
TEST(BinaryPlist, CraftedAndDamagedFilesAreRefusedWithTheReason) {
  BinaryList good;
  good.objects = {good.dictionary({1}, {2}), BinaryList::ascii("key"), BinaryList::ascii("value")};
  const std::string ok = good.bytes();
  ASSERT_TRUE(plist::parse(ok, plist::kBundleListBounds));
  const size_t trailer = ok.size() - 32;

  auto list = [](std::function<void(BinaryList&)> build) {
    BinaryList l;
    build(l);
    return l.bytes();
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"100,000 nested arrays", nestedArrays(100'000), "nests deeper than 30 levels"},
      {"99,990 references to a 1 KiB string", arrayNamingOneString(99'990, 1024), "more than 4194304 bytes"},
      {"99,990 references to a 16 KiB string", arrayNamingOneString(99'990, 16384), "more than 4194304 bytes"},
      {"49,990 values naming one 16 KiB string", dictionaryNamingOneString(49'990, 16384),
       "more than 4194304 bytes"},
      {"an array of a 16 KiB string named 3,000 times", arrayNamingOneArrayOfAString(3000, 16384),
       "more than 4194304 bytes"},
      {"990 references to an array of 250 references to a 128-byte string",
       list([](BinaryList& l) {
         l.refSize = 2;
         l.objects = {l.array(std::vector<uint64_t>(990, 1)), l.array(std::vector<uint64_t>(250, 2)),
                      BinaryList::ascii(std::string(128, 's'))};
       }),
       "expands to more than"},
      {"a UTF-16 string of 2,000,000 characters of 3 bytes each", list([](BinaryList& l) {
         std::string text;
         for (int i = 0; i < 2'000'000; ++i) text += "\x30\x42";
         l.objects = {l.array({1}), "\x6F\x12" + big(2'000'000, 4) + text};
       }),
       "more than 4194304 bytes"},
      {"data of 3.5 MiB, past the bound as base64", list([](BinaryList& l) {
         l.objects = {l.array({1}), "\x4F\x12" + big(3'670'016, 4) + std::string(3'670'016, 'd')};
       }),
       "more than 4194304 bytes"},
      {"an offset table of more entries than the bound", [] {
         std::string bytes = "bplist00\x10\x01" + std::string(plist::kBundleListBounds.maxObjects + 1, '\x08');
         return bytes + std::string(6, '\0') + "\x01\x01" + big(plist::kBundleListBounds.maxObjects + 1, 8) + big(0, 8) +
                big(10, 8);
       }(),
       "names 100001 objects, more than 100000"},
      {"arrays doubling at each of 30 levels", list([](BinaryList& l) {
         l.objects = {"\x10\x01"};
         for (uint64_t i = 0; i < 30; ++i) l.objects.push_back(l.array({i, i}));
         l.top = 30;
       }),
       "expands to more than 100000 objects"},
      {"a chain of 300 arrays named again at the end of another", chainNamedAgainBelowItself(300),
       "nests deeper than 30 levels"},
      // each chain within the bound, but 41 levels deep where the second names the first
      {"a chain of 20 arrays named again at the end of another", chainNamedAgainBelowItself(20),
       "nests deeper than 30 levels"},
      {"more references than objects allowed", arrayNamingOneString(plist::kBundleListBounds.maxObjects, 1),
       "expands to more than 100000 objects"},
      {"a key with a NUL inside", list([](BinaryList& l) {
         l.objects = {l.dictionary({1}, {2}), BinaryList::ascii("a\0b"s), "\x10\x01"};
       }),
       "holds a NUL"},
      {"a UTF-16 string with a NUL inside", list([](BinaryList& l) {
         l.objects = {l.array({1}), "\x62\x00\x61\x00\x00"s};
       }),
       "holds a NUL"},
      {"a key that is a number", list([](BinaryList& l) {
         l.objects = {l.dictionary({1}, {1}), "\x10\x01"};
       }),
       "is not a string"},
      {"two arrays holding each other", list([](BinaryList& l) {
         l.objects = {l.array({1}), l.array({0})};
       }),
       "contains itself"},
      {"an array holding itself through a dictionary", list([](BinaryList& l) {
         l.objects = {l.array({1}), l.dictionary({2}, {0}), BinaryList::ascii("k")};
       }),
       "contains itself"},
      {"a reference past the objects", list([](BinaryList& l) { l.objects = {l.array({5})}; }), "names object 5 of 1"},
      {"an unknown marker", list([](BinaryList& l) {
         l.objects = {l.array({1}), "\x91"};
       }),
       "no known kind"},
      {"an integer of 32 bytes", list([](BinaryList& l) {
         l.objects = {l.array({1}), "\x15" + std::string(32, 1)};
       }),
       "no known kind"},
      {"a real of 2 bytes", list([](BinaryList& l) {
         l.objects = {l.array({1}), "\x21\x00\x00"s};
       }),
       "no known kind"},
      {"a date of 4 bytes", list([](BinaryList& l) {
         l.objects = {l.array({1}), "\x32\x00\x00\x00\x00"s};
       }),
       "no known kind"},
      {"a string longer than the file", list([](BinaryList& l) {
         l.objects = {l.array({1}), "\x5F\x12" + big(1000, 4) + "abc"};
       }),
       "runs past"},
      {"an array longer than the file", list([](BinaryList& l) { l.objects = {l.container(0xA, {0}, 1000)}; }),
       "runs past"},
      {"a count that is no integer", list([](BinaryList& l) {
         l.objects = {
             "\xAF\x51"
             "a"};
       }),
       "has no count"},
      {"too short", "bplist00" + std::string(20, '\0'), "too short"},
      {"offsets of 0 bytes", withTrailer(ok, 6, 1, 0), "offsets of 0 bytes"},
      {"offsets of 9 bytes", withTrailer(ok, 6, 1, 9), "offsets of 9 bytes"},
      {"references of 0 bytes", withTrailer(ok, 7, 1, 0), "references of 0"},
      {"references of 9 bytes", withTrailer(ok, 7, 1, 9), "references of 9"},
      {"no objects", withTrailer(ok, 8, 8, 0), "cannot hold 0 objects"},
      {"more objects than the table holds", withTrailer(ok, 8, 8, 4), "cannot hold 4 objects"},
      {"a huge count of objects", withTrailer(ok, 8, 8, UINT64_MAX), "cannot hold"},
      {"the top object past the objects", withTrailer(ok, 16, 8, 3), "top object 3"},
      {"the table past the file", withTrailer(ok, 24, 8, UINT64_MAX), "outside the file"},
      {"the table inside the header", withTrailer(ok, 24, 8, 4), "outside the file"},
      {"an offset into the table", ok.substr(0, trailer - 4) + big(trailer - 8, 4) + ok.substr(trailer),
       "object 2 lies outside"},
      {"an offset into the header", ok.substr(0, trailer - 4) + big(3, 4) + ok.substr(trailer),
       "object 2 lies outside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log::Capture capture;
    EXPECT_FALSE(plist::parse(c.bytes, plist::kBundleListBounds));
    EXPECT_TRUE(capture.contains("binary property list of " + std::to_string(c.bytes.size()) + " bytes refused"));
    EXPECT_TRUE(capture.contains(c.logged)) << (capture.lines().empty() ? "" : capture.lines().back());
  }
}

// The bounds are on what is built, not on how it is named: the same shared string within them
// reads, as deep as the bound allows.
TEST(BinaryPlist, SharedObjectsWithinTheBoundsRead) {
  auto dict = plist::parse(dictionaryNamingOneString(250, 16384), plist::kBundleListBounds);  // 4 MB after references
  ASSERT_TRUE(dict);
  ASSERT_EQ(dict->size(), 250u);
  EXPECT_EQ((*dict)["249"].asString()->size(), 16384u);

  auto deep = plist::parse(nestedArrays(plist::kMaxDepth), plist::kBundleListBounds);
  ASSERT_TRUE(deep);
  const Value* level = &*deep;
  size_t levels = 1;
  while (level->size() == 1) {
    level = &level->at(0);
    ++levels;
  }
  EXPECT_EQ(levels, plist::kMaxDepth);
  // and it is as deep as XML can be read again
  EXPECT_EQ(plist::parse(plist::toXml(*deep), plist::kBundleListBounds), deep);
  EXPECT_FALSE(plist::parse(nestedArrays(plist::kMaxDepth + 1), plist::kBundleListBounds));

  // an array named again reads as the same values at each place
  auto twice = plist::parse(chainNamedAgainBelowItself(12), plist::kBundleListBounds);
  ASSERT_TRUE(twice);
  ASSERT_EQ(twice->size(), 2u);
  const Value* second = &twice->at(1);
  for (size_t i = 0; i < 12; ++i) second = &second->at(0);
  EXPECT_EQ(*second, twice->at(0));
  EXPECT_EQ(plist::parse(plist::toXml(*twice), plist::kBundleListBounds), twice);
}
