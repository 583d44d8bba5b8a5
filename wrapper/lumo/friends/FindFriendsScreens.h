#pragma once
// Puts the Find Friends menu, the address-book scan and the e-mail invitation into the Friend
// tab's screen factory, so that the tab's Add button opens the menu, its contacts row the scan, and
// the contact lists' INVITE buttons open the invitation with the contact's address. The game calls it once before it shows the service's
// main window; calling it again changes nothing.
namespace lumo {

void registerFindFriendsScreens();

}  // namespace lumo
