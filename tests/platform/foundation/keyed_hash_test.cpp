// The keyed string hash: keys that share their low bits under the standard library's unseeded hash
// (as a page or a reply can be made of) spread over a table's slots under the process's key.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/keyed_hash.h"

namespace {

constexpr size_t kLowBits = 12, kMask = (size_t(1) << kLowBits) - 1;

// `count` names whose std::hash values agree in their low 12 bits: the home slot of every one in
// a table of 4096 slots hashed by std::hash.
std::vector<std::string> namesOfOneSlot(size_t count) {
  std::vector<std::string> names;
  for (size_t n = 0; names.size() < count; ++n) {
    std::string name = "c" + std::to_string(n);
    if ((std::hash<std::string_view>()(name) & kMask) == 0) names.push_back(std::move(name));
  }
  return names;
}

TEST(KeyedHashTest, NamesOfOneUnkeyedSlotSpreadOverTheSlots) {
  const std::vector<std::string> names = namesOfOneSlot(128);
  std::set<size_t> slots;
  for (const std::string& name : names) slots.insert(foundation::KeyedHash()(name) & kMask);
  // 128 keys thrown at random into 4096 slots land in about 126 of them.
  EXPECT_GE(slots.size(), 100u);
}

TEST(KeyedHashTest, OneValueForEachTextWithinTheProcess) {
  const foundation::KeyedHash hash;
  const std::string text = "user-00417";
  EXPECT_EQ(hash(text), hash(std::string_view(text)));
  EXPECT_EQ(hash(std::optional<std::string>(text)), hash(text));
  EXPECT_EQ(foundation::keyedHash(text), foundation::keyedHash("user-00417"));
  EXPECT_NE(hash(text), hash(std::string_view("user-00418")));
  // Absent hashes apart from empty; texts of every length up to two words' worth differ.
  EXPECT_NE(hash(std::optional<std::string>()), hash(std::optional<std::string>("")));
  std::set<size_t> values;
  for (size_t n = 0; n <= 17; ++n) values.insert(hash(std::string(n, 'a')));
  EXPECT_EQ(values.size(), 18u);
}

}  // namespace
