// The service's module makers: the core makes modules only through these, so it never depends on
// the libraries that hold them.
#include "wrapper/lumo/account/LumoUIDResponse.h"
#include "wrapper/lumo/account/LumoUnifiedID.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoPromotionResponse.h"
#include "wrapper/lumo/core/LumoPushNotification.h"
#include "wrapper/lumo/main/GameDataManager.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainResponse.h"

namespace lumo {

void registerServiceModules() {
  registerUIDReplyTypes();
  registerMainReplyTypes();
  registerGameDataReplyTypes();
  registerPushReplyTypes();
  LumoManager::setModuleMaker(LumoModuleKind::UnifiedId, [](LumoManager& manager, int32_t) {
    return std::static_pointer_cast<LumoCallbackImpl>(LumoUnifiedID::create(&manager));
  });
  LumoManager::setModuleMaker(LumoModuleKind::Main, [](LumoManager& manager, int32_t startOption) {
    return std::static_pointer_cast<LumoCallbackImpl>(LumoMain::create(&manager, startOption));
  });
  LumoManager::setModuleMaker(LumoModuleKind::PushNotification, [](LumoManager& manager, int32_t) {
    return std::static_pointer_cast<LumoCallbackImpl>(LumoPushNotification::create(&manager));
  });
  LumoManager::setModuleMaker(LumoModuleKind::GameDataManager, [](LumoManager& manager, int32_t) {
    return std::static_pointer_cast<LumoCallbackImpl>(GameDataManager::create(&manager));
  });
}

}  // namespace lumo
