/*
 * Wraps the notice, social-network and service calls in plain functions with fixed arguments.
 * openServiceMain registers the service's module makers before initialising it, registers the
 * account callback for four event types, then creates and shows the main window;
 * prepareServiceMain only schedules the window's preparation.
 */
#include "game/modules/LobbyModules.h"

#include <cstdint>

#include "game/modules/ModuleCallbacks.h"
#include "wrapper/lumo/account/LumoUnifiedID.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoCodes.h"
#include "wrapper/lumo/friends/FindFriendsScreens.h"
#include "wrapper/lumo/friends/FriendTabScreens.h"
#include "wrapper/lumo/home/GameWebTabController.h"
#include "wrapper/lumo/home/HomeScreens.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/social/SocialSearchScreens.h"
#include "wrapper/notice/OV_notice.h"
#include "wrapper/sns/OV_sns.h"

namespace game::modules {

namespace {

constexpr int32_t kNoticeLandscape = 1;
constexpr int32_t kNoticePosition = 4;
constexpr int32_t kNoticeEdgeOffset = 30;

constexpr int32_t kLumoGameCode = 1024;
constexpr int32_t kLumoLandscapeRight = 1;
constexpr int32_t kLumoStartOption = 1;
constexpr int32_t kLumoAccountTypes[] = {LUMO_TYPE_LOGIN, LUMO_TYPE_LOGOUT, LUMO_TYPE_SESSION_KEY_LOGIN,
                                         LUMO_TYPE_SESSION_KEY_REFRESH};

}  // namespace

void startLobbyNotice() {
  // NoticeCallback reaches a lobby only through snsHost, which the lobby sets before calling here.
  OV_hlpNoticeModuleInitialize(kNoticeLandscape, kNoticePosition, NoticeCallback, kNoticeEdgeOffset);
}

void showNotice() { OV_hlpNoticeModuleShow(); }

void hideNotice() { OV_hlpNoticeModuleHide(); }

void requestNoticeOpen() { OV_hlpNoticeModuleRequestOpen(); }

void releaseSocialNetworks() {
  // Both providers are released each time, whichever of them was used.
  OV_snsUninitialize(SNS_PROVIDER_FACEBOOK);
  OV_snsUninitialize(SNS_PROVIDER_TWITTER);
}

void openServiceMain() {
  // The service makes its modules through the makers its libraries register.
  lumo::registerServiceModules();
  lumo::registerHomeTab();
  lumo::registerFriendTab();
  lumo::registerGameTab();
  lumo::registerSocialSearchScreens();
  lumo::registerFindFriendsScreens();
  // On a failed initialise nothing is registered or shown, and the next press tries all of it
  // again.
  if (LumoInitialize(kLumoGameCode, kLumoLandscapeRight) != LUMO_OK) return;
  // LumoProc receives each of the four account events, with a null user parameter.
  for (int32_t type : kLumoAccountTypes) LumoRegisterCallback(type, LumoProc, nullptr);
  void* mainHandle = nullptr;
  LumoCreateMain(&mainHandle, kLumoStartOption, LumoProc);
  LumoShowMain(mainHandle);
}

void prepareServiceMain() {
  // From a second after the lobby shows: its own first frames come first.
  constexpr double kLobbySettleSeconds = 1.0;
  lumo::LumoMainView::prepare(kLobbySettleSeconds);
}

}  // namespace game::modules
