// The games catalogue: registration and merges, the icon shared with the registered game, the
// list flags, and the archives of game records.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue_test_kit.h"
#include "platform/foundation/paths.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/model/LumoGame.h"

using lumo::LumoGame;
using lumo::LumoGames;
using lumo::Text;
using namespace lumo_test;

namespace {

// Each test gets a fresh shared manager from WithManager's SetUp, and sharedGames depends on that
// manager, so registrations do not outlive a test.
class GamesTest : public WithManager {};

// A game with only its code set; the code is what the registry keys on and merges by.
std::shared_ptr<LumoGame> gameOf(const char* code) {
  auto g = LumoGame::game();
  g->setGameCode(std::string(code));
  return g;
}

// Each row prepares a registered game and a second object with the same code, adds both, then
// checks both: the merge writes its outcome into the registered game and the given one alike. A
// text the given game sets wins even when empty, and an unset one takes the registered value. A
// picture survives only while its address is unchanged, unless the given game brings its own
// picture.
TEST_F(GamesTest, MergeTable) {
  auto red = picture(4, 4), blue = picture(4, 4);
  using Setup = std::function<void(LumoGame&)>;
  using Check = std::function<void(const LumoGame& registered, const LumoGame& given)>;
  struct Row {
    const char* what;
    Setup registered, given;
    Check check;
  } rows[] = {
      {"a new name wins", [](LumoGame& g) { g.setGameName(std::string("Old")); },
       [](LumoGame& g) { g.setGameName(std::string("New")); },
       [](const LumoGame& r, const LumoGame& g) {
         EXPECT_EQ(r.gameName(), "New");
         EXPECT_EQ(g.gameName(), "New");
       }},
      {"an empty text overrides", [](LumoGame& g) { g.setGameName(std::string("Old")); },
       [](LumoGame& g) { g.setGameName(std::string("")); },
       [](const LumoGame& r, const LumoGame& g) {
         EXPECT_EQ(r.gameName(), "");
         EXPECT_EQ(g.gameName(), "");
       }},
      {"none takes the registered value", [](LumoGame& g) { g.setPublisher(std::string("P")); }, [](LumoGame&) {},
       [](const LumoGame& r, const LumoGame& g) {
         EXPECT_EQ(r.publisher(), "P");
         EXPECT_EQ(g.publisher(), "P");
       }},
      {"an equal address keeps the picture",
       [&](LumoGame& g) {
         g.setLargeImageUrl(std::string("http://x/l.png"));
         g.setLargeImage(red);
       },
       [](LumoGame& g) { g.setLargeImageUrl(std::string("http://x/l.png")); },
       [&](const LumoGame& r, const LumoGame& g) {
         EXPECT_EQ(r.largeImage(), red);
         EXPECT_EQ(g.largeImage(), red);
       }},
      {"a changed address drops the picture",
       [&](LumoGame& g) {
         g.setSmallImageUrl(std::string("http://x/old.png"));
         g.setSmallImage(red);
       },
       [](LumoGame& g) { g.setSmallImageUrl(std::string("http://x/new.png")); },
       [](const LumoGame& r, const LumoGame& g) {
         EXPECT_EQ(r.smallImageUrl(), "http://x/new.png");
         EXPECT_FALSE(r.smallImage());
         EXPECT_FALSE(g.smallImage());
       }},
      {"a changed address with its own picture",
       [&](LumoGame& g) {
         g.setIconImageUrl(std::string("http://x/old.png"));
         g.setIconImage(red);
       },
       [&](LumoGame& g) {
         g.setIconImageUrl(std::string("http://x/new.png"));
         g.setIconImage(blue);
       },
       [&](const LumoGame& r, const LumoGame& g) {
         EXPECT_EQ(r.iconImage(), blue);
         EXPECT_EQ(g.iconImage(), blue);
       }},
      {"the flags and the rest",
       [](LumoGame& g) {
         g.setListOfPaid(std::string("1"));
         g.setTags(std::string("rhythm"));
       },
       [](LumoGame& g) {
         g.setListOfAllGames(std::string("1"));
         g.setAppId(std::string("id1"));
         g.setLinkUrl(std::string("http://x/l"));
         g.setDescriptionUrl(std::string("http://x/d"));
       },
       [](const LumoGame& r, const LumoGame& g) {
         for (const LumoGame* x : {&r, &g}) {
           EXPECT_EQ(x->listOfPaid(), "1");
           EXPECT_EQ(x->tags(), "rhythm");
           EXPECT_EQ(x->listOfAllGames(), "1");
           EXPECT_EQ(x->appId(), "id1");
           EXPECT_EQ(x->linkUrl(), "http://x/l");
           EXPECT_EQ(x->descriptionUrl(), "http://x/d");
         }
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto games = LumoGames::sharedGames();
    // Clearing the shared registry keeps one row's G1 from being merged into the next row's.
    games->removeAll();
    auto registered = gameOf("G1");
    row.registered(*registered);
    ASSERT_EQ(games->add(registered), registered);
    auto given = gameOf("G1");
    row.given(*given);
    EXPECT_EQ(games->add(given), registered);  // the registered object comes back
    EXPECT_EQ(games->count(), 1u);
    EXPECT_EQ(games->findFromCode(std::string("G1")), registered);
    row.check(*registered, *given);
  }
}

// Covers the registry's edges: one instance per manager, repeated adds of the same object, games
// without codes, absent codes, and what a later code change does.
TEST_F(GamesTest, Registration) {
  auto games = LumoGames::sharedGames();
  ASSERT_TRUE(games);
  EXPECT_EQ(LumoGames::sharedGames(), games);  // the manager keeps one
  auto g = gameOf("A");
  g->setGameName(std::string("Alpha"));
  EXPECT_EQ(games->add(g), g);
  EXPECT_EQ(games->add(g), g);  // the same object twice: once, unchanged
  EXPECT_EQ(g->gameName(), "Alpha");
  EXPECT_EQ(games->count(), 1u);
  // add returns null and registers nothing both for a game without a code and for a null pointer.
  EXPECT_FALSE(games->add(LumoGame::game()));  // no code
  EXPECT_FALSE(games->add(nullptr));
  EXPECT_FALSE(games->findFromCode(std::nullopt));
  EXPECT_FALSE(games->removeFromCode(std::nullopt));
  // Removing an unknown code still reports true; only an absent code gives false.
  EXPECT_TRUE(games->removeFromCode(std::string("nothing")));
  EXPECT_EQ(games->count(), 1u);
  g->setGameCode(std::string("B"));  // stays under its old code
  // The registry stays keyed by the code the game had when added, so a lookup under the new code
  // finds nothing.
  EXPECT_EQ(games->findFromCode(std::string("A")), g);
  EXPECT_FALSE(games->findFromCode(std::string("B")));
  EXPECT_TRUE(games->removeFromCode(std::string("A")));
  EXPECT_EQ(games->count(), 0u);
  // With no shared manager there is no shared registry.
  lumo::LumoManager::setShared(nullptr);
  EXPECT_FALSE(LumoGames::sharedGames());
}

// The copy is never added, yet its icon reaches the registered game with the same code, and
// clearing the icon through an address change clears it on both.
TEST_F(GamesTest, AnIconSetOnACopyReachesTheRegisteredGame) {
  auto registered = gameOf("G");
  LumoGames::sharedGames()->add(registered);
  auto copy = gameOf("G");
  auto icon = picture(8, 8);
  copy->setIconImage(icon);
  EXPECT_EQ(registered->iconImage(), icon);
  // a changed icon address on the copy drops the icon everywhere
  copy->setIconImageUrl(std::string("http://x/other.png"));
  EXPECT_FALSE(copy->iconImage());
  EXPECT_FALSE(registered->iconImage());
}

// Among the tested values, only "1" makes a game paid: "0", an empty text, no value and " 0x" all
// count as free. For the all-games flag, only "1" lists the game.
TEST_F(GamesTest, FlagsAndEquality) {
  const std::pair<Text, bool> paid[] = {{std::string("0"), true}, {std::string(""), true}, {std::nullopt, true},
                                        {std::string("1"), false}, {std::string(" 0x"), true}};
  for (const auto& [flag, free] : paid) {
    auto g = gameOf("G");
    g->setListOfPaid(flag);
    EXPECT_EQ(g->isFreeGame(), free) << flag.value_or("(none)");
  }
  const std::pair<Text, bool> all[] = {{std::string("1"), true}, {std::string("0"), false}, {std::nullopt, false}};
  for (const auto& [flag, listed] : all) {
    auto g = gameOf("G");
    g->setListOfAllGames(flag);
    EXPECT_EQ(g->isListOfAllGame(), listed) << flag.value_or("(none)");
  }
  // Equality needs a code on both sides and equal codes; the derived case below shows that a
  // LumoGame subclass with the same code does not compare equal.
  EXPECT_TRUE(gameOf("G")->isEqual(gameOf("G").get()));
  EXPECT_FALSE(gameOf("G")->isEqual(gameOf("H").get()));
  EXPECT_FALSE(LumoGame::game()->isEqual(LumoGame::game().get()));  // no code equals nothing
  struct Derived : LumoGame {};
  auto derived = std::shared_ptr<LumoGame>(new Derived);
  derived->setGameCode(std::string("G"));
  EXPECT_FALSE(gameOf("G")->isEqual(derived.get()));
}

// Writes a full game to a file and reads it back, passing the same record bounds on both sides. It
// then checks a partial archive, an archive of another class, and the older LumoMainGameInfo
// record.
TEST_F(GamesTest, ArchivesRoundTripInDocuments) {
  testing_support::TempDataDir data;
  const auto& kRecord = lumo::LumoManager::kCachedRecordBounds;
  auto g = gameOf("G7");
  g->setGameName(std::string("Seven"));
  g->setPublisher(std::string("Pub"));
  g->setLargeImageUrl(std::string("http://x/l.png"));
  g->setSmallImageUrl(std::string("http://x/s.png"));
  g->setIconImageUrl(std::string("http://x/i.png"));
  g->setIconImage(picture(2, 2));
  g->setLinkUrl(std::string("http://x/link"));
  g->setDescriptionUrl(std::string("http://x/desc"));
  // An empty tags text is archived and comes back empty, unlike the partial archive below, where
  // tags come back absent.
  g->setTags(std::string(""));
  g->setListOfPaid(std::string("1"));
  g->setListOfAllGames(std::string("1"));
  g->setAppId(std::string("app7"));
  foundation::KeyedArchiver out(LumoGame::kArchiveClass);
  g->encodeWithCoder(out);
  const auto path = foundation::paths::documentsDir() / "gamedata.inf";
  ASSERT_TRUE(out.archiveRootObject_toFile(path, kRecord));
  auto in = foundation::KeyedUnarchiver::unarchiveObjectWithFile(path, kRecord);
  ASSERT_TRUE(in);
  auto back = LumoGame::initWithCoder(*in);
  ASSERT_TRUE(back);
  // Compares each of the twelve text fields through member-function pointers, so every field read
  // back must equal the one written.
  for (auto get : {&LumoGame::gameCode, &LumoGame::gameName, &LumoGame::publisher, &LumoGame::largeImageUrl,
                   &LumoGame::smallImageUrl, &LumoGame::iconImageUrl, &LumoGame::linkUrl, &LumoGame::descriptionUrl,
                   &LumoGame::tags, &LumoGame::listOfPaid, &LumoGame::listOfAllGames, &LumoGame::appId})
    EXPECT_EQ(((*back).*get)(), ((*g).*get)());
  EXPECT_FALSE(back->iconImage());  // pictures are kept beside the archive, not in it
  // The two flags are stored under the keys paid and allgame rather than under their getter names.
  EXPECT_EQ(in->decodeObjectForKey("paid"), "1");
  EXPECT_EQ(in->decodeObjectForKey("allgame"), "1");

  // an archive without "tags" gives no tags; another class gives no game
  foundation::KeyedArchiver partial(LumoGame::kArchiveClass);
  partial.encodeObject_forKey(std::string("G8"), "gameCode");
  auto fewer = LumoGame::initWithCoder(
      *foundation::KeyedUnarchiver::unarchiveObjectWithData(*partial.archivedData(kRecord), kRecord));
  ASSERT_TRUE(fewer);
  EXPECT_FALSE(fewer->tags());
  // An archive made under LumoMainGameInfo's class name decodes to no LumoGame, even when it holds
  // no keys.
  EXPECT_FALSE(LumoGame::initWithCoder(*foundation::KeyedUnarchiver::unarchiveObjectWithData(
      *foundation::KeyedArchiver(lumo::LumoMainGameInfo::kArchiveClass).archivedData(kRecord), kRecord)));

  // the older record leaves the publisher out
  lumo::LumoMainGameInfo info;
  info.setGameCode(std::string("G9"));
  info.gamename = "Nine";
  info.largeimageurl = "http://x/l";
  info.smallimageurl = "http://x/s";
  info.iconimageurl = "http://x/i";
  info.linkurl = "http://x/link";
  info.eventtag = "E";
  info.linkmobile = "http://x/m";
  // The publisher is set here so that its absence after the round trip shows that the encoder
  // skips it.
  info.publisher = "Pub";
  foundation::KeyedArchiver old(lumo::LumoMainGameInfo::kArchiveClass);
  info.encodeWithCoder(old);
  const auto oldPath = foundation::paths::documentsDir() / "old.inf";
  ASSERT_TRUE(old.archiveRootObject_toFile(oldPath, kRecord));
  auto oldIn = foundation::KeyedUnarchiver::unarchiveObjectWithFile(oldPath, kRecord);
  ASSERT_TRUE(oldIn);
  auto oldBack = lumo::LumoMainGameInfo::initWithCoder(*oldIn);
  ASSERT_TRUE(oldBack);
  EXPECT_EQ(oldBack->gameCode(), "G9");
  EXPECT_EQ(oldBack->gamename, "Nine");
  EXPECT_EQ(oldBack->eventtag, "E");
  EXPECT_EQ(oldBack->linkmobile, "http://x/m");
  EXPECT_FALSE(oldBack->publisher);
  EXPECT_FALSE(oldIn->containsValueForKey("publisher"));
  EXPECT_FALSE(lumo::LumoMainGameInfo::initWithCoder(*in));  // a game's archive is not one
}

}  // namespace
