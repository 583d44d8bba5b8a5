/*
 * Runs the desktop host: opens a window at two pixels per point of the director's size, launches
 * the delegate, then loops until the window is closed. Each frame drains the window's events into
 * touches, keys, wheel and text, runs one turn of the main run loop, advances the director by the
 * clamped frame time, draws the scene and overlay, and sleeps out the rest of the animation
 * interval. The left mouse button is touch 0 and fingers take ids from 1. Teardown after the loop
 * releases what setup made, the renderer before its window.
 */
#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/audio/audio_engine.h"
#include "platform/device/url_opener.h"
#include "platform/engine/director.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/held_changes.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/host/host.h"

namespace host {
namespace {

// Fingers map to ids 1 to 1024, so the mouse's 0 never collides with them.
constexpr int kMouseTouchId = 0;

// Only these keys reach the game; 0 means the key is not passed on.
char gameKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_f: return 'F';
    case SDLK_j: return 'J';
    case SDLK_SPACE: return ' ';
    default: return 0;
  }
}

}  // namespace

int DesktopHost::run(AppDelegate& delegate) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    FLOG("cannot start the video system: %s", SDL_GetError());
    return 1;
  }
  auto& director = engine::Director::shared();
  const engine::Size points = director.winSize();
  SDL_Window* window = SDL_CreateWindow("grulkband", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        int(points.width * 2), int(points.height * 2), SDL_WINDOW_SHOWN);
  if (!window) {
    FLOG("cannot open the window: %s", SDL_GetError());
    // Each failure path undoes only what was set up before it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  auto renderer = engine::Renderer::createForWindow(window, points);
  if (!renderer) {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches, not also as a mouse
  audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Automatic);
  // A person sits at the window: the addresses the game opens (the review page, a banner's link)
  // go to the browser. The headless host and the tests only record them.
  device::setOpensBrowser(true);
  InputRouter input(delegate);
  delegate.applicationDidFinishLaunching(foundation::Dictionary{});

  const float scale = renderer->scale();
  // Window pixels to points: at a scale of 2, a click at (200, 100) becomes (100, 50).
  auto view = [&](float px, float py) { return engine::Point(px / scale, py / scale); };
  auto& clock = foundation::Clocks::monotonic();
  double last = clock.now();
  bool running = true;
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Events the video system makes up from touches are skipped here; the finger cases below
          // report those touches.
          if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            input.touch(e.type == SDL_MOUSEBUTTONDOWN ? engine::TouchPhase::Began : engine::TouchPhase::Ended,
                        kMouseTouchId, view(float(e.button.x), float(e.button.y)));
          }
          break;
        case SDL_MOUSEMOTION:
          // Motion counts as a drag only while the left button is held; hovering sends nothing.
          if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID) {
            input.touch(engine::TouchPhase::Moved, kMouseTouchId, view(float(e.motion.x), float(e.motion.y)));
          }
          break;
        case SDL_MOUSEWHEEL:
          if (overlay() && e.wheel.which != SDL_TOUCH_MOUSEID) {
            // A flipped wheel is negated so the overlay sees one direction whatever the system
            // setting.
            const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            overlay()->handleWheel(view(float(e.wheel.mouseX), float(e.wheel.mouseY)),
                                   engine::Point(float(e.wheel.x * flip), float(e.wheel.y * flip)));
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
          engine::TouchPhase phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                              : engine::TouchPhase::Moved;
          int id = 1 + int(e.tfinger.fingerId & 0x3FF);
          // Finger positions come as fractions of the window, so 0.5 of a 480-point width gives
          // 240.
          input.touch(phase, id, engine::Point(e.tfinger.x * points.width, e.tfinger.y * points.height));
          break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          bool down = e.type == SDL_KEYDOWN;
          // Held-key repeats are dropped so a press gives one down; releases always pass.
          if (down && e.key.repeat) break;
          // The overlay sees keys first; one it takes never reaches the game.
          if (overlay() && overlay()->handleKey(int(e.key.keysym.sym), down)) break;
          if (char k = gameKey(e.key.keysym.sym)) input.key(k, down);
          break;
        }
        case SDL_TEXTINPUT:
          if (overlay()) overlay()->handleText(e.text.text);
          break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST: input.resignActive(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: input.becomeActive(); break;
            case SDL_WINDOWEVENT_MINIMIZED: delegate.applicationDidEnterBackground(); break;
            case SDL_WINDOWEVENT_RESTORED: delegate.applicationWillEnterForeground(); break;
            default: break;
          }
          break;
        default: break;
      }
    }
    foundation::RunLoop::main().runOnce();
    double now = clock.now();
    // A stall of a second advances the game by only 0.25 s, and a clock that steps back gives 0.
    float dt = float(std::clamp(now - last, 0.0, 0.25));
    last = now;
    director.mainLoop(dt);

    renderer->clear();
    // No scene may be running yet; then only the overlay is drawn.
    if (director.runningScene()) renderer->visit(*director.runningScene());
    if (overlay()) overlay()->draw(*renderer);
    renderer->present();

    // With a 1/60 s interval and 5 ms spent since `now`, about 11 ms are slept; under 1 ms nothing
    // is.
    double spare = director.animationInterval() - (clock.now() - now);
    if (spare > 0.001) SDL_Delay(Uint32(spare * 1000));
  }

  // Ctrl+C comes here too: the video system turns it into a quit, as it does the window's close.
  delegate.applicationWillTerminate();
  // After the delegate's last call, held changes are finished and browser opening is switched off
  // before the engine, audio and window go.
  foundation::held::finishRun();
  device::setOpensBrowser(false);
  director.end();
  audio::AudioEngine::end();
  renderer.reset();
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return 0;
}

}  // namespace host
