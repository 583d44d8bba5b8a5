#include "wrapper/lumo/core/LumoManager.h"

#include <cstdlib>
#include <cstring>

#include "platform/foundation/clock.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/text.h"
#include "platform/ui/image_view.h"
#include "wrapper/lumo/core/LumoConnection.h"
#include "wrapper/lumo/core/LumoDataModel.h"
#include "wrapper/lumo/core/LumoPushNotification.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/country_information.h"

namespace lumo {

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
  manager->countryInformation_ = utilities::CountryInformation::create();
  if (manager->countryInformation_->initialize() == 0) return nullptr;
  manager->orientation_ = orientation;
  manager->connections_ = lumo::LumoConnections::create();
  manager->me_ = lumo::makeLoggedOutUser();
  manager->users_ = lumo::makeUserRegistry();
  manager->contactsFriendCache_ = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
  if (manager->contactsFriendCache_) manager->contactsFriendCache_->initialize();
  return manager;
}

std::shared_ptr<LumoManager> LumoManager::shared() {
  const auto& slot = sharedSlot();
  // At exit the slot lets go of the last reference and the manager takes itself down with its
  // modules, which look for the manager on their way out: a copy made then would bring it back and
  // take it down a second time. While the slot's count is already 0 there is no manager.
  if (slot && slot.use_count() == 0) return nullptr;
  return slot;
}
void LumoManager::setShared(std::shared_ptr<LumoManager> manager) {
  // At exit the shared manager goes before the process-wide objects that were there when it came
  // (the attribute store, the window, the run loop): its modules log out on their way down and
  // reach them. Objects are otherwise taken down in the reverse order of their making, which would
  // leave the manager, made early, for the very end.
  static const bool releasedAtExit = [] {
    // This slot and the store's are made first, so that both are still there when the manager goes.
    sharedSlot();
    utilities::ApplicationSetting::processStore();
    std::atexit([] { sharedSlot().reset(); });
    return true;
  }();
  (void)releasedAtExit;
  sharedSlot() = std::move(manager);
}

void LumoManager::setModuleMaker(LumoModuleKind kind, ModuleMaker maker) {
  makers()[static_cast<int>(kind)] = std::move(maker);
}

bool LumoManager::hasModuleMaker(LumoModuleKind kind) { return static_cast<bool>(makers()[static_cast<int>(kind)]); }

LumoManager::~LumoManager() {
  uninitializeTimerForUpdate();
  // The modules go first, while what they reach in their own teardown is still here.
  for (auto& module : modules_) module.reset();
  if (connections_) connections_->removeAll();
  // The floating icon, its badge and the host view leave the window with the manager.
  if (icon_) icon_->removeFromSuperview();
  if (iconNew_) iconNew_->removeFromSuperview();
  if (lumoViewController_ && lumoViewController_->isViewLoaded()) lumoViewController_->view()->removeFromSuperview();
}

namespace {

// The module a request type code belongs to; none below 2 and above 0x5004.
std::optional<LumoModuleKind> kindOfType(int32_t type) {
  if (type < 2) return std::nullopt;
  if (type <= 0x1009) return LumoModuleKind::UnifiedId;
  if (type <= 0x201B) return LumoModuleKind::Main;
  if (type <= 0x3004) return LumoModuleKind::Promotion;
  if (type <= 0x4000) return LumoModuleKind::PushNotification;
  if (type <= 0x5004) return LumoModuleKind::GameDataManager;
  return std::nullopt;
}

// The event codes of the modules and their slots in the manager's event table.
struct EventRange {
  LumoModuleKind kind;
  int32_t first, last;
  int slot;
};
constexpr EventRange kEventRanges[] = {
    {LumoModuleKind::UnifiedId, 0, 8, 0},
    {LumoModuleKind::Main, 0x1000, 0x100B, 9},
    {LumoModuleKind::Promotion, 0x2000, 0x2001, 21},
};

const EventRange* eventRangeOf(int32_t event) {
  for (const auto& r : kEventRanges)
    if (event >= r.first && event <= r.last) return &r;
  return nullptr;
}

const EventRange* eventRangeOfKind(LumoModuleKind kind) {
  for (const auto& r : kEventRanges)
    if (r.kind == kind) return &r;
  return nullptr;
}

}  // namespace

void LumoManager::registerCallback_type_param(LumoCallback callback, int32_t type, void* param) {
  auto kind = kindOfType(type);
  if (!kind) return;
  if (LumoCallbackImpl* m = module(*kind)) {
    m->setCallback(callback);
    // The backup module's parameters stay with the manager.
    if (*kind == LumoModuleKind::GameDataManager) setCallbackParam_param(type, param);
    else m->setCallbackParam_param(type, param);
    return;
  }
  pending_[static_cast<int>(*kind)] = callback;
  setCallbackParam_param(type, param);
}

void LumoManager::registerCallbackEx_type_param(LumoCallbackEx callback, int32_t type, void* param) {
  auto kind = kindOfType(type);
  if (!kind) return;
  if (LumoCallbackImpl* m = module(*kind)) {
    m->setCallbackEx(callback);
    if (*kind == LumoModuleKind::GameDataManager) setCallbackParam_param(type, param);
    else m->setCallbackParam_param(type, param);
    return;
  }
  pendingEx_[static_cast<int>(*kind)] = callback;
  setCallbackParam_param(type, param);
}

namespace {
// The kind of a module object: one of the manager's current modules, or an object of one of the
// module interfaces the core knows.
std::optional<LumoModuleKind> kindOfModule(const LumoManager& manager, LumoCallbackImpl* module) {
  for (int k = 0; k < kLumoModuleKinds; ++k)
    if (manager.module(static_cast<LumoModuleKind>(k)) == module) return static_cast<LumoModuleKind>(k);
  if (dynamic_cast<LumoAccountModule*>(module)) return LumoModuleKind::UnifiedId;
  if (dynamic_cast<LumoMainModule*>(module)) return LumoModuleKind::Main;
  if (dynamic_cast<LumoPromotionModule*>(module)) return LumoModuleKind::Promotion;
  if (dynamic_cast<LumoGameDataModule*>(module)) return LumoModuleKind::GameDataManager;
  if (dynamic_cast<LumoPushNotification*>(module)) return LumoModuleKind::PushNotification;
  return std::nullopt;
}
}  // namespace

int32_t LumoManager::registerCallback_byInstance(LumoCallback callback, LumoCallbackImpl* m) {
  if (!m) return -3;
  auto kind = kindOfModule(*this, m);
  if (!kind) return -4;
  if (module(*kind) == m) m->setCallback(callback);
  else pending_[static_cast<int>(*kind)] = callback;
  return 0;
}

int32_t LumoManager::registerCallbackEx_byInstance(LumoCallbackEx callback, LumoCallbackImpl* m) {
  if (!m) return -3;
  auto kind = kindOfModule(*this, m);
  if (!kind) return -4;
  if (module(*kind) == m) m->setCallbackEx(callback);
  else pendingEx_[static_cast<int>(*kind)] = callback;
  return 0;
}

void LumoManager::registerEventCallback_type_param(LumoEventCallback callback, int32_t event, void* param) {
  const EventRange* r = eventRangeOf(event);
  if (!r) return;
  if (LumoCallbackImpl* m = module(r->kind)) m->setLumoEvent_callback_param(event, callback, param);
  else setLumoEvent_callback_param(event, callback, param);
}

void LumoManager::registerEventCallbackEx_type_param(LumoEventCallbackEx callback, int32_t event, void* param) {
  const EventRange* r = eventRangeOf(event);
  if (!r) return;
  if (LumoCallbackImpl* m = module(r->kind)) m->setLumoEvent_callbackEx_param(event, callback, param);
  else setLumoEvent_callbackEx_param(event, callback, param);
}

const LumoEvent* LumoManager::getLumoEvent(int32_t event) const {
  const EventRange* r = eventRangeOf(event);
  return r ? &events_[static_cast<size_t>(r->slot + (event - r->first))] : nullptr;
}

void LumoManager::setLumoEvent_callback_callbackEx_param(int32_t event, LumoEventCallback callback,
                                                         LumoEventCallbackEx callbackEx, void* param) {
  const EventRange* r = eventRangeOf(event);
  if (r) events_[static_cast<size_t>(r->slot + (event - r->first))] = LumoEvent{callback, callbackEx, param};
}

LumoEventCallback LumoManager::getLumoEventCallback(int32_t event) const {
  const LumoEvent* e = getLumoEvent(event);
  return e ? e->callback : nullptr;
}

LumoEventCallbackEx LumoManager::getLumoEventCallbackEx(int32_t event) const {
  const LumoEvent* e = getLumoEvent(event);
  return e ? e->callbackEx : nullptr;
}

void* LumoManager::getLumoEventParam(int32_t event) const {
  const LumoEvent* e = getLumoEvent(event);
  return e ? e->param : nullptr;
}

namespace {
// Fires an event of the manager's own table for a module (or none): the extended callback when
// the slot has one, else the plain one, each with the slot's parameter.
void firePending(const LumoEvent* slot, void* module, int32_t event) {
  if (!slot) return;
  if (slot->callbackEx) slot->callbackEx(module, event, nullptr, slot->param);
  else if (slot->callback) slot->callback(module, event, slot->param);
}
}  // namespace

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
  made->setCallbackEx(pendingEx_[k]);
  const TypeRange& r = rangeOf(kind);
  for (int32_t type = r.first; type <= r.last; ++type) made->setCallbackParam_param(type, getCallbackParam(type));
  // Event callbacks the game registered before the module existed.
  if (const EventRange* e = eventRangeOfKind(kind)) {
    for (int32_t event = e->first; event <= e->last; ++event) {
      const LumoEvent* slot = getLumoEvent(event);
      made->setLumoEvent_callback_callbackEx_param(event, slot->callback, slot->callbackEx, slot->param);
    }
  }
  modules_[k] = made;
  // The account module announces itself with event 0, the main module with 0x1000.
  if (kind == LumoModuleKind::UnifiedId) firePending(getLumoEvent(0), made->handle(), 0);
  if (kind == LumoModuleKind::Main) firePending(getLumoEvent(0x1000), made->handle(), 0x1000);
  if (auto* mainModule = dynamic_cast<LumoMainModule*>(made.get())) {
    if (!mainModule->hasMainView() && !mainModule->initializeView()) {
      modules_[k].reset();
      return false;
    }
  }
  return true;
}

void LumoManager::uninitializeModule(LumoModuleKind kind) {
  auto& slot = modules_[static_cast<int>(kind)];
  void* handle = slot ? slot->handle() : nullptr;
  if (kind == LumoModuleKind::UnifiedId) firePending(getLumoEvent(1), handle, 1);
  if (kind == LumoModuleKind::Main) firePending(getLumoEvent(0x1001), handle, 0x1001);
  slot.reset();
}

void LumoManager::uninit() {
  uninitializeTimerForUpdate();
  for (LumoModuleKind kind : {LumoModuleKind::UnifiedId, LumoModuleKind::Promotion, LumoModuleKind::PushNotification,
                              LumoModuleKind::GameDataManager})
    uninitializeModule(kind);
  me_.reset();
  if (users_) emptyRegistry(*users_);
  users_.reset();
  if (games) emptyRegistry(*games);
  games.reset();
  if (connections_) connections_->removeAll();
  connections_.reset();
  if (publicAvatars) emptyRegistry(*publicAvatars);
  publicAvatars.reset();
  if (moregames) emptyRegistry(*moregames);
  moregames.reset();
  countryInformation_.reset();
  if (contactsFriendCache_) contactsFriendCache_->uninitialize();
  contactsFriendCache_.reset();
  events_ = {};
  params_ = {};
}

LumoMainModule* LumoManager::main() const {
  return static_cast<LumoMainModule*>(module(LumoModuleKind::Main));
}
LumoPromotionModule* LumoManager::promotion() const {
  return static_cast<LumoPromotionModule*>(module(LumoModuleKind::Promotion));
}
LumoGameDataModule* LumoManager::gameDataManager() const {
  return static_cast<LumoGameDataModule*>(module(LumoModuleKind::GameDataManager));
}


// ---- text, properties, the temporary user ----

namespace {

constexpr const char* kServiceBundle = "lumoResources";
constexpr const char* kNotFound = "STRING NOT FOUND";
constexpr const char* kTempUniqueId = LumoManager::kTempUserUniqueIdKey;
constexpr const char* kTempUsername = LumoManager::kTempUserUsernameKey;
constexpr const char* kTempLocked = "____lumoTempUserIsLocked";

std::optional<std::string> attribute(const char* key) {
  auto store = utilities::ApplicationSetting::processStore();
  return store ? store->getAttribute(key) : std::nullopt;
}

// A negative length is a buffer too small, never a huge one.
bool copyWithZero(const std::string& text, char* buf, int32_t len) {
  return len > 0 && foundation::copyIfFits(text, buf, size_t(len));
}

}  // namespace

std::string LumoManager::stringWithCurrentLanguageForKey(const std::string& key) const {
  std::string lang = countryInformation_ ? countryInformation_->getLanguageCode(0).value_or("en") : "en";
  static const char* const kLanguages[] = {"en", "ko", "ja", "zh-Hans", "zh-Hant", "de", "fr"};
  bool known = false;
  for (const char* l : kLanguages) known = known || lang == l;
  if (!known) lang = "en";
  // The keys are the English texts.
  if (lang == "en") return key;
  std::string text = foundation::stringInBundleTable(key, "textsForUI-" + lang, kServiceBundle, kNotFound);
  return text == kNotFound ? key : text;
}

int32_t LumoManager::setPropertyWithType_buf_len(int32_t type, const void* buf, int32_t len) {
  switch (type) {
    case 0: return setPropertyDefaultLanguage_len(static_cast<const char*>(buf), len);
    case 1: return -8;  // the address of the account page is a setting
    default: return -3;
  }
}

int32_t LumoManager::getPropertyWithType_buf_len(int32_t type, void* buf, int32_t len) {
  switch (type) {
    case 0: return getPropertyDefaultLanguage_len(static_cast<char*>(buf), len);
    case 1: return getPropertyForgotURL_len(static_cast<char*>(buf), len);
    default: return -3;
  }
}

int32_t LumoManager::setPropertyDefaultLanguage_len(const char* buf, int32_t len) {
  if (!buf || len <= 0) return -3;
  // The caller's buffer holds `len` bytes: the text ends at its first zero or there.
  std::string language(buf, strnlen(buf, static_cast<size_t>(len)));
  if (language.empty()) return -3;
  if (!countryInformation_) return -1;
  auto country = countryInformation_->getCountryCode(0);
  auto previous = countryInformation_->getLanguageCode(0);
  auto next = utilities::CountryInformation::create();
  if (!next->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(country, 0, language, 0))
    return -1;
  countryInformation_ = next;
  if (next->getLanguageCode(0) != previous) {
    mainLanguageChanged_ = true;
    loginLanguageChanged_ = true;
  }
  return 0;
}

int32_t LumoManager::getPropertyDefaultLanguage_len(char* buf, int32_t len) const {
  if (!buf) return -3;
  std::string lang = countryInformation_ ? countryInformation_->getLanguageCode(0).value_or("") : "";
  return copyWithZero(lang, buf, len) ? 0 : -7;
}

std::string LumoManager::forgotPasswordURL() const {
  std::string site = foundation::Settings::shared().string("LumoMemberSiteURL");
  std::string lang = countryInformation_ ? countryInformation_->getLanguageCode(0).value_or("") : "";
  return site + "/redirectinputuserinfo.ovn?lang=" + lang;
}

int32_t LumoManager::getPropertyForgotURL_len(char* buf, int32_t len) const {
  std::string text = forgotPasswordURL();
  if (!buf) return static_cast<int32_t>(text.size() + 1);
  if (!copyWithZero(text, buf, len)) return -7;
  return static_cast<int32_t>(text.size());
}

bool LumoManager::hasTempUser() const {
  auto id = attribute(kTempUniqueId);
  auto name = attribute(kTempUsername);
  return id && !id->empty() && name && !name->empty();
}

bool LumoManager::isTempUserLoggedin() const {
  if (!hasTempUser() || !me_ || !isLoggedIn(*me_)) return false;
  return usernameOf(*me_) == attribute(kTempUsername);
}

void LumoManager::removeTempUser() {
  if (auto store = utilities::ApplicationSetting::processStore()) {
    store->removeAttribute(kTempUniqueId);
    store->removeAttribute(kTempUsername);
  }
}

void LumoManager::setLockedTempUser(bool locked) {
  if (!hasTempUser()) return;
  if (auto store = utilities::ApplicationSetting::processStore())
    store->setAttribute_value(kTempLocked, locked ? "YES" : "NO");
}

bool LumoManager::isLockedTempUser() const { return hasTempUser() && attribute(kTempLocked) == "YES"; }

void LumoManager::setLastUpdateDateWithCurrentDate() {
  lastUpdateDate_ = foundation::formatGMTDate(foundation::Clocks::wall().now());
}

std::string LumoManager::getLastUpdateDate() {
  if (!lastUpdateDate_) setLastUpdateDateWithCurrentDate();
  return lastUpdateDate_.value_or("");
}

void LumoManager::fireAccountEvent_record_param(int32_t event, void* record, void* param) {
  LumoCallbackImpl* account = unifiedId();
  if (!account) return;
  account->fireEvent(event, record, param);
}

}  // namespace lumo
