/*
 * Holds what both hosts share: reading the command line into Options and a script into sorted
 * ScriptEvents, naming scenes by their demangled class, the overlay pointer, and InputRouter,
 * which hands touches, keys, shakes and life-cycle calls to the overlay or the engine. runMain
 * prepares the process, parses the arguments and runs the chosen host. The host's InputRouter
 * registers itself as the active router, so cancelGameTouches reaches it from anywhere. Each touch
 * is offered to the overlay at its Began; whichever side takes it keeps its moves and end, and a
 * touch cancelled for the game is dropped until it ends.
 */
#include "platform/host/host.h"

#include <SDL2/SDL_keycode.h>
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <typeinfo>

#include "platform/engine/accelerometer.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"

namespace host {
namespace {

// Not owned; only setOverlay changes it, and InputRouter reads it directly instead of calling
// overlay().
Overlay* gOverlay = nullptr;

// Script times, points and run lengths: "nan", "inf" and numbers past a billion are refused, so
// that every later conversion and comparison means what it says.
bool parseNumber(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  // The whole text must be consumed, so "1.5x" is refused; "2e9" is finite but past the bound, so
  // it is refused too.
  return end && *end == '\0' && std::isfinite(*out) && std::fabs(*out) <= 1e9;
}

// The rest of a line after its first two words and the one blank that follows them (typed text
// keeps its own spaces).
std::string afterTwoWords(const std::string& line) {
  // Example: "2.5 text hi  there" ends the loop with `at` on the blank after "text", so "hi
  // there" comes back with its double space; "2.5 text" finds no blank after the second word and
  // gives "".
  size_t at = 0;
  for (int word = 0; word < 2; ++word) {
    at = line.find_first_not_of(" \t", at);
    if (at != std::string::npos) at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return "";
  }
  return line.substr(at + 1);
}

// Touch ids of input that has no finger of its own.
constexpr int kLeftKeyTouchId = 1001;
constexpr int kRightKeyTouchId = 1002;

}  // namespace

std::string className(const std::type_info& type) {
  int status = 0;
  // The demangled name is malloc'd; std::free(nullptr) does nothing when demangling fails, and the
  // mangled name is used instead.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  size_t colon = out.rfind("::");
  return colon == std::string::npos ? out : out.substr(colon + 2);
}

void setOverlay(Overlay* overlay) { gOverlay = overlay; }
Overlay* overlay() { return gOverlay; }

// A frames value of -1 means unset. Otherwise seconds are rounded to frames: 2.5 s gives 150.5,
// which truncates to 150; 0.01 s gives 1.1, which is 1 frame.
long Options::totalFrames() const { return frames >= 0 ? frames : long(seconds * 60 + 0.5); }

std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string* error) {
  Options o;
  bool haveSeconds = false;
  // Starts at 1 to skip argv[0].
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as this option's value and moves `i` past it, so the loop does not
    // read it as an option.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        if (error) *error = a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--seconds") {
      double s;
      if (!value(&v)) return std::nullopt;
      if (!parseNumber(v, &s) || s < 0) {
        if (error) *error = "--seconds needs a number of seconds, not " + v;
        return std::nullopt;
      }
      o.seconds = s;
      haveSeconds = true;
    } else if (a == "--frames") {
      double n;
      if (!value(&v)) return std::nullopt;
      // Refuses fractions such as 2.5; parseNumber's bound of a billion keeps long(n) in range.
      if (!parseNumber(v, &n) || n < 0 || n != double(long(n))) {
        if (error) *error = "--frames needs a whole number, not " + v;
        return std::nullopt;
      }
      o.frames = long(n);
    } else if (a == "--script") {
      if (!value(&o.scriptFile)) return std::nullopt;
    } else if (a == "--screenshots") {
      if (!value(&o.screenshotDir)) return std::nullopt;
    } else if (a == "--frame-log") {
      if (!value(&o.frameLog)) return std::nullopt;
    } else {
      if (error) *error = "unknown option " + a;
      return std::nullopt;
    }
  }
  // frames >= 0 means --frames was given.
  if (haveSeconds && o.frames >= 0) {
    if (error) *error = "give --seconds or --frames, not both";
    return std::nullopt;
  }
  // The desktop host takes none of the run options, so each one is refused without --headless.
  if (!o.headless &&
      (haveSeconds || o.frames >= 0 || !o.scriptFile.empty() || !o.screenshotDir.empty() || !o.frameLog.empty())) {
    if (error) *error = "--seconds, --frames, --script, --screenshots and --frame-log need --headless";
    return std::nullopt;
  }
  return o;
}

std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text, std::string* error) {
  std::vector<ScriptEvent> events;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // w[0] is never empty here, so w[0][0] is a real character; any first word starting with '#'
    // makes the line a comment.
    if (w.empty() || w[0][0] == '#') continue;
    auto fail = [&](const std::string& why) {
      if (error) *error = "script line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    ScriptEvent e;
    // Times may come in any order; the stable sort at the end puts them in order.
    if (!parseNumber(w[0], &e.time) || e.time < 0) return fail("a time in seconds comes first");
    if (w.size() < 2) return fail("an event follows the time");
    const std::string& kind = w[1];
    if (kind == "tap" || kind == "down" || kind == "up") {
      double x, y;
      if (w.size() != 4 || !parseNumber(w[2], &x) || !parseNumber(w[3], &y)) return fail(kind + " needs x and y");
      e.kind = kind == "tap" ? ScriptEvent::Kind::Tap : kind == "down" ? ScriptEvent::Kind::Down : ScriptEvent::Kind::Up;
      e.point = engine::Point(float(x), float(y));
    } else if (kind == "key") {
      static constexpr const char* kKeys = "key needs F, J, SPACE, RETURN, BACKSPACE, TAB or ESCAPE";
      if (w.size() != 3) return fail(kKeys);
      std::string k = w[2];
      // Key names are matched case-insensitively: "space" and "Return" both work.
      std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      static const std::pair<const char*, int> kViewKeys[] = {
          {"RETURN", SDLK_RETURN}, {"BACKSPACE", SDLK_BACKSPACE}, {"TAB", SDLK_TAB}, {"ESCAPE", SDLK_ESCAPE}};
      // F, J and SPACE fill `key` for the game; the others fill only keyCode, which the headless
      // host checks first to send the key to the focused view.
      if (k == "F" || k == "J") {
        e.key = k[0];
      } else if (k == "SPACE") {
        e.key = ' ';
      } else {
        auto it = std::find_if(std::begin(kViewKeys), std::end(kViewKeys), [&k](const auto& v) { return k == v.first; });
        if (it == std::end(kViewKeys)) return fail(kKeys);
        e.keyCode = it->second;
      }
      e.kind = ScriptEvent::Kind::Key;
    } else if (kind == "text") {
      // Read from the raw line, not from the split words, so the typed text keeps its spaces; a
      // trailing '\r' from a CRLF file is removed.
      std::string text = afterTwoWords(line);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.empty()) return fail("text needs the text to type");
      e.kind = ScriptEvent::Kind::Text;
      e.name = text;
    } else if (kind == "drag") {
      double x1, y1, x2, y2;
      if (w.size() != 7 || !parseNumber(w[2], &x1) || !parseNumber(w[3], &y1) || !parseNumber(w[4], &x2) ||
          !parseNumber(w[5], &y2) || !parseNumber(w[6], &e.duration) || e.duration < 0)
        return fail("drag needs x1 y1 x2 y2 and a duration in seconds");
      e.kind = ScriptEvent::Kind::Drag;
      e.point = engine::Point(float(x1), float(y1));
      e.to = engine::Point(float(x2), float(y2));
    } else if (kind == "wheel") {
      double x, y, n;
      if (w.size() != 5 || !parseNumber(w[2], &x) || !parseNumber(w[3], &y) || !parseNumber(w[4], &n) ||
          n != std::trunc(n) || n == 0 || std::fabs(n) > 1000)
        return fail("wheel needs x, y and a whole number of notches (not 0)");
      e.kind = ScriptEvent::Kind::Wheel;
      e.point = engine::Point(float(x), float(y));
      e.notches = int(n);
    } else if (kind == "shot") {
      // The name becomes a file in the screenshot folder: one plain name, nothing that leads out.
      if (w.size() != 3 || !foundation::files::isSafeFileName(w[2])) return fail("shot needs a plain file name");
      e.kind = ScriptEvent::Kind::Shot;
      e.name = w[2];
    } else if ((kind == "shake" || kind == "resign" || kind == "active" || kind == "memory") && w.size() == 2) {
      e.kind = kind == "shake"    ? ScriptEvent::Kind::Shake
               : kind == "resign" ? ScriptEvent::Kind::Resign
               : kind == "active" ? ScriptEvent::Kind::Active
                                  : ScriptEvent::Kind::Memory;
    } else {
      return fail("unknown event " + kind);
    }
    events.push_back(e);
  }
  // Stable, so events with the same time keep their file order: "1 down" before "1 up" is
  // delivered in that order.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return events;
}

std::string screenName(const engine::Scene& scene) {
  // Exact type match: a Scene subclass is named by its own class even when it has children.
  if (typeid(scene) == typeid(engine::Scene) && !scene.children().empty()) {
    const engine::Node& first = *scene.children().front();
    return className(typeid(first));
  }
  return className(typeid(scene));
}

namespace {
// The most recently constructed router; a router clears it on destruction only if it is still the
// active one.
InputRouter* gActiveRouter = nullptr;
}  // namespace

InputRouter::InputRouter(AppDelegate& delegate) : delegate_(delegate) { gActiveRouter = this; }

InputRouter::~InputRouter() {
  if (gActiveRouter == this) gActiveRouter = nullptr;
}

void cancelGameTouches() {
  if (gActiveRouter) gActiveRouter->cancelEngineTouches();
}

// Overlay-owned touches (null touch) are left alone. The touch whose Began is being dispatched is
// marked but not sent here; touch() sends its Cancelled once that dispatch returns.
void InputRouter::cancelEngineTouches() {
  std::vector<std::shared_ptr<engine::Touch>> cancelled;
  for (auto& l : live_) {
    if (l.touch && !l.cancelled) {
      // Nothing has taken a beginning touch yet: it is cancelled when its Began has been handled.
      if (l.id != beginning_) cancelled.push_back(l.touch);
      l.cancelled = true;
    }
  }
  if (cancelled.empty()) return;
  engine::TouchEvent event;
  event.allTouches = cancelled;
  event.timestamp = foundation::Clocks::monotonic().now();
  // One Cancelled dispatch carries every cancelled touch together.
  engine::Director::shared().touchDispatcher().dispatch(engine::TouchPhase::Cancelled, event.allTouches, &event);
}

void InputRouter::touch(engine::TouchPhase phase, int id, engine::Point viewPoint) {
  auto it = std::find_if(live_.begin(), live_.end(), [id](const Live& l) { return l.id == id; });
  // A cancelled touch hears nothing more; its record goes at its Ended or Cancelled so the id can
  // begin again.
  if (it != live_.end() && it->cancelled) {
    if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled) live_.erase(it);
    return;
  }
  if (phase == engine::TouchPhase::Began) {
    // A second Began for a touch that is still down is ignored, so holding F and pressing it again
    // does nothing.
    if (it != live_.end()) return;  // already down
    Live l{id, nullptr};
    // The overlay sees the Began first; if it takes it, the record has no engine touch and every
    // later phase goes to the overlay.
    if (!(gOverlay && gOverlay->handleTouch(phase, id, viewPoint))) {
      l.touch = std::make_shared<engine::Touch>(id, viewPoint);
    }
    live_.push_back(l);
    it = live_.end() - 1;
  } else if (it == live_.end()) {
    return;  // a move or end of a touch we never saw begin
  }
  auto touch = it->touch;
  if (!touch) {
    // Began was already given to the overlay by the handleTouch call above.
    if (gOverlay && phase != engine::TouchPhase::Began) gOverlay->handleTouch(phase, id, viewPoint);
  } else {
    if (phase != engine::TouchPhase::Began) touch->moveTo(viewPoint);
    engine::TouchEvent event;
    event.allTouches = {touch};
    event.timestamp = foundation::Clocks::monotonic().now();
    // Lets cancelEngineTouches, called during this dispatch, tell the touch being begun apart and
    // hold back its Cancelled.
    if (phase == engine::TouchPhase::Began) beginning_ = id;
    engine::Director::shared().touchDispatcher().dispatch(phase, event.allTouches, &event);
    if (phase == engine::TouchPhase::Began) {
      beginning_ = -1;
      // The touch's own handler put a window over the game (the lobby's service icon opens the
      // tablet's popover as the finger goes down): the handler that took the touch hears it end
      // now, or it would wait for an end that never comes and miss the next touch.
      auto live = std::find_if(live_.begin(), live_.end(), [id](const Live& l) { return l.id == id; });
      if (live != live_.end() && live->cancelled) {
        event.timestamp = foundation::Clocks::monotonic().now();
        engine::Director::shared().touchDispatcher().dispatch(engine::TouchPhase::Cancelled, event.allTouches, &event);
      }
    }
  }
  // Ends and cancels remove the record after dispatch, so the same id can begin a new touch later.
  if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled) {
    live_.erase(std::find_if(live_.begin(), live_.end(), [id](const Live& l) { return l.id == id; }));
  }
}

void InputRouter::key(char key, bool down) {
  // The space bar shakes on press only; its release does nothing.
  if (key == ' ') {
    if (down) shake();
    return;
  }
  if (key != 'F' && key != 'J') return;
  // F and J use fixed touch ids 1001 and 1002, so both keys can be held at once as two fingers.
  engine::Point game = key == 'F' ? kLeftDrumPoint : kRightDrumPoint;
  engine::Point view = engine::Director::shared().convertToUI(game);
  touch(down ? engine::TouchPhase::Began : engine::TouchPhase::Ended, key == 'F' ? kLeftKeyTouchId : kRightKeyTouchId,
        view);
}

void InputRouter::memoryWarning() {
  delegate_.applicationDidReceiveMemoryWarning();
  // The delegate hears the warning before the notification goes out.
  foundation::NotificationCenter::defaultCenter().post(UIApplicationDidReceiveMemoryWarningNotification);
}

void InputRouter::shake() {
  // One jolt: a sample that passes 1 g along x, with gravity on z.
  engine::Acceleration jolt;
  // x alone is 1.6 g, past the 1 g the comment above names.
  jolt.x = 1.6;
  jolt.y = 0.2;
  jolt.z = -1.0;
  jolt.timestamp = foundation::Clocks::monotonic().now();
  engine::Director::shared().accelerometer().didAccelerate(jolt);
}

// Ignoring SIGXFSZ makes a write past the file-size limit return EFBIG instead of ending the
// process.
void prepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

int runMain(int argc, char** argv, std::shared_ptr<AppDelegate> delegate) {
  prepareProcess();
  std::vector<std::string> args(argv, argv + argc);
  std::string error;
  auto options = parseCommandLine(args, &error);
  if (!options) {
    std::cerr << "grulkband: " << error << "\n"
              << "usage: grulkband [--headless [--seconds S | --frames N] [--script FILE] [--screenshots DIR] [--frame-log FILE]]\n";
    return 2;
  }
  // Exit 1 for a missing delegate, apart from 2 for a wrong command line.
  if (!delegate) return 1;
  if (options->headless) return HeadlessHost(*options).run(*delegate);
  return DesktopHost().run(*delegate);
}

}  // namespace host
