/*
 * Declares the screens' service implementation. create builds a shared instance, and every request
 * and result check goes to a LumoMain that is locked per call. Apart from that pointer, its only
 * state is an optional fixed view for the spinners.
 */
#pragma once
// The Friend-tab screens' view of the service's main module.
#include <memory>

#include "wrapper/lumo/friends/FriendBaseTableController.h"

namespace lumo {

// A forward declaration suffices, because only pointers to the module are stored here.
class LumoMain;

class LumoMainFriendService : public FriendScreenService {
 public:
  // `mainView`: the view the spinners keep from touches; none: the main module's window, or the
  // window's own views without one. The module is held weakly: it owns the main window whose
  // screens hold this.
  static std::shared_ptr<LumoMainFriendService> create(std::shared_ptr<LumoMain> main,
                                                       std::shared_ptr<ui::View> mainView = nullptr);
  // Public so that std::make_shared inside create can call it.
  LumoMainFriendService(std::shared_ptr<LumoMain> main, std::shared_ptr<ui::View> mainView);

  // Each request returns the module's status, or -1 when the module no longer exists.
  int32_t requestFriendRequest(FriendReplyHandler handler, const Text& opponentuid, const Text& requestfrom) override;
  int32_t requestFriendRequestAction(FriendReplyHandler handler, const Text& opponentuid, int32_t action) override;
  int32_t requestUserProfile(FriendReplyHandler handler, const Text& opponentuid, int32_t gamescount,
                             int32_t friendscount) override;
  int32_t requestFriendList(FriendReplyHandler handler, const Text& opponentuid, int32_t count, int32_t offset,
                            const Text& friendtype) override;
  int32_t requestUserGameList(FriendReplyHandler handler, const Text& opponentuid, int32_t count, int32_t offset) override;
  int32_t requestGameFriendList(FriendReplyHandler handler, const Text& gameitem, int32_t count, int32_t offset) override;
  int32_t requestFriendSearch(FriendReplyHandler handler, const Text& requestfrom, const Text& keyword) override;
  int32_t requestFriendRegisterAccount(FriendReplyHandler handler, const Text& requestfrom, const Text& account) override;
  int32_t requestFriendRequestInvite(FriendReplyHandler handler, const Text& email) override;
  int32_t requestFriendRequestList(FriendReplyHandler handler) override;
  int32_t requestUploadData(FriendReplyHandler handler, const Text& dataId, const Text& data) override;
  // False whenever the module no longer exists.
  bool searchUserwithResponse(const std::shared_ptr<LumoMainResponseFriendSearch>& reply) override;
  bool friendRequestResult_user(const std::shared_ptr<LumoResponse>& reply, const std::shared_ptr<LumoUser>& user) override;
  bool friendRequestActionAcceptResult_user(const std::shared_ptr<LumoResponse>& reply,
                                            const std::shared_ptr<LumoUser>& user) override;
  bool friendRequestActionDenyResult_user(const std::shared_ptr<LumoResponse>& reply,
                                          const std::shared_ptr<LumoUser>& user) override;
  bool friendRequestActionCancelResult_user(const std::shared_ptr<LumoResponse>& reply,
                                            const std::shared_ptr<LumoUser>& user) override;
  bool friendRequestActionRemoveResult_user(const std::shared_ptr<LumoResponse>& reply,
                                            const std::shared_ptr<LumoUser>& user) override;
  // Empty once the module has been destroyed.
  std::weak_ptr<LumoMainModule> mainModule() const override;
  std::shared_ptr<ui::View> lumoMainView() const override;

 private:
  // Locked on each call, so every call sees whether the module still lives.
  std::weak_ptr<LumoMain> main_;
  // Null unless a view was given to create, and then lumoMainView falls back to the module or the
  // window.
  std::shared_ptr<ui::View> mainView_;
};

}  // namespace lumo
