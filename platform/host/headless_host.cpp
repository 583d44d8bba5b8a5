#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene.h"
#include "platform/engine/transition.h"
#include "platform/foundation/background_work.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/held_changes.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/url_connection.h"
#include "platform/host/host.h"

namespace host {
namespace {

constexpr double kFrame = 1.0 / 60;
// Real time a frame gives the network transfers in flight before virtual time moves on.
constexpr double kNetworkSettleSeconds = 0.005;
// A front window that keeps moving is shot anyway after this many frames.
constexpr long kMaxSettleFrames = 120;
constexpr int kScriptTouchId = 1000;
constexpr int kFirstDragTouchId = 2000;  // each drag has a finger of its own

// Ctrl+C (or a stop asked of the process) during a run: the run ends after the frame under way, as
// at its last frame, so that what the game holds reaches the disk.
volatile std::sig_atomic_t gStopAsked = 0;
void askStop(int signal) { gStopAsked = signal; }

// A drag under way: its finger moves one step each frame until it reaches the end and lifts.
struct Drag {
  int touchId;
  engine::Point from, to;  // game points
  long steps, taken = 0;
};

// Moves each drag one step; a drag that reaches its end lifts its finger there.
void stepDrags(std::vector<Drag>& drags, InputRouter& input) {
  auto& director = engine::Director::shared();
  for (auto it = drags.begin(); it != drags.end();) {
    ++it->taken;
    const float f = float(it->taken) / float(it->steps);
    const engine::Point at(it->from.x + (it->to.x - it->from.x) * f, it->from.y + (it->to.y - it->from.y) * f);
    const engine::Point view = director.convertToUI(it->taken == it->steps ? it->to : at);
    input.touch(engine::TouchPhase::Moved, it->touchId, view);
    if (it->taken < it->steps) {
      ++it;
      continue;
    }
    input.touch(engine::TouchPhase::Ended, it->touchId, view);
    it = drags.erase(it);
  }
}

// Delivers an event; a drag puts its finger down and joins `drags`, a shot names a picture of
// this frame in `shots`.
void deliver(const ScriptEvent& e, InputRouter& input, std::vector<Drag>& drags, int& dragCount,
             std::vector<std::string>& shots) {
  engine::Point view = engine::Director::shared().convertToUI(e.point);
  switch (e.kind) {
    case ScriptEvent::Kind::Tap:
      input.touch(engine::TouchPhase::Began, kScriptTouchId, view);
      input.touch(engine::TouchPhase::Ended, kScriptTouchId, view);
      break;
    case ScriptEvent::Kind::Down: input.touch(engine::TouchPhase::Began, kScriptTouchId, view); break;
    case ScriptEvent::Kind::Up: input.touch(engine::TouchPhase::Ended, kScriptTouchId, view); break;
    case ScriptEvent::Kind::Wheel:
      if (overlay()) overlay()->handleWheel(view, engine::Point(0, float(e.notches)));
      break;
    case ScriptEvent::Kind::Key:
      if (e.keyCode) {  // a key for the view with the keyboard focus
        if (overlay() && overlay()->handleKey(e.keyCode, true)) overlay()->handleKey(e.keyCode, false);
        break;
      }
      input.key(e.key, true);
      input.key(e.key, false);
      break;
    case ScriptEvent::Kind::Text:
      if (overlay()) overlay()->handleText(e.name);
      break;
    case ScriptEvent::Kind::Shake: input.shake(); break;
    case ScriptEvent::Kind::Resign: input.resignActive(); break;
    case ScriptEvent::Kind::Active: input.becomeActive(); break;
    case ScriptEvent::Kind::Memory: input.memoryWarning(); break;
    case ScriptEvent::Kind::Drag: {
      Drag drag{kFirstDragTouchId + dragCount++, e.point, e.to, std::max(1L, std::lround(e.duration / kFrame))};
      input.touch(engine::TouchPhase::Began, drag.touchId, view);
      drags.push_back(drag);
      break;
    }
    case ScriptEvent::Kind::Shot: shots.push_back(e.name); break;
  }
}

// A digest of the finished frame's pixels, so that two runs can show they drew the same pictures.
uint64_t frameDigest(const engine::Renderer& renderer) {
  SDL_Surface* frame = renderer.copyFrame();
  if (!frame) return 0;
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < frame->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch);
    for (int x = 0; x < frame->w; ++x) h = (h ^ row[x]) * 1099511628211ull;
  }
  SDL_FreeSurface(frame);
  return h;
}

}  // namespace

int HeadlessHost::run(AppDelegate& delegate) {
  std::ostream& out = out_ ? *out_ : std::cout;
  shots_.clear();
  std::vector<ScriptEvent> script;
  if (!options_.scriptFile.empty()) {
    auto text = foundation::files::read(options_.scriptFile);
    if (!text) {
      FLOG("cannot read the script %s", options_.scriptFile.c_str());
      return 2;
    }
    std::string error;
    auto events = parseScript(*text, &error);
    if (!events) {
      FLOG("%s", error.c_str());
      return 2;
    }
    script = std::move(*events);
  }
  const bool scriptTakesShots = std::any_of(script.begin(), script.end(),
                                           [](const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::Shot; });
  if (scriptTakesShots && options_.screenshotDir.empty()) {
    FLOG("the script takes shots: give a folder for them with --screenshots");
    return 2;
  }
  std::filesystem::path shotDir;
  if (!options_.screenshotDir.empty()) {
    shotDir = options_.screenshotDir;
    std::error_code ec;
    std::filesystem::create_directories(shotDir, ec);
    if (ec) {
      FLOG("cannot make the screenshot folder %s: %s", shotDir.c_str(), ec.message().c_str());
      return 2;
    }
  }

  // The frame log: "<frame> <work ms> <digest>" a frame, with "screen <ClassName>" before the
  // first frame of a screen, "overlay <name>" (or "overlay none") before the frame that changed
  // the view toolkit's front window, "fade" after the frames drawn during a transition and
  // "wait <ms>" after those that waited for network replies or background work (real time not
  // counted as work).
  std::ofstream frameLog;
  if (!options_.frameLog.empty()) {
    frameLog.open(options_.frameLog);
    if (!frameLog) {
      FLOG("cannot write the frame log %s", options_.frameLog.c_str());
      return 2;
    }
  }

  // Virtual time: both clocks move exactly one frame per frame, from the wall time at the start.
  auto clocks = foundation::Clocks::useManual(std::floor(foundation::SystemWallClock().now()));
  audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
  auto renderer = engine::Renderer::createSoftware(engine::Director::shared().winSize(), 1.0f);
  if (!renderer) {
    foundation::Clocks::reset();
    return 1;
  }
  auto& director = engine::Director::shared();
  InputRouter input(delegate);
  gStopAsked = 0;
  struct sigaction stop {}, previousInterrupt {}, previousTerminate {};
  stop.sa_handler = askStop;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGINT, &stop, &previousInterrupt);
  ::sigaction(SIGTERM, &stop, &previousTerminate);
  // An overlay kept from an earlier run in this process has counted its windows since: only what
  // changes from here on is this run's to report.
  uint64_t overlaySerial = overlay() ? overlay()->frontWindow().serial : 0;
  delegate.applicationDidFinishLaunching(foundation::Dictionary{});

  std::string shownScreen;
  int shotNumber = 0;
  int overlayNumber = 0;
  std::optional<std::string> pendingOverlayShot;
  long overlayWaited = 0;
  auto screenshot = [&](const std::string& label) {
    if (shotDir.empty()) return;
    auto file = shotDir / (label + ".png");
    if (renderer->saveScreenshot(file)) shots_.push_back(file.string());
  };

  const long frames = options_.totalFrames();
  size_t nextEvent = 0;
  std::vector<Drag> drags;
  int dragCount = 0;
  std::vector<std::string> shotsOfThisFrame;
  long k = 1;
  for (; k <= frames && !gStopAsked; ++k) {
    clocks.advance(kFrame);
    const auto workStart = std::chrono::steady_clock::now();
    const double now = double(k) * kFrame;
    stepDrags(drags, input);
    while (nextEvent < script.size() && script[nextEvent].time <= now + 1e-9)
      deliver(script[nextEvent++], input, drags, dragCount, shotsOfThisFrame);
    // Virtual time runs far ahead of the real time a reply needs, even from 127.0.0.1: give the
    // transfers in flight a moment, so that a reply on its way lands before a time-out fires. That
    // wait is this host's own (a window's frames never wait for replies): the log keeps it apart
    // from the frame's work.
    std::chrono::duration<double, std::milli> waited{0};
    if (foundation::URLConnection::activeCount() > 0) {
      const auto waitStart = std::chrono::steady_clock::now();
      foundation::URLConnection::settle(kNetworkSettleSeconds);
      waited = std::chrono::steady_clock::now() - waitStart;
    }
    foundation::RunLoop::main().runOnce();
    // Work handed to the background threads (pictures being decoded) is done on other cores: the
    // frame waits for it, so that each run draws the same frames, but that wait is no work of the
    // main thread's.
    if (foundation::background::pending() > 0) {
      const auto waitStart = std::chrono::steady_clock::now();
      foundation::background::waitFinished();
      waited += std::chrono::steady_clock::now() - waitStart;
      foundation::background::deliverFinished();
    }
    director.mainLoop(float(kFrame));

    renderer->clear();
    if (director.runningScene()) renderer->visit(*director.runningScene());
    if (overlay()) overlay()->draw(*renderer);
    const std::chrono::duration<double, std::milli> work = std::chrono::steady_clock::now() - workStart - waited;
    for (const std::string& name : shotsOfThisFrame) screenshot(name);
    shotsOfThisFrame.clear();

    const auto& scene = director.runningScene();
    const bool fading = dynamic_cast<const engine::TransitionScene*>(scene.get()) != nullptr;
    if (scene && !fading) {
      std::string name = screenName(*scene);
      if (name != shownScreen) {
        shownScreen = name;
        out << "screen " << name << std::endl;
        if (frameLog) frameLog << "screen " << name << "\n";
        char label[128];
        std::snprintf(label, sizeof label, "screen-%02d-%s", ++shotNumber, name.c_str());
        screenshot(label);
      }
    }
    // The view toolkit's front window: a line when it changes, and its picture once it stands
    // still (after its slide).
    if (overlay()) {
      const Overlay::FrontWindow front = overlay()->frontWindow();
      if (front.serial != overlaySerial) {
        if (pendingOverlayShot) screenshot(*pendingOverlayShot);
        overlaySerial = front.serial;
        const std::string name = front.name.empty() ? "none" : front.name;
        out << "overlay " << name << std::endl;
        if (frameLog) frameLog << "overlay " << name << "\n";
        char label[128];
        std::snprintf(label, sizeof label, "overlay-%02d-%s", ++overlayNumber, name.c_str());
        pendingOverlayShot = label;
        overlayWaited = 0;
      }
      if (pendingOverlayShot && (front.settled || ++overlayWaited >= kMaxSettleFrames)) {
        screenshot(*pendingOverlayShot);
        pendingOverlayShot.reset();
      }
    }
    if (frameLog) {
      char line[128];
      int n = std::snprintf(line, sizeof line, "%ld %.3f %016llx%s", k, work.count(),
                            static_cast<unsigned long long>(frameDigest(*renderer)), fading ? " fade" : "");
      if (waited.count() > 0) std::snprintf(line + n, sizeof line - size_t(n), " wait %.3f", waited.count());
      frameLog << line << "\n";
    }
  }
  if (pendingOverlayShot) screenshot(*pendingOverlayShot);
  screenshot("end" + (shownScreen.empty() ? std::string() : "-" + shownScreen));

  if (gStopAsked) FLOG("stopped at frame %ld of %ld: the game ends here", k - 1, frames);
  delegate.applicationWillTerminate();
  foundation::held::finishRun();
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  ::sigaction(SIGTERM, &previousTerminate, nullptr);
  const int stoppedBy = gStopAsked;
  director.end();
  audio::AudioEngine::end();
  audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Automatic);
  renderer.reset();
  foundation::Clocks::reset();
  // As a program ended by the signal answers.
  return stoppedBy ? 128 + stoppedBy : 0;
}

}  // namespace host
