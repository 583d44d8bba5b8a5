#pragma once
// The lobby's side of the publisher's modules: the notice banner it starts, shows and hides, the
// social-network providers it gives up when it goes, and the service's main window behind its
// icon. The lobby reaches the modules only through these, so its file names no module header.
namespace game::modules {

// Starts the notice module for the lobby (landscape, position 4, 30 points from the edge); its
// events go to NoticeCallback, whose "ready" and "reloaded" show the lobby's notice button.
void startLobbyNotice();
void showNotice();
void hideNotice();
// The next show opens the banner instead of its tab.
void requestNoticeOpen();

// Gives up both providers, so the like button starts the social-network module anew next time.
void releaseSocialNetworks();

// The service icon: initialises the service (stopping when that fails), registers LumoProc for
// login, logout, session-key login and session-key refresh in that order, then creates and shows
// the main window. Runs again on every press.
void openServiceMain();
// Readies the service's main window a piece a frame while the lobby stands idle, so that the
// icon's first press does not carry it all in one frame.
void prepareServiceMain();

}  // namespace game::modules
