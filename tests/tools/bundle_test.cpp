// Resolves every resource name the game asks for against the generated bundle (GRULKBAND_BUNDLE),
// checks that every sheet, bitmap font and particle file is well formed, and that every chart's
// notes reach the decision circles on the beats of its music.
//
// The tables below list what the game's code asks for. Add a name here when code that asks for
// it lands.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/engine/label_bmfont.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/strings.h"

namespace fs = std::filesystem;
using foundation::Value;

namespace {

// A name, or a pattern with one "%d" taken from `from` to `to`.
struct Names {
  // Used as the snprintf format, so a ranged entry must hold exactly one %d; a plain name leaves
  // from and to at zero.
  const char* pattern;
  int from = 0, to = 0;
};

std::vector<std::string> expand(const std::vector<Names>& list) {
  std::vector<std::string> out;
  for (const auto& n : list) {
    // Both bounds zero marks a plain name, so a range can never be 0 to 0; {"tuto_ko_%d.png", 1,
    // 11} yields eleven names, tuto_ko_1.png to tuto_ko_11.png, with both bounds included.
    if (n.from == 0 && n.to == 0) {
      out.push_back(n.pattern);
      continue;
    }
    for (int i = n.from; i <= n.to; ++i) {
      // snprintf cuts a result longer than 255 characters short instead of overrunning the buffer.
      char buf[256];
      std::snprintf(buf, sizeof buf, n.pattern, i);
      out.push_back(buf);
    }
  }
  return out;
}

// ---- What the game asks for ----------------------------------------------------------------

// The sheets each screen loads into the shared frame cache, and the frames it takes from them.
struct ScreenFrames {
  const char* screen;
  std::vector<std::string> sheets;
  std::vector<Names> frames;
};

// Each screen's frames are checked only against that screen's own sheets, so a frame present only
// in another screen's sheet still fails for this screen.
const std::vector<ScreenFrames> kScreenFrames = {
    {"play",
     {"game_scene.plist", "game_percu.plist", "Pause.plist"},
     {{"stage_%d_grulk_image.png", 1, 3},
      {"stage_%d_grulk_image_bomb.png", 1, 3},
      {"stage_%d_grulk_image_bomb_fire.png", 1, 3},
      {"stage_%d_grulk_image_shield.png", 1, 3},
      {"stage_%d_coffin_image.png", 1, 3},
      {"stage_%d_pause_image_button_1.png", 1, 3},
      {"stage_%d_pause_image_button_2.png", 1, 3},
      {"stage_%d_knot_image_1.png", 1, 3},
      {"stage_%d_knot_image_2.png", 1, 3},
      {"stage_%d_knot_image_3.png", 1, 3},
      {"stage_%d_knot_image_4.png", 1, 3},
      {"stage_%d_percussion_image.png", 1, 3},
      {"stage_%d_percussion_image_1.png", 1, 3},
      {"stage_%d_percussion_image_3.png", 1, 3},
      {"stage_%d_percussion_image_4.png", 1, 3},
      {"stage_1_gaugebar_image.png"},
      {"grulk_image_ani_%d.png", 3, 4},
      {"perfect_image.png"},
      {"good_image.png"},
      {"poor_image.png"},
      {"miss_image.png"},
      {"combo_number_image_x2.png"},
      {"combo_number_image_x4.png"},
      {"combo_number_image_x8.png"},
      {"combox10_image_%d.png", 1, 2},
      {"balloon_image_1.png"},
      {"balloon_image_ani_%d.png", 1, 5},
      {"shake_grulk_image_ani_2.png"},
      {"shake_grulk_image_ani_7_%d.png", 1, 12},
      {"ballon_finger_image.png"},
      {"iphone_shake_image.png"},
      {"stone_image_1.png"},
      {"stone_image.png"},
      {"resume_button_ani_%d.png", 1, 2},
      {"restart_button_ani_%d.png", 1, 2},
      {"back_button_ani_%d.png", 1, 2},
      {"item_image_bomb.png"},
      {"item_image_Shield.png"},
      {"item_image_Psyche.png"}}},
    {"select",
     {"select_scene.plist", "select_tomb.plist"},
     {{"stone_image.png"},
      {"console_song.png"},
      {"tombstone_button_single_survival.png"},
      {"tombstone_button_multi_hostgame.png"},
      {"console_button_home.png"},
      {"console_button_home_ani_1.png"},
      {"console_button_start.png"},
      {"console_button_start_ani_1.png"},
      {"board_button_casual.png"},
      {"board_button_casual_1.png"},
      {"board_button_advanced.png"},
      {"board_button_advanced_1.png"},
      {"tombstone_titlesong.png"},
      {"console_headbone0%d.png", 1, 9}}},
    {"result",
     {"result_scene.plist"},
     {{"score_image.png"},
      {"grulk_motion_cry_ani_%d.png", 1, 2},
      {"board_button_home.png"},
      {"board_button_home_ani_1.png"},
      {"board_button_retry.png"},
      {"board_button_retry_ani_1.png"},
      {"board_button_newsong.png"},
      {"board_button_newsong_ani_1.png"}}},
    {"failed",
     {"failed_scene.plist", "grulk_drum_motion.plist"},
     {{"failed_image_%d.png", 2, 3},
      {"grulk_motion_percussion_ani_%d.png", 1, 9},
      {"board_button_home.png"},
      {"board_button_home_ani_1.png"},
      {"board_button_retry.png"},
      {"board_button_retry_ani_1.png"},
      {"board_button_newsong.png"},
      {"board_button_newsong_ani_1.png"}}},
    {"lobby",
     {"loby_scene_menu.plist", "grulk_drum_motion.plist"},
     {{"background_image_classic_button_ani_%d.png", 1, 2},
      {"background_image_arcade_button_ani_%d.png", 1, 2},
      {"board_button_option.png"},
      {"board_button_scores.png"},
      {"grulk_motion_percussion_ani_%d.png", 1, 9}}},
    {"options",
     {"option_scene.plist"},
     {{"board_button_setting_%d.png", 1, 2},
      {"board_button_tutorial_%d.png", 1, 2},
      {"board_button_about_%d.png", 1, 2},
      {"board_arrow_ani_%d.png", 1, 2}}},
};

// Picture files loaded by name.
const std::vector<Names> kImageFiles = {
    {"stage_1_bg_1_%d.png", 1, 3},
    {"stage_2_bg_1_%d.png", 1, 3},
    {"stage_3_bg_1_%d.png", 1, 3},
    {"background_image.png"},
    {"background_image_2.png"},
    {"board_image.png"},
    {"board_image_2.png"},
    {"sound_button.png"},
    {"board_arrow_ani_%d.png", 1, 2},
    {"sa_image.png"},
    {"a_image.png"},
    {"b_image.png"},
    {"c_image.png"},
    {"d_image.png"},
    {"fireworks_image_%d.png", 1, 27},
    {"orvane_Logo.png"},
    {"pellam_Logo.png"},
    {"varnet_logo.png"},
    {"agreement_image_2.png"},
    {"intro.png"},
    {"loadingBar.png"},
    {"background_image_stage_1_%d.png", 1, 3},
    {"fb_like_button.png"},
    {"lumo_icon.png"},
    {"imgNotice_News.png"},
    {"imgNotice_News_Out.png"},
    {"imgNotice_News_Out@2x.png"},
    {"imgNotice_News_Out_Left.png"},
    {"imgNotice_News_Out_Left@2x.png"},
    {"imgNotice_News_CeilingOut.png"},
    {"imgNotice_News_CeilingOut@2x.png"},
    {"imgNotice_News_GroundOut.png"},
    {"imgNotice_News_GroundOut@2x.png"},
    {"imgNotice_News_In.png"},
    {"imgNotice_News_In@2x.png"},
    {"imgNotice_News_In_Left.png"},
    {"imgNotice_News_In_Left@2x.png"},
    {"imgNotice_News_CeilingIn.png"},
    {"imgNotice_News_CeilingIn@2x.png"},
    {"imgNotice_News_GroundIn.png"},
    {"imgNotice_News_GroundIn@2x.png"},
    {"imgNotice_Close.png"},
    {"clear_button.png"},
    {"tuto_ko_%d.png", 1, 11},
    {"about_image_scroll.png"},
    // The rewarded-video module's default reward picture.
    {"CPCV_image.png"},
    // The service's flag sheet (the flags are cut from it when no single flag picture exists).
    {"lumoResources/common_region.png"},
    // The close button of the service's decorated boxes.
    {"lumoResources/close_normal.png"},
    {"lumoResources/friend_twitter_message_outter_panel_left.png"},
    {"lumoResources/friend_twitter_message_inner_panel_mid.png"},
    {"lumoResources/friend_google_login_panel_right.png"},
    {"lumoResources/friend_twitterLogo.png"},
    {"lumoResources/friend_googleLogo.png"},
    {"lumoResources/friend_button_white.png"},
    {"lumoResources/friend_facebookIcon.png"},
    {"lumoResources/friend_twitterIcon.png"},
    {"lumoResources/friend_googleIcon.png"},
    {"lumoResources/friend_scanContactIcon.png"},
    {"lumoResources/lumo_icon_top_left.png"},
    {"lumoResources/lumo_icon_bottom_left.png"},
    {"lumoResources/lumo_icon_bottom_right.png"},
    {"lumoResources/main_new.png"},
    {"lumoResources/main_new_top_left.png"},
    {"lumoResources/main_new_bottom_left.png"},
    {"lumoResources/main_new_bottom_right.png"},
    {"lumoResources/title_redLongBar.png"},
    {"lumoResources/lumo_logo.png"},
    {"lumoResources/title_lumoLogo.png"},
    {"lumoResources/title_close.png"},
    {"lumoResources/common_fadeout.png"},
    {"lumoResources/common_fadein.png"},
    {"lumoResources/tab_homeOn.png"},
    {"lumoResources/tab_homeOff.png"},
    {"lumoResources/tab_friendOn.png"},
    {"lumoResources/tab_friendOff.png"},
    {"lumoResources/tab_gameOn.png"},
    {"lumoResources/tab_gameOff.png"},
    // The account settings and change screens.
    {"lumoResources/common_dots.png"},
    {"lumoResources/home_comment_bubble.png"},
    {"lumoResources/friend_everyone.png"},
    {"lumoResources/friend_friendsonly.png"},
    {"lumoResources/friend_onlyme.png"},
    {"lumoResources/join_mark_male.png"},
    {"lumoResources/join_mark_female.png"},
    {"lumoResources/home_leftArrow.png"},
    {"lumoResources/home_downArrow.png"},
    {"lumoResources/cash_icon.png"},
    {"lumoResources/home_Refresh.png"},
    {"lumoResources/home_Refresh_big.png"},
    {"lumoResources/rss_icon.png"},
    {"lumoResources/lumo_gray_button.png"},
    {"lumoResources/friend_searchLumoIcon.png"},
};

// Sounds played by name (the drums' and the songs' come from the song lists).
const std::vector<Names> kSoundFiles = {
    {"menu-select-effect.mp3"},  {"Slide_Songs.mp3"},         {"balloon-upup-effect.mp3"},
    {"balloon-failure-effect.mp3"}, {"balloon-blowup-effect.wav"}, {"Shake_Loop.mp3"},
    {"Shake_Pop.wav"},           {"Super_combo.wav"},         {"Basic_combo.wav"},
    {"Item_Bomb.mp3"},           {"Item_Shield_Success.mp3"}, {"Item_Shield_Fail.mp3"},
    {"Item_Light_Success.mp3"},  {"Item_Light_Fail.mp3"},     {"E_Gameover.mp3"},
    {"firefire.wav"},            {"Percu_Circus_Right.wav"},  {"lobby-bg.mp3"},
    {"Setting_Music.mp3"},       {"Win.mp3"},                 {"Failed.mp3"},
};

// Both fonts are checked by BitmapFontsAreWellFormed, and TheEngineReadsThem goes through the same
// names as the keys of kFontChars.
const std::vector<std::string> kBitmapFonts = {"ScoreFont.fnt", "ComboFont.fnt"};
// The characters each bitmap font must draw ("%d", "%d Combo", the "100" label).
const std::map<std::string, std::string> kFontChars = {{"ScoreFont.fnt", "0123456789"},
                                                       {"ComboFont.fnt", "0123456789 Comb"}};

// Each file is checked as a dictionary of numeric keys and is then created through the engine's
// ParticleSystem.
const std::vector<std::string> kParticleFiles = {
    "pg_effect.plist",           "balloon-exp.plist",          "bomb_fail_particle.plist",
    "shield_success_particle.plist", "shield_fail_particle.plist", "psyche_particle_success.plist",
    "psyche_particle_fail.plist"};

// Each list is an array of songs with two levels each; both tests in the song section walk every
// song and level of both lists.
const std::vector<std::string> kSongLists = {"songdata_pack1.plist", "songdata_item_pack1.plist"};

const std::vector<std::string> kLocalizedKeys = {"SelectOpen",   "SelectRed",    "SelectGreen", "SelectBlack",
                                                 "SelectReview", "ReviewCancel", "ReviewOk"};

// The service's screen texts: every language it offers besides English has a table with these keys.
const std::vector<std::string> kServiceLanguages = {"ko", "ja", "zh-Hans", "zh-Hant", "de", "fr"};
// Looked up in each language's table after foundation::parseStringsTable parses it, so a key in a
// comment or a broken line does not count.
const std::vector<std::string> kServiceTextKeys = {"Country", "Birthday", "Done"};

// Only their presence is checked; the values of every settings key are checked separately, by the
// key's suffix.
const std::vector<std::string> kSettingsKeys = {"LeaderboardPrefix", "ReviewURL", "LikePictureURL", "LumoMemberSiteURL"};
// The bundle's "Info.plist" entries the code reads.
const std::vector<std::string> kInfoKeys = {"CFBundleIdentifier", "CFBundleVersion", "CFBundleShortVersionString"};

// Sizes the game's logic depends on: {name, width, height}; a frame or a picture file.
struct Size {
  // name may be a range, so one entry checks every expanded file against the same width and
  // height.
  Names name;
  int w, h;
};
// These are read as files from the bundle folder, not as frames, so a missing file reads as -1 x
// -1 and fails both checks. For the flag sheet, ten cells of 91 plus the margin give 911, and 247
// flags make 25 rows of 61, which is 1525, plus the margin give 1526.
const std::vector<Size> kSizes = {
    {{"stage_%d_bg_1_1.png", 1, 3}, 480, 320},         {{"tuto_ko_%d.png", 1, 11}, 480, 320},
    {{"background_image_stage_1_%d.png", 1, 3}, 480, 320}, {{"fireworks_image_%d.png", 1, 27}, 256, 320},
    {{"about_image_scroll.png"}, 308, 900},
    // Flags 0-246, ten 91 x 61 cells to a row after a one-pixel margin.
    {{"lumoResources/common_region.png"}, 911, 1526},
};
// Moving things about 40 points wide: the shake target's wobble (ten steps of -52) and its move
// to -w/2 agree only for a width near 40.
const std::vector<Names> kNoteFrames = {{"stage_%d_grulk_image.png", 1, 3},
                                        {"stage_%d_grulk_image_bomb.png", 1, 3},
                                        {"stage_%d_grulk_image_bomb_fire.png", 1, 3},
                                        {"stage_%d_grulk_image_shield.png", 1, 3},
                                        {"shake_grulk_image_ani_2.png"},
                                        {"balloon_image_1.png"},
                                        {"item_image_bomb.png"},
                                        {"item_image_Shield.png"},
                                        {"item_image_Psyche.png"}};

// ---- Bundle access ---------------------------------------------------------------------------

fs::path bundle() {
  // An unset variable gives an empty path, which SetUp rejects as not a folder before any test
  // reads from it.
  const char* b = std::getenv("GRULKBAND_BUNDLE");
  return b ? fs::path(b) : fs::path();
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Loaded {
  std::map<std::string, std::map<std::string, Rect>> sheets;  // sheet -> frame -> rect
  std::map<std::string, Rect> frames;                         // every frame of every sheet
};

// Gives -1, -1 for a file that does not load, so callers' comparisons with real sizes fail instead
// of reading a null surface.
std::pair<int, int> imageSize(const fs::path& p) {
  SDL_Surface* s = IMG_Load(p.string().c_str());
  if (!s) return {-1, -1};
  std::pair<int, int> size{s->w, s->h};
  SDL_FreeSurface(s);
  return size;
}

// Reads a sheet: a frame list with its atlas beside it, every frame inside the atlas.
void loadSheet(const std::string& name, Loaded& out) {
  // Every failure below is reported together with the sheet's name.
  SCOPED_TRACE(name);
  auto list = foundation::plist::readFile(bundle() / name, foundation::plist::kBundleListBounds, true);
  // An ASSERT in a void helper only returns from loadSheet, so a broken sheet leaves its frames
  // partly or wholly missing from out, and the calling test carries on and fails on the missing
  // frames.
  ASSERT_TRUE(list && list->isDictionary());
  const Value& meta = (*list)["metadata"];
  std::string texture = meta["textureFileName"].stringValue();
  ASSERT_FALSE(texture.empty());
  auto [aw, ah] = imageSize(bundle() / texture);
  ASSERT_GT(aw, 0) << texture << " does not load";
  int mw = 0, mh = 0;
  // The metadata size is written as {w,h} and must match the atlas file's real pixel size.
  EXPECT_EQ(std::sscanf(meta["size"].stringValue().c_str(), "{%d,%d}", &mw, &mh), 2);
  EXPECT_EQ(mw, aw);
  EXPECT_EQ(mh, ah);
  const auto* frames = (*list)["frames"].asDictionary();
  ASSERT_TRUE(frames && !frames->empty());
  for (const auto& [frame, v] : *frames) {
    Rect r;
    // A frame rect is written as {{x,y},{w,h}} in atlas pixels; the bounds check two lines down
    // keeps every later pixel scan inside the atlas.
    ASSERT_EQ(std::sscanf(v["frame"].stringValue().c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h), 4) << frame;
    // Rotated frames are not allowed, so a rect's w and h are the frame's own width and height,
    // which the width checks and pixel scans rely on.
    EXPECT_FALSE(v["rotated"].boolValue()) << frame;
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= aw && r.y + r.h <= ah) << frame;
    out.sheets[name][frame] = r;
    out.frames[frame] = r;
  }
}

const Loaded& loaded() {
  // Built once, on the first call, and shared by every later test in the process. Each sheet is
  // read once even when several screens list it, as grulk_drum_motion.plist is for failed and
  // lobby, and any failure while loading is reported in the test that made the first call.
  static Loaded l = [] {
    Loaded out;
    for (const auto& s : kScreenFrames)
      for (const auto& sheet : s.sheets)
        if (!out.sheets.count(sheet)) loadSheet(sheet, out);
    return out;
  }();
  return l;
}

// Uses the same reader and bounds as loadSheet; an empty optional means the file is missing or
// unreadable.
std::optional<Value> readList(const std::string& name) {
  return foundation::plist::readFile(bundle() / name, foundation::plist::kBundleListBounds, true);
}

class BundleTest : public ::testing::Test {
 protected:
  // Opens audio at 22050 Hz, signed 16-bit, one channel. Mix_LoadWAV converts to this format, and
  // decode() relies on it when it reads a chunk's bytes as mono int16 samples at 22050 per second.
  static void SetUpTestSuite() {
    SDL_Init(SDL_INIT_AUDIO);
    IMG_Init(IMG_INIT_PNG);
    Mix_Init(MIX_INIT_MP3);
    // A failed open is recorded instead of asserted, so only the tests that decode sound fail,
    // through their own check of audioOpen_.
    audioOpen_ = Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) == 0;
  }
  static void TearDownTestSuite() {
    if (audioOpen_) Mix_CloseAudio();
    Mix_Quit();
    IMG_Quit();
    SDL_Quit();
  }
  // Every test reads from the bundle, so each one stops here when the variable is unset or points
  // elsewhere.
  void SetUp() override { ASSERT_TRUE(fs::is_directory(bundle())) << "GRULKBAND_BUNDLE is not a folder"; }
  static bool audioOpen_;
};
bool BundleTest::audioOpen_ = false;

// Decodes a sound to mono 16-bit samples at 22050 Hz.
std::vector<int16_t> decode(const fs::path& p) {
  Mix_Chunk* c = Mix_LoadWAV(p.string().c_str());
  if (!c) return {};
  // alen counts bytes, so halving it gives the number of 16-bit samples; an odd trailing byte is
  // dropped.
  std::vector<int16_t> s(c->alen / 2);
  std::memcpy(s.data(), c->abuf, s.size() * 2);
  Mix_FreeChunk(c);
  return s;
}

// A sheet's atlas as RGBA bytes (the caller frees it), or null.
SDL_Surface* rgbaAtlas(const std::string& file) {
  // The surface is converted to RGBA32 so each pixel is four bytes in R, G, B, A order whatever
  // the file stored; the tests' x * 4 + 3 alpha reads rely on this.
  SDL_Surface* loadedAtlas = IMG_Load((bundle() / file).string().c_str());
  if (!loadedAtlas) return nullptr;
  SDL_Surface* atlas = SDL_ConvertSurfaceFormat(loadedAtlas, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loadedAtlas);
  return atlas;
}

// ---- Names resolve ---------------------------------------------------------------------------

TEST_F(BundleTest, EveryFrameIsInASheetItsScreenLoads) {
  const Loaded& l = loaded();
  for (const auto& s : kScreenFrames)
    for (const auto& frame : expand(s.frames)) {
      bool found = false;
      // A frame counts as found if any one of the screen's sheets has it; at() is reached only
      // after count shows the sheet was loaded.
      for (const auto& sheet : s.sheets) found |= l.sheets.count(sheet) && l.sheets.at(sheet).count(frame);
      EXPECT_TRUE(found) << s.screen << ": frame " << frame;
    }
}

TEST_F(BundleTest, EveryPictureFileLoads) {
  // A file that fails to load gives a width of -1 and fails here under its own name.
  for (const auto& name : expand(kImageFiles)) EXPECT_GT(imageSize(bundle() / name).first, 0) << name;
}

// Every picture name written in the service's code (the service client, the widgets and tables it
// draws with, the social-network dialogs) is in the bundle: in the service's sub-bundle, the
// social-network one or the main bundle, where the service's look-up falls back to.
TEST_F(BundleTest, EveryPictureTheServiceAsksForIsInTheBundle) {
  // The scan starts from the folder two levels above GRULK_FIXTURES_DIR, which must hold the
  // wrapper folders listed below.
  const fs::path source = fs::path(GRULK_FIXTURES_DIR).parent_path().parent_path();
  // Not pictures of the bundle: the cached game list's files in the data folder.
  const std::set<std::string> notBundled = {"icon.png", "smallBanner.png"};
  // Matches only quoted literal names ending in .png made of letters, digits, underscore, @, dot
  // or dash, so a name assembled at run time is not collected.
  const std::regex literal("\"([A-Za-z0-9_@.-]+\\.png)\"");
  std::set<std::string> asked;
  for (const char* dir : {"wrapper/lumo", "wrapper/utilities", "wrapper/sns"})
    for (const auto& e : fs::recursive_directory_iterator(source / dir)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(e.path());
      for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find("//"));  // names in comments are examples
        for (std::sregex_iterator m(line.begin(), line.end(), literal), end; m != end; ++m) asked.insert((*m)[1]);
      }
    }
  // Requiring more than fifty names keeps a wrong source path or an empty scan from passing with
  // nothing checked.
  ASSERT_GT(asked.size(), 50u) << "the service's code was not found under " << source;
  for (const auto& name : asked) {
    if (notBundled.count(name)) continue;
    // The three places are checked in the order the service's look-up uses: its own sub-bundle,
    // the social-network one, then the bundle's top level.
    const bool found = fs::is_regular_file(bundle() / "lumoResources" / name) ||
                       fs::is_regular_file(bundle() / "snsResources" / name) || fs::is_regular_file(bundle() / name);
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(BundleTest, SizesTheGameDependsOn) {
  const Loaded& l = loaded();
  for (const auto& s : kSizes)
    for (const auto& name : expand({s.name})) {
      // These are picture files read straight from the bundle, not frames cut from a sheet.
      auto [w, h] = imageSize(bundle() / name);
      EXPECT_EQ(w, s.w) << name;
      EXPECT_EQ(h, s.h) << name;
    }
  for (const auto& name : expand(kNoteFrames)) {
    // Looked up in the merged frames map, so a frame's width comes from whichever sheet defined
    // that name last.
    ASSERT_TRUE(l.frames.count(name)) << name;
    // Any width from 36 to 44 passes.
    EXPECT_NEAR(l.frames.at(name).w, 40, 4) << name;
  }
  // The life bar, anchored at x 61, ends near the creature's range end (x 160).
  EXPECT_NEAR(l.frames.at("stage_1_gaugebar_image.png").w, 100, 10);
}

// Song select shows a difficulty n as the frame "console_headbone0n.png": n whole skulls, none cut
// off at the frame's right edge.
TEST_F(BundleTest, EachDifficultyFrameShowsItsNumberOfWholeSkulls) {
  const Loaded& l = loaded();
  // The pixels come from select_scene.png by name, while each rect comes from the merged frames
  // map.
  SDL_Surface* atlas = rgbaAtlas("select_scene.png");
  ASSERT_TRUE(atlas);
  // Alpha is byte 3 of each RGBA32 pixel; rows are stepped by pitch, which can be more than w * 4.
  auto opaque = [&](int x, int y) { return static_cast<const uint8_t*>(atlas->pixels)[y * atlas->pitch + x * 4 + 3] > 0; };
  for (int n = 1; n <= 9; ++n) {
    const std::string name = "console_headbone0" + std::to_string(n) + ".png";
    ASSERT_TRUE(l.frames.count(name)) << name;
    const Rect r = l.frames.at(name);
    int runs = 0;
    // Counts runs of opaque pixels along the frame's middle row: a pixel starts a run when it is
    // opaque and is either the first column or has a clear left neighbour. A row of clear, opaque,
    // opaque, clear, opaque gives two runs, so n skulls must be separated by gaps on that row.
    for (int x = r.x, y = r.y + r.h / 2; x < r.x + r.w; ++x) runs += opaque(x, y) && (x == r.x || !opaque(x - 1, y));
    EXPECT_EQ(runs, n) << name;
    bool edgeClear = true;
    // The whole rightmost column must be clear, top to bottom.
    for (int y = r.y; y < r.y + r.h; ++y) edgeClear = edgeClear && !opaque(r.x + r.w - 1, y);
    EXPECT_TRUE(edgeClear) << name << ": a skull runs over the right edge";
  }
  SDL_FreeSurface(atlas);
}

// The panels and bands that screens put their buttons and texts on carry no name of their own to
// show between them: each row of the frame is one colour.
TEST_F(BundleTest, PanelsUnderButtonsAndTextsArePlain) {
  const Loaded& l = loaded();
  // select_scene and Pause both hold a stone_image.png, so each entry names its sheet and the rect
  // comes from that sheet's map, not from the merged frames map.
  const std::pair<const char*, const char*> frames[] = {{"select_scene", "console_song.png"},
                                                        {"select_scene", "stone_image.png"},
                                                        {"Pause", "stone_image.png"},
                                                        {"Pause", "stone_image_1.png"}};
  for (const auto& [sheet, frame] : frames) {
    SCOPED_TRACE(std::string(sheet) + " " + frame);
    // The sheet's base name gives both the .plist holding the rect and the .png atlas.
    ASSERT_TRUE(l.sheets.count(std::string(sheet) + ".plist") && l.sheets.at(std::string(sheet) + ".plist").count(frame));
    const Rect r = l.sheets.at(std::string(sheet) + ".plist").at(frame);
    SDL_Surface* atlas = rgbaAtlas(std::string(sheet) + ".png");
    ASSERT_TRUE(atlas);
    auto pixel = [&](int x, int y) {
      uint32_t v;
      // The four RGBA32 bytes are read as one native-order word; on a little-endian machine the
      // alpha byte lands in the top eight bits, which drawn() reads with >> 24.
      std::memcpy(&v, static_cast<const uint8_t*>(atlas->pixels) + y * atlas->pitch + x * 4, 4);
      return v;
    };
    // Where the frame is drawn (a round corner leaves the picture clear).
    const auto drawn = [&](int x, int y) { return (pixel(x, y) >> 24) != 0; };
    int mixedRows = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
      std::optional<uint32_t> first;
      for (int x = r.x; x < r.x + r.w; ++x) {
        // Only drawn pixels take part, so a clear round corner does not make its row mixed.
        if (!drawn(x, y)) continue;
        if (!first) first = pixel(x, y);
        // The whole word, alpha included, must match the row's first drawn pixel, so a row whose
        // edge fades through partial alpha also counts as mixed.
        if (pixel(x, y) != *first) {
          ++mixedRows;
          break;
        }
      }
    }
    EXPECT_EQ(mixedRows, 0);
    SDL_FreeSurface(atlas);
  }
}

// Song select's classic and arcade markers lie under the stone's top corners (the classic one at
// the left, the arcade one at the right) and show past them: the stone's corners are round, as
// far in as a stone's, and clear outside.
TEST_F(BundleTest, TheStonesRoundCornersLeaveTheMarkersUnderThemToShow) {
  const Loaded& l = loaded();
  ASSERT_TRUE(l.sheets.count("select_scene.plist") && l.sheets.at("select_scene.plist").count("stone_image.png"));
  const Rect r = l.sheets.at("select_scene.plist").at("stone_image.png");
  SDL_Surface* atlas = rgbaAtlas("select_scene.png");
  ASSERT_TRUE(atlas);
  const auto drawn = [&](int x, int y) { return static_cast<const uint8_t*>(atlas->pixels)[y * atlas->pitch + x * 4 + 3] > 0; };
  // Integer arithmetic: 160 * 3 / 10 = 48.
  const int radius = r.h * 3 / 10;  // 48 for the 160-pixel stone
  for (const bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    // in counts columns from the left edge for the left corner and from the right edge for the
    // right one, so one set of checks covers both corners.
    const auto x = [&](int in) { return left ? r.x + in : r.x + r.w - 1 - in; };
    // Along the corner's diagonal: clear outside the arc, drawn inside it.
    const int outside = int(radius * (1 - 0.7071)) - 2, inside = int(radius * (1 - 0.7071)) + 2;
    EXPECT_FALSE(drawn(x(0), r.y));
    EXPECT_FALSE(drawn(x(outside), r.y + outside));
    EXPECT_TRUE(drawn(x(inside), r.y + inside));
    // The straight edges begin where the arc ends.
    EXPECT_FALSE(drawn(x(radius - 10), r.y));
    EXPECT_TRUE(drawn(x(radius + 1), r.y));
    EXPECT_TRUE(drawn(x(0), r.y + radius + 1));
  }
  SDL_FreeSurface(atlas);
}

TEST_F(BundleTest, EverySoundDecodes) {
  // Mix_GetError explains why opening the audio failed in SetUpTestSuite.
  ASSERT_TRUE(audioOpen_) << Mix_GetError();
  for (const auto& name : expand(kSoundFiles)) {
    auto pcm = decode(bundle() / name);
    // More than 1000 samples, about 45 ms at 22050 Hz, rules out a file that failed to decode or
    // decoded to nothing.
    EXPECT_GT(pcm.size(), 1000u) << name << ": " << Mix_GetError();
    if (fs::path(name).extension() == ".mp3") {
      // Really MP3: a frame sync at the start, not a WAV under another name.
      auto bytes = foundation::files::read(bundle() / name);
      ASSERT_TRUE(bytes && bytes->size() > 4) << name;
      EXPECT_TRUE(uint8_t((*bytes)[0]) == 0xff && (uint8_t((*bytes)[1]) & 0xe0) == 0xe0) << name;
    }
  }
}

TEST_F(BundleTest, BitmapFontsAreWellFormed) {
  for (const auto& name : kBitmapFonts) {
    SCOPED_TRACE(name);
    auto text = foundation::files::read(bundle() / name);
    ASSERT_TRUE(text);
    std::istringstream in(*text);
    std::string line, page;
    int scaleW = 0, scaleH = 0, lineHeight = 0;
    std::set<int> chars;
    // Matches key=value pairs whose value is either a quoted string, kept with its quotes, or a
    // run of non-space characters.
    std::regex pair(R"((\w+)=("[^"]*"|\S+))");
    while (std::getline(in, line)) {
      std::map<std::string, std::string> kv;
      for (auto it = std::sregex_iterator(line.begin(), line.end(), pair); it != std::sregex_iterator(); ++it)
        kv[(*it)[1]] = (*it)[2];
      // The tag is the line's first word, for example common, page or char.
      std::string tag = line.substr(0, line.find(' '));
      if (tag == "common") {
        // char lines are checked against the scale read from the most recent common line before
        // them; until one is read, the scale is 0 x 0.
        scaleW = std::atoi(kv["scaleW"].c_str()), scaleH = std::atoi(kv["scaleH"].c_str());
        lineHeight = std::atoi(kv["lineHeight"].c_str());
      } else if (tag == "page") {
        // The file value keeps its quotes from the regex, and this drops the first and last
        // characters; a page line without a file value leaves an empty string, and substr(1, ...)
        // throws on it.
        page = kv["file"].substr(1, kv["file"].size() - 2);
      } else if (tag == "char") {
        int x = std::atoi(kv["x"].c_str()), y = std::atoi(kv["y"].c_str());
        int w = std::atoi(kv["width"].c_str()), h = std::atoi(kv["height"].c_str());
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= scaleW && y + h <= scaleH) << line;
        chars.insert(std::atoi(kv["id"].c_str()));
      }
    }
    // A font file with no common line leaves lineHeight at 0 and fails here.
    EXPECT_GT(lineHeight, 0);
    auto [w, h] = imageSize(bundle() / page);
    EXPECT_EQ(w, scaleW) << page;
    EXPECT_EQ(h, scaleH) << page;
    // Each required character is looked up by its byte value as an id: '0' as 48 and the space in
    // ComboFont's list as 32.
    for (unsigned char c : kFontChars.at(name)) EXPECT_TRUE(chars.count(c)) << "character '" << c << "'";
  }
}

std::string gunzip(const std::string& in) {
  z_stream zs{};
  // Adding 32 to 15 window bits lets zlib detect a gzip or zlib header on its own.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return {};
  std::string out;
  char buf[16384];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = uInt(in.size());
  int rc = Z_OK;
  // Inflates 16 KB at a time until the stream ends or inflate reports anything else. Any result
  // other than Z_STREAM_END, including input that is cut short, gives an empty string.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    // Only the bytes inflate produced in this round are appended.
    out.append(buf, sizeof buf - zs.avail_out);
  }
  inflateEnd(&zs);
  return rc == Z_STREAM_END ? out : std::string();
}

TEST_F(BundleTest, ParticleFilesAreWellFormedAndFindTheirTexture) {
  static const char* kKeys[] = {"maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed",
                                "speedVariance", "gravityx", "gravityy", "sourcePositionx", "sourcePositiony",
                                "particleLifespan", "startParticleSize", "finishParticleSize", "startColorRed",
                                "startColorGreen", "startColorBlue", "startColorAlpha", "finishColorAlpha",
                                "blendFuncSource", "blendFuncDestination"};
  int embedded = 0;
  for (const auto& name : kParticleFiles) {
    SCOPED_TRACE(name);
    // The file must parse as a dictionary; each of kKeys must then be numeric, whether it is
    // stored as an integer or a real.
    auto p = foundation::plist::readDictionary(bundle() / name, foundation::plist::kBundleListBounds, true);
    ASSERT_TRUE(p);
    Value v(*p);
    for (const char* k : kKeys) EXPECT_TRUE(v[k].isNumber()) << k;
    EXPECT_GT(v["maxParticles"].intValue(), 0);
    EXPECT_GT(v["particleLifespan"].doubleValue(), 0);
    std::string texture = v["textureFileName"].stringValue();
    ASSERT_FALSE(texture.empty());
    // A file that carries its picture inside is checked by decoding it, while textureFileName must
    // still be non-empty. Other files must have their named picture load from the bundle.
    if (v.has("textureImageData")) {
      ++embedded;
      std::string b64 = v["textureImageData"].stringValue();
      // Base64 output is shorter than its input, so b64.size() bytes is enough room. The returned
      // length counts the zero bytes written for '=' padding, but they lie after the compressed
      // stream, where inflate stops.
      std::string packed(b64.size(), '\0');
      int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(packed.data()),
                              reinterpret_cast<const unsigned char*>(b64.data()), int(b64.size()));
      ASSERT_GT(n, 0);
      packed.resize(size_t(n));
      std::string png = gunzip(packed);
      // The inflated data must begin with the eight-byte PNG signature.
      EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    } else {
      EXPECT_GT(imageSize(bundle() / texture).first, 0) << texture;
    }
  }
  EXPECT_GE(embedded, 1) << "one particle file should carry its texture inside";
  // The game places the psyche effects nowhere: they must emit near the middle line themselves.
  for (const char* psyche : {"psyche_particle_success.plist", "psyche_particle_fail.plist"}) {
    // The psyche files were already read above, so they are known to parse here.
    Value v(*foundation::plist::readDictionary(bundle() / psyche, foundation::plist::kBundleListBounds));
    EXPECT_NEAR(v["sourcePositionx"].doubleValue(), 240, 20) << psyche;
    EXPECT_NEAR(v["sourcePositiony"].doubleValue(), 222, 20) << psyche;
  }
}

TEST_F(BundleTest, LocalizedStringsAndSettings) {
  auto strings = foundation::files::read(bundle() / "en.lproj/Localizable.strings");
  ASSERT_TRUE(strings);
  for (const auto& key : kLocalizedKeys) {
    // The key goes into the pattern unescaped, which works because every key in kLocalizedKeys is
    // letters only. The entry must have a non-empty quoted value and end with a semicolon.
    std::regex entry("\"" + key + "\"\\s*=\\s*\"[^\"]+\"\\s*;");
    EXPECT_TRUE(std::regex_search(*strings, entry)) << key;
  }
  for (const auto& language : kServiceLanguages) {
    auto table = foundation::files::read(bundle() / "lumoResources" / ("textsForUI-" + language + ".strings"));
    ASSERT_TRUE(table) << language;
    auto parsed = foundation::parseStringsTable(*table);
    // A table that does not parse stops the test here, before its keys are looked up.
    ASSERT_TRUE(parsed) << language;
    for (const auto& key : kServiceTextKeys) EXPECT_TRUE(parsed->count(key)) << language << " " << key;
  }
  auto settings =
      foundation::plist::readDictionary(bundle() / "settings.plist", foundation::plist::kBundleListBounds, true);
  ASSERT_TRUE(settings);
  for (const auto& key : kSettingsKeys) EXPECT_TRUE(settings->count(key)) << key;
  auto info = foundation::plist::readDictionary(bundle() / "Info.plist", foundation::plist::kBundleListBounds, true);
  ASSERT_TRUE(info);
  // Each entry must be present and give a non-empty string.
  for (const auto& key : kInfoKeys) EXPECT_TRUE(info->count(key) && !info->at(key).stringValue().empty()) << key;
  for (const auto& [key, value] : *settings) {
    std::string v = value.stringValue();
    // Decided by the key's suffix alone, for every key in settings.plist, not only those in
    // kSettingsKeys.
    bool secret = key.ends_with("Key") || key.ends_with("Secret") || key.ends_with("Password");
    if (secret) {
      EXPECT_EQ(v, "") << key << ": secrets stay out of the bundle";
    }
    if (key.ends_with("URL")) {
      // Every URL in settings.plist must start with the loopback address, over http or https.
      EXPECT_TRUE(v.starts_with("http://127.0.0.1") || v.starts_with("https://127.0.0.1")) << key << " = " << v;
    }
  }
}

// The engine's own readers take every sheet, bitmap font and particle file, and find their
// pictures (a texture that cannot be found comes back as a placeholder).
TEST_F(BundleTest, TheEngineReadsThem) {
  auto& cache = engine::SpriteFrameCache::shared();
  for (const auto& s : kScreenFrames) {
    // The shared cache is emptied before each screen, so each frame must come from that screen's
    // own sheets. It is emptied again after the loop so that later code does not see these frames.
    cache.removeSpriteFrames();
    for (const auto& sheet : s.sheets) EXPECT_TRUE(cache.addSpriteFramesWithFile(sheet)) << sheet;
    for (const auto& frame : expand(s.frames)) {
      auto f = cache.spriteFrameByName(frame);
      ASSERT_TRUE(f) << s.screen << ": " << frame;
      EXPECT_TRUE(f->texture && !f->texture->isPlaceholder()) << frame;
    }
  }
  cache.removeSpriteFrames();
  for (const auto& [font, chars] : kFontChars) {
    // Each font's label is built from its required characters, so the font file and its page
    // picture are read through the engine's own loader.
    auto label = engine::LabelBMFont::create(chars, font);
    ASSERT_TRUE(label) << font;
    EXPECT_TRUE(label->texture() && !label->texture()->isPlaceholder()) << font;
  }
  for (const auto& name : kParticleFiles) {
    auto p = engine::ParticleSystem::create(name);
    ASSERT_TRUE(p) << name;
    EXPECT_TRUE(p->texture() && !p->texture()->isPlaceholder()) << name;
  }
}

// ---- Song lists and charts -------------------------------------------------------------------

int stageOf(const std::string& section) { return section == "black" ? 1 : section == "red" ? 2 : 3; }

// The frames whose width sets the travel of each chart kind.
std::vector<std::string> framesOfKind(const std::string& kind, int stage) {
  char note[64];
  std::snprintf(note, sizeof note, "stage_%d_grulk_image.png", stage);
  // Kinds 1, 2 and 12 travel as the stage's note frame. Kind "" and any other unknown kind return
  // nothing, so those entries are counted as kinds but never timed.
  if (kind == "1" || kind == "2" || kind == "12") return {note};
  if (kind == "3") return {"shake_grulk_image_ani_2.png"};
  if (kind == "4") return {"balloon_image_1.png"};
  if (kind == "5" || kind == "6") return {"item_image_bomb.png", "item_image_Shield.png", "item_image_Psyche.png"};
  return {};
}

// Time of the first sample at or after `from` whose level is above `threshold`, or -1.
double onsetNear(const std::vector<int16_t>& pcm, double at, double window, double threshold) {
  // Scans from at - window to at + window, counted in samples at 22050 per second and clamped at
  // the clip's start and end. For at 1.0 and window 0.05 that is samples 20947 to 23152.
  long first = std::max(0L, long((at - window) * 22050)), last = long((at + window) * 22050);
  for (long i = first; i <= last && i < long(pcm.size()); ++i)
    if (std::abs(int(pcm[size_t(i)])) > threshold * 32767) return double(i) / 22050;
  return -1;
}

TEST_F(BundleTest, SongListsAndTheirFiles) {
  const Loaded& l = loaded();
  std::set<std::string> kinds;
  bool hintSong = false;
  for (const auto& listName : kSongLists) {
    SCOPED_TRACE(listName);
    auto list = readList(listName);
    ASSERT_TRUE(list && list->isArray());
    size_t n = list->size();
    EXPECT_GE(n, 13u) << "bonus songs 10 to 12 need 13 songs";
    if (listName == "songdata_pack1.plist") {
      EXPECT_GE(n, 14u) << "song 13 reaches the pack leaderboard";
    }
    // song_number on the first song must be the list's size minus one, so a 14-song list must
    // start with 13.
    EXPECT_EQ(list->at(0)["song_number"].intValue(), int(n - 1));
    for (size_t i = 0; i < n; ++i) {
      const Value& song = list->at(i);
      SCOPED_TRACE("song " + std::to_string(i));
      EXPECT_TRUE(fs::is_regular_file(bundle() / song["song_sample"].stringValue()));
      for (const char* state : {"select_yes", "select_no", "select_lock"}) {
        std::string frame = song["song_images"][state].stringValue();
        // at() is used on the sheet map, so if a select sheet failed to load, at() throws instead
        // of the check failing quietly.
        EXPECT_TRUE(l.sheets.at("select_scene.plist").count(frame) || l.sheets.at("select_tomb.plist").count(frame))
            << state << " " << frame;
      }
      EXPECT_FALSE(song["song_artist"].stringValue().empty());
      for (const char* d : {"song_difficulty", "song_difficulty_hard"}) {
        int v = song[d].intValue();
        EXPECT_TRUE(v >= 0 && v <= 9) << d;
      }
      ASSERT_EQ(song["song_level"].size(), 2u);
      for (size_t level = 0; level < 2; ++level) {
        const Value& r = song["song_level"].at(level);
        std::string title = r["title"].stringValue();
        // Any one of these three titles in any level of either list turns the hint check on.
        hintSong |= title == "Acacia.mp3" || title == "Oversleeping.mp3" || title == "zilch.mp3";
        EXPECT_TRUE(fs::is_regular_file(bundle() / title)) << title;
        for (const char* p : {"percu_left", "percu_right"})
          EXPECT_TRUE(fs::is_regular_file(bundle() / r["percu"][p].stringValue())) << p;
        EXPECT_GE(r["balloon"].size(), 4u);
        for (const char* k : {"interval", "duration", "balloon_time", "shake_time", "ending_time", "item_time"})
          EXPECT_GT(r[k].doubleValue(), 0) << k;
        auto chart = readList(r["data"].stringValue());
        ASSERT_TRUE(chart && chart->isArray()) << r["data"].stringValue();
        // A chart is a flat array of pairs: a kind, then that entry's delay.
        ASSERT_EQ(chart->size() % 2, 0u);
        int items = 0;
        for (size_t k = 0; k < chart->size(); k += 2) {
          std::string kind = chart->at(k).stringValue();
          kinds.insert(kind);
          // Kinds 5 and 6 are the item kinds, the same ones framesOfKind times with the three item
          // frames.
          items += kind == "5" || kind == "6";
        }
        EXPECT_LE(items, 9) << "at most nine items a chart";
      }
    }
  }
  EXPECT_TRUE(hintSong) << "one song should turn the first-event hints on";
  // The empty kind must also appear in some chart.
  for (const char* k : {"", "1", "2", "12", "3", "4", "5", "6"}) EXPECT_TRUE(kinds.count(k)) << "kind \"" << k << "\"";
}

// Entry k spawns at creation + 3.0 - interval + (d0 + ... + dk) (float sums, as the play screen
// keeps them), reaches the circles at x 70 after duration x 430 / (500 + w/2), and the music
// starts at creation + 2.9: so it must reach them on a beat (or half beat) of the music, and the
// music must have a click there.
TEST_F(BundleTest, ChartsReachTheCirclesOnTheBeats) {
  ASSERT_TRUE(audioOpen_) << Mix_GetError();
  const Loaded& l = loaded();
  std::map<std::string, std::vector<int16_t>> music;
  for (const auto& listName : kSongLists) {
    auto list = readList(listName);
    ASSERT_TRUE(list);
    for (size_t i = 0; i < list->size(); ++i)
      for (size_t level = 0; level < 2; ++level) {
        const Value& r = list->at(i)["song_level"].at(level);
        std::string chartName = r["data"].stringValue(), title = r["title"].stringValue();
        SCOPED_TRACE(listName + " " + chartName);
        auto chart = readList(chartName);
        ASSERT_TRUE(chart);
        // Each title's music is decoded once and reused for every chart that plays it.
        if (!music.count(title)) music[title] = decode(bundle() / title);
        const auto& pcm = music[title];
        ASSERT_FALSE(pcm.empty()) << title;
        // Half a beat in seconds: at 120 bpm, 30 / 120 = 0.25.
        double halfBeat = 30.0 / r["bpm"].doubleValue();
        float interval = r["interval"].floatValue(), duration = r["duration"].floatValue();
        int stage = stageOf(r["song_section"].stringValue());
        // Entry 0's time is 3.0 - interval + its own delay, at chart index 1, rounded through
        // float as the play screen keeps it; later entries add their own delays.
        double due = double(float(3.0 - double(interval) + double(chart->at(1).floatValue())));
        double last = 0;
        for (size_t k = 0; k < chart->size(); k += 2) {
          // Entry k's delay is stored just after its kind, at index k + 1.
          if (k > 0) due += double(chart->at(k + 1).floatValue());
          std::string kind = chart->at(k).stringValue();
          for (const auto& frame : framesOfKind(kind, stage)) {
            ASSERT_TRUE(l.frames.count(frame)) << frame;
            double w = l.frames.at(frame).w;
            // For due 5.0, duration 2.0 and a 40-pixel frame, the travel is 2.0 x 430 / 520 =
            // 1.654, so m = 5.0 + 1.654 - 2.9 = 3.754 seconds into the music.
            double m = due + double(duration) * 430.0 / (500.0 + w / 2) - 2.9;  // music time at the circles
            double beats = m / halfBeat;
            // m must fall within a hundredth of a half beat of a whole number of half beats.
            EXPECT_NEAR(beats, std::round(beats), 0.01) << "entry " << k / 2 << " kind " << kind << " at " << m;
            // Searches 50 ms either side of m for a sample above 30% of full scale; when none is
            // found it returns -1, which fails the next check.
            double onset = onsetNear(pcm, m, 0.05, 0.3);
            EXPECT_NEAR(onset, m, 0.015) << "entry " << k / 2 << ": no click in the music at " << m;
            last = std::max(last, m);
          }
        }
        // The decoded music must run more than one second past the latest arrival time of any
        // timed entry.
        EXPECT_GT(double(pcm.size()) / 22050, last + 1.0) << title << " ends before its chart";
      }
  }
}

}  // namespace
