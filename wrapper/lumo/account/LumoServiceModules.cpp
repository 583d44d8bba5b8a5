// The service's module makers: the core makes modules only through these, so it never depends on
// the libraries that hold them.
#include "wrapper/lumo/account/LumoUIDResponse.h"
#include "wrapper/lumo/account/LumoUnifiedID.h"
#include "wrapper/lumo/account/LumoUnifiedIDView.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoPromotionResponse.h"
#include "wrapper/lumo/core/LumoPushNotification.h"
#include "wrapper/lumo/main/GameDataManager.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/main/LumoMainResponse.h"

namespace lumo {

namespace {
// A maker set before (a host's own module, a test's stand-in) is kept.
void offer(LumoModuleKind kind, LumoManager::ModuleMaker maker) {
  if (!LumoManager::hasModuleMaker(kind)) LumoManager::setModuleMaker(kind, std::move(maker));
}
}  // namespace

void registerServiceModules() {
  registerUIDReplyTypes();
  registerMainReplyTypes();
  registerGameDataReplyTypes();
  registerPushReplyTypes();
  // The main window comes with the main library.
  LumoMainView::registerWindowMaker();
  // The account window comes with this library.
  LumoUnifiedIDView::registerWindowMaker();
  offer(LumoModuleKind::UnifiedId, [](LumoManager& manager, int32_t) {
    return std::static_pointer_cast<LumoCallbackImpl>(LumoUnifiedID::create(&manager));
  });
  offer(LumoModuleKind::Main, [](LumoManager& manager, int32_t startOption) {
    return std::static_pointer_cast<LumoCallbackImpl>(LumoMain::create(&manager, startOption));
  });
  offer(LumoModuleKind::PushNotification, [](LumoManager& manager, int32_t) {
    return std::static_pointer_cast<LumoCallbackImpl>(LumoPushNotification::create(&manager));
  });
  offer(LumoModuleKind::GameDataManager, [](LumoManager& manager, int32_t) {
    return std::static_pointer_cast<LumoCallbackImpl>(GameDataManager::create(&manager));
  });
}

}  // namespace lumo
