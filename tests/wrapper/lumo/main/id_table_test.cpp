// The table of the registry and the friend index, against a std::map.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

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

}  // namespace
