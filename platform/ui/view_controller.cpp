#include "platform/ui/view_controller.h"

#include "platform/ui/overlay.h"

namespace ui {

namespace {
constexpr double kPresentSeconds = 0.3;
}

std::shared_ptr<ViewController> ViewController::create() { return std::make_shared<ViewController>(); }

ViewController::ViewController() = default;

ViewController::~ViewController() {
  if (modal_) modal_->presentedBy_ = nullptr;
}

const std::shared_ptr<View>& ViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) view_ = View::create(Window::shared().applicationFrame());
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() {
  Rect app = Window::shared().applicationFrame();
  view_ = View::create(Rect(Point(), app.size));
  view_->setBackgroundColor(Color{255, 255, 255, 255});
}

void ViewController::beginAppearance(bool appearing, bool animated) {
  if (appearing) viewWillAppear(animated);
  else {
    visible_ = false;
    viewWillDisappear(animated);
  }
}

void ViewController::endAppearance(bool appearing, bool animated) {
  if (appearing) {
    visible_ = true;
    viewDidAppear(animated);
  } else {
    viewDidDisappear(animated);
  }
}

void ViewController::presentModalViewController_animated(std::shared_ptr<ViewController> controller, bool animated) {
  if (!controller || modal_ || controller.get() == this) return;
  installOverlay();
  Window& w = Window::shared();
  modal_ = controller;
  controller->presentedBy_ = this;
  controller->parent_ = this;
  auto self = shared_from_this();
  const auto& v = controller->view();
  // The screen less the status bar, in the status bar's orientation.
  Size s = w.size();
  float top = w.isStatusBarHidden() ? 0 : Window::kStatusBarHeight;
  Rect end(0, top, s.width, s.height - top);
  controller->beginAppearance(true, animated);
  beginAppearance(false, animated);
  w.cancelAllTouches();
  w.presentationLayer()->addSubview(v);
  std::weak_ptr<ViewController> weakSelf = self, weakPresented = controller;
  auto done = [weakSelf, weakPresented, animated](bool) {
    auto presenter = weakSelf.lock();
    auto presented = weakPresented.lock();
    if (presented && presenter && presenter->modal_ == presented) {
      presented->endAppearance(true, animated);
      presenter->endAppearance(false, animated);
    }
  };
  if (!animated) {
    v->setFrame(end);
    done(true);
    return;
  }
  View::performWithoutAnimation([&] { v->setFrame(Rect(0, s.height, end.size.width, end.size.height)); });
  View::animateWithDuration(kPresentSeconds, [&] { v->setFrame(end); }, done);
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
  if (!modal_) {
    if (presentedBy_) presentedBy_->dismissModalViewControllerAnimated(animated);
    return;
  }
  auto self = shared_from_this();
  auto presented = modal_;
  modal_.reset();
  presented->presentedBy_ = nullptr;
  presented->parent_ = nullptr;
  presented->beginAppearance(false, animated);
  beginAppearance(true, animated);
  std::shared_ptr<View> v = presented->view();
  std::weak_ptr<ViewController> weakSelf = self;
  auto done = [weakSelf, presented, v, animated](bool) {
    v->removeFromSuperview();
    presented->endAppearance(false, animated);
    if (auto presenter = weakSelf.lock()) presenter->endAppearance(true, animated);
  };
  if (!animated) {
    done(true);
    return;
  }
  Size s = Window::shared().size();
  Rect f = v->frame();
  View::animateWithDuration(kPresentSeconds, [&] { v->setFrame(Rect(f.minX(), s.height, f.size.width, f.size.height)); },
                            done);
}

}  // namespace ui
