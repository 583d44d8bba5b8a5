/*
 * Passes each friend-screen request and result check on to the main module, which is held weakly
 * and locked for every call. A trailing null argument is added to each module call. When the
 * module is gone, requests return -1 and result checks return false. Result replies come in as the
 * general LumoResponse and are narrowed to LumoMainResponse before they are handed on.
 * lumoMainView chooses which view the screens' spinners cover, falling back step by step when no
 * view was given.
 */
#include "wrapper/lumo/friends/LumoMainFriendService.h"

#include "platform/ui/window.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainResponse.h"

namespace lumo {

namespace {
// A dynamic cast, so a null reply, or a reply that is not a LumoMainResponse, reaches the module's
// result check as null.
std::shared_ptr<LumoMainResponse> mainReply(const std::shared_ptr<LumoResponse>& reply) {
  return std::dynamic_pointer_cast<LumoMainResponse>(reply);
}
}  // namespace

std::shared_ptr<LumoMainFriendService> LumoMainFriendService::create(std::shared_ptr<LumoMain> main,
                                                                     std::shared_ptr<ui::View> mainView) {
  return std::make_shared<LumoMainFriendService>(std::move(main), std::move(mainView));
}

LumoMainFriendService::LumoMainFriendService(std::shared_ptr<LumoMain> main, std::shared_ptr<ui::View> mainView)
    : main_(std::move(main)), mainView_(std::move(mainView)) {}

// The -1 returned without a module counts as "not sent": the paged list screens treat any nonzero
// status by calling their own reply handler at once with a null reply, which hides the spinner and
// reloads.
int32_t LumoMainFriendService::requestFriendRequest(FriendReplyHandler handler, const Text& opponentuid,
                                                    const Text& requestfrom) {
  auto main = main_.lock();
  // The trailing null is passed through unchanged, in the same way as in every other request
  // below.
  return main ? main->requestFriendRequest(std::move(handler), opponentuid, requestfrom, nullptr) : -1;
}
int32_t LumoMainFriendService::requestFriendRequestAction(FriendReplyHandler handler, const Text& opponentuid,
                                                          int32_t action) {
  auto main = main_.lock();
  return main ? main->requestFriendRequestAction(std::move(handler), opponentuid, action, nullptr) : -1;
}
int32_t LumoMainFriendService::requestUserProfile(FriendReplyHandler handler, const Text& opponentuid,
                                                  int32_t gamescount, int32_t friendscount) {
  auto main = main_.lock();
  return main ? main->requestUserProfile(std::move(handler), opponentuid, gamescount, friendscount, nullptr) : -1;
}
int32_t LumoMainFriendService::requestFriendList(FriendReplyHandler handler, const Text& opponentuid, int32_t count,
                                                 int32_t offset, const Text& friendtype) {
  auto main = main_.lock();
  return main ? main->requestFriendList(std::move(handler), opponentuid, count, offset, friendtype, nullptr) : -1;
}
int32_t LumoMainFriendService::requestUserGameList(FriendReplyHandler handler, const Text& opponentuid, int32_t count,
                                                   int32_t offset) {
  auto main = main_.lock();
  return main ? main->requestUserGameList(std::move(handler), opponentuid, count, offset, nullptr) : -1;
}
int32_t LumoMainFriendService::requestGameFriendList(FriendReplyHandler handler, const Text& gameitem, int32_t count,
                                                     int32_t offset) {
  auto main = main_.lock();
  return main ? main->requestGameFriendList(std::move(handler), gameitem, count, offset, nullptr) : -1;
}
int32_t LumoMainFriendService::requestFriendSearch(FriendReplyHandler handler, const Text& requestfrom,
                                                   const Text& keyword) {
  auto main = main_.lock();
  return main ? main->requestFriendSearch(std::move(handler), requestfrom, keyword, nullptr) : -1;
}
int32_t LumoMainFriendService::requestFriendRegisterAccount(FriendReplyHandler handler, const Text& requestfrom,
                                                            const Text& account) {
  auto main = main_.lock();
  return main ? main->requestFriendRegisterAccount(std::move(handler), requestfrom, account, nullptr) : -1;
}
int32_t LumoMainFriendService::requestFriendRequestInvite(FriendReplyHandler handler, const Text& email) {
  auto main = main_.lock();
  return main ? main->requestFriendRequestInvite(std::move(handler), email, nullptr) : -1;
}
int32_t LumoMainFriendService::requestFriendRequestList(FriendReplyHandler handler) {
  auto main = main_.lock();
  return main ? main->requestFriendRequestList(std::move(handler), nullptr) : -1;
}
int32_t LumoMainFriendService::requestUploadData(FriendReplyHandler handler, const Text& dataId, const Text& data) {
  auto main = main_.lock();
  return main ? main->requestUploadData(std::move(handler), dataId, data, nullptr) : -1;
}
// This reply already has the search type, so it goes to the module uncast, unlike the result
// checks below.
bool LumoMainFriendService::searchUserwithResponse(const std::shared_ptr<LumoMainResponseFriendSearch>& reply) {
  auto main = main_.lock();
  return main && main->searchUserwithResponse(reply);
}
// This and the four action-result checks below share one pattern: false without a module, else the
// module's verdict on the narrowed reply for this user.
bool LumoMainFriendService::friendRequestResult_user(const std::shared_ptr<LumoResponse>& reply,
                                                     const std::shared_ptr<LumoUser>& user) {
  auto main = main_.lock();
  return main && main->friendRequestResult_user(mainReply(reply), user);
}
bool LumoMainFriendService::friendRequestActionAcceptResult_user(const std::shared_ptr<LumoResponse>& reply,
                                                                 const std::shared_ptr<LumoUser>& user) {
  auto main = main_.lock();
  return main && main->friendRequestActionAcceptResult_user(mainReply(reply), user);
}
bool LumoMainFriendService::friendRequestActionDenyResult_user(const std::shared_ptr<LumoResponse>& reply,
                                                               const std::shared_ptr<LumoUser>& user) {
  auto main = main_.lock();
  return main && main->friendRequestActionDenyResult_user(mainReply(reply), user);
}
bool LumoMainFriendService::friendRequestActionCancelResult_user(const std::shared_ptr<LumoResponse>& reply,
                                                                 const std::shared_ptr<LumoUser>& user) {
  auto main = main_.lock();
  return main && main->friendRequestActionCancelResult_user(mainReply(reply), user);
}
bool LumoMainFriendService::friendRequestActionRemoveResult_user(const std::shared_ptr<LumoResponse>& reply,
                                                                 const std::shared_ptr<LumoUser>& user) {
  auto main = main_.lock();
  return main && main->friendRequestActionRemoveResult_user(mainReply(reply), user);
}
// The locked LumoMain converts to a weak pointer of its LumoMainModule base. It comes back empty
// once the module has been destroyed.
std::weak_ptr<LumoMainModule> LumoMainFriendService::mainModule() const { return main_.lock(); }
// Fallback order: the view given at creation, then the module's main view, then the shared
// window's root view when neither exists.
std::shared_ptr<ui::View> LumoMainFriendService::lumoMainView() const {
  if (mainView_) return mainView_;
  auto main = main_.lock();
  auto window = main ? main->mainView() : nullptr;
  return window ? window : ui::Window::shared().rootView();
}

}  // namespace lumo
