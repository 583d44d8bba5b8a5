/*
 * Builds, lays out and animates the banner overlay: a picture with a JOIN press area and a close
 * button, plus a tab button that opens or closes it. Frames are worked out in an upright user
 * space from the sizes, position type and edge offset, then mapped to window coordinates by
 * orientation code, and drawn in two containers that carry the matching rotation. show slides the
 * banner from its closed frames to its open ones and starts the rotation timer. hideBanner slides
 * it back, and when that slide ends onHide moves to the next banner and rebuilds the contents. All
 * state other than the frames and timer lives in the shared NoticeModule.
 */
#include "wrapper/notice/OvnNoticeView.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/foundation/log.h"
#include "platform/ui/image_view.h"
#include "platform/ui/overlay.h"
#include "platform/ui/window.h"
#include "wrapper/notice/BannerObject.h"
#include "wrapper/notice/NoticeModule.h"
#include "wrapper/notice/NoticeNetModule.h"
#include "wrapper/utilities/widgets.h"

namespace notice {

using ui::Rect;
using ui::Size;

namespace {

// For codes 1 and 4 the frame calculations swap width and height.
bool isHorizontal(int32_t orientation) { return orientation == 1 || orientation == 4; }
// Any code but 1, 2 and 4 is the upright portrait.
bool isUprightPortrait(int32_t orientation) { return orientation != 1 && orientation != 2 && orientation != 4; }

// Position types: 0-3 on the side edges (right 0, 1; left 2, 3), 4-6 on the top edge, 7-9 on the
// bottom edge. A type above 9 is taken as 9, the last of the bottom edge.
uint32_t knownType(uint32_t type) { return type > 9 ? 9 : type; }
enum class Edge { Right, Left, Top, Bottom };
Edge edgeOf(uint32_t type) {
  if (type <= 1) return Edge::Right;
  if (type <= 3) return Edge::Left;
  if (type <= 6) return Edge::Top;
  return Edge::Bottom;
}

// Moves a rectangle `by` points out across its edge (right: +x, left: -x, top: -y, bottom: +y).
Rect movedOut(Rect r, Edge edge, float by) {
  switch (edge) {
    case Edge::Right: r.origin.x += by; break;
    case Edge::Left: r.origin.x -= by; break;
    case Edge::Top: r.origin.y -= by; break;
    case Edge::Bottom: r.origin.y += by; break;
  }
  return r;
}

// How far the tab moves out from its closed position to where the slide into the closed state
// starts, by orientation code and position type.
float tabHideDistance(int32_t orientation, uint32_t type, const NoticeBannerSizes& s) {
  const float d = s.d;
  const bool sides01 = type <= 1, sides23 = type == 2 || type == 3;
  const bool top = type >= 4 && type <= 6, bottom = type >= 7;
  // Each orientation code picks its own distances; e.g. code 1 with type 5 moves the tab out 2d,
  // code 4 with a bottom type also 2d, and any upright code moves a top-edge tab d - 4.
  switch (orientation) {
    case 2:
      if (type == 7 || type == 9) return s.h + d - 4;
      if (sides01 || type == 8) return d - 4;
      return d;  // 2-6
    case 1:
      if (type == 5) return 2 * d;
      if (sides23 || bottom) return d - 4;
      return d;  // 0, 1, 4, 6
    case 4:
      if (bottom) return 2 * d;
      if (sides01 || top) return d - 4;
      return d;  // 2, 3
    default:
      return top ? d - 4 : d;
  }
}

// Indexed as [edge row][open][large]; e.g. an open tab on a large screen at the left edge is
// [1][1][1].
const char* const kTabImages[4][2][2] = {
    // {closed small, closed large}, {open small, open large}
    {{"imgNotice_News_Out.png", "imgNotice_News_Out@2x.png"}, {"imgNotice_News_In.png", "imgNotice_News_In@2x.png"}},
    {{"imgNotice_News_Out_Left.png", "imgNotice_News_Out_Left@2x.png"},
     {"imgNotice_News_In_Left.png", "imgNotice_News_In_Left@2x.png"}},
    {{"imgNotice_News_CeilingOut.png", "imgNotice_News_CeilingOut@2x.png"},
     {"imgNotice_News_CeilingIn.png", "imgNotice_News_CeilingIn@2x.png"}},
    {{"imgNotice_News_GroundOut.png", "imgNotice_News_GroundOut@2x.png"},
     {"imgNotice_News_GroundIn.png", "imgNotice_News_GroundIn@2x.png"}},
};

// An action of this view for the widgets: the target is the view, held weakly.
template <void (OvnNoticeView::*method)()>
void sendTo(void* target, ui::Control&) {
  (static_cast<OvnNoticeView*>(target)->*method)();
}

}  // namespace

// ---------------------------------------------------------------- geometry

NoticeBannerSizes noticeBannerSizes(bool largeScreen, int32_t orientation) {
  // Large screens use one set of sizes for every orientation; small screens widen the banner only
  // for codes 1 and 4.
  if (largeScreen) return {450, 150, 80, 31, 27};
  return {isHorizontal(orientation) ? 450.0f : 300.0f, 100, 60, 23, 19};
}

NoticeBannerFrames noticeBannerUserFrames(Size applicationFrame, int32_t orientation, uint32_t positionType,
                                          bool largeScreen, float o) {
  const uint32_t type = knownType(positionType);
  const Edge edge = edgeOf(type);
  const NoticeBannerSizes s = noticeBannerSizes(largeScreen, orientation);
  const float W = applicationFrame.width, H = applicationFrame.height;
  // For codes 1 and 4 the frame's width and height swap, so SW and SH measure across and down the
  // rotated user space.
  const float SW = isHorizontal(orientation) ? H : W;
  const float SH = isHorizontal(orientation) ? W : H;
  const bool sideEdge = edge == Edge::Right || edge == Edge::Left;
  // Tabs on the side edges stand upright (T wide, L tall), while tabs on the top and bottom edges
  // lie flat.
  const Size tabSize = sideEdge ? Size(s.T, s.L) : Size(s.L, s.T);

  // Open state: across the edge, then along it.
  Rect banner(0, 0, s.w, s.h), tab(ui::Point(0, 0), tabSize);
  // This switch sets the position across the edge, and the tab overlaps the banner by 4 points;
  // e.g. on the right edge the tab's right side lands at SW - w + 4.
  switch (edge) {
    case Edge::Right:
      banner.origin.x = SW - s.w;
      tab.origin.x = SW - s.w - s.T + 4;
      break;
    case Edge::Left:
      banner.origin.x = 0;
      tab.origin.x = s.w - 4;
      break;
    case Edge::Top:
      banner.origin.y = 0;
      tab.origin.y = s.h - 4;
      break;
    case Edge::Bottom:
      banner.origin.y = SH - s.h;
      tab.origin.y = SH - s.h - s.T + 4;
      break;
  }
  // This switch sets the position along the edge: o from the edge's start for types 0, 2, 6 and 9,
  // from its end for 1, 3, 4 and 7, and centred for 5 and 8.
  switch (type) {
    case 0:
    case 2:
      banner.origin.y = o;
      tab.origin.y = o + s.h - s.L;
      break;
    case 1:
    case 3:
      banner.origin.y = SH - o - s.h;
      tab.origin.y = SH - o - s.h;
      break;
    case 4:
    case 7:
      banner.origin.x = SW - o - s.w;
      tab.origin.x = SW - o - s.w;
      break;
    case 6:
    case 9:
      banner.origin.x = o;
      tab.origin.x = o + s.w - s.L;
      break;
    default:  // 5, 8: centred; the offset moves the tab
      banner.origin.x = SW / 2 - s.w / 2;
      // E.g. with SW 320, L 60 and o 10, x = 160 - 30 + 10 = 140, but 120 for codes 2 and 4, where
      // the offset is negated.
      tab.origin.x = SW / 2 - s.L / 2 + ((orientation == 2 || orientation == 4) ? -o : o);
      break;
  }

  NoticeBannerFrames f;
  f.frameShow = banner;
  f.tabShow = tab;

  // Closed state: the banner just outside its edge, the tab showing d points of itself with 4
  // more beyond the edge.
  f.frameTab = banner;
  f.tabTab = tab;
  switch (edge) {
    case Edge::Right:
      f.frameTab.origin.x = SW;
      f.tabTab.origin.x = SW - s.d;
      break;
    case Edge::Left:
      f.frameTab.origin.x = -s.w;
      f.tabTab.origin.x = -4;
      break;
    case Edge::Top:
      f.frameTab.origin.y = -s.h;
      f.tabTab.origin.y = -4;
      break;
    case Edge::Bottom:
      f.frameTab.origin.y = SH;
      f.tabTab.origin.y = SH - s.d;
      break;
  }

  // Hidden state: where the slide into the closed state starts.
  float bannerOut = s.d;
  // For left-edge types in upright portrait the banner starts T out instead of d; for type 5 with
  // code 4 it starts at its closed frame.
  if ((type == 2 || type == 3) && isUprightPortrait(orientation)) bannerOut = s.T;
  if (type == 5 && orientation == 4) bannerOut = 0;
  f.frameHide = movedOut(f.frameTab, edge, bannerOut);
  f.tabHide = movedOut(f.tabTab, edge, tabHideDistance(orientation, type, s));
  return f;
}

Rect noticeUserRectToWindow(const Rect& r, int32_t orientation, Size applicationFrame) {
  const float W = applicationFrame.width, H = applicationFrame.height;
  const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  // Code 1 turns the rect a quarter turn, e.g. (10, 20, 100, 50) with W 320 becomes (250, 10, 50,
  // 100); code 4 gives (20, H - 110, 50, 100); code 2 mirrors both axes, e.g. (0, 0, 300, 100) in
  // 320 by 480 becomes (20, 380, 300, 100).
  switch (orientation) {
    case 1: return Rect(W - y - h, x, h, w);
    case 4: return Rect(y, H - x - w, h, w);
    case 2: return Rect(W - x - w, H - y - h, w, h);
    default: return r;
  }
}

ui::AffineTransform noticeRotation(int32_t orientation) {
  switch (orientation) {
    // init sets these rotations on both containers, and they match the rect mapping above code for
    // code.
    case 1: return ui::makeRotation(float(M_PI / 2));
    case 4: return ui::makeRotation(float(-M_PI / 2));
    case 2: return ui::makeRotation(float(M_PI));
    default: return ui::AffineTransform();
  }
}

const char* OvnNoticeView::tabImageName(uint32_t positionType, bool open, bool largeScreen) {
  const uint32_t type = knownType(positionType);
  // The rows follow the edges (0 right, 1 left, 2 top, 3 bottom), and knownType sends types above
  // 9 to the bottom row.
  const int row = type <= 1 ? 0 : type <= 3 ? 1 : type <= 6 ? 2 : 3;
  return kTabImages[row][open ? 1 : 0][largeScreen ? 1 : 0];
}

// ---------------------------------------------------------------- building

std::shared_ptr<OvnNoticeView> OvnNoticeView::create(const std::shared_ptr<BannerObject>& banner,
                                                     int32_t orientation) {
  std::shared_ptr<OvnNoticeView> view(new OvnNoticeView);
  // init runs only once the shared_ptr owns the view, because buildContents takes weak_from_this
  // for the button targets.
  view->init(banner, orientation);
  return view;
}

void OvnNoticeView::init(const std::shared_ptr<BannerObject>& banner, int32_t orientation) {
  _openView = ui::View::create();
  _bannerView = ui::View::create();
  _openView->setTransform(noticeRotation(orientation));
  _bannerView->setTransform(noticeRotation(orientation));
  // A view built while the module is not visible starts with hidden containers and shows nothing
  // until show or showTab.
  if (!NoticeModule::shared().viewVisible) setContainersHidden(true);
  buildContents(banner);
  // A new view starts closed with no timer and a count of 0, so its first show tags its timer 1.
  _body = nullptr;
  blnIsOpen_ = false;
  _bannerTimer = 0;
  _bannerTimerCount = 0;
}

// The views go as in removeViews(); the rotation timer is left alone, since the view may go at
// the program's end after the run loop, and the timer holds the view weakly (it does nothing once
// the view is gone).
OvnNoticeView::~OvnNoticeView() {
  removeViewsUpdate();
  if (_openView) _openView->removeFromSuperview();
  if (_bannerView) _bannerView->removeFromSuperview();
}

void OvnNoticeView::updateWithBannerObj_orientation(const std::shared_ptr<BannerObject>& banner, int32_t) {
  // Only the buttons and picture are replaced; the containers and their rotation stay, and the
  // frames are worked out again.
  removeViewsUpdate();
  if (!NoticeModule::shared().viewVisible) setContainersHidden(true);
  buildContents(banner);
}

void OvnNoticeView::buildContents(const std::shared_ptr<BannerObject>& banner) {
  // setFrames must run first, because the buttons and the picture take their sizes from sizes_.
  setFrames();
  // The tab starts in its closed form, whose action is show.
  _open = makeTabButton(false);
  _openView->addSubview(_open);
  // The picture goes in before the buttons so that they sit above it.
  setPicture(banner);
  const utilities::ActionTarget self = weak_from_this();
  _promoPress = utilities::FlatButton::create(Rect(0, 0, sizes_.w, sizes_.h), std::nullopt, self,
                                              &sendTo<&OvnNoticeView::onPromoPress>,
                                              ui::Font::fontWithName_size("Helvetica", 10), "JOIN", 0, 0, 0);
  _bannerView->addSubview(_promoPress);
  // The close button is 34 points square and sits 1 point in from the banner's top-right corner.
  _close = utilities::ImageButton::create("", std::nullopt, self, &sendTo<&OvnNoticeView::explicitHideBannner>,
                                          Rect(sizes_.w - 35, 1, 34, 34), Size(-1, -1), std::nullopt, 0,
                                          std::string(kCloseImage), std::nullopt, std::nullopt, true);
  _bannerView->addSubview(_close);
}

std::shared_ptr<utilities::ImageButton> OvnNoticeView::makeTabButton(bool open) {
  const auto& m = NoticeModule::shared();
  // Types 0-3 get an upright tab and the rest a flat one, matching the tab frames in
  // noticeBannerUserFrames.
  const bool sideEdge = knownType(m.positionType) <= 3;
  const Rect frame(0, 0, sideEdge ? sizes_.T : sizes_.L, sideEdge ? sizes_.L : sizes_.T);
  // The open tab closes the banner and writes the closed marker, and the closed tab opens it.
  utilities::ActionSelector action = open ? utilities::ActionSelector(&sendTo<&OvnNoticeView::explicitHideBannner>)
                                          : utilities::ActionSelector(&sendTo<&OvnNoticeView::show>);
  return utilities::ImageButton::create("", std::nullopt, weak_from_this(), std::move(action), frame, Size(-1, -1),
                                        std::nullopt, 0, std::string(tabImageName(m.positionType, open, m.largeScreen)),
                                        std::nullopt, std::nullopt, true);
}

void OvnNoticeView::setPicture(const std::shared_ptr<BannerObject>& banner) {
  // A banner whose picture cannot be had shows an empty picture. One still on its way shows in
  // this picture view when it comes, as long as the view still shows it.
  auto imageView = ui::ImageView::create(Rect(0, 0, sizes_.w, sizes_.h));
  std::weak_ptr<ui::ImageView> weakView = imageView;
  std::weak_ptr<BannerObject> weakBanner = banner;
  const int32_t orientation = NoticeModule::shared().orientationCode;
  // The image is read again when it arrives, but only while the picture view and the banner are
  // both alive and the picture is still in a superview.
  auto image = banner ? banner->getImage(orientation, [weakView, weakBanner, orientation] {
    auto view = weakView.lock();
    auto shown = weakBanner.lock();
    if (view && shown && view->superview()) view->setImage(shown->getImage(orientation));
  })
                      : nullptr;
  imageView->setImage(std::move(image));
  _imgView = std::move(imageView);
  _bannerView->addSubview(_imgView);
}

void OvnNoticeView::setFrames() {
  const auto& m = NoticeModule::shared();
  const Size app = ui::Window::shared().applicationFrame().size;
  sizes_ = noticeBannerSizes(m.largeScreen, m.orientationCode);
  const NoticeBannerFrames user =
      noticeBannerUserFrames(app, m.orientationCode, m.positionType, m.largeScreen, m.edgeOffset);
  // All six frames go through the same orientation mapping.
  auto toWindow = [&](const Rect& r) { return noticeUserRectToWindow(r, m.orientationCode, app); };
  frames_.frameShow = toWindow(user.frameShow);
  frames_.frameTab = toWindow(user.frameTab);
  frames_.frameHide = toWindow(user.frameHide);
  frames_.tabShow = toWindow(user.tabShow);
  frames_.tabTab = toWindow(user.tabTab);
  frames_.tabHide = toWindow(user.tabHide);
}

void OvnNoticeView::setContainersHidden(bool hidden) {
  if (_openView) _openView->setHidden(hidden);
  if (_bannerView) _bannerView->setHidden(hidden);
}

// ---------------------------------------------------------------- opening and closing

void OvnNoticeView::show() {
  // A second show on an open view does nothing, so the open report and the timer are not doubled.
  if (blnIsOpen_) return;
  auto& m = NoticeModule::shared();
  setContainersHidden(false);
  m.viewVisible = true;
  // Opening clears autoOpen and saves shouldOpen false, so the banner does not open by itself
  // again until something sets the flag back.
  if (m.autoOpen) m.clearAutoOpen();

  // The tab now closes the banner.
  if (_open) _open->removeFromSuperview();
  // The closed tab is replaced by one whose action closes the banner.
  _open = makeTabButton(true);
  _openView->addSubview(_open);

  addToGlView(_openView);
  addToGlView(_bannerView);
  NoticeNetModule::create()->onBannerOpened();

  const utilities::ActionTarget self = weak_from_this();
  // setAnimated and resetAnimated bracket the opening slide, and onPromoPress ignores touches
  // while animating is set.
  utilities::slideStart_end_duration_target_startSelector_endSelector(
      *_bannerView, frames_.frameTab, frames_.frameShow, kSlideSeconds, self,
      [](void* t, const std::string&) { static_cast<OvnNoticeView*>(t)->setAnimated(); },
      [](void* t, const std::string&, bool) { static_cast<OvnNoticeView*>(t)->resetAnimated(); });
  utilities::slideStart_end_duration_target_startSelector_endSelector(*_openView, frames_.tabTab, frames_.tabShow,
                                                                      kSlideSeconds, {}, {}, {});
  // The count is raised before the timer starts, so this timer carries the new count and
  // bannerChange skips any timer from an earlier opening.
  ++_bannerTimerCount;
  startBannerTimer(kFirstChangeSeconds);
  blnIsOpen_ = true;
}

void OvnNoticeView::showTab() {
  NoticeModule::shared().viewVisible = true;
  setContainersHidden(false);
  // An open view stays open; only a closed one slides in from its hidden frames to the tab.
  if (blnIsOpen_) return;
  addToGlView(_openView);
  addToGlView(_bannerView);
  utilities::slideStart_end_duration_target_startSelector_endSelector(*_bannerView, frames_.frameHide, frames_.frameTab,
                                                                      kSlideSeconds, {}, {}, {});
  utilities::slideStart_end_duration_target_startSelector_endSelector(*_openView, frames_.tabHide, frames_.tabTab,
                                                                      kSlideSeconds, {}, {}, {});
  blnIsOpen_ = false;
}

void OvnNoticeView::hideBanner() {
  if (!blnIsOpen_) return;
  auto& m = NoticeModule::shared();
  // The end of the slide goes to the module's view of that moment (a rebuilt module has no view
  // and nothing happens).
  std::weak_ptr<OvnNoticeView> delegate = std::dynamic_pointer_cast<OvnNoticeView>(m.noticeView);
  utilities::slideStart_end_duration_target_startSelector_endSelector(
      *_bannerView, frames_.frameShow, frames_.frameTab, kSlideSeconds, utilities::ActionTarget(delegate), {},
      [](void* t, const std::string&, bool) { static_cast<OvnNoticeView*>(t)->onHide(); });
  utilities::slideStart_end_duration_target_startSelector_endSelector(*_openView, frames_.tabShow, frames_.tabTab,
                                                                      kSlideSeconds, {}, {}, {});
  // The view counts as closed at once, so onPromoPress ignores presses during the slide back.
  blnIsOpen_ = false;
  if (m.autoOpen) m.clearAutoOpen();
}

void OvnNoticeView::explicitHideBannner() {
  // The marker is written before the slide starts; RequestOpen and Initialize remove it.
  NoticeModule::makeMarkerFile(NoticeModule::kClosedMarker);
  hideBanner();
}

void OvnNoticeView::onHide() {
  auto& m = NoticeModule::shared();
  // With no banners only the index is reset, and nothing is rebuilt.
  if (m.bannerCount == 0) {
    m.currentBanner = 0;
    return;
  }
  // Each close moves to the next banner, e.g. with 3 banners index 2 goes to 0, so the next
  // opening shows a different one.
  m.currentBanner = (m.currentBanner + 1) % m.bannerCount;
  auto banner = m.current();
  if (m.banners.empty() || !banner) {
    FLOG("nil!");
    return;
  }
  if (_open) _openView->addSubview(_open);
  addToGlView(_openView);
  // The rebuild also puts back a closed tab, whose action is show.
  updateWithBannerObj_orientation(banner, m.orientationCode);
}

void OvnNoticeView::setAnimated() { NoticeModule::shared().animating = true; }
void OvnNoticeView::resetAnimated() { NoticeModule::shared().animating = false; }

// ---------------------------------------------------------------- touches and rotation

void OvnNoticeView::onPromoPress() {
  auto& m = NoticeModule::shared();
  // Touches count only on an open banner that is not sliding in.
  if (!blnIsOpen_ || m.animating) return;
  auto banner = m.current();
  if (!banner) return;
  // The touched ids are kept in the module, where onPromoTouched reads them.
  m.touchedPid = banner->pid();
  m.touchedBid = banner->bid();
  NoticeNetModule::create()->onPromoTouched(m.autoOpen);
}

void OvnNoticeView::startBannerTimer(double seconds) {
  std::weak_ptr<OvnNoticeView> self = weak_from_this();
  // The timer carries the count as text in its user info, and bannerChange parses it back to tell
  // stale timers apart.
  foundation::Dictionary info{{kCallCountKey, std::to_string(_bannerTimerCount)}};
  _bannerTimer = foundation::RunLoop::main().scheduleTimer(
      seconds, false, foundation::Value(std::move(info)), [self](foundation::TimerId id, const foundation::Value& v) {
        // The timer holds the view weakly, so a timer that fires after the view is gone does
        // nothing.
        if (auto view = self.lock()) view->bannerChange(id, v);
      });
}

void OvnNoticeView::bannerChange(foundation::TimerId, const foundation::Value& userInfo) {
  auto& m = NoticeModule::shared();
  auto& loop = foundation::RunLoop::main();
  // A hidden module stops the rotation: the timer is invalidated and no new one is scheduled.
  if (!m.viewVisible) {
    if (loop.isValid(_bannerTimer)) loop.invalidate(_bannerTimer);
    return;
  }
  // With fewer than two banners there is nothing to rotate, and no further timer is scheduled.
  if (!m.noticeView || m.bannerCount < 2) return;
  // E.g. after a second opening the count is 2, so a leftover timer tagged 1 returns here while
  // the one tagged 2 goes on.
  if (_bannerTimerCount != 0) {
    // An outdated timer, from an earlier opening, does nothing.
    const std::string text = userInfo[kCallCountKey].stringValue();
    const uint32_t generation = uint32_t(std::strtoul(text.c_str(), nullptr, 10));
    if (generation < _bannerTimerCount) return;
  }
  if (!blnIsOpen_) return;

  // Once the old picture leaves its superview, its pending image callback no longer applies.
  if (_imgView) _imgView->removeFromSuperview();
  _imgView = nullptr;
  // The index wraps around, e.g. index 4 of 5 goes to 0.
  m.currentBanner = (m.currentBanner + 1) % m.bannerCount;
  setPicture(m.current());
  // The new picture was added last, so the buttons are brought back above it.
  if (_promoPress) _bannerView->bringSubviewToFront(_promoPress.get());
  if (_close) _bannerView->bringSubviewToFront(_close.get());
  // Each rotation sends an open report for the banner now shown.
  NoticeNetModule::create()->onBannerOpened();

  // The timer that just fired is dropped, and the next one is scheduled with the longer delay and
  // a raised count.
  if (loop.isValid(_bannerTimer)) loop.invalidate(_bannerTimer);
  ++_bannerTimerCount;
  startBannerTimer(kNextChangeSeconds);
}

void OvnNoticeView::hideTimerProc(foundation::TimerId) {
  // The banner closes only while autoOpen is still set.
  if (NoticeModule::shared().autoOpen) hideBanner();
}

// ---------------------------------------------------------------- taking down

void OvnNoticeView::hideModule() {
  auto& m = NoticeModule::shared();
  setContainersHidden(true);
  m.viewVisible = false;
  // Clearing animating here keeps touches working on the next view if a slide was cut off.
  m.animating = false;
  removeViews();
}

void OvnNoticeView::removeViewsUpdate() {
  // Each of the four content views leaves its parent and is released, while the containers stay.
  auto drop = [](auto& view) {
    if (view) view->removeFromSuperview();
    view = nullptr;
  };
  drop(_open);
  drop(_close);
  drop(_imgView);
  drop(_promoPress);
}

void OvnNoticeView::removeViews() {
  removeViewsUpdate();
  if (_openView) _openView->removeFromSuperview();
  if (_bannerView) _bannerView->removeFromSuperview();
  auto& loop = foundation::RunLoop::main();
  // This is where the rotation timer ends; the destructor does not stop it.
  if (loop.isValid(_bannerTimer)) loop.invalidate(_bannerTimer);
}

void OvnNoticeView::addToGlView(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  // The overlay is installed before each container is added to the window's root view.
  ui::installOverlay();
  ui::Window::shared().rootView()->addSubview(view);
}

}  // namespace notice
