#pragma once
// The program's hosts: the loop that drives the game. Each turn: platform events (window, mouse or
// touches, keys, focus) or scripted input, then one run-loop turn (timers, delayed calls, network),
// then one engine frame, then drawing (the game, then the overlay above it).
//
//   grulkband                      desktop host: a 960 x 640 window, sound, mouse and keys
//   grulkband --headless [options] headless host: software renderer, silent audio, virtual time
//     --seconds S | --frames N     how long to run (60 frames a second; default 10 seconds)
//     --script FILE                timed input, one event a line (see ScriptEvent)
//     --screenshots DIR            a PNG whenever the running screen changes, at the end, and
//                                  for each "shot" of the script
// The headless host prints "screen <ClassName>" each time the running scene changes and
// "overlay <ClassName>" each time the overlay's front window does ("overlay none" when it goes),
// with a picture "overlay-NN-<ClassName>.png" once the window stands still. While network
// transfers are in flight it gives them a few milliseconds of real time each frame.
//
// Keys (desktop): F and J touch the left and right drum points, the space bar shakes the device;
// losing and regaining the window's focus are the application's resign-active and become-active.
// However a run ends (the window closed, Ctrl+C, the headless run's last frame), the delegate hears
// applicationWillTerminate and then the stores write what they held for the run (held_changes.h).
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/engine/touch.h"
#include "platform/engine/types.h"
#include "platform/foundation/value.h"

namespace engine {
class Renderer;
class Scene;
}  // namespace engine

namespace host {

// Posted on the default notification centre after the delegate heard of a memory warning, for
// everything else that keeps what it can load again (the view toolkit's controllers).
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

// The application's life cycle, implemented by the game's application delegate.
class AppDelegate {
 public:
  virtual ~AppDelegate() = default;
  // The host has made the window (or the memory frame); the delegate starts the first scene.
  virtual void applicationDidFinishLaunching(const foundation::Dictionary& options) = 0;
  virtual void applicationWillResignActive() {}
  virtual void applicationDidBecomeActive() {}
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationWillTerminate() {}
  // The system is short of memory: drop what can be loaded again.
  virtual void applicationDidReceiveMemoryWarning() {}
};

// The view toolkit's layer above the game. It sees input first: a touch it takes at its start
// (handleTouch answers true for Began) is its own until it ends; a key it takes goes no further.
// Points are view points (480 x 320, origin top left).
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual bool handleTouch(engine::TouchPhase phase, int touchId, engine::Point viewPoint) { return false; }
  // SDL key code; `down` false for a release.
  virtual bool handleKey(int keyCode, bool down) { return false; }
  // Typed text (UTF-8) while the overlay asks for text input.
  virtual bool handleText(const std::string& text) { return false; }
  // The mouse wheel turned by `notches` (positive y: away from the player, positive x: to the
  // right) with the pointer at a view point.
  virtual bool handleWheel(engine::Point viewPoint, engine::Point notches) { return false; }
  virtual void draw(engine::Renderer& renderer) {}

  // The front window over the game (a service window or screen, a module's panel; not alerts,
  // sheets or the keyboard). `serial` moves on each time the front window changes; `name` is its
  // class name, empty for none; `settled` tells that nothing in it is moving (a slide has ended).
  struct FrontWindow {
    uint64_t serial = 0;
    std::string name;
    bool settled = true;
  };
  virtual FrontWindow frontWindow() { return {}; }
};
// Not owned; null for none. The host draws it after the game and offers it input first.
void setOverlay(Overlay* overlay);
Overlay* overlay();

// The drum points the keys F and J touch (game points) and the sample a shake delivers.
inline constexpr engine::Point kLeftDrumPoint{146, 76};
inline constexpr engine::Point kRightDrumPoint{339, 76};

struct Options {
  bool headless = false;
  double seconds = 10;       // headless run length, unless frames is set
  long frames = -1;          // headless run length in frames (wins over seconds)
  std::string scriptFile;    // headless timed input
  std::string screenshotDir; // headless screenshots
  std::string frameLog;      // headless: each frame's work time and picture digest (benchmarks)
  long totalFrames() const;
};
// Parses the command line (argv[0] is skipped); nullopt with `error` set when it is wrong.
std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string* error);

struct ScriptEvent {
  enum class Kind { Tap, Down, Up, Drag, Wheel, Key, Text, Shake, Resign, Active, Memory, Shot };
  double time = 0;  // seconds from the start
  Kind kind = Kind::Tap;
  engine::Point point;  // game points, origin bottom left (tap, down, up, wheel; where a drag starts)
  engine::Point to;     // where a drag ends
  double duration = 0;  // seconds a drag takes
  int notches = 0;      // the wheel's notches, positive away from the player (wheel)
  char key = 0;         // 'F', 'J' or ' ' (key for the game)
  int keyCode = 0;      // SDL key code of RETURN, BACKSPACE, TAB or ESCAPE (key for the focused view)
  std::string name;     // the picture's name without ".png" (shot); the text typed (text)
};
// One event a line: "<seconds> tap <x> <y>", "<seconds> down <x> <y>", "<seconds> up <x> <y>",
// "<seconds> drag <x1> <y1> <x2> <y2> <duration>" (a finger put down at the first point and moved
// in a straight line to the second, one step a frame over the duration, then lifted),
// "<seconds> wheel <x> <y> <notches>" (the mouse wheel turned with the pointer at the point, a
// whole number of notches, positive away from the player: towards the top of a list),
// "<seconds> key F|J|SPACE", "<seconds> shake", "<seconds> resign", "<seconds> active",
// "<seconds> memory" (a memory warning), "<seconds> shot <name>" (a PNG of that frame, <name>.png
// in the screenshot folder; the name is a plain file name), "<seconds> text <UTF-8 text>" (typed
// into the view that has the keyboard focus: the rest of the line after one space, spaces kept)
// and "<seconds> key RETURN|BACKSPACE|TAB|ESCAPE" (a key for the focused view). Blank lines and
// lines starting with '#' are skipped. Sorted by time (stable); nullopt with `error` naming the line when a line is
// wrong.
std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text, std::string* error);

// A class's name without its namespaces ("lumo::LumoMainView" -> "LumoMainView").
std::string className(const std::type_info& type);

// The class name of the screen a scene shows: the scene's own class, or for a plain engine scene
// the class of its first child (the game's screens are layers in a plain scene). Without namespaces.
std::string screenName(const engine::Scene& scene);

// Delivers input to the overlay and the engine, the same way for both hosts.
class InputRouter {
 public:
  explicit InputRouter(AppDelegate& delegate);
  ~InputRouter();
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;
  // A touch in view points (origin top left).
  void touch(engine::TouchPhase phase, int id, engine::Point viewPoint);
  // F / J press and release a touch on the drum points; space shakes (on press).
  void key(char key, bool down);
  void shake();
  // Sends Cancelled for every touch the game still holds; their later moves and ends are dropped
  // (an alert that appears mid-touch takes the screen away from the game). A touch whose beginning
  // is being handled (its own handler put the window up) hears Cancelled once that handling is
  // over, when the handler that took it can be told.
  void cancelEngineTouches();
  void resignActive() { delegate_.applicationWillResignActive(); }
  void becomeActive() { delegate_.applicationDidBecomeActive(); }
  // The delegate hears it first, then the notification goes out.
  void memoryWarning();
  AppDelegate& delegate() { return delegate_; }

 private:
  struct Live {
    int id;
    std::shared_ptr<engine::Touch> touch;  // null when the overlay owns it
    bool cancelled = false;                // cancelled for the game: ignore until it ends
  };
  AppDelegate& delegate_;
  std::vector<Live> live_;
  int beginning_ = -1;  // the touch whose Began is being dispatched to the game
};

class HeadlessHost {
 public:
  explicit HeadlessHost(Options options) : options_(std::move(options)) {}
  // "screen <ClassName>" lines go here (standard output by default).
  void setOutput(std::ostream* out) { out_ = out; }
  // Runs the whole time; 0 when it ran to the end, else a non-zero code (with a log line). Ctrl+C
  // (SIGINT) or SIGTERM ends the run after the frame under way, as its end does (128 + the signal).
  int run(AppDelegate& delegate);
  // Screenshots written by the last run.
  const std::vector<std::string>& screenshots() const { return shots_; }

 private:
  Options options_;
  std::ostream* out_ = nullptr;
  std::vector<std::string> shots_;
};

class DesktopHost {
 public:
  // Runs until the window closes (or Ctrl+C); non-zero when the window cannot be made.
  int run(AppDelegate& delegate);
};

// Cancels the game's touches in progress in the running host's input (nothing when no host runs).
void cancelGameTouches();

// The program's entry: the host the command line asks for.
int runMain(int argc, char** argv, std::shared_ptr<AppDelegate> delegate);

// What the process needs before any host runs (runMain does it): a write past a file-size limit
// fails (EFBIG), to be handled like a full disk, instead of ending the program with SIGXFSZ.
void prepareProcess();

}  // namespace host
