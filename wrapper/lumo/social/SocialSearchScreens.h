#pragma once
// Puts the social-network search screens into the Friend tab's screen factory, so that the Find
// Friends menu opens them. The game calls it once before it shows the service's main window.
namespace lumo {

void registerSocialSearchScreens();

}  // namespace lumo
