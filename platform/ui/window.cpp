#include "platform/ui/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "platform/device/profile.h"
#include "platform/engine/renderer.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation_internal.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"

namespace ui {

namespace {
constexpr Color kDimColor{0, 0, 0, 110};
constexpr Color kStatusBarColor{0, 0, 0, 255};

// A layer's top view: fills the screen, draws nothing, passes touches through its bare parts.
std::shared_ptr<View> makeLayer(Size size) { return View::create(Rect(Point(), size)); }
}  // namespace

Window& Window::shared() {
  static Window window;
  return window;
}

Window::Window() : keyboard_(new Keyboard(*this)) { reset(); }

Window::~Window() = default;

void Window::applyScreen() {
  root_->setFrame(Rect(Point(), screen_));
  front_->setFrame(Rect(Point(), screen_));
  // Upright portrait shows on part of the frame only: nothing of the layers may spill over it.
  const bool upright = showsPortraitUpright();
  for (auto* layer : {root_.get(), presentation_.get(), front_.get(), modalLayer_.get()})
    layer->setClipsToBounds(upright);
  Size s = size();
  presentation_->setFrame(Rect(Point(), s));
  modalLayer_->setFrame(Rect(Point(), s));
  keyboard_->layout();
}

void Window::setScreenSize(Size portrait) {
  screen_ = portrait;
  applyScreen();
}

void Window::setDeviceOrientation(InterfaceOrientation o) {
  device_ = o;
  applyScreen();
}

void Window::setStatusBarOrientation(InterfaceOrientation o, bool animated) {
  statusBar_ = o;
  applyScreen();
}

Size Window::size() const {
  return isLandscape(statusBar_) ? Size(screen_.height, screen_.width) : screen_;
}

void Window::setSize(Size oriented) {
  setScreenSize(isLandscape(statusBar_) ? Size(oriented.height, oriented.width) : oriented);
}

Rect Window::applicationFrame() const {
  Rect r(Point(), screen_);
  if (statusBarHidden_) return r;
  const float h = kStatusBarHeight;
  switch (statusBar_) {
    case InterfaceOrientation::Portrait: return Rect(0, h, r.size.width, r.size.height - h);
    case InterfaceOrientation::PortraitUpsideDown: return Rect(0, 0, r.size.width, r.size.height - h);
    case InterfaceOrientation::LandscapeRight: return Rect(0, 0, r.size.width - h, r.size.height);
    case InterfaceOrientation::LandscapeLeft: return Rect(h, 0, r.size.width - h, r.size.height);
  }
  return r;
}

AffineTransform Window::orientationTransform(InterfaceOrientation o, Size p) {
  switch (o) {
    case InterfaceOrientation::Portrait: return AffineTransform();
    case InterfaceOrientation::PortraitUpsideDown: return AffineTransform{-1, 0, 0, -1, p.width, p.height};
    // Home button on the right: the picture turns a quarter turn counter-clockwise on the glass.
    case InterfaceOrientation::LandscapeRight: return AffineTransform{0, -1, 1, 0, 0, p.width};
    case InterfaceOrientation::LandscapeLeft: return AffineTransform{0, 1, -1, 0, p.height, 0};
  }
  return AffineTransform();
}

bool Window::showsPortraitUpright() const { return isLandscape(device_) && !isLandscape(statusBar_); }

Rect Window::screenRectInFrame() const {
  AffineTransform t = windowToFrame();
  Point a = t.apply(Point()), b = t.apply(Point(screen_.width, screen_.height));
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

AffineTransform Window::windowToFrame() const {
  // The screen as the person sees it: turned as the device is held, or, for upright portrait, as
  // the status bar stands.
  const InterfaceOrientation seenAs = showsPortraitUpright() ? statusBar_ : device_;
  AffineTransform t = orientationTransform(seenAs, screen_);
  Size seen = isLandscape(seenAs) ? Size(screen_.height, screen_.width) : screen_;
  float k = std::min(frame_.width / seen.width, frame_.height / seen.height);
  float ox = (frame_.width - seen.width * k) / 2, oy = (frame_.height - seen.height * k) / 2;
  return t.then(AffineTransform{k, 0, 0, k, ox, oy});
}

AffineTransform Window::orientedToWindow() const { return orientationTransform(statusBar_, screen_).inverted(); }

// ---------------------------------------------------------------- modal views

bool Window::isShowing(const View* view) const {
  return std::any_of(modal_.begin(), modal_.end(), [view](const auto& v) { return v.get() == view; });
}

void Window::presentModal(const std::shared_ptr<View>& view) {
  if (!view || isShowing(view.get())) return;
  cancelAllTouches();
  modal_.push_back(view);
  modalLayer_->addSubview(view);
}

void Window::dismissModal(const View* view) {
  auto it = std::find_if(modal_.begin(), modal_.end(), [view](const auto& v) { return v.get() == view; });
  if (it == modal_.end()) return;
  auto keep = *it;  // alive until the call that dismissed it returns
  modal_.erase(it);
  keep->removeFromSuperview();
}

// ---------------------------------------------------------------- the front window

namespace {
bool shows(const View& v) { return !v.isHidden() && v.alpha() >= 0.01f; }

// The window a shown view stands for: itself, or for a bare holder (a host controller's plain
// view) the front-most window it holds; a holder with nothing shown in it is no window.
View* windowIn(View& v) {
  if (typeid(v) != typeid(View)) return &v;
  const auto& subviews = v.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (shows(**it))
      if (View* w = windowIn(**it)) return w;
  return nullptr;
}

// Escape for the front-most shown panel with a Cancel or Done button of its own (a Cancellable view,
// as the leaderboards and the picker sheets are) among the presented screens, else among the
// window's own views; answers whether one took it.
bool cancelFrontPanel(View& presentation, View& root) {
  // Front-most first: a view's subviews (front to back) before the view itself.
  std::function<bool(View&)> answer = [&answer](View& v) {
    if (v.isHidden() || v.alpha() < 0.01f) return false;
    auto keep = v.shared_from_this();
    const auto subviews = v.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
      if (answer(**it)) return true;
    auto* cancellable = dynamic_cast<Cancellable*>(&v);
    return cancellable && cancellable->cancelFromKeyboard();
  };
  // A presented screen covers the window's own views: they are not looked at while one shows.
  const auto& presented = presentation.subviews();
  if (std::any_of(presented.begin(), presented.end(), [](const auto& v) { return shows(*v); }))
    return answer(presentation);
  return answer(root);
}

// The view under an oriented point among what stands over the window's own views: the front alert
// or sheet (which takes every point, hit or not), the keyboard, the front layer, then the presented
// screens;
// `decided` says whether one of them answered.
View* frontHit(const Window& window, Point o, bool& decided) {
  decided = true;
  if (View* front = window.frontModalView()) return front->hitTest(front->transformToSuperview().inverted().apply(o));
  if (window.keyboard().isVisible()) {
    const auto& k = window.keyboard().view();
    if (View* hit = k->hitTest(k->transformToSuperview().inverted().apply(o))) return hit;
  }
  const auto& front = window.frontLayer();
  if (View* hit = front->hitTest(window.orientedToWindow().apply(o)); hit && hit != front.get()) return hit;
  const auto& presentation = window.presentationLayer();
  if (View* hit = presentation->hitTest(o); hit && hit != presentation.get()) return hit;
  decided = false;
  return nullptr;
}

}  // namespace

View* Window::frontWindow() const {
  for (const View* layer : {front_.get(), presentation_.get(), root_.get()}) {
    const auto& subviews = layer->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
      if (shows(**it))
        if (View* w = windowIn(**it)) return w;
  }
  return nullptr;
}

// ---------------------------------------------------------------- drawing

void Window::draw(engine::Renderer& renderer) const {
  const float h = renderer.pointSize().height;
  // Frame view points (y down) -> renderer points (y up).
  const AffineTransform toRenderer{1, 0, 0, -1, 0, h};
  const AffineTransform windowT = windowToFrame().then(toRenderer);
  const AffineTransform orientedT = orientedToWindow().then(windowT);
  if (showsPortraitUpright()) {
    // The game waits behind the upright screen, dimmed.
    DrawContext frame{renderer, toRenderer, 1};
    frame.fillRect(Rect(Point(), frame_), kDimColor);
  }
  root_->drawTree(DrawContext{renderer, windowT, 1});
  if (!statusBarHidden_) {
    DrawContext bar{renderer, orientedT, 1};
    bar.fillRect(Rect(0, 0, size().width, kStatusBarHeight), kStatusBarColor);
  }
  if (!showsPortraitUpright()) coverBesideScreen(renderer, toRenderer);
  presentation_->drawTree(DrawContext{renderer, orientedT, 1});
  front_->drawTree(DrawContext{renderer, windowT, 1});
  keyboard_->view()->drawTree(DrawContext{renderer, orientedT, 1});  // below the screen while down
  if (modal_.empty()) return;
  if (showsPortraitUpright()) {
    // The game beside the upright screen is dimmed already.
    DrawContext dim{renderer, orientedT, 1};
    dim.fillRect(Rect(Point(), size()), kDimColor);
  } else {
    // The whole frame, the game beside a screen narrower than the frame (the tablet's) too.
    DrawContext dim{renderer, toRenderer, 1};
    dim.fillRect(Rect(Point(), frame_), kDimColor);
  }
  // Only the front modal view shows; those behind it wait their turn.
  modal_.back()->drawTree(DrawContext{renderer, orientedT, 1});
}

// A screen narrower than the frame (the tablet's 4:3 inside the 3:2 frame) leaves the game showing
// beside it: a presented view as wide as the screen reaches on to the frame's sides in its
// background colour, level with where it stands (also while it slides in), and so do the bands
// across its whole width that it holds (a title bar), each in its own colour.
void Window::coverBesideScreen(engine::Renderer& renderer, const AffineTransform& toRenderer) const {
  const Rect screen = screenRectInFrame();
  if (screen.minX() <= 0 && screen.maxX() >= frame_.width) return;
  const AffineTransform toFrame = orientedToWindow().then(windowToFrame());
  const float width = size().width;
  DrawContext frame{renderer, toRenderer, 1};
  // The rows y0..y1 (oriented points) beside the screen in a colour.
  auto cover = [&](float y0, float y1, Color color) {
    const Point a = toFrame.apply(Point(0, y0)), b = toFrame.apply(Point(width, y1));
    const float top = std::min(a.y, b.y), height = std::abs(b.y - a.y);
    // A point under the view's edges, so that no pixel between them stays uncovered.
    frame.fillRect(Rect(0, top, screen.minX() + 1, height), color);
    frame.fillRect(Rect(screen.maxX() - 1, top, frame_.width - screen.maxX() + 1, height), color);
  };
  for (const auto& v : presentation_->subviews()) {
    if (v->isHidden() || v->alpha() < 0.01f) continue;
    const Point c = v->presentationCenter();
    const Rect bounds = v->presentationBounds();
    const Size s = bounds.size;
    if (c.x - s.width / 2 > 0 || c.x + s.width / 2 < width) continue;
    const float top = c.y - s.height / 2;
    if (v->backgroundColor().a != 0) cover(top, top + s.height, v->backgroundColor());
    for (const auto& band : v->subviews()) {
      const Rect f = band->frame();
      if (band->isHidden() || band->alpha() < 0.01f || band->backgroundColor().a == 0) continue;
      if (f.minX() > bounds.minX() || f.maxX() < bounds.maxX()) continue;
      const float y0 = std::max(top, top + f.minY() - bounds.minY());
      const float y1 = std::min(top + s.height, top + f.maxY() - bounds.minY());
      if (y1 > y0) cover(y0, y1, band->backgroundColor());
    }
  }
}

// ---------------------------------------------------------------- touches

void Window::cancelTrackedTouches() {
  auto tracked = std::move(tracked_);
  tracked_.clear();
  touchStarts_.clear();
  for (auto& [id, weak] : tracked)
    if (auto view = weak.lock()) view->touchCancelled();
}

void Window::cancelAllTouches() {
  cancelTrackedTouches();
  if (cancelGameTouches_) cancelGameTouches_();
}

void Window::setOutsideTouchHandler(const View* owner, std::function<bool()> handler) {
  outside_.erase(std::remove_if(outside_.begin(), outside_.end(),
                                [owner](const auto& e) {
                                  auto v = e.first.lock();
                                  return !v || v.get() == owner;
                                }),
                 outside_.end());
  if (owner && handler) outside_.emplace_back(const_cast<View*>(owner)->weak_from_this(), std::move(handler));
}

View* Window::hitAt(Point p, bool& taken) {
  taken = true;
  AffineTransform frameToWindow = windowToFrame().inverted();
  Point w = frameToWindow.apply(p);
  Point o = orientedToWindow().inverted().apply(w);
  bool decided = false;
  if (View* hit = frontHit(*this, o, decided); decided) return hit;
  // A popover or sheet that is touched outside decides about the touch (usually: closes).
  while (!outside_.empty()) {
    auto [weak, handler] = outside_.back();
    auto owner = weak.lock();
    if (!owner) {
      outside_.pop_back();
      continue;
    }
    if (handler()) return nullptr;
    break;
  }
  View* hit = root_->hitTest(w);
  if (hit == root_.get()) hit = nullptr;  // the bare window passes touches to the game
  taken = hit != nullptr || showsPortraitUpright();  // unless the game is dimmed behind it
  return hit;
}

View* Window::viewUnder(Point p) const {
  Point w = windowToFrame().inverted().apply(p);
  Point o = orientedToWindow().inverted().apply(w);
  bool decided = false;
  if (View* hit = frontHit(*this, o, decided); decided) return hit;
  View* hit = root_->hitTest(w);
  return hit == root_.get() ? nullptr : hit;
}

bool Window::scrollWheel(Point p, Point notches) {
  View* hit = viewUnder(p);
  if (!hit) return false;
  auto keep = hit->shared_from_this();
  for (View* v = hit; v; v = v->superview()) {
    auto holder = v->shared_from_this();
    if (v->wheelScrolled(v->convertFromWindow(toLayerPoint(*v, p)), notches)) return true;
  }
  return true;  // the pointer is over the toolkit's views: the game does not hear it
}

bool Window::touchBegan(int id, Point p) {
  // A new touch anywhere puts the edit menu away, as a tap beside it does.
  MenuController::sharedMenuController().setMenuVisible_animated(false, true);
  bool taken = false;
  View* hit = hitAt(p, taken);
  if (!taken) return false;
  tracked_[id] = hit ? hit->weak_from_this() : std::weak_ptr<View>();
  touchStarts_[id] = p;
  if (hit) {
    auto keep = hit->shared_from_this();
    keep->touchBegan(keep->convertFromWindow(toLayerPoint(*keep, p)));
  }
  return true;
}

View* Window::trackedView(int id) const {
  auto it = tracked_.find(id);
  return it == tracked_.end() ? nullptr : it->second.lock().get();
}

bool Window::touchMoved(int id, Point p) {
  auto it = tracked_.find(id);
  if (it == tracked_.end()) return false;
  auto view = it->second.lock();
  if (!view) return true;
  // A superview may take the touch over (scrolling).
  Point start = touchStarts_[id];
  for (View* a = view->superview(); a; a = a->superview()) {
    Point s = a->convertFromWindow(toLayerPoint(*a, start)), n = a->convertFromWindow(toLayerPoint(*a, p));
    if (!a->shouldTakeOverTouch(s, n)) continue;
    auto taker = a->shared_from_this();
    it->second = taker;
    view->touchCancelled();
    taker->touchBegan(s);
    taker->touchMoved(n);
    return true;
  }
  view->touchMoved(view->convertFromWindow(toLayerPoint(*view, p)));
  return true;
}

bool Window::touchEnded(int id, Point p) {
  auto it = tracked_.find(id);
  if (it == tracked_.end()) return false;
  auto view = it->second.lock();
  tracked_.erase(it);
  touchStarts_.erase(id);
  if (view) view->touchEnded(view->convertFromWindow(toLayerPoint(*view, p)));
  return true;
}

bool Window::touchCancelled(int id) {
  auto it = tracked_.find(id);
  if (it == tracked_.end()) return false;
  auto view = it->second.lock();
  tracked_.erase(it);
  touchStarts_.erase(id);
  if (view) view->touchCancelled();
  return true;
}

Point Window::toLayerPoint(const View& view, Point framePoint) const {
  Point w = windowToFrame().inverted().apply(framePoint);
  const View* top = &view;
  while (top->superview()) top = top->superview();
  if (inWindowCoordinates(top)) return w;
  return orientedToWindow().inverted().apply(w);
}

// ---------------------------------------------------------------- first responder and keys

View* Window::firstResponder() const { return firstResponder_.lock().get(); }

bool Window::makeFirstResponder(View& view) {
  ResponderChange change(*this);
  auto current = firstResponder_.lock();
  if (current.get() == &view) return true;
  if (current && !current->resignFirstResponder()) return false;
  firstResponder_ = view.weak_from_this();
  return true;
}

void Window::clearFirstResponder(View& view) {
  ResponderChange change(*this);
  if (firstResponder_.lock().get() == &view) firstResponder_.reset();
}

void Window::viewWillLeave(View& view) {
  auto current = firstResponder_.lock();
  if (current && current->isDescendantOfView(&view)) {
    ResponderChange change(*this);
    if (!current->resignFirstResponder()) clearFirstResponder(*current);
  }
}

void Window::updateKeyboard() {
  auto current = firstResponder_.lock();
  bool wantsKeyboard = current && current->textInputTraits();
  if (wantsKeyboard && !keyboard_->isVisible()) keyboard_->show();
  else if (!wantsKeyboard && keyboard_->isVisible()) keyboard_->hide();
}

bool Window::handleKey(int key, bool down, bool ctrl) {
  if (!down) return firstResponder() != nullptr;
  const bool isReturn = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  if ((key == SDLK_ESCAPE || isReturn) && !modal_.empty()) {
    // Escape answers the front alert or sheet with its cancel button, Return with its default
    // button, when it has one; neither reaches a field behind it.
    auto keep = modal_.back();
    if (isReturn) {
      // An alert's default button: the first button other than the cancel button, else the
      // cancel button (the only one).
      if (auto* alert = dynamic_cast<AlertView*>(keep.get()))
        alert->clickButtonAtIndex(alert->firstOtherButtonIndex() >= 0 ? alert->firstOtherButtonIndex()
                                                                      : alert->cancelButtonIndex());
    } else if (auto* cancellable = dynamic_cast<Cancellable*>(keep.get())) {
      cancellable->cancelFromKeyboard();
    }
    return true;
  }
  if (modal_.empty() && frontHoldsKeys()) return true;
  View* fr = firstResponder();
  if (key == SDLK_ESCAPE && modal_.empty() && (!fr || !fr->textInputTraits()) && cancelFrontPanel(*presentation_, *root_))
    return true;
  if (!fr) return false;
  auto keep = fr->shared_from_this();
  // A screen that takes keys without text (a title that waits for any key); an alert in front keeps them.
  if (!fr->textInputTraits()) return modal_.empty() && keep->keyPressed(key);
  if (isReturn) keyboard_->pressReturn();
  else if (key == SDLK_BACKSPACE) keyboard_->pressBackspace();
  else if (key == SDLK_TAB) focusNextTextInput(*keep);
  else if (key == SDLK_ESCAPE) keep->resignFirstResponder();  // done typing: the keyboard goes down
  else if (ctrl && key == SDLK_v) {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
      char* text = SDL_GetClipboardText();
      if (text) {
        Pasteboard::generalPasteboard().setString(text);
        SDL_free(text);
      }
    }
    // Screens that offer no edit menu take no paste either.
    if (keep->canPerformAction_withSender("paste:", keep.get())) keep->paste();
  }
  return true;  // other keys arrive as typed text
}

void Window::focusNextTextInput(View& from) {
  // The text inputs of the layer `from` is in that could take the focus now.
  View* top = &from;
  while (top->superview()) top = top->superview();
  std::vector<View*> inputs;
  std::vector<View*> stack{top};
  while (!stack.empty()) {
    View* v = stack.back();
    stack.pop_back();
    if (v->isHidden() || !v->isUserInteractionEnabled()) continue;
    if (v == &from || (v->textInputTraits() && v->canBecomeFirstResponder())) inputs.push_back(v);
    const auto& subviews = v->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) stack.push_back(it->get());
  }
  if (inputs.size() < 2) return;
  // In the order a person reads them on the screen: by their top edge as the screen shows them,
  // then from the left (the order of the views in the tree is not the screen's: a table puts each
  // new row behind the others).
  const AffineTransform toFrame =
      inWindowCoordinates(top) ? windowToFrame() : orientedToWindow().then(windowToFrame());
  auto placeOf = [&toFrame](const View* v) {
    const Rect r = toFrame.apply(v->frameInWindow());
    return std::pair(std::lround(r.minY()), r.minX());
  };
  std::stable_sort(inputs.begin(), inputs.end(), [&](const View* a, const View* b) { return placeOf(a) < placeOf(b); });
  auto at = std::find(inputs.begin(), inputs.end(), &from);
  if (at == inputs.end()) return;
  View* next = ++at == inputs.end() ? inputs.front() : *at;
  next->becomeFirstResponder();
}

bool Window::frontHoldsKeys() const {
  const auto& views = front_->subviews();
  return std::any_of(views.begin(), views.end(), [](const auto& v) { return !v->isHidden() && v->holdsKeys(); });
}

bool Window::handleText(const std::string& text) {
  if (modal_.empty() && frontHoldsKeys()) return true;  // typed on the view that holds the keys: nothing
  if (!firstResponder() || !firstResponder()->textInputTraits()) return false;
  return keyboard_->type(text);
}

// ---------------------------------------------------------------- reset

void Window::removeAllViews() {
  {
    ResponderChange change(*this);
    firstResponder_.reset();
  }
  tracked_.clear();
  touchStarts_.clear();
  outside_.clear();
  auto modal = std::exchange(modal_, {});
  for (auto* layer : {modalLayer_.get(), front_.get(), presentation_.get(), root_.get()}) {
    const auto views = layer->subviews();
    for (const auto& v : views) v->removeFromSuperview();
  }
}

void Window::reset() {
  Animator::reset();
  tracked_.clear();
  touchStarts_.clear();
  modal_.clear();
  outside_.clear();
  firstResponder_.reset();
  MenuController::sharedMenuController().reset();
  cancelGameTouches_ = nullptr;
  const auto& profile = device::DeviceProfile::current();
  screen_ = Size(float(profile.screenWidth), float(profile.screenHeight));
  device_ = InterfaceOrientation::LandscapeRight;
  statusBar_ = InterfaceOrientation::LandscapeRight;
  statusBarHidden_ = true;
  root_ = makeLayer(screen_);
  presentation_ = makeLayer(size());
  front_ = makeLayer(screen_);
  modalLayer_ = makeLayer(size());
  keyboard_.reset(new Keyboard(*this));
  for (auto* layer : {root_.get(), presentation_.get(), front_.get(), modalLayer_.get(), keyboard_->view().get()})
    layer->windowLayerOf_ = this;
  applyScreen();
}

}  // namespace ui
