#include "tools/bundlegen/catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bundlegen {

namespace {

using S = Shape;

// The avatar source screen's left bubble holds "Choose a photo from your library." on its one line
// (bold 12 points) with a margin on both sides.
constexpr int kLeftBubbleWidth = 244;

std::string fmt(const char* f, int a) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, a);
  return buf;
}
std::string fmt(const char* f, int a, int b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

// The stone panel that the pause and interruption menus and song select put their buttons and
// texts on: a plain band, as the song console is, so that no name shows between them. Its corners
// are round, as a stone's are: song select's classic and arcade markers lie under its top corners
// and show past them.
Art stonePanel(const char* name, int h) { return {name, 280, h, S::Band, int(std::lround(std::min(280, h) * 0.3))}; }

// Frames "<pattern>" for %d = from..to.
void series(std::vector<Art>& out, const char* pattern, int from, int to, int w, int h, Shape s) {
  for (int i = from; i <= to; ++i) out.push_back({fmt(pattern, i), w, h, s});
}

// The six result and failure buttons; 140 x 57 like the lobby's bottom-bar zones.
void boardButtons(std::vector<Art>& out) {
  for (const char* b : {"home", "retry", "newsong"}) {
    out.push_back({std::string("board_button_") + b + ".png", 140, 57, S::Round});
    out.push_back({std::string("board_button_") + b + "_ani_1.png", 140, 57, S::Round});
  }
}

Sheet gameScene() {
  Sheet s{"game_scene.plist", {}};
  auto& f = s.frames;
  for (int st = 1; st <= 3; ++st) {
    // Notes are kNoteWidth wide: see the chart timing in tools/README.md.
    for (const char* n : {"", "_bomb", "_bomb_fire", "_shield"})
      f.push_back({fmt("stage_%d_grulk_image", st) + n + ".png", kNoteWidth, kNoteWidth, S::Circle});
    f.push_back({fmt("stage_%d_coffin_image.png", st), 60, 80, S::Round});
    series(f, fmt("stage_%d_pause_image_button_", st).append("%d.png").c_str(), 1, 2, 36, 36, S::Round);
    series(f, fmt("stage_%d_knot_image_", st).append("%d.png").c_str(), 1, 4, 48, 48, S::Ring);
  }
  f.push_back({"stage_1_gaugebar_image.png", 100, 14, S::Box});  // anchored at x 61: ends at 161
  series(f, "grulk_image_ani_%d.png", 3, 4, 36, 30, S::Diamond);
  for (const char* j : {"perfect", "good", "poor", "miss"}) f.push_back({std::string(j) + "_image.png", 110, 34, S::Round});
  for (int x : {2, 4, 8}) f.push_back({fmt("combo_number_image_x%d.png", x), 70, 36, S::Round});
  series(f, "combox10_image_%d.png", 1, 2, 130, 60, S::Round);
  f.push_back({"balloon_image_1.png", kNoteWidth, kNoteWidth, S::Circle});  // drawn at scale 1.5
  series(f, "balloon_image_ani_%d.png", 1, 5, 80, 80, S::Circle);
  f.push_back({"shake_grulk_image_ani_2.png", kNoteWidth, kNoteWidth, S::Diamond});
  series(f, "shake_grulk_image_ani_7_%d.png", 1, 12, 64, 64, S::Diamond);
  f.push_back({"ballon_finger_image.png", 48, 48, S::Circle});
  f.push_back({"iphone_shake_image.png", 32, 56, S::Round});
  for (const char* i : {"bomb", "Shield", "Psyche"})
    f.push_back({std::string("item_image_") + i + ".png", kNoteWidth, kNoteWidth, S::Circle});
  return s;
}

Sheet gamePercu() {
  Sheet s{"game_percu.plist", {}};
  for (int st = 1; st <= 3; ++st)
    for (const char* n : {"", "_1", "_3", "_4"})
      s.frames.push_back({fmt("stage_%d_percussion_image", st) + n + ".png", 150, 110, S::Circle});
  return s;
}

Sheet pause() {
  Sheet s{"Pause.plist", {}};
  s.frames = {stonePanel("stone_image_1.png", 230), stonePanel("stone_image.png", 160)};
  for (const char* b : {"resume", "restart", "back"})
    series(s.frames, (std::string(b) + "_button_ani_%d.png").c_str(), 1, 2, 170, 44, S::Round);
  return s;
}

Sheet selectScene() {
  Sheet s{"select_scene.plist",
          {stonePanel("stone_image.png", 160),
           {"console_song.png", 480, 69, S::Band},  // the artist and the skulls are written over it
           {"tombstone_button_single_survival.png", 90, 110, S::Round},
           {"tombstone_button_multi_hostgame.png", 90, 110, S::Round},
           {"console_button_home.png", 80, 52, S::Round},
           {"console_button_home_ani_1.png", 80, 52, S::Round},
           {"console_button_start.png", 80, 52, S::Round},
           {"console_button_start_ani_1.png", 80, 52, S::Round},
           {"board_button_casual.png", 150, 46, S::Round},
           {"board_button_casual_1.png", 150, 46, S::Round},
           {"board_button_advanced.png", 150, 46, S::Round},
           {"board_button_advanced_1.png", 150, 46, S::Round}}};
  for (int n = 1; n <= 9; ++n) s.frames.push_back({fmt("console_headbone0%d.png", n), 24 * n + 2, 26, S::Skulls, n});
  return s;
}

std::vector<SongDef> songs() {
  std::vector<SongDef> out;
  static const char* sections[3] = {"black", "red", "green"};
  for (int i = 0; i < 14; ++i) {
    SongDef s;
    // Song 0 carries a title that turns on the first-event hints.
    s.base = i == 0 ? "Acacia" : fmt("standin%02d", i);
    s.title = s.base + ".mp3";
    s.bpm = 100 + 4 * i;
    s.section = sections[i % 3];
    s.difficulty = i == 13 ? 0 : 1 + i % 5;  // 0 shows no skulls
    s.difficultyHard = 4 + i % 6;
    s.rootHz = float(220.0 * (1 + (i % 5) / 8.0));
    bool tribal = s.section == "red";
    s.percuLeft = tribal ? "Percu_Tribal_Left.wav" : "Percu_Circus_Left.wav";
    s.percuRight = tribal ? "Percu_Tribal_Right.wav" : "Percu_Circus_Right.wav";
    out.push_back(s);
  }
  return out;
}

Sheet selectTomb(const std::vector<SongDef>& list) {
  Sheet s{"select_tomb.plist", {{"tombstone_titlesong.png", 200, 190, S::Round}, {"title_lock.png", 170, 44, S::Box}}};
  for (const auto& song : list) {
    s.frames.push_back({song.base + "_title_yes.png", 170, 44, S::Round});
    s.frames.push_back({song.base + "_title_no.png", 170, 44, S::Box});
  }
  return s;
}

Sheet resultScene() {
  Sheet s{"result_scene.plist", {{"score_image.png", 130, 40, S::Round}}};
  series(s.frames, "grulk_motion_cry_ani_%d.png", 1, 2, 110, 130, S::Diamond);
  boardButtons(s.frames);
  return s;
}

Sheet failedScene() {
  Sheet s{"failed_scene.plist", {}};
  series(s.frames, "failed_image_%d.png", 2, 3, 220, 90, S::Round);
  boardButtons(s.frames);
  return s;
}

Sheet drumMotion() {
  Sheet s{"grulk_drum_motion.plist", {}};
  series(s.frames, "grulk_motion_percussion_ani_%d.png", 1, 9, 170, 170, S::Diamond);
  return s;
}

Sheet lobyMenu() {
  Sheet s{"loby_scene_menu.plist", {}};
  series(s.frames, "background_image_classic_button_ani_%d.png", 1, 2, 160, 90, S::Round);
  series(s.frames, "background_image_arcade_button_ani_%d.png", 1, 2, 160, 90, S::Round);
  // The bottom-bar touch zones are 140 x 57 around these two.
  s.frames.push_back({"board_button_option.png", 140, 57, S::Round});
  s.frames.push_back({"board_button_scores.png", 140, 57, S::Round});
  return s;
}

Sheet optionScene() {
  Sheet s{"option_scene.plist", {}};
  for (const char* b : {"setting", "tutorial", "about"})
    series(s.frames, (std::string("board_button_") + b + "_%d.png").c_str(), 1, 2, 180, 40, S::Round);
  series(s.frames, "board_arrow_ani_%d.png", 1, 2, 64, 44, S::Box);
  return s;
}

std::vector<Art> images() {
  std::vector<Art> v;
  auto full = [&](const std::string& name, std::vector<Zone> zones = {}) {
    v.push_back({name, 480, 320, S::Backdrop, 0, std::move(zones)});
  };
  for (int st = 1; st <= 3; ++st)
    for (int k = 1; k <= 3; ++k) full(fmt("stage_%d_bg_1_%d.png", st, k));
  // Behind song select, result, failure, options, sound and about, which write over them.
  v.push_back({"background_image.png", 480, 320, S::Backdrop, 1});
  v.push_back({"background_image_2.png", 480, 320, S::Backdrop, 1});
  v.push_back({"board_image.png", 320, 250, S::Round});
  v.push_back({"board_image_2.png", 400, 280, S::Round});
  v.push_back({"sound_button.png", 24, 40, S::Round});
  series(v, "board_arrow_ani_%d.png", 1, 2, 64, 44, S::Box);
  for (const char* g : {"sa", "a", "b", "c", "d"}) v.push_back({std::string(g) + "_image.png", 100, 100, S::Circle});
  for (int i = 1; i <= 27; ++i) v.push_back({fmt("fireworks_image_%d.png", i), 256, 320, S::Burst, i});
  full("orvane_Logo.png");
  full("pellam_Logo.png");
  full("varnet_logo.png");
  full("agreement_image_2.png", {{381, 0, 475, 58, "agree"}});
  full("intro.png");
  v.push_back({"loadingBar.png", 160, 20, S::Box});
  for (int k = 1; k <= 3; ++k) full(fmt("background_image_stage_1_%d.png", k));
  v.push_back({"fb_like_button.png", 80, 28, S::Round});
  // The module samples' post and connect buttons.
  v.push_back({"fb_button.png", 55, 50, S::Round});
  v.push_back({"tw_button.png", 50, 50, S::Round});
  v.push_back({"fb_login.png", 90, 31, S::Round});
  v.push_back({"fb_logout.png", 90, 31, S::Round});
  v.push_back({"tw_login.png", 60, 20, S::Round});
  v.push_back({"tw_logout.png", 89, 23, S::Round});
  v.push_back({"lumo_icon.png", 40, 40, S::Round});
  v.push_back({"imgNotice_News.png", 44, 24, S::Round});
  // The notice banner's tabs (closed "Out": opens; open "In": closes) for the side, top and bottom
  // edges, "@2x" for the large screen, and its close button.
  for (const char* state : {"Out", "In"}) {
    const std::string s = state;
    v.push_back({"imgNotice_News_" + s + ".png", 23, 60, S::Round});
    v.push_back({"imgNotice_News_" + s + "@2x.png", 31, 80, S::Round});
    v.push_back({"imgNotice_News_" + s + "_Left.png", 23, 60, S::Round});
    v.push_back({"imgNotice_News_" + s + "_Left@2x.png", 31, 80, S::Round});
    v.push_back({"imgNotice_News_Ceiling" + s + ".png", 60, 23, S::Round});
    v.push_back({"imgNotice_News_Ceiling" + s + "@2x.png", 80, 31, S::Round});
    v.push_back({"imgNotice_News_Ground" + s + ".png", 60, 23, S::Round});
    v.push_back({"imgNotice_News_Ground" + s + "@2x.png", 80, 31, S::Round});
  }
  v.push_back({"imgNotice_Close.png", 34, 34, S::Cross});
  v.push_back({"clear_button.png", 19, 19, S::Cross});  // the rounded text field's clear button
  // The close button of the service's decorated boxes.
  v.push_back({"lumoResources/close_normal.png", 29, 29, S::Cross});
  // The friend row: its grey action button, the yellow check, the online marks, the right arrow and
  // the profile row's gender and blood-type marks.
  v.push_back({"lumoResources/lumo_gray_button.png", 20, 20, S::Button});
  // The check mark stands just left of "ADDED" / "SENT": clear at its edges, as a drawn mark is.
  v.push_back({"lumoResources/friend_checkIcon_yellow.png", 11, 11, S::Circle, 2});
  for (const char* state : {"on", "off", "unknown"})
    v.push_back({std::string("lumoResources/online_status_") + state + ".png", 12, 12, S::Circle});
  v.push_back({"lumoResources/common_rightArrow.png", 9, 13, S::Arrow, 0});
  // The lists' section headers and the avatar shown until a user's own arrives.
  v.push_back({"lumoResources/friend_header_gradation.png", 320, 25, S::Band});
  v.push_back({"lumoResources/common_redBar.png", 3, 15, S::Band});
  v.push_back({"lumoResources/friend_searchLumoIcon.png", 36, 36, S::Round});
  // The front page's news rows: the feed's icon.
  v.push_back({"lumoResources/rss_icon.png", 16, 16, S::Round});
  // The profile page's bar buttons: add the user, remove the friend.
  v.push_back({"lumoResources/navigationbar_addfriend_button.png", 32, 30, S::Round});
  v.push_back({"lumoResources/navigationbar_removefriend_button.png", 32, 30, S::Round});
  for (const char* gender : {"gender_unknown", "gender_man", "gender_woman"})
    v.push_back({std::string("lumoResources/") + gender + ".png", 20, 20, S::Circle});
  for (const char* gender : {"gender_man_blood", "gender_woman_blood"})
    v.push_back({std::string("lumoResources/") + gender + ".png", 10, 20, S::Circle});
  for (const char* blood : {"a", "b", "o", "ab"})
    v.push_back({std::string("lumoResources/bloodtype_") + blood + ".png", 14, 20, S::Round});
  // The service's floating icon for each corner and its "new" badge.
  for (const char* corner : {"_top_left", "_bottom_left", "_bottom_right"})
    v.push_back({std::string("lumoResources/lumo_icon") + corner + ".png", 40, 40, S::Round});
  for (const char* corner : {"", "_top_left", "_bottom_left", "_bottom_right"})
    v.push_back({std::string("lumoResources/main_new") + corner + ".png", 30, 18, S::Round});
  // The main window: title bar pieces, tab buttons and the fade strips over the tab bar.
  v.push_back({"lumoResources/title_redLongBar.png", 320, 1, S::Band});
  v.push_back({"lumoResources/lumo_logo.png", 60, 19, S::Round});
  v.push_back({"lumoResources/title_lumoLogo.png", 22, 14, S::Round});
  v.push_back({"lumoResources/title_close.png", 32, 29, S::Cross});
  v.push_back({"lumoResources/common_fadeout.png", 320, 9, S::Fade, 0});
  v.push_back({"lumoResources/common_fadein.png", 320, 9, S::Fade, 1});
  for (const char* tab : {"home", "friend", "game"})
    for (const char* state : {"On", "Off"})
      v.push_back({std::string("lumoResources/tab_") + tab + state + ".png", std::string(tab) == "friend" ? 108 : 106,
                   38, S::Tab});
  // The service's web pages: the error panel's refresh button and the Game tab's home button.
  v.push_back({"lumoResources/home_Refresh_big.png", 44, 44, S::Circle});
  v.push_back({"lumoResources/game_toolbar_home_icon.png", 22, 20, S::Round});
  // The account settings and change screens: the comment bubble, the privacy choices and the cash
  // row's icons (the arrows, gender marks and dotted divider are the join pages').
  v.push_back({"lumoResources/home_comment_bubble.png", 320, 61, S::Bubble, 0});
  for (const char* choice : {"friend_everyone", "friend_friendsonly", "friend_onlyme"})
    v.push_back({std::string("lumoResources/") + choice + ".png", 40, 40, S::Circle});
  v.push_back({"lumoResources/cash_icon.png", 13, 16, S::Round});
  v.push_back({"lumoResources/home_Refresh.png", 17, 17, S::Circle});
  // The account screens: the small service logo of the welcome banner, the title bar's close button
  // and the keyboard bar's "Done" key, whose word its picture carries (the logo is the main window's,
  // the default avatar the friend row's).
  v.push_back({"lumoResources/lumo_logo_small.png", 56, 16, S::Round});
  v.push_back({"lumoResources/btn_close.png", 27, 27, S::Cross});
  v.push_back({"lumoResources/home_keyboard_icon.png", 56, 34, S::Button, 0, {}, "Done"});
  // The join pages: the region button's arrows, the gender and notice marks, the dotted divider
  // (the terms page's refresh button is the Game tab's).
  v.push_back({"lumoResources/home_downArrow.png", 9, 9, S::Arrow, 2});
  v.push_back({"lumoResources/home_leftArrow.png", 9, 9, S::Arrow, 1});
  v.push_back({"lumoResources/join_mark_male.png", 14, 14, S::Circle});
  v.push_back({"lumoResources/join_mark_female.png", 10, 14, S::Circle});
  v.push_back({"lumoResources/join_mark_notice.png", 14, 14, S::Circle});
  v.push_back({"lumoResources/common_dots.png", 1, 9, S::Dots});
  // The Facebook dialogs' title-bar icon and close button, in the social-network module's bundle.
  v.push_back({"snsResources/fb_icon.png", 16, 16, S::Round});
  v.push_back({"snsResources/fb_close.png", 29, 29, S::Cross});
  // The Twitter login screen's backgrounds, under its bar (32 points in landscape, 44 in portrait).
  v.push_back({"snsResources/tw_load_portrait.png", 320, 436, S::Backdrop});
  v.push_back({"snsResources/tw_load_landscape.png", 480, 288, S::Backdrop});
  v.push_back({"snsResources/tw_load_portrait-iPad.png", 768, 980, S::Backdrop});
  v.push_back({"snsResources/tw_load_landscape-iPad.png", 1024, 736, S::Backdrop});
  for (int p = 1; p <= 11; ++p)
    full(fmt("tuto_ko_%d.png", p), {{4, 159, 56, 199, "prev"},
                                    {430, 159, 474, 199, "next"},
                                    {375, 278, 475, 318, "lobby"},
                                    {0, 278, 100, 318, "options"}});
  // The social search screens' pop-up panels: the tweet composer's frame, inner frame and logo, the
  // contacts login panel's frame, logo and white buttons.
  for (const char* part : {"left", "right", "mid"}) {
    const int end = std::string(part) == "left" ? 0 : std::string(part) == "mid" ? 1 : 2;
    v.push_back({std::string("lumoResources/friend_twitter_message_outter_panel_") + part + ".png", 16, 213, S::Panel, end});
    v.push_back({std::string("lumoResources/friend_twitter_message_inner_panel_") + part + ".png", 10, 99, S::Panel, end});
    v.push_back({std::string("lumoResources/friend_google_login_panel_") + part + ".png", 16, 196, S::Panel, end});
  }
  v.push_back({"lumoResources/friend_twitterLogo.png", 78, 26, S::Round});
  v.push_back({"lumoResources/friend_googleLogo.png", 60, 20, S::Round});
  v.push_back({"lumoResources/friend_button_white.png", 88, 34, S::Button});
  // The social searches' default avatars and title-bar icons (also the Find Friends menu's rows).
  for (const char* network : {"facebook", "twitter", "google"})
    v.push_back({std::string("lumoResources/friend_") + network + "Icon.png", 36, 36, S::Round});
  // The address-book scan's default avatar and title-bar icon (also the menu's contacts row).
  v.push_back({"lumoResources/friend_scanContactIcon.png", 36, 36, S::Round});
  // The Find Friends menu's invitation row and the Friend tab's picture while nobody is logged in.
  v.push_back({"lumoResources/friend_inviteIcon.png", 36, 36, S::Round});
  v.push_back({"lumoResources/friend_people.png", 94, 55, S::Round});
  // The avatar source screen's guides: the source pictures, the bubbles over the toolbar's buttons
  // and the arrows down to them.
  v.push_back({"lumoResources/home_avatar_photo.png", 74, 60, S::Round});
  v.push_back({"lumoResources/home_avatar_camera.png", 50, 40, S::Round});
  v.push_back({"lumoResources/home_avatar_unavailable.png", 88, 70, S::Round});
  v.push_back({"lumoResources/home_avatar_comment_bubble_left.png", kLeftBubbleWidth, 45, S::Bubble, 0});
  v.push_back({"lumoResources/home_avatar_comment_bubble_right.png", 107, 45, S::Bubble, 1});
  v.push_back({"lumoResources/home_arrow_down.png", 20, 20, S::Arrow, 2});
  v.push_back({"about_image_scroll.png", 308, 900, S::Backdrop});
  // The rewarded-video module's default reward picture, shown with the video's reward message.
  v.push_back({"CPCV_image.png", 64, 64, S::Circle});
  v.push_back({"particle_dot.png", 32, 32, S::Dot});
  return v;
}

std::vector<ParticleDef> particles() {
  // file, texture, embedded, duration, max, life, speed, start size, end size, rgb, source x/y, gravity y
  return {
      {"pg_effect.plist", "particle_dot.png", false, 0.2f, 30, 0.4f, 120, 24, 4, 1.0f, 0.9f, 0.2f, 0, 0, 0},
      {"balloon-exp.plist", "particle_dot.png", false, 0.3f, 60, 0.6f, 180, 30, 6, 1.0f, 0.5f, 0.7f, 0, 0, -200},
      {"bomb_fail_particle.plist", "particle_dot.png", false, -1, 80, 0.8f, 90, 28, 8, 1.0f, 0.35f, 0.1f, 0, 0, 60},
      {"shield_success_particle.plist", "particle_dot.png", false, -1, 50, 0.7f, 60, 24, 10, 0.3f, 0.7f, 1.0f, 0, 0, 40},
      {"shield_fail_particle.plist", "particle_dot.png", false, -1, 50, 0.7f, 60, 24, 10, 0.6f, 0.6f, 0.6f, 0, 0, -40},
      // The game places the psyche effects nowhere: they emit from the middle line themselves.
      {"psyche_particle_success.plist", "psyche_spark.png", true, -1, 70, 1.0f, 100, 26, 6, 1.0f, 1.0f, 0.6f, 240, 222, 0},
      {"psyche_particle_fail.plist", "psyche_spark.png", true, -1, 70, 1.0f, 40, 26, 6, 0.5f, 0.2f, 0.7f, 240, 222, -30},
  };
}

std::vector<EffectDef> effects() {
  using E = Effect;
  return {
      {"menu-select-effect.mp3", E::Blip, 880, 0.12f},     {"Slide_Songs.mp3", E::SweepUp, 400, 0.3f},
      {"balloon-upup-effect.mp3", E::SweepUp, 300, 0.6f},  {"balloon-failure-effect.mp3", E::SweepDown, 600, 0.6f},
      {"balloon-blowup-effect.wav", E::Noise, 1, 0.4f},    {"Shake_Loop.mp3", E::Noise, 2, 0.12f},
      {"Shake_Pop.wav", E::Drum, 300, 0.25f},              {"Super_combo.wav", E::Fanfare, 660, 0.5f},
      {"Basic_combo.wav", E::Chord, 523, 0.6f},            {"Item_Bomb.mp3", E::Noise, 3, 0.5f},
      {"Item_Shield_Success.mp3", E::SweepUp, 500, 0.5f},  {"Item_Shield_Fail.mp3", E::SweepDown, 500, 0.5f},
      {"Item_Light_Success.mp3", E::Fanfare, 990, 0.5f},   {"Item_Light_Fail.mp3", E::Descend, 440, 0.5f},
      {"E_Gameover.mp3", E::Descend, 330, 1.2f},           {"firefire.wav", E::Noise, 4, 0.8f},
      {"Percu_Circus_Left.wav", E::Drum, 90, 0.18f},       {"Percu_Circus_Right.wav", E::Drum, 180, 0.18f},
      {"Percu_Tribal_Left.wav", E::Drum, 70, 0.22f},       {"Percu_Tribal_Right.wav", E::Drum, 240, 0.15f},
      {"Win.mp3", E::Fanfare, 523, 3.0f},                  {"Failed.mp3", E::Descend, 262, 3.0f},
  };
}

Catalog build() {
  Catalog c;
  c.songs = songs();
  c.sheets = {gameScene(),   gamePercu(),   pause(),      selectScene(), selectTomb(c.songs),
              resultScene(), failedScene(), drumMotion(), lobyMenu(),    optionScene()};
  c.images = images();
  c.fonts = {{"ScoreFont.fnt", "0123456789", 26, 255, 230, 80}, {"ComboFont.fnt", "0123456789 Comb", 22, 255, 140, 40}};
  c.particles = particles();
  // The country flags: flag numbers 0-245 follow the alphabetical order of the countries' two-letter
  // codes; cell 246 is the flag of no country.
  c.cellSheets = {{"lumoResources/common_region.png", 247, 10, 90, 60}};
  c.effects = effects();
  c.music = {{"lobby-bg.mp3", 110, 60 * 8 / 110.0, 196}, {"Setting_Music.mp3", 90, 60 * 8 / 90.0, 247}};
  return c;
}

}  // namespace

const Catalog& catalog() {
  static const Catalog c = build();
  return c;
}

}  // namespace bundlegen
