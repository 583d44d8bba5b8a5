// The table of the registry and the friend index, against a std::map.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "wrapper/lumo/model/LumoIdTable.h"

namespace {

using lumo::LumoIdTable;

// Five hashes whose home slots are the last ones of the table at every size: the ids pile up in
// long runs that wrap past the end of the slots, where an erasure must close the gap it leaves
// without losing any id behind it.
struct PiledUpHash {
  size_t operator()(const std::string& id) const { return SIZE_MAX - (std::stoul(id) % 5) * 2; }
};

TEST(IdTableTest, AgreesWithAMapThroughInsertionsAndErasures) {
  LumoIdTable<std::string, int, PiledUpHash> table;
  std::map<std::string, int> model;
  std::mt19937 random(7);
  for (int step = 0; step < 6000; ++step) {
    const std::string id = std::to_string(random() % 80);
    switch (random() % 3) {
      case 0: {
        auto [value, made] = table.emplace(id);
        ASSERT_EQ(made, model.count(id) == 0) << "step " << step;
        if (made) *value = step;
        model.try_emplace(id, step);
        break;
      }
      case 1: ASSERT_EQ(table.erase(id), model.erase(id) == 1) << "step " << step; break;
      default: break;
    }
    ASSERT_EQ(table.size(), model.size());
    for (const auto& [key, value] : model) {
      const int* found = table.find(key);
      ASSERT_TRUE(found) << key << " lost at step " << step;
      ASSERT_EQ(*found, value);
    }
  }
  size_t visited = 0;
  table.forEach([&](const std::string& key, int& value) {
    ++visited;
    EXPECT_EQ(model.at(key), value);
  });
  EXPECT_EQ(visited, model.size());

  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_FALSE(table.find("1"));
  EXPECT_TRUE(table.emplace("1").second);
}

// Ids whose standard hashes agree in their low 12 bits, as a reply could name them: under the
// table's own hash every one is found, and erased, beside plain ids.
TEST(IdTableTest, IdsOfOneUnkeyedSlotAreKeptApart) {
  std::vector<std::string> ids;
  for (size_t n = 0; ids.size() < 300; ++n) {
    std::string id = std::to_string(n);
    if ((std::hash<std::string_view>()(id) & 0xfff) == 0) ids.push_back(std::move(id));
  }
  LumoIdTable<std::optional<std::string>, size_t> table;
  for (size_t k = 0; k < ids.size(); ++k) *table.emplace(ids[k]).first = k;
  EXPECT_TRUE(table.emplace(std::nullopt).second);
  ASSERT_EQ(table.size(), ids.size() + 1);
  for (size_t k = 0; k < ids.size(); k += 2) ASSERT_TRUE(table.erase(ids[k]));
  for (size_t k = 0; k < ids.size(); ++k) {
    const size_t* found = table.find(ids[k]);
    if (k % 2 == 0) {
      EXPECT_FALSE(found) << ids[k];
    } else {
      ASSERT_TRUE(found) << ids[k];
      EXPECT_EQ(*found, k);
    }
  }
  EXPECT_TRUE(table.find(std::nullopt));
  EXPECT_FALSE(table.find(std::string()));
}

}  // namespace
