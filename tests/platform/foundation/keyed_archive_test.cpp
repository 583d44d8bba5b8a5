/*
 * Checks that a keyed archive written with a class name and string values comes back from a file
 * with the same class and values. It also checks that bytes which are not such an archive read as
 * nothing. KeyedArchiver collects values and writes them as a property list with
 * archiveRootObject_toFile. KeyedUnarchiver reads either a file or bytes, always against the same
 * record bounds, and answers per-key queries on what it read. Each test holds a TempDataDir for
 * its whole run before using any path under documentsDir.
 */
#include "platform/foundation/keyed_archive.h"

#include <gtest/gtest.h>

#include "platform/foundation/files.h"
#include "platform/foundation/paths.h"
#include "support/temp_dir.h"

using foundation::KeyedArchiver;
using foundation::KeyedUnarchiver;

namespace {

// A record's bounds, as the service's games cache reads one.
constexpr foundation::plist::Bounds kRecord{size_t(4) << 10, 64, size_t(4) << 10, 2};

TEST(KeyedArchive, RoundTripsThroughAFile) {
  testing_support::TempDataDir data;
  KeyedArchiver archive("LumoGame");
  archive.encodeObject_forKey(std::string("G1"), "gameCode");
  // An empty string is a stored value and reads back as empty. nullopt stores nothing, so that key
  // is absent afterwards.
  archive.encodeObject_forKey(std::string(""), "tags");
  archive.encodeObject_forKey(std::nullopt, "appId");
  archive.encodeObject_forKey(std::string("x"), "$class");  // not a value: the class stays
  const auto path = foundation::paths::documentsDir() / "gamedata.inf";
  // The same bounds are passed to the write and to both reads.
  ASSERT_TRUE(archive.archiveRootObject_toFile(path, kRecord));
  auto read = KeyedUnarchiver::unarchiveObjectWithFile(path, kRecord);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->className(), "LumoGame");
  EXPECT_EQ(read->decodeObjectForKey("gameCode"), "G1");
  EXPECT_EQ(read->decodeObjectForKey("tags"), "");
  EXPECT_FALSE(read->decodeObjectForKey("appId"));
  EXPECT_FALSE(read->containsValueForKey("appId"));
  // "$class" is kept for the class name, so reading it as a key gives nothing even though a value
  // was encoded under it.
  EXPECT_FALSE(read->decodeObjectForKey("$class"));
}

TEST(KeyedArchive, WhatIsNotAnArchiveReadsAsNone) {
  testing_support::TempDataDir data;
  // Each row breaks one requirement of an archive: a property list whose root is a dictionary
  // holding non-empty text under "$class".
  const std::pair<const char*, std::string> rows[] = {
      {"not a property list", "garbage"},
      {"an array", "<plist version=\"1.0\"><array><string>$class</string></array></plist>"},
      {"no class", "<plist version=\"1.0\"><dict><key>gameCode</key><string>G</string></dict></plist>"},
      {"an empty class", "<plist version=\"1.0\"><dict><key>$class</key><string></string></dict></plist>"},
      {"a class that is no text", "<plist version=\"1.0\"><dict><key>$class</key><integer>3</integer></dict></plist>"},
  };
  for (const auto& [what, bytes] : rows) EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(bytes, kRecord)) << what;
  EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(foundation::paths::documentsDir() / "missing.inf", kRecord));
  // a value of another kind under a key reads as none
  auto read = KeyedUnarchiver::unarchiveObjectWithData(
      "<plist version=\"1.0\"><dict><key>$class</key><string>C</string><key>n</key><integer>3</integer></dict></plist>",
      kRecord);
  ASSERT_TRUE(read);
  // The value under "n" is an integer, not a string, so decoding gives nothing while
  // containsValueForKey still reports the key present.
  EXPECT_FALSE(read->decodeObjectForKey("n"));
  EXPECT_TRUE(read->containsValueForKey("n"));
}

}  // namespace
