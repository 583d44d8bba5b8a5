#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene.h"
#include "platform/engine/transition.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/host/host.h"

namespace host {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kScriptTouchId = 1000;

void deliver(const ScriptEvent& e, InputRouter& input) {
  engine::Point view = engine::Director::shared().convertToUI(e.point);
  switch (e.kind) {
    case ScriptEvent::Kind::Tap:
      input.touch(engine::TouchPhase::Began, kScriptTouchId, view);
      input.touch(engine::TouchPhase::Ended, kScriptTouchId, view);
      break;
    case ScriptEvent::Kind::Down: input.touch(engine::TouchPhase::Began, kScriptTouchId, view); break;
    case ScriptEvent::Kind::Up: input.touch(engine::TouchPhase::Ended, kScriptTouchId, view); break;
    case ScriptEvent::Kind::Key:
      input.key(e.key, true);
      input.key(e.key, false);
      break;
    case ScriptEvent::Kind::Shake: input.shake(); break;
    case ScriptEvent::Kind::Resign: input.resignActive(); break;
    case ScriptEvent::Kind::Active: input.becomeActive(); break;
  }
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
  delegate.applicationDidFinishLaunching(foundation::Dictionary{});

  std::string shownScreen;
  int shotNumber = 0;
  auto screenshot = [&](const std::string& label) {
    if (shotDir.empty()) return;
    char name[160];
    std::snprintf(name, sizeof name, "%s.png", label.c_str());
    auto file = shotDir / name;
    if (renderer->saveScreenshot(file)) shots_.push_back(file.string());
  };

  const long frames = options_.totalFrames();
  size_t nextEvent = 0;
  for (long k = 1; k <= frames; ++k) {
    clocks.advance(kFrame);
    const double now = double(k) * kFrame;
    while (nextEvent < script.size() && script[nextEvent].time <= now + 1e-9) deliver(script[nextEvent++], input);
    foundation::RunLoop::main().runOnce();
    director.mainLoop(float(kFrame));

    renderer->clear();
    if (director.runningScene()) renderer->visit(*director.runningScene());
    if (overlay()) overlay()->draw(*renderer);

    const auto& scene = director.runningScene();
    if (scene && !dynamic_cast<const engine::TransitionScene*>(scene.get())) {
      std::string name = screenName(*scene);
      if (name != shownScreen) {
        shownScreen = name;
        out << "screen " << name << std::endl;
        char label[128];
        std::snprintf(label, sizeof label, "screen-%02d-%s", ++shotNumber, name.c_str());
        screenshot(label);
      }
    }
  }
  screenshot("end" + (shownScreen.empty() ? std::string() : "-" + shownScreen));

  delegate.applicationWillTerminate();
  director.end();
  audio::AudioEngine::end();
  audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Automatic);
  renderer.reset();
  foundation::Clocks::reset();
  return 0;
}

}  // namespace host
