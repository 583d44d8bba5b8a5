#pragma once
// The main window's tab screens as the main module and the periodic updates see them, over the
// avatar screens the data model needs (model/LumoUserScreens.h).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/table_view.h"
#include "wrapper/lumo/model/LumoUserScreens.h"

namespace ui {
class Control;
}

namespace lumo {

class LumoUser;

// Any screen of the main window's tabs, as the main module and the periodic updates see it: they
// only ask what kind of screen is on top and tell it to refresh. The tabs' library implements
// these with its real screens.
class LumoScreen {
 public:
  virtual ~LumoScreen() = default;
};

// A screen whose content is a table. A refresh leaves a table alone while the player moves it.
class LumoTableScreen : public virtual LumoScreen {
 public:
  virtual bool isTableDecelerating() const { return false; }
  virtual bool isTableDragging() const { return false; }
  virtual bool isTableEditing() const { return false; }
  virtual void reloadTable() {}
  // Reloads one section (without animation).
  virtual void reloadTableSection(int32_t /*section*/) {}
};

// The table answers of a screen whose content is a table view: it reports the view's movement
// and editing and reloads it.
template <class Screen>
class TableViewScreen : public Screen {
 public:
  bool isTableDecelerating() const override {
    ui::TableView* t = screenTable();
    return t && t->isDecelerating();
  }
  bool isTableDragging() const override {
    ui::TableView* t = screenTable();
    return t && t->isDragging();
  }
  bool isTableEditing() const override {
    ui::TableView* t = screenTable();
    return t && t->isEditing();
  }
  void reloadTable() override {
    if (ui::TableView* t = screenTable()) t->reloadData();
  }
  void reloadTableSection(int32_t section) override {
    if (ui::TableView* t = screenTable()) t->reloadSections_withRowAnimation({section}, ui::TableViewRowAnimation::None);
  }

 protected:
  // The screen's table (none before its view is made).
  virtual ui::TableView* screenTable() const = 0;
};

// The logged-in user's own page on the Home tab.
class GamerInfoTableScreen : public LumoTableScreen {};

// The paged friend list and a user's profile: both rebuild their friend list from the logged-in
// user's friends.
class MoreFriendsScreen : public LumoTableScreen {
 public:
  virtual void refineFriendsList() = 0;
};
class UserProfileScreen : public LumoTableScreen {
 public:
  virtual void refineFriendsList() = 0;
};

// The Friend tab's root: its friends overview table.
class FriendRootScreen : public virtual LumoScreen {
 public:
  virtual std::shared_ptr<LumoTableScreen> friendsOverview() const = 0;
  // Selects the Friends segment and has the friends overview open the user's profile.
  virtual void showUserProfile(const std::shared_ptr<LumoUser>& /*user*/) {}
  // Re-selects the switch's current segment (Friends when none) without its action.
  virtual void initStateOfSegment() {}
  // The overview table the screen shows now (none while logged out).
  virtual ui::TableView* shownTable() const { return nullptr; }
  // The Add button's action: the Find Friends menu.
  virtual void onAdd(ui::Control* /*sender*/) {}
  // Back to this screen with the Requests segment selected and its action fired, so that the
  // requests are fetched anew.
  virtual void reRequestFriendRequests() {}
};

// The account change screens (Home tab) and the friend list screens (Friend tab): a request they
// made ends with an error reply.
class LumoWorkingScreen : public virtual LumoScreen {
 public:
  virtual void setIsWorking(bool) {}
  virtual void hideProgress() {}
  virtual void setErrorText(const std::string&) {}
};
class ChangeBaseScreen : public LumoWorkingScreen {
 public:
  virtual void resetTextFields() {}
  // The window's reset popped the screen: a slide-in sheet it put on the window goes too.
  virtual void removeSheets() {}
};
class FriendBaseScreen : public LumoWorkingScreen {};

}  // namespace lumo
