#pragma once
// The Friend tab's registration with the main window. The game calls it once before it shows the
// service's main window; calling it again is harmless.
namespace lumo {

// Makes the main window's Friend tab the friends' navigation controller, and puts the screens its
// lists open (profiles, paged lists) into the tab's screen factory.
void registerFriendTab();

}  // namespace lumo
