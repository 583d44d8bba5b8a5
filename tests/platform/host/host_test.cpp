#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/accelerometer.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/engine/texture.h"
#include "platform/engine/touch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/url_connection.h"
#include "platform/host/host.h"
#include "support/loopback_server.h"

namespace fs = std::filesystem;
using host::Options;
using host::ScriptEvent;

namespace {

// Under a file-size limit a write that passes it fails like a write to a full disk: the program
// goes on (without the signal ignored, SIGXFSZ would end it at its first save).
TEST(Process, AWritePastTheFileSizeLimitFailsInsteadOfKilling) {
  const fs::path dir = fs::temp_directory_path() / ("host_fsize_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::prepareProcess();
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = foundation::files::writeAtomically(dir / "big.plist", std::string(64 * 1024, 'x'));
    const bool small = foundation::files::writeAtomically(dir / "small.plist", "ok");
    ::_exit(!written && small ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  EXPECT_FALSE(fs::exists(dir / "big.plist"));
  fs::remove_all(dir);
}

TEST(CommandLine, Table) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    bool headless;
    long frames;  // totalFrames()
    std::string script, shots;
  };
  const Case cases[] = {
      {{"grulkband"}, true, false, 600, "", ""},
      {{"grulkband", "--headless"}, true, true, 600, "", ""},
      {{"grulkband", "--headless", "--seconds", "2.5"}, true, true, 150, "", ""},
      {{"grulkband", "--headless", "--frames", "7", "--script", "s.txt", "--screenshots", "out"}, true, true, 7,
       "s.txt", "out"},
      {{"grulkband", "--headless", "--frames", "7", "--seconds", "1"}, false, false, 0, "", ""},
      {{"grulkband", "--headless", "--frames", "x"}, false, false, 0, "", ""},
      {{"grulkband", "--headless", "--seconds"}, false, false, 0, "", ""},
      {{"grulkband", "--seconds", "3"}, false, false, 0, "", ""},
      {{"grulkband", "--bogus"}, false, false, 0, "", ""},
      // numbers that are not numbers, or that no run length can hold
      {{"grulkband", "--headless", "--seconds", "nan"}, false, false, 0, "", ""},
      {{"grulkband", "--headless", "--seconds", "1e300"}, false, false, 0, "", ""},
      {{"grulkband", "--headless", "--frames", "1e300"}, false, false, 0, "", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto o = host::parseCommandLine(c.args, &error);
    ASSERT_EQ(o.has_value(), c.ok) << c.args.back();
    if (!o) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(o->headless, c.headless);
    EXPECT_EQ(o->totalFrames(), c.frames);
    EXPECT_EQ(o->scriptFile, c.script);
    EXPECT_EQ(o->screenshotDir, c.shots);
  }
}

TEST(Script, ParsesEventsInTimeOrder) {
  std::string error;
  auto events = host::parseScript(
      "# a comment\n"
      "2.0 resign\n"
      "0.5 tap 100 200\n"
      "\n"
      "1 down 10.5 20\n"
      "1 up 10.5 20\n"
      "1.5 key f\n"
      "1.5 key SPACE\n"
      "3 shake\n"
      "2.0 active\n"
      "4 drag 400 172 280.5 170 0.3\n"
      "4.5 wheel 120 30.5 -3\n"
      "5 memory\n"
      "6 shot third-song\n",
      &error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 12u);
  using K = ScriptEvent::Kind;
  const K kinds[] = {K::Tap,   K::Down,  K::Up,   K::Key,  K::Key,    K::Resign,
                     K::Active, K::Shake, K::Drag, K::Wheel, K::Memory, K::Shot};
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ((*events)[i].kind, kinds[i]) << i;
  EXPECT_EQ((*events)[0].point, engine::Point(100, 200));
  EXPECT_EQ((*events)[3].key, 'F');
  EXPECT_EQ((*events)[4].key, ' ');
  EXPECT_EQ((*events)[8].point, engine::Point(400, 172));
  EXPECT_EQ((*events)[8].to, engine::Point(280.5, 170));
  EXPECT_DOUBLE_EQ((*events)[8].duration, 0.3);
  EXPECT_EQ((*events)[9].point, engine::Point(120, 30.5));
  EXPECT_EQ((*events)[9].notches, -3);
  EXPECT_EQ((*events)[11].name, "third-song");

  // Keys and text for the view with the keyboard focus: typed text keeps its own spaces.
  struct ViewInput {
    const char* line;
    ScriptEvent::Kind kind;
    int keyCode;
    const char* text;
  };
  const ViewInput viewInputs[] = {
      {"1 key RETURN", K::Key, SDLK_RETURN, ""},      {"1 key backspace", K::Key, SDLK_BACKSPACE, ""},
      {"1 key Tab", K::Key, SDLK_TAB, ""},            {"1 key ESCAPE", K::Key, SDLK_ESCAPE, ""},
      {"1 text grulk", K::Text, 0, "grulk"},          {"1 text  two  spaces \r", K::Text, 0, " two  spaces "},
      {"  1.5\ttext caf\xc3\xa9 #1", K::Text, 0, "caf\xc3\xa9 #1"},
  };
  for (const auto& input : viewInputs) {
    auto parsed = host::parseScript(input.line, &error);
    ASSERT_TRUE(parsed && parsed->size() == 1) << input.line << ": " << error;
    EXPECT_EQ(parsed->front().kind, input.kind) << input.line;
    EXPECT_EQ(parsed->front().keyCode, input.keyCode) << input.line;
    EXPECT_EQ(parsed->front().key, 0) << input.line;
    if (input.kind == K::Text) { EXPECT_EQ(parsed->front().name, input.text) << input.line; }
  }

  for (const char* bad : {"x tap 1 2", "1 tap 1", "1 key Q", "1 jump", "-1 shake", "1 shake now", "1 drag 1 2 3 4",
                          "1 drag 1 2 3 4 -0.5", "1 drag 1 2 3 4 x", "1 memory now", "1 shot", "1 shot ../up",
                          "1 shot a/b", "1 shot ..", "nan shake", "inf shake", "1e400 shake", "1 tap nan 2",
                          "1 tap 1 -inf", "1 down 1e300 2", "1 drag 1 2 3 4 nan", "1 text", "1 text ", "1 key ENTER",
                          "1 key", "1 wheel 1 2", "1 wheel 1 2 0", "1 wheel 1 2 1.5", "1 wheel 1 2 3 4",
                          "1 wheel 1 2 1e9"}) {
    EXPECT_FALSE(host::parseScript(bad, &error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos) << bad;
  }
  // a time that is not a number would hold back every later event: the line is refused by number
  const auto reproducer = foundation::files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "host" / "script_nan_time.txt");
  ASSERT_TRUE(reproducer);
  EXPECT_FALSE(host::parseScript(*reproducer, &error));
  EXPECT_NE(error.find("script line 3"), std::string::npos) << error;
}

struct NoLaunchBase : host::AppDelegate {
  void applicationDidFinishLaunching(const foundation::Dictionary&) override {}
};

class FirstScreen : public engine::Layer {};
class SecondScreen : public engine::Layer {};

struct Recorder : engine::TargetedTouchDelegate, engine::AccelerometerDelegate {
  struct Hit {
    uint64_t frame;
    engine::Point at;
  };
  std::vector<Hit> began, moved, endedAt;
  int ended = 0;
  std::vector<double> jolts;
  bool touchBegan(engine::Touch& t, const engine::TouchEvent*) override {
    began.push_back({engine::Director::shared().frameCount(), t.location()});
    return true;
  }
  void touchMoved(engine::Touch& t, const engine::TouchEvent*) override {
    moved.push_back({engine::Director::shared().frameCount(), t.location()});
  }
  void touchEnded(engine::Touch& t, const engine::TouchEvent*) override {
    ++ended;
    endedAt.push_back({engine::Director::shared().frameCount(), t.location()});
  }
  void accelerometer_didAccelerate(engine::Accelerometer*, const engine::Acceleration& a) override {
    jolts.push_back(a.x);
  }
};

struct TestDelegate : host::AppDelegate {
  Recorder* recorder = nullptr;
  std::vector<std::string> calls;
  void applicationDidFinishLaunching(const foundation::Dictionary&) override {
    calls.push_back("launch");
    auto& director = engine::Director::shared();
    director.touchDispatcher().addTargetedDelegate(recorder, 0, true);
    director.accelerometer().setDelegate(recorder);
    auto first = engine::Scene::create();
    auto layer = std::make_shared<FirstScreen>();
    auto red = engine::LayerColor::create(engine::Color4B{255, 0, 0, 255});
    layer->addChild(red);
    first->addChild(layer);
    director.runWithScene(first);
    first->scheduleOnce("next", [](float) {
      auto second = engine::Scene::create();
      second->addChild(std::make_shared<SecondScreen>());
      engine::Director::shared().replaceScene(second);
    }, 1.0f);
  }
  void applicationWillResignActive() override { calls.push_back("resign"); }
  void applicationDidBecomeActive() override { calls.push_back("active"); }
  void applicationWillTerminate() override { calls.push_back("terminate"); }
  void applicationDidReceiveMemoryWarning() override { calls.push_back("memory"); }
};

// A 90-frame headless run of `script`, written into `dir` with the screenshots beside it.
Options scriptedRun(const fs::path& dir, const std::string& script) {
  fs::create_directories(dir);
  std::ofstream(dir / "script.txt") << script;
  Options options;
  options.headless = true;
  options.frames = 90;
  options.scriptFile = (dir / "script.txt").string();
  options.screenshotDir = (dir / "shots").string();
  return options;
}

TEST(HeadlessHost, RunsScriptOnVirtualTimeAndSavesScreens) {
  fs::path dir = fs::temp_directory_path() / ("host_test_" + std::to_string(::getpid()));
  Options options = scriptedRun(dir, "0.5 tap 100 200\n0.25 key F\n1.0 resign\n1.0 active\n0.3 shake\n"
                                     "0.75 drag 10 20 40 50 0.05\n0.6 memory\n0.9 shot middle\n");

  Recorder recorder;
  TestDelegate delegate;
  delegate.recorder = &recorder;
  host::HeadlessHost headless(options);
  std::ostringstream out;
  headless.setOutput(&out);
  ASSERT_EQ(headless.run(delegate), 0);
  engine::Director::shared().reset();

  EXPECT_EQ(out.str(), "screen FirstScreen\nscreen SecondScreen\n");
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "memory", "resign", "active", "terminate"}));
  // Each event arrives before the first frame whose time is at or past it (frame k at k/60 s).
  ASSERT_EQ(recorder.began.size(), 3u);
  EXPECT_EQ(recorder.began[0].frame, 14u);  // key F at 0.25 s: before frame 15
  EXPECT_EQ(recorder.began[0].at, host::kLeftDrumPoint);
  EXPECT_EQ(recorder.began[1].frame, 29u);  // tap at 0.5 s: before frame 30
  EXPECT_EQ(recorder.began[1].at, engine::Point(100, 200));
  // The drag: down before frame 45, then one step a frame over 0.05 s (three frames), lifted at
  // its end.
  EXPECT_EQ(recorder.began[2].frame, 44u);
  EXPECT_EQ(recorder.began[2].at, engine::Point(10, 20));
  ASSERT_EQ(recorder.moved.size(), 3u);
  const engine::Point steps[] = {{20, 30}, {30, 40}, {40, 50}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder.moved[i].frame, 45u + i) << i;
    EXPECT_NEAR(recorder.moved[i].at.x, steps[i].x, 1e-4) << i;
    EXPECT_NEAR(recorder.moved[i].at.y, steps[i].y, 1e-4) << i;
  }
  EXPECT_EQ(recorder.ended, 3);
  EXPECT_EQ(recorder.endedAt.back().frame, 47u);
  EXPECT_EQ(recorder.endedAt.back().at, engine::Point(40, 50));
  ASSERT_EQ(recorder.jolts.size(), 1u);
  EXPECT_GT(recorder.jolts[0], 1.0);

  ASSERT_EQ(headless.screenshots().size(), 4u);
  for (const char* name :
       {"screen-01-FirstScreen.png", "middle.png", "screen-02-SecondScreen.png", "end-SecondScreen.png"}) {
    EXPECT_TRUE(fs::exists(dir / "shots" / name)) << name;
  }
  auto first = engine::TextureCache::shared().addImage((dir / "shots" / "screen-01-FirstScreen.png").string());
  EXPECT_EQ(first->pixelAt(10, 10), (engine::Color4B{255, 0, 0, 255}));
  auto middle = engine::TextureCache::shared().addImage((dir / "shots" / "middle.png").string());
  EXPECT_EQ(middle->pixelAt(10, 10), (engine::Color4B{255, 0, 0, 255}));  // at 0.9 s, still the first screen
  engine::TextureCache::shared().removeAllTextures();
  fs::remove_all(dir);
}

// The view toolkit as the host sees it: keys and text it takes, and a front window that shows at
// frame 10, stands still from frame 20 and goes at frame 40.
struct FakeOverlay : host::Overlay {
  std::vector<std::string> input;
  bool handleKey(int code, bool down) override {
    input.push_back("key " + std::to_string(code) + (down ? " down" : " up"));
    return true;
  }
  bool handleText(const std::string& text) override {
    input.push_back("text " + text);
    return true;
  }
  FrontWindow frontWindow() override {
    const auto frame = engine::Director::shared().frameCount();
    if (frame < 10) return {};
    if (frame < 40) return {1, "Panel", frame >= 20};
    return {2, "", true};
  }
};

// Runs the test delegate headless with `overlay` as the host's overlay; answers what the run
// printed, and its pictures in `shots`.
std::string runWithOverlay(host::Overlay& overlay, const Options& options, Recorder& recorder,
                           std::vector<std::string>* shots = nullptr) {
  TestDelegate delegate;
  delegate.recorder = &recorder;
  host::setOverlay(&overlay);
  host::HeadlessHost headless(options);
  std::ostringstream out;
  headless.setOutput(&out);
  EXPECT_EQ(headless.run(delegate), 0);
  host::setOverlay(nullptr);
  engine::Director::shared().reset();
  if (shots) *shots = headless.screenshots();
  return out.str();
}

TEST(HeadlessHost, ReportsTheFrontWindowAndHandsItKeysAndText) {
  fs::path dir = fs::temp_directory_path() / ("host_overlay_" + std::to_string(::getpid()));
  Options options = scriptedRun(dir, "0.1 text hello world\n0.1 key RETURN\n0.2 key F\n0.25 shot sliding\n");
  Recorder recorder;
  FakeOverlay overlay;
  std::vector<std::string> shots;
  EXPECT_EQ(runWithOverlay(overlay, options, recorder, &shots),
            "screen FirstScreen\noverlay Panel\noverlay none\nscreen SecondScreen\n");
  // Text and view keys go to the overlay only; the game's keys do not.
  EXPECT_EQ(overlay.input, (std::vector<std::string>{"text hello world", "key " + std::to_string(SDLK_RETURN) + " down",
                                                     "key " + std::to_string(SDLK_RETURN) + " up"}));
  ASSERT_EQ(recorder.began.size(), 1u);
  // The panel's picture waits until it stands still, after the shot taken while it moved.
  std::vector<std::string> names;
  for (const auto& file : shots) names.push_back(fs::path(file).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"screen-01-FirstScreen.png", "sliding.png", "overlay-01-Panel.png",
                                             "overlay-02-none.png", "screen-02-SecondScreen.png",
                                             "end-SecondScreen.png"}));
  fs::remove_all(dir);
}

// An overlay that an earlier run left with no front window after counting several: a new run has
// nothing to report until a window comes.
TEST(HeadlessHost, ASecondRunStartsFromTheOverlaysPresentWindow) {
  struct Leftover : host::Overlay {
    FrontWindow frontWindow() override { return {7, "", true}; }
  } overlay;
  fs::path dir = fs::temp_directory_path() / ("host_leftover_" + std::to_string(::getpid()));
  Recorder recorder;
  EXPECT_EQ(runWithOverlay(overlay, scriptedRun(dir, ""), recorder), "screen FirstScreen\nscreen SecondScreen\n");
  fs::remove_all(dir);
}

// A delegate that asks a loopback server for a page as it starts, with a one-second time-out.
struct FetchAtLaunch : host::AppDelegate, foundation::URLConnectionDelegate,
                       std::enable_shared_from_this<FetchAtLaunch> {
  std::string url;
  std::shared_ptr<foundation::URLConnection> connection;
  std::string outcome;
  uint64_t frame = 0;
  void applicationDidFinishLaunching(const foundation::Dictionary&) override {
    connection = foundation::URLConnection::create(foundation::URLRequest(url, 1.0), shared_from_this());
  }
  void connectionDidFinishLoading(foundation::URLConnection&) override { end("finished"); }
  void connection_didFailWithError(foundation::URLConnection&, const foundation::URLError& e) override {
    end("failed " + e.localizedDescription());
  }
  void end(const std::string& what) {
    outcome = what;
    frame = engine::Director::shared().frameCount();
  }
};

// Virtual time would pass the time-out long before a reply that takes 50 ms of real time: the
// host waits for transfers in flight a little each frame, so the reply lands first.
TEST(HeadlessHost, GivesTransfersInFlightRealTime) {
  testing_support::LoopbackServer server;
  auto slow = testing_support::ScriptedReply::text("late but sure");
  slow.delay = 0.05;
  server.route("/page", slow);
  Options options;
  options.headless = true;
  options.frames = 90;
  auto delegate = std::make_shared<FetchAtLaunch>();
  delegate->url = server.url("/page");
  ASSERT_EQ(host::HeadlessHost(options).run(*delegate), 0);
  engine::Director::shared().reset();
  EXPECT_EQ(delegate->outcome, "finished");
  EXPECT_LT(delegate->frame, 60u);
}

struct MemoryDelegate : NoLaunchBase {
  std::vector<std::string>* log;
  explicit MemoryDelegate(std::vector<std::string>* l) : log(l) {}
  void applicationDidReceiveMemoryWarning() override { log->push_back("delegate"); }
};

// The delegate hears of a memory warning first; then everything else that keeps what it can load
// again (the view toolkit's controllers) through the notification.
TEST(InputRouter, AMemoryWarningReachesTheDelegateThenTheObservers) {
  std::vector<std::string> log;
  MemoryDelegate delegate(&log);
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(host::UIApplicationDidReceiveMemoryWarningNotification,
                     [&log](const foundation::Notification&) { log.push_back("observer"); }, &log);
  host::InputRouter(delegate).memoryWarning();
  center.removeObserversFor(&log);
  EXPECT_EQ(log, (std::vector<std::string>{"delegate", "observer"}));
}

TEST(HeadlessHost, BadScriptFails) {
  fs::path script = fs::temp_directory_path() / ("host_bad_" + std::to_string(::getpid()) + ".txt");
  // A wrong line, and shots without a folder to put them in.
  for (const char* text : {"1 dance\n", "1 shot here\n"}) {
    std::ofstream(script) << text;
    Options options;
    options.headless = true;
    options.frames = 3;
    options.scriptFile = script.string();
    TestDelegate delegate;
    EXPECT_NE(host::HeadlessHost(options).run(delegate), 0) << text;
    EXPECT_TRUE(delegate.calls.empty()) << text;
  }
  fs::remove(script);
}

}  // namespace

struct CancelRecorder : engine::TargetedTouchDelegate {
  int began = 0, moved = 0, ended = 0, cancelled = 0;
  bool touchBegan(engine::Touch&, const engine::TouchEvent*) override {
    ++began;
    return true;
  }
  void touchMoved(engine::Touch&, const engine::TouchEvent*) override { ++moved; }
  void touchEnded(engine::Touch&, const engine::TouchEvent*) override { ++ended; }
  void touchCancelled(engine::Touch&, const engine::TouchEvent*) override { ++cancelled; }
};

struct NoLaunch : host::AppDelegate {
  void applicationDidFinishLaunching(const foundation::Dictionary&) override {}
};

// A handler that, as a menu does, waits for the end of the touch it took before it takes another,
// and whose touch puts a window over the game (the tablet's popover) as it begins.
struct OpensAWindowOnTouch : engine::TargetedTouchDelegate {
  bool tracking = false;
  int opened = 0, cancelled = 0;
  bool touchBegan(engine::Touch&, const engine::TouchEvent*) override {
    if (tracking) return false;
    tracking = true;
    ++opened;
    host::cancelGameTouches();
    return true;
  }
  void touchEnded(engine::Touch&, const engine::TouchEvent*) override { tracking = false; }
  void touchCancelled(engine::Touch&, const engine::TouchEvent*) override {
    tracking = false;
    ++cancelled;
  }
};

TEST(InputRouter, ATouchThatPutsAWindowUpAsItBeginsIsCancelledForItsHandler) {
  OpensAWindowOnTouch icon;
  auto& dispatcher = engine::Director::shared().touchDispatcher();
  dispatcher.addTargetedDelegate(&icon, 0, true);
  {
    NoLaunch delegate;
    host::InputRouter input(delegate);
    for (int tap = 1; tap <= 2; ++tap) {
      SCOPED_TRACE(tap);
      input.touch(engine::TouchPhase::Began, 7, {10, 10});
      input.touch(engine::TouchPhase::Ended, 7, {10, 10});
      EXPECT_EQ(icon.opened, tap);  // every tap opens: none is lost to a touch still held
      EXPECT_EQ(icon.cancelled, tap);
      EXPECT_FALSE(icon.tracking);
    }
  }
  dispatcher.removeDelegate(&icon);
}

// A touch the game holds when something above it takes the screen is cancelled once; its later
// moves and its end never reach the game, and the next touch does.
TEST(InputRouter, CancelsTheGameTouchesInProgress) {
  CancelRecorder recorder;
  auto& dispatcher = engine::Director::shared().touchDispatcher();
  dispatcher.addTargetedDelegate(&recorder, 0, true);
  {
    NoLaunch delegate;
    host::InputRouter input(delegate);
    input.touch(engine::TouchPhase::Began, 7, {10, 10});
    host::cancelGameTouches();
    host::cancelGameTouches();  // nothing left to cancel
    input.touch(engine::TouchPhase::Moved, 7, {20, 20});
    input.touch(engine::TouchPhase::Ended, 7, {20, 20});
    EXPECT_EQ(recorder.began, 1);
    EXPECT_EQ(recorder.cancelled, 1);
    EXPECT_EQ(recorder.moved, 0);
    EXPECT_EQ(recorder.ended, 0);
    input.touch(engine::TouchPhase::Began, 7, {30, 30});
    input.touch(engine::TouchPhase::Ended, 7, {30, 30});
    EXPECT_EQ(recorder.began, 2);
    EXPECT_EQ(recorder.ended, 1);
  }
  host::cancelGameTouches();  // no host running: nothing happens
  dispatcher.removeDelegate(&recorder);
}
