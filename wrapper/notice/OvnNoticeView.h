#pragma once
// The notice module's banner view: one promotion banner at an edge of the screen, with a small tab
// on its inner side. Closed, only the tab peeks in; touching it slides the banner in. While open
// the banner changes to the next one of the list 7.3 seconds after opening and every 7.0 seconds
// after that (each change reported to the server as an open report); touching the banner sends a
// click report; the close button or the tab slides it out, and the next opening starts with the
// next banner.
//
// The view is not itself a view of the toolkit: it holds two of them, the tab view and the banner
// view, which it puts on the toolkit's window above the game. Both are turned for the orientation
// code so that the banner stands upright for the user, while their frames are set in the window's
// unrotated (portrait) coordinates. It reads and changes the module state (NoticeModule).
#include <cstdint>
#include <memory>

#include "platform/foundation/runloop.h"
#include "platform/ui/view.h"
#include "wrapper/notice/NoticeBannerView.h"

namespace utilities {
class FlatButton;
class ImageButton;
}  // namespace utilities
namespace ui {
class ImageView;
}

namespace notice {

class BannerObject;

// Sizes, in points as the user sees them (width along the upright picture's horizontal).
struct NoticeBannerSizes {
  float w, h;  // the banner
  float L, T;  // the tab's length along the edge and its thickness
  float d;     // how much of the tab shows in the closed state (T - 4)
};
NoticeBannerSizes noticeBannerSizes(bool largeScreen, int32_t orientation);

// The banner's and the tab's frames in the three states: open (Show), closed with only the tab
// peeking in (Tab), and hidden, where the slide into the closed state starts (Hide).
struct NoticeBannerFrames {
  ui::Rect frameShow, frameTab, frameHide;  // banner
  ui::Rect tabShow, tabTab, tabHide;        // tab
};

// The six frames in the user's upright picture (origin top left of the screen as the user sees
// it), for the unrotated application frame's size, orientation code, position type (0-9), screen
// class and edge offset.
NoticeBannerFrames noticeBannerUserFrames(ui::Size applicationFrame, int32_t orientation, uint32_t positionType,
                                          bool largeScreen, float edgeOffset);
// A rectangle of the user's picture in the window's unrotated coordinates.
ui::Rect noticeUserRectToWindow(const ui::Rect& user, int32_t orientation, ui::Size applicationFrame);
// The turn that makes a view stand upright for an orientation code: 1 a quarter turn clockwise,
// 4 a quarter turn counter-clockwise, 2 a half turn, others none.
ui::AffineTransform noticeRotation(int32_t orientation);

class OvnNoticeView final : public NoticeBannerView, public std::enable_shared_from_this<OvnNoticeView> {
 public:
  static constexpr double kSlideSeconds = 0.3;
  static constexpr double kFirstChangeSeconds = 7.3;
  static constexpr double kNextChangeSeconds = 7.0;

  // `initWithBannerObj:orientation:`: the view built closed for that banner; nothing is on the
  // screen yet (the containers are hidden unless the module's viewVisible is set).
  static std::shared_ptr<OvnNoticeView> create(const std::shared_ptr<BannerObject>& banner, int32_t orientation);
  ~OvnNoticeView() override;
  OvnNoticeView(const OvnNoticeView&) = delete;
  OvnNoticeView& operator=(const OvnNoticeView&) = delete;

  // Rebuilds the contents for another banner, keeping the two containers, their turn and their
  // place on the screen; the tab button is the closed one again.
  void updateWithBannerObj_orientation(const std::shared_ptr<BannerObject>& banner, int32_t orientation) override;
  // Computes the six frames from the module state and the window's application frame.
  void setFrames();

  void show() override;     // opens the banner
  void showTab() override;  // shows the closed state (tab only)
  void hideBanner();        // closes the banner
  // The close button and the open tab: marks "Ovn_Notice2", then closes.
  void explicitHideBannner();
  // End of the closing slide: the module's current banner moves on and the view is rebuilt for it.
  void onHide();
  // The JOIN area: a click report for the current banner (ignored while closed or opening).
  void onPromoPress();
  // The rotation timer: the next banner, when the timer is of the current generation.
  void bannerChange(foundation::TimerId timer, const foundation::Value& userInfo);
  // Closes the banner while the module's autoOpen is set (an auto-close timer's handler; no timer
  // uses it, see the module's hideDelay).
  void hideTimerProc(foundation::TimerId timer);
  void hideModule() override;   // everything off the screen at once
  void removeViews() override;  // subviews and containers gone, rotation timer ended
  // Removes and releases the tab button, the close button, the picture and the JOIN button.
  void removeViewsUpdate();
  // Puts a view on the toolkit's window above the game, in front of everything there.
  void addToGlView(const std::shared_ptr<ui::View>& view);
  void setAnimated();    // the opening slide starts
  void resetAnimated();  // it ended

  bool _blnIsOpen() const override { return blnIsOpen_; }
  void set_blnIsOpen(bool open) { blnIsOpen_ = open; }

  // ---- for tests and tools ----
  const NoticeBannerFrames& frames() const { return frames_; }
  const NoticeBannerSizes& sizes() const { return sizes_; }
  const std::shared_ptr<ui::View>& tabView() const { return _openView; }
  const std::shared_ptr<ui::View>& bannerView() const { return _bannerView; }
  const std::shared_ptr<utilities::ImageButton>& tabButton() const { return _open; }
  const std::shared_ptr<utilities::ImageButton>& closeButton() const { return _close; }
  const std::shared_ptr<ui::ImageView>& picture() const { return _imgView; }
  const std::shared_ptr<utilities::FlatButton>& joinButton() const { return _promoPress; }
  uint32_t bannerTimerCount() const { return _bannerTimerCount; }
  foundation::TimerId bannerTimer() const { return _bannerTimer; }
  // The tab pictures for a position type, closed (action: open) and open (action: close).
  static const char* tabImageName(uint32_t positionType, bool open, bool largeScreen);
  static constexpr const char* kCloseImage = "imgNotice_Close.png";
  static constexpr const char* kCallCountKey = "callCount";

 private:
  OvnNoticeView() = default;
  void init(const std::shared_ptr<BannerObject>& banner, int32_t orientation);
  // Steps shared by building and rebuilding: frames, tab button (closed), picture, JOIN, close.
  void buildContents(const std::shared_ptr<BannerObject>& banner);
  std::shared_ptr<utilities::ImageButton> makeTabButton(bool open);
  void setPicture(const std::shared_ptr<BannerObject>& banner);
  void startBannerTimer(double seconds);
  void setContainersHidden(bool hidden);

  bool blnIsOpen_ = false;
  NoticeBannerFrames frames_{};
  NoticeBannerSizes sizes_{};
  std::shared_ptr<ui::View> _openView;    // the tab view
  std::shared_ptr<ui::View> _bannerView;  // picture, JOIN and close button
  std::shared_ptr<utilities::ImageButton> _open;  // tab button
  std::shared_ptr<utilities::ImageButton> _close;
  std::shared_ptr<utilities::ImageButton> _body;  // always empty
  std::shared_ptr<ui::ImageView> _imgView;
  std::shared_ptr<utilities::FlatButton> _promoPress;  // JOIN, covering the whole banner
  foundation::TimerId _bannerTimer = 0;
  uint32_t _bannerTimerCount = 0;  // generation; only a timer of the current one acts
};

}  // namespace notice
