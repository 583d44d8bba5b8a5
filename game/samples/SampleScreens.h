#pragma once
// The publisher's sample screens: eight full-screen views that drive each module by hand (the
// start-up, the title, the menu with its like button, the rewarded video, posting a feed and a
// tweet, logging in and out of each network, invitations and friend lists). Each shows its name at
// the top. Going to another screen puts the next one in this one's place; the one left stays alive
// off the display (keptScreens()), so the hosts registered by the menu, result and settings screens
// stay valid. Nothing in the game opens them; they are the program grulkband-samples.
#include <memory>
#include <string>
#include <vector>

#include "game/modules/ModuleCallbacks.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace game::samples {

class SampleView : public ui::View {
 public:
  // Makes a screen: the name, the application frame, its views, then its own start step.
  template <class T>
  static std::shared_ptr<T> make() {
    auto view = std::shared_ptr<T>(new T());
    view->createScreen();
    view->start();
    keptScreens().push_back(view);
    return view;
  }
  const std::string& _name() const { return name_; }
  const std::shared_ptr<ui::Label>& _labelName() const { return labelName_; }

  // Every screen made, never given up while the samples run (tests empty it between cases).
  static std::vector<std::shared_ptr<SampleView>>& keptScreens();

 protected:
  explicit SampleView(std::string name);
  // The title label; screens add their buttons after it.
  virtual void createScreen();
  virtual void start() {}
  // Puts the next screen into this one's superview and takes this one out.
  template <class T>
  void goTo() {
    replaceWith(make<T>());
  }
  std::shared_ptr<ui::Button> addButton(const std::string& title, ui::Rect frame, void (SampleView::*action)());
  std::shared_ptr<ui::Button> addImageButton(const std::string& image, ui::Rect frame, void (SampleView::*action)());
  // W and H: the main screen's bounds.
  static float W();
  static float H();

 private:
  void replaceWith(const std::shared_ptr<SampleView>& next);
  std::string name_;
  std::shared_ptr<ui::Label> labelName_;
};

// "[Init]": starts the modules, then the title after 3.0 seconds.
class InitView : public SampleView {
 public:
  ~InitView() override;
  void appInitSubFunction();
  void startPushNotification();
  bool initSNSModule();
  void goToTitle();

 private:
  friend class SampleView;
  InitView() : SampleView("[Init]") {}
  void start() override;
  foundation::TimerId toTitle_ = 0;
  foundation::TimerId pushRegistration_ = 0;
};

// "[Title]": "Press Any Key"; any touch, or any key while it is shown, opens the menu.
class TitleView : public SampleView {
 public:
  void touchEnded(ui::Point local) override;
  // It holds the keyboard focus while shown, so that the keys reach it.
  bool canBecomeFirstResponder() const override { return true; }
  void didMoveToWindow() override;
  bool keyPressed(int keyCode) override;
  void goToMenu();
  const std::shared_ptr<ui::Label>& _labelAnykey() const { return labelAnykey_; }

 private:
  friend class SampleView;
  TitleView() : SampleView("[Title]") {}
  void createScreen() override;
  void start() override;
  std::shared_ptr<ui::Label> labelAnykey_;
};

// "[Menu]": the ways to the other screens and the sample like; shows the like's outcome.
class MenuView : public SampleView, public SnsHost, public ui::AlertViewDelegate {
 public:
  ~MenuView() override;
  void goToPlay();
  void goToSettings();
  void goToRanking();
  void goToInvite();
  void goToTitle();
  void doFBLike();
  void noticeBtnShow() override {}  // the sample menu has no notice button
  void alertPopup_char_message(const char* title, const char* message) override;
  std::shared_ptr<ui::Button> _buttonPlay, _buttonSettings, _buttonRanking, _buttonInvite, _buttonTitle, _buttonLike;

 private:
  friend class SampleView;
  MenuView() : SampleView("[Menu]") {}
  void createScreen() override;
  void start() override;
};

// "[Game]": offers the rewarded video on arrival.
class PlayView : public SampleView {
 public:
  void showCPCV();
  void destroyCPCV();
  void goToResult();
  std::shared_ptr<ui::Button> _buttonEnd;

 private:
  friend class SampleView;
  PlayView() : SampleView("[Game]") {}
  void createScreen() override;
  void start() override { showCPCV(); }
};

// "[Result]": posts the sample feed and, once confirmed, the sample tweet.
class ResultView : public SampleView, public SnsTweetHost, public ui::AlertViewDelegate {
 public:
  ~ResultView() override;
  void goToMenu();
  void postFB();
  void postTW();
  void alertPopup_char_message(const char* title, const char* message) override;
  void alertView_clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
  std::shared_ptr<ui::Button> _buttonMenu;

 private:
  friend class SampleView;
  ResultView() : SampleView("[Result]") {}
  void createScreen() override;
  void start() override { snsTweetHost = this; }
};

// "[Ranking]": only its way back.
class RankingView : public SampleView {
 public:
  void goToMenu();
  std::shared_ptr<ui::Button> _buttonMenu;

 private:
  friend class SampleView;
  RankingView() : SampleView("[Ranking]") {}
  void createScreen() override;
};

// "[Settings]": logs in and out of each network; the buttons follow the login state.
class SettingsView : public SampleView, public SnsConnectHost {
 public:
  ~SettingsView() override;
  void goToMenu();
  void toggleFBConnect();
  void updateFBConnect() override;
  void toggleTWConnect();
  void updateTWConnect() override;
  std::shared_ptr<ui::Button> _buttonMenu, _buttonFBConnect, _buttonTWConnect;

 private:
  friend class SampleView;
  SettingsView() : SampleView("[Settings]") {}
  void createScreen() override;
  void start() override { snsConnectHost = this; }
  void showTWState(bool connected);
};

// "[Invite]": invitations by mail or text message; the networks' friend lists (to the log).
class InviteView : public SampleView {
 public:
  void goToMenu();
  void callEmail();
  void callSms();
  void requstFBFriends();
  void requstTWFriends();
  std::shared_ptr<ui::Button> _buttonMenu;

 private:
  friend class SampleView;
  InviteView() : SampleView("[Invite]") {}
  void createScreen() override;
};

}  // namespace game::samples
