/*
 * Drives the shared director without a window for tests: construction and destruction reset it,
 * and each stepped frame advances the manual clocks (when chosen) and host time, runs the main run
 * loop once, then runs the director's frame. Touches are kept in active_ by id, so the same Touch
 * object is dispatched from Began until Ended or Cancelled; game points are converted to UI
 * coordinates first. Tree queries walk the running scene depth first, and dumpTree writes one
 * indented line per node.
 */
#include "platform/engine/testing.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/engine/accelerometer.h"
#include "platform/foundation/runloop.h"

namespace engine {

TestHost::TestHost(bool manualClocks) : manual_(manualClocks) {
  Director::shared().reset();
  if (manual_) clocks_ = foundation::Clocks::useManual();
}

TestHost::~TestHost() {
  active_.clear();
  Director::shared().reset();
  if (manual_) foundation::Clocks::reset();
}

void TestHost::runScene(std::shared_ptr<Scene> scene) {
  Director::shared().runWithScene(std::move(scene));
}

void TestHost::step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) {
    // The clocks and host time advance before the run loop and the director's frame, so both see
    // the new time within this frame.
    if (manual_) clocks_.advance(dt);
    hostTime_ += dt;
    foundation::RunLoop::main().runOnce();
    Director::shared().mainLoop(dt);
  }
}

void TestHost::stepSeconds(double seconds, float dt) {
  if (dt <= 0) return;
  // A nonpositive dt returns early, avoiding a zero or negative divisor; e.g. 0.51 s at 1/60 gives
  // 30.6, rounded to 31 frames.
  step(static_cast<int>(std::lround(seconds / dt)), dt);
}

std::shared_ptr<Touch> TestHost::touchFor(int id, Point game, bool create) {
  Point view = Director::shared().convertToUI(game);
  for (auto& t : active_) {
    if (t->id() == id) {
      t->moveTo(view);
      return t;
    }
  }
  // Only Began creates a touch; moving or ending an unknown id yields null and leaves it out of
  // the dispatched set.
  if (!create) return nullptr;
  auto t = std::make_shared<Touch>(id, view);
  active_.push_back(t);
  return t;
}

void TestHost::touchDown(int id, Point p) { touches(TouchPhase::Began, {{id, p}}); }
void TestHost::touchMove(int id, Point p) { touches(TouchPhase::Moved, {{id, p}}); }
void TestHost::touchUp(int id, Point p) { touches(TouchPhase::Ended, {{id, p}}); }

void TestHost::touchCancel(int id) {
  for (auto& t : active_) {
    // An id that is not active dispatches nothing.
    if (t->id() == id) {
      touches(TouchPhase::Cancelled, {{id, t->location()}});
      return;
    }
  }
}

void TestHost::touches(TouchPhase phase, const std::vector<std::pair<int, Point>>& points) {
  TouchSet set;
  for (const auto& [id, p] : points) {
    if (auto t = touchFor(id, p, phase == TouchPhase::Began)) set.push_back(t);
  }
  TouchEvent event{set, hostTime_};
  TouchDispatcher::shared().dispatch(phase, set, &event);
  // Touches are dropped only after dispatch so handlers still see them; a later Began with the
  // same id makes a new Touch.
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    for (const auto& t : set) std::erase(active_, t);
  }
}

void TestHost::accelerate(double x, double y, double z) {
  Accelerometer::shared().didAccelerate(Acceleration{x, y, z, hostTime_});
}

std::vector<Node*> TestHost::findAll(Node* root, const std::function<bool(const Node&)>& match) {
  std::vector<Node*> found;
  if (!root) return found;
  std::vector<Node*> stack{root};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (match(*n)) found.push_back(n);
    const auto& kids = n->children();
    // Children are pushed in reverse so the first child is popped first: root, A, A's subtree,
    // then B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
  return found;
}

std::vector<Node*> TestHost::findByTag(int tag) const {
  return findAll(runningScene().get(), [tag](const Node& n) { return n.tag() == tag; });
}

Node* TestHost::findFirstByTag(int tag) const {
  auto all = findByTag(tag);
  return all.empty() ? nullptr : all.front();
}

namespace {
std::string className(const Node& node) {
  const char* mangled = typeid(node).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // Falls back to the mangled name when demangling fails; std::free ignores null.
  std::string name = (status == 0 && plain) ? plain : mangled;
  std::free(plain);
  return name;
}

void dump(const Node& node, int depth, std::string& out) {
  char line[256];
  Point p = node.position();
  // "%*s" with an empty string indents two spaces per depth; snprintf truncates a line beyond 255
  // characters.
  std::snprintf(line, sizeof line, "%*s%s tag=%d z=%d pos=(%g,%g) scale=(%g,%g) rot=%g opacity=%d%s\n",
                depth * 2, "", className(node).c_str(), node.tag(), node.zOrder(), p.x, p.y,
                node.scaleX(), node.scaleY(), node.rotation(), node.opacity(),
                node.visible() ? "" : " hidden");
  out += line;
  for (const auto& child : node.children()) dump(*child, depth + 1, out);
}
}  // namespace

std::string TestHost::dumpTree(const Node& root) {
  std::string out;
  dump(root, 0, out);
  return out;
}

std::string TestHost::dumpTree() const {
  // Gives an empty string when no scene runs.
  return runningScene() ? dumpTree(*runningScene()) : std::string();
}

}  // namespace engine
