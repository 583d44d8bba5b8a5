#include "wrapper/lumo/core/LumoManager.h"

#include "platform/foundation/log.h"

namespace {

std::shared_ptr<LumoManager>& sharedSlot() {
  static std::shared_ptr<LumoManager> manager;
  return manager;
}

std::array<LumoManager::ModuleMaker, kLumoModuleKinds>& makers() {
  static std::array<LumoManager::ModuleMaker, kLumoModuleKinds> table;
  return table;
}

// The request type ranges of the modules and where their pending parameters sit in the
// manager's table.
struct TypeRange {
  LumoModuleKind kind;
  int32_t first, last;
  int slot;
};
constexpr TypeRange kTypeRanges[] = {
    {LumoModuleKind::UnifiedId, 0x1000, 0x1009, 0},
    {LumoModuleKind::Main, 0x2000, 0x201B, 10},
    {LumoModuleKind::Promotion, 0x3000, 0x3004, 38},
    {LumoModuleKind::PushNotification, 0x4000, 0x4000, 43},
    {LumoModuleKind::GameDataManager, 0x5000, 0x5004, 44},
};

int paramSlot(int32_t type) {
  for (const auto& r : kTypeRanges)
    if (type >= r.first && type <= r.last) return r.slot + (type - r.first);
  return -1;
}

const TypeRange& rangeOf(LumoModuleKind kind) { return kTypeRanges[static_cast<int>(kind)]; }

bool& creationRefused() {
  static bool refused = false;
  return refused;
}

}  // namespace

void LumoManager::refuseCreationForTests(bool refuse) { creationRefused() = refuse; }

std::shared_ptr<LumoManager> LumoManager::initWithOrientation(int32_t orientation) {
  if (creationRefused()) return nullptr;
  std::shared_ptr<LumoManager> manager(new LumoManager());
  manager->orientation_ = orientation;
  return manager;
}

std::shared_ptr<LumoManager> LumoManager::shared() { return sharedSlot(); }
void LumoManager::setShared(std::shared_ptr<LumoManager> manager) { sharedSlot() = std::move(manager); }

void LumoManager::setModuleMaker(LumoModuleKind kind, ModuleMaker maker) {
  makers()[static_cast<int>(kind)] = std::move(maker);
}

LumoManager::~LumoManager() = default;

void LumoManager::registerCallback_type_param(LumoCallback callback, int32_t type, void* param) {
  if (type < 2) return;
  LumoModuleKind kind;
  if (type <= 0x1009) kind = LumoModuleKind::UnifiedId;
  else if (type <= 0x201B) kind = LumoModuleKind::Main;
  else if (type <= 0x3004) kind = LumoModuleKind::Promotion;
  else if (type <= 0x4000) kind = LumoModuleKind::PushNotification;
  else if (type <= 0x5004) kind = LumoModuleKind::GameDataManager;
  else return;

  if (LumoCallbackImpl* m = module(kind)) {
    m->setCallback(callback);
    // The backup module's parameters stay with the manager.
    if (kind == LumoModuleKind::GameDataManager) setCallbackParam_param(type, param);
    else m->setCallbackParam_param(type, param);
    return;
  }
  pending_[static_cast<int>(kind)] = callback;
  setCallbackParam_param(type, param);
}

void* LumoManager::getCallbackParam(int32_t type) const {
  int slot = paramSlot(type);
  return slot < 0 ? nullptr : params_[slot];
}

void LumoManager::setCallbackParam_param(int32_t type, void* param) {
  int slot = paramSlot(type);
  if (slot >= 0) params_[slot] = param;
}

bool LumoManager::initializeModule(LumoModuleKind kind, int32_t startOption) {
  const int k = static_cast<int>(kind);
  if (modules_[k]) return true;
  const auto& maker = makers()[k];
  if (!maker) return false;
  std::shared_ptr<LumoCallbackImpl> made = maker(*this, startOption);
  if (!made) return false;
  // A maker that hands back the wrong kind of object has made nothing usable.
  bool fits = true;
  if (kind == LumoModuleKind::Main) fits = dynamic_cast<LumoMainModule*>(made.get()) != nullptr;
  if (kind == LumoModuleKind::Promotion) fits = dynamic_cast<LumoPromotionModule*>(made.get()) != nullptr;
  if (kind == LumoModuleKind::GameDataManager) fits = dynamic_cast<LumoGameDataModule*>(made.get()) != nullptr;
  if (!fits) {
    FLOG("module maker %d made an object of the wrong kind", k);
    return false;
  }
  made->setCallback(pending_[k]);
  const TypeRange& r = rangeOf(kind);
  for (int32_t type = r.first; type <= r.last; ++type) made->setCallbackParam_param(type, getCallbackParam(type));
  if (auto* mainModule = dynamic_cast<LumoMainModule*>(made.get())) {
    if (!mainModule->hasMainView() && !mainModule->initializeView()) return false;
  }
  modules_[k] = std::move(made);
  return true;
}

void LumoManager::uninitializeModule(LumoModuleKind kind) { modules_[static_cast<int>(kind)].reset(); }

LumoMainModule* LumoManager::main() const {
  return static_cast<LumoMainModule*>(module(LumoModuleKind::Main));
}
LumoPromotionModule* LumoManager::promotion() const {
  return static_cast<LumoPromotionModule*>(module(LumoModuleKind::Promotion));
}
LumoGameDataModule* LumoManager::gameDataManager() const {
  return static_cast<LumoGameDataModule*>(module(LumoModuleKind::GameDataManager));
}

int32_t LumoManager::showMain(bool flag) {
  LumoMainModule* m = main();
  if (!m) return -5;
  if (!m->hasMainView() && !m->initializeView()) return -6;
  if (!flag) {
    m->close();
    return 0;
  }
  m->show();
  return 0;
}

bool LumoManager::isShowMain() const {
  const LumoMainModule* m = main();
  return m && !m->hidden();
}

int32_t LumoManager::loadCachedGames() { return 0; }
