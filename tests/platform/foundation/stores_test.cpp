/*
 * Tests the data layer: user defaults kept as a property list, tidying of the data folder,
 * settings laid over a bundle file, string tables parsed and looked up by language, random
 * sources, whole-file reads and stored dictionaries that refuse to overwrite a file they could not
 * read. Most tests make a TempDataDir, write their input into it with write or writeBundle, call
 * the code under test, then check the files left on disk and the lines caught by log::Capture.
 * Tests that replace a global (clock, random source, environment) put it back before they end, so
 * later tests see the defaults.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/random.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/user_defaults.h"
#include "support/failing_reads.h"
#include "support/temp_dir.h"

using namespace foundation;
using testing_support::ScopedEnv;
using testing_support::TempDataDir;

TEST(UserDefaults, KeepsValuesInAPropertyListInTheDataFolder) {
  TempDataDir dir;
  auto& defaults = UserDefaults::standard();
  defaults.setObject("volume", 0.5);
  defaults.setObject("name", "grulk");
  defaults.setObject("gone", 1);
  defaults.removeObjectForKey("gone");

  // Three keys were set and one removed, so exactly two entries on disk shows that setObject and
  // removeObjectForKey each wrote the file at once, with no save call.
  auto file = plist::readDictionary(dir.data() / "UserDefaults.plist", stored::kUserDefaults.bounds);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 2u);

  // reload makes the checks below come from the file just read rather than from values still held
  // in memory.
  defaults.reload();
  EXPECT_DOUBLE_EQ(defaults.objectForKey("volume").doubleValue(), 0.5);
  EXPECT_EQ(defaults.objectForKey("name").stringValue(), "grulk");
  EXPECT_TRUE(defaults.objectForKey("gone").isNull());
}

// Both a truncated document and the fixture with nested dictionaries must read as empty, log
// "malformed" and be moved aside under a new name, not deleted.
TEST(UserDefaults, AMalformedFileReadsAsEmptyAndIsKeptAside) {
  const std::string bomb =
      *files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "foundation" / "plist_bomb_dictionaries.plist");
  for (const std::string& bytes : {std::string("<plist><dict><key>a</key>"), bomb}) {
    TempDataDir dir;
    // A manual clock fixes the time that goes into the kept copy's name, so the name checked below
    // can be spelled out in advance.
    Clocks::useManual(1765703700);  // 2025-12-14 09:15:00 UTC
    auto path = dir.write("UserDefaults.plist", bytes);
    log::Capture capture;
    EXPECT_TRUE(UserDefaults::standard().objectForKey("a").isNull());
    EXPECT_TRUE(capture.contains("malformed"));
    // The kept copy takes the file's name plus ".unreadable-" and the clock's date and time, so a
    // later save to UserDefaults.plist cannot write over it.
    const auto kept = dir.data() / "UserDefaults.plist.unreadable-20251214-091500";
    EXPECT_TRUE(capture.contains(kept.filename().string()));
    EXPECT_EQ(*files::read(kept), bytes);
    // Saving after the bad read writes a file holding only the new key: nothing of the malformed
    // bytes is merged in, and the kept copy stays byte for byte the same.
    UserDefaults::standard().setObject("a", 1);
    EXPECT_EQ(*files::read(kept), bytes);
    EXPECT_EQ(plist::readDictionary(path, stored::kUserDefaults.bounds), (Dictionary{{"a", 1}}));
    Clocks::reset();
  }
}

// What the reader would refuse is not written: the file keeps the values it had, the refused
// value is not kept in memory either (a key it replaced keeps its value), and later saves go on.
TEST(UserDefaults, AValueThatCouldNotBeReadBackIsRefusedAndLaterSavesGoOn) {
  TempDataDir dir;
  auto& defaults = UserDefaults::standard();
  defaults.setObject("name", "grulk");
  // Forty nested arrays around one number, more levels than the XML reader accepts.
  Value deep(1);
  for (int i = 0; i < 40; ++i) deep = Value(Array{deep});
  const struct {
    const char* name;
    Value value;
  } cases[] = {
      {"too many objects", Value(Array(stored::kUserDefaults.bounds.maxObjects, Value(1)))},
      {"nested deeper than the XML reader reads", deep},
      {"a text longer than the XML reader reads", Value(std::string(5 << 20, 'x'))},
      {"a control character", Value("restored from a backup\x01")},
      {"a byte that is not UTF-8", Value("caf\xE9")},
      {"U+FFFE", Value("\xEF\xBF\xBE")},
      {"a key with a control character", Value(Dictionary{{"a\x02", 1}})},
  };
  int saves = 0;
  for (const auto& c : cases) {
    // Each value is tried under a new key ("many") and under one that already holds a value
    // ("name"), so a refused replacement must leave "grulk" in place.
    for (const char* key : {"many", "name"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + key);
      // The file is read before each attempt so that a refused value is shown to leave it
      // unchanged byte for byte.
      const std::string before = *files::read(UserDefaults::filePath());
      log::Capture capture;
      defaults.setObject(key, c.value);
      EXPECT_TRUE(capture.contains("could not be read back"));
      EXPECT_EQ(*files::read(UserDefaults::filePath()), before);
      EXPECT_TRUE(defaults.objectForKey("many").isNull());
      EXPECT_EQ(defaults.objectForKey("name").stringValue(), "grulk");
      // A save right after the refusal, with a count that differs on each round, shows the store
      // is not left stuck; reload then proves this latest value reached the disk.
      defaults.setObject("saves", ++saves);
      defaults.reload();
      EXPECT_EQ(defaults.objectForKey("saves").intValue(), saves);
      EXPECT_EQ(defaults.objectForKey("name").stringValue(), "grulk");
    }
  }
}

// A start puts the data folder in order: the temporary files of writes a kill cut short go (and
// nothing else), and what older versions left open to others becomes the owner's alone.
TEST(DataFolder, AStartRemovesStaleTemporariesAndTightensModes) {
  TempDataDir dir;
  namespace fs = std::filesystem;
  // These survive the tidy: dot-named files that do not match the temporary pattern, and a
  // matching name under Pictures, a folder that is not swept.
  const fs::path kept[] = {dir.write("app.conf", "a"), dir.write("Documents/scores.plist", "s"),
                           dir.write("Documents/.hidden", "h"), dir.write("Documents/.notes.txt", "n"),
                           dir.write("Documents/MoreGames/77/icon.png", "i"),
                           dir.write("Pictures/.photo.AbC123", "not ours: a folder the program does not write")};
  // Each stale name is a dot, the file's own name, a dot and six letters or digits, the pattern
  // checked at the end of the test.
  const fs::path stale[] = {dir.write(".app.conf.Xy12Zq", "half"), dir.write("Documents/.scores.plist.a1B2c3", "h"),
                            dir.write("Documents/MoreGames/77/.gamedata.inf.Qr5tU9", "half")};
  // Folders are opened to the group (read, enter) and to others (enter), so the tidy has bits to
  // remove.
  for (const fs::path& p : {dir.data(), dir.documents(), dir.documents() / "MoreGames", dir.documents() / "MoreGames/77"})
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_exec);
  for (const fs::path& p : {kept[0], kept[1], kept[4]})
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  paths::tidyDataFolder();
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  // After the tidy, neither group nor others keep any bit on these folders and files, while the
  // owner can still read them.
  for (const fs::path& p : {dir.data(), dir.documents(), dir.documents() / "MoreGames", dir.documents() / "MoreGames/77",
                            kept[0], kept[1], kept[4]}) {
    const auto others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(p).permissions() & others, fs::perms::none) << p;
    EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_read, fs::perms::none) << p;
  }
  // The pattern needs a leading dot, a dot before the suffix and exactly six characters after it:
  // five characters, a hyphen or no leading dot all fail.
  EXPECT_TRUE(files::isWriteTemporaryName(".x.plist.AAAAAA"));
  EXPECT_FALSE(files::isWriteTemporaryName(".x.plist.AAAAA"));
  EXPECT_FALSE(files::isWriteTemporaryName(".x.plist-AAAAAA"));
  EXPECT_FALSE(files::isWriteTemporaryName("x.plist.AAAAAA"));
}

TEST(Settings, OverrideFileIsLaidOverTheBundleFile) {
  TempDataDir dir(/*withBundle=*/true);
  dir.writeBundle("settings.plist",
                  plist::toXml(Value(Dictionary{{"serverBase", "https://example.invalid"}, {"gameCode", 1024},
                                                {"facebookAppSecret", ""}})));
  auto override = dir.write("override.plist", plist::toXml(Value(Dictionary{{"facebookAppSecret", "s3cr3t-value"}})));
  // The override file is found through this environment variable, and reload is needed because
  // Settings keeps what it read before.
  ScopedEnv env("GRULKBAND_SETTINGS", override.string());
  Settings::reload();
  const auto& s = Settings::shared();
  EXPECT_EQ(s.string("serverBase"), "https://example.invalid");
  EXPECT_EQ(s.integer("gameCode"), 1024);
  // A number can be read as a string too, and missing keys give the caller's fallback for both
  // kinds.
  EXPECT_EQ(s.string("gameCode"), "1024");
  EXPECT_EQ(s.string("facebookAppSecret"), "s3cr3t-value");
  EXPECT_EQ(s.string("missing", "fallback"), "fallback");
  EXPECT_EQ(s.integer("missing", 7), 7);
}

TEST(Settings, BadFilesAreLoggedByNameAndSecretsNeverAppear) {
  TempDataDir dir(/*withBundle=*/true);
  // a broken override holding a secret: named in the log, its content never shown
  auto override = dir.write("override.plist", "<plist><dict><key>apiKey</key><string>s3cr3t-value");
  ScopedEnv env("GRULKBAND_SETTINGS", override.string());
  Settings::reload();
  log::Capture capture;
  const auto& s = Settings::shared();
  // The bundle's file is missing and the override is malformed, so no value is loaded from either.
  EXPECT_TRUE(s.all().empty());
  EXPECT_TRUE(capture.contains("settings.plist"));  // the bundle's file is missing
  EXPECT_TRUE(capture.contains("override.plist"));
  // Every logged line is checked, not only the ones naming files, so no message may quote the
  // broken file's content.
  for (const auto& line : capture.lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
}

TEST(Settings, SecretKeys) {
  // An all-capital name counts as secret, while keyboardLayout, which begins with "key", does not.
  for (const char* k : {"facebookAppSecret", "analyticsApiKey", "mailPassword", "pushToken", "SECRET"})
    EXPECT_TRUE(Settings::isSecretKey(k)) << k;
  for (const char* k : {"serverBase", "leaderboardPrefix", "keyboardLayout"}) EXPECT_FALSE(Settings::isSecretKey(k)) << k;
}

TEST(Strings, ParsesThePlatformTextFormat) {
  std::string error;
  // The table covers block and line comments, escapes (newline, quote, backslash, \U hex, a
  // surrogate pair joined into one character, octal), unquoted keys and values, and a key with no
  // value.
  auto table = parseStringsTable(
      "/* a comment */\n"
      "\"plain\" = \"Plain\";\n"
      "// a line comment\n"
      "\"escapes\" = \"line\\nnext \\\"q\\\" back\\\\ \\U00e9 \\UD83D\\UDE00 \\101\";\n"
      "bare_key = bare.value;\n"
      "\"alone\";\n",
      &error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->at("plain"), "Plain");
  // The octal escape \101 is 65, the letter A; the surrogate pair comes out as a single four-byte
  // UTF-8 sequence.
  EXPECT_EQ(table->at("escapes"), "line\nnext \"q\" back\\ \xC3\xA9 \xF0\x9F\x98\x80 A");
  EXPECT_EQ(table->at("bare_key"), "bare.value");
  EXPECT_EQ(table->at("alone"), "alone");

  // UTF-16 with its byte-order mark, as such tables are often saved
  std::string utf16 = "\xFF\xFE";
  // Each ASCII byte is followed by a zero byte, giving little-endian UTF-16 after the FF FE mark.
  for (char c : std::string("\"k\" = \"v\";")) utf16 += std::string{c, '\0'};
  auto wide = parseStringsTable(utf16);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->at("k"), "v");

  // A missing semicolon, an unclosed string, an unclosed comment, a missing value and a missing
  // key each fail, and each error names a line.
  for (const char* bad : {"\"a\" = \"b\"", "\"a\" = \"b;", "/* open", "\"a\" = ;", "= \"b\";"}) {
    EXPECT_FALSE(parseStringsTable(bad, &error)) << bad;
    EXPECT_NE(error.find("line"), std::string::npos);
  }
}

TEST(Strings, LooksUpByLanguageAndGivesTheKeyWhenMissing) {
  TempDataDir dir(/*withBundle=*/true);
  dir.writeBundle("en.lproj/Localizable.strings", "\"hello\" = \"Hello\"; \"only_en\" = \"English\";");
  dir.writeBundle("ko.lproj/Localizable.strings", "\"hello\" = \"\xEC\x95\x88\xEB\x85\x95\";");
  dir.writeBundle("en.lproj/Broken.strings", "\"hello\" = \"Hel");
  // With no language set, lookups use en.lproj; an unknown key or table gives back the key itself.
  EXPECT_EQ(localizedString("hello"), "Hello");
  EXPECT_EQ(localizedString("missing"), "missing");
  EXPECT_EQ(localizedString("hello", "NoSuchTable"), "hello");
  {
    log::Capture capture;
    // A malformed table is logged and treated as absent, so the key comes back.
    EXPECT_EQ(localizedString("hello", "Broken"), "hello");
    EXPECT_TRUE(capture.contains("malformed"));
  }
  ScopedEnv lang("GRULKBAND_LANGUAGE", "ko");
  // resetLocalizedStrings drops the tables already loaded, so the new language from the
  // environment takes effect.
  resetLocalizedStrings();
  EXPECT_EQ(localizedString("hello"), "\xEC\x95\x88\xEB\x85\x95");
  // A key missing from the Korean table gives the key, not the English text, so there is no
  // fallback to another language.
  EXPECT_EQ(localizedString("only_en"), "only_en");  // the language's own table decides
}

TEST(Strings, TablesNamedByTheCallerInASubBundle) {
  TempDataDir dir(/*withBundle=*/true);
  resetLocalizedStrings();
  dir.writeBundle("lumoResources/textsForUI-ko.strings", "\"Done\" = \"\xEC\x99\x84\xEB\xA3\x8C\";");
  dir.writeBundle("lumoResources/en.lproj/textsForUI-de.strings", "\"Done\" = \"Fertig\";");
  struct Case {
    const char* key;
    const char* table;
    const char* subdir;
    const char* expected;
  };
  // A table is found at the top of the sub-folder or inside en.lproj there; a table or folder name
  // containing ".." gives the caller's default.
  const Case cases[] = {
      {"Done", "textsForUI-ko", "lumoResources", "\xEC\x99\x84\xEB\xA3\x8C"},  // at the top
      {"Done", "textsForUI-de", "lumoResources", "Fertig"},                          // in a language folder
      {"Country", "textsForUI-ko", "lumoResources", "NOT FOUND"},                    // no such key
      {"Done", "textsForUI-fr", "lumoResources", "NOT FOUND"},                       // no such table
      {"Done", "../textsForUI-ko", "lumoResources", "NOT FOUND"},                    // not a file name
      {"Done", "textsForUI-ko", "../lumoResources", "NOT FOUND"},                    // outside the bundle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.key);
    EXPECT_EQ(stringInBundleTable(c.key, c.table, c.subdir, "NOT FOUND"), c.expected);
  }
}

namespace {
// Hands out the given values in order; at() throws once they run out, so drawing more than was
// planned fails the test, and used() counts the draws so far.
class FixedSource : public RandomSource {
 public:
  explicit FixedSource(std::vector<uint32_t> values) : values_(std::move(values)) {}
  uint32_t next() override { return values_.at(i_++); }
  size_t used() const { return i_; }

 private:
  std::vector<uint32_t> values_;
  size_t i_ = 0;
};
}  // namespace

TEST(Random, SeededSourcesRepeatAndUniformBelowRejectsTheBiasedRange) {
  // Two sources with the same seed give the same sequence, equal to std::mt19937 seeded with 42.
  auto a = makeSeededRandom(42), b = makeSeededRandom(42);
  std::mt19937 reference(42);
  for (int i = 0; i < 5; ++i) {
    uint32_t x = a->next();
    EXPECT_EQ(x, b->next());
    EXPECT_EQ(x, uint32_t(reference()));
  }
  // 2^32 mod 3 == 1: the value 0 would favour the result 0 and is drawn again
  auto fixed = std::make_shared<FixedSource>(std::vector<uint32_t>{0, 5, UINT32_MAX});
  Random::setUniform(fixed);
  // The first value, 0, is drawn again; the second, 5, gives 5 mod 3 = 2, so two draws are used.
  EXPECT_EQ(Random::uniformBelow(3), 2u);
  EXPECT_EQ(fixed->used(), 2u);
  // Bounds 0 and 1 return 0 without drawing, since a draw here would take UINT32_MAX and leave
  // none for the next line; that value mod UINT32_MAX is 0.
  EXPECT_EQ(Random::uniformBelow(0), 0u);
  EXPECT_EQ(Random::uniformBelow(1), 0u);
  EXPECT_EQ(Random::uniformBelow(UINT32_MAX), 0u);  // the largest value is a whole cycle: 0
  // nullptr puts back the default source; only the range of its result can be checked.
  Random::setUniform(nullptr);
  EXPECT_LT(Random::uniformBelow(10), 10u);
}

TEST(Random, SecureBytesComeFromOpenSslUnlessReplaced) {
  uint8_t x[32] = {}, y[32] = {};
  ASSERT_TRUE(Random::secureBytes(x, sizeof x));
  ASSERT_TRUE(Random::secureBytes(y, sizeof y));
  EXPECT_NE(std::memcmp(x, y, sizeof x), 0);
  // A replacement source is used as given, and one that reports failure makes secureBytes fail;
  // nullptr restores the default.
  Random::setSecureSource([](uint8_t* out, size_t n) {
    std::memset(out, 0xAB, n);
    return true;
  });
  ASSERT_TRUE(Random::secureBytes(x, 4));
  EXPECT_EQ(x[0], 0xAB);
  EXPECT_EQ(x[3], 0xAB);
  Random::setSecureSource([](uint8_t*, size_t) { return false; });
  EXPECT_FALSE(Random::secureBytes(x, 4));
  Random::setSecureSource(nullptr);
}

// Secure bytes are drawn ahead a block at a time: a child process must not hand out the bytes its
// parent still holds.
TEST(Random, AChildProcessDrawsOtherSecureBytesThanItsParent) {
  uint8_t first = 0;
  // One byte is drawn before the fork so the pool already holds bytes that the child would
  // inherit.
  ASSERT_TRUE(Random::secureBytes(&first, 1));  // the pool is full now
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    uint8_t drawn[32] = {};
    // The child reports through the pipe and leaves with _exit, so it skips the exit handlers and
    // the test framework's teardown it copied from the parent.
    const bool ok = Random::secureBytes(drawn, sizeof drawn) && write(pipeEnds[1], drawn, sizeof drawn) == sizeof drawn;
    _exit(ok ? 0 : 1);
  }
  // The parent closes its write end so that the read below sees end of file if the child dies
  // without writing.
  close(pipeEnds[1]);
  uint8_t mine[32] = {}, childs[32] = {};
  ASSERT_TRUE(Random::secureBytes(mine, sizeof mine));
  EXPECT_EQ(read(pipeEnds[0], childs, sizeof childs), ssize_t(sizeof childs));
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(std::memcmp(mine, childs, sizeof mine), 0);
}

// A file is read whole, whatever its size says: bytes of every value, a size on a block's edge, an
// empty file, and a file the system makes up as it is read (size 0). What is no file reads as none.
TEST(Files, ReadGivesTheWholeFileOrNone) {
  TempDataDir dir;
  std::string every;
  for (int i = 0; i < 256; ++i) every.push_back(char(i));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"every byte value", every},
      {"one block", std::string(4096, 'x')},
      {"one byte past a block", std::string(4097, 'y')},
      {"a large file", std::string(3 << 20, 'z') + every},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    // Every case writes the same path, so each write replaces the last and the read must not
    // return bytes left from a longer file.
    const auto path = dir.data() / "read-me";
    ASSERT_TRUE(files::writeAtomically(path, c.bytes)) << c.what;
    EXPECT_EQ(files::read(path), c.bytes) << c.what;
  }
  // /proc/self/status reports size 0 yet has content, so the read must go on until end of file
  // rather than trust the size.
  auto status = files::read("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_NE(status->find("Name:"), std::string::npos);
  EXPECT_EQ(files::read(dir.data() / "missing"), std::nullopt);
  EXPECT_EQ(files::read(dir.data()), std::nullopt);  // a folder
}

// A file larger than any the program writes is refused as a damaged one, without being read; one
// of the largest size allowed is read whole.
TEST(Files, ReadRefusesAFileOverTheBound) {
  TempDataDir dir;
  const auto path = dir.write("large", "");
  // truncate makes a sparse file of exactly the bound, which is read whole; one byte more is
  // refused without being read.
  ASSERT_EQ(::truncate(path.c_str(), off_t(files::kMaxReadBytes)), 0);  // sparse
  auto bytes = files::read(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), files::kMaxReadBytes);
  // The buffer of the bound's size is freed before the next step.
  bytes.reset();
  ASSERT_EQ(::truncate(path.c_str(), off_t(files::kMaxReadBytes + 1)), 0);
  log::Capture capture;
  EXPECT_EQ(files::read(path), std::nullopt);
  EXPECT_TRUE(capture.contains("refused"));
}

// What a read meets in a file's place. Nothing that is not a regular file is waited on or read (a
// named pipe with no writer would hold the open up; /dev/zero would be read to the bound), and a
// read that fails through no fault of the file says so, with its error.
TEST(Files, ReadTellsAFileMissingDamagedOrNotReadThisTime) {
  namespace fs = std::filesystem;
  TempDataDir dir;
  const fs::path file = dir.write("file", "bytes");
  const fs::path large = dir.write("large", "");
  ASSERT_EQ(::truncate(large.c_str(), off_t(files::kMaxReadBytes + 1)), 0);
  const fs::path pipe = dir.data() / "pipe";
  // A named pipe with no writer, which would block an open that waits for one.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.data() / "zero");
  fs::create_symlink("file", dir.data() / "link");
  fs::create_symlink("gone", dir.data() / "nowhere");
  // A link to itself, which fails to resolve.
  fs::create_symlink("loop", dir.data() / "loop");
  using files::ReadOutcome;
  struct Case {
    const char* what;
    fs::path path;
    ReadOutcome outcome;
    int error = 0;
    // By default the read runs directly; the last two cases wrap it in a helper that makes opens
    // or reads fail.
    std::function<void(const std::function<void()>&)> during = [](const std::function<void()>& run) { run(); };
  };
  const Case cases[] = {
      {"a file", file, ReadOutcome::kRead},
      {"a link to a file", dir.data() / "link", ReadOutcome::kRead},
      {"nothing", dir.data() / "missing", ReadOutcome::kMissing},
      {"nothing, in a folder that is a file", file / "below", ReadOutcome::kMissing},
      {"a folder", dir.data(), ReadOutcome::kDamaged},
      {"a named pipe", pipe, ReadOutcome::kDamaged},
      {"a link to /dev/zero", dir.data() / "zero", ReadOutcome::kDamaged},
      {"a link that leads nowhere", dir.data() / "nowhere", ReadOutcome::kDamaged},
      {"a link to itself", dir.data() / "loop", ReadOutcome::kDamaged},
      {"larger than the bound", large, ReadOutcome::kDamaged},
      {"no file descriptor left", file, ReadOutcome::kFailed, EMFILE, testing_support::withoutFileDescriptors},
      {"an I/O error", file, ReadOutcome::kFailed, EIO,
       [&](const std::function<void()>& run) { testing_support::withReadErrors(file, run); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files::ReadResult read;
    std::optional<std::string> bytes;
    // Both entry points run inside the same wrapper, so they meet the same failure.
    c.during([&] {
      read = files::readWhole(c.path);
      bytes = files::read(c.path);
    });
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.bytes, c.outcome == ReadOutcome::kRead ? "bytes" : "");
    // read() gives a value only for kRead, so a missing, damaged or failed read all come back as
    // nullopt there.
    EXPECT_EQ(bytes.has_value(), c.outcome == ReadOutcome::kRead);
  }
}

// A stored file that could not be read is not written over until a read of it succeeds (or finds it
// missing or damaged), and the store is told so apart from a dictionary refused for itself.
TEST(StoredDictionary, AFileThatCouldNotBeReadIsNotWrittenOverUntilItReads) {
  TempDataDir dir;
  const auto path = dir.data() / "store.plist";
  const stored::Store store{"test store", stored::kUserDefaults.bounds};
  ASSERT_TRUE(stored::writeDictionary(path, {{"kept", 1}}, store));
  const std::string before = *files::read(path);
  log::Capture capture;
  files::ReadOutcome outcome = files::ReadOutcome::kRead;
  // With reads failing, the read gives no dictionary and reports kFailed, and from then on writes
  // to this path report kBlocked.
  testing_support::withReadErrors(path, [&] {
    EXPECT_EQ(stored::readDictionary(path, store, false, &outcome), std::nullopt);
    EXPECT_EQ(outcome, files::ReadOutcome::kFailed);
    EXPECT_TRUE(stored::isWriteBlocked(path));
    EXPECT_EQ(stored::writeDictionary(path, {{"new", 2}}, store).outcome, stored::WriteResult::kBlocked);
  });
  EXPECT_TRUE(capture.contains("could not be read this time"));
  EXPECT_EQ(*files::read(path), before);
  // The block outlasts the read errors: it is lifted only by a read of the file, and the file
  // keeps its bytes meanwhile.
  EXPECT_EQ(stored::writeDictionary(path, {{"new", 2}}, store).outcome, stored::WriteResult::kBlocked);
  EXPECT_EQ(*files::read(path), before);

  Value deep(1);
  for (int i = 0; i < 40; ++i) deep = Value(Array{deep});
  // A successful read returns the old content and lifts the block.
  EXPECT_EQ(stored::readDictionary(path, store, false, &outcome), (Dictionary{{"kept", 1}}));
  EXPECT_EQ(outcome, files::ReadOutcome::kRead);
  EXPECT_FALSE(stored::isWriteBlocked(path));
  // A dictionary nested too deep is refused for itself (kRefused, not kBlocked), and the next
  // ordinary write goes through.
  EXPECT_EQ(stored::writeDictionary(path, {{"deep", deep}}, store).outcome, stored::WriteResult::kRefused);
  EXPECT_EQ(stored::writeDictionary(path, {{"new", 2}}, store).outcome, stored::WriteResult::kWritten);
  EXPECT_EQ(plist::readDictionary(path, store.bounds), (Dictionary{{"new", 2}}));
}
