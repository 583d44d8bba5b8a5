/*
 * Builds and starts one avatar download: the connection gets the user's address for the requested
 * kind and size, is registered, then sent, and is undone again when sending is refused.
 */
#include "wrapper/lumo/model/LumoAvatarConnection.h"

#include "wrapper/lumo/model/LumoUser.h"

namespace lumo {

std::shared_ptr<LumoAvatarConnection> LumoAvatarConnection::connectionWithURL_param(std::optional<std::string> url,
                                                                                    void* param) {
  std::shared_ptr<LumoAvatarConnection> c(new LumoAvatarConnection(param));
  c->setUrl(std::move(url));
  return c;
}

std::shared_ptr<LumoAvatarConnection> LumoAvatarConnection::downloadAvatar(const std::shared_ptr<LumoUser>& user,
                                                                           bool isPublic, int32_t size, void* param,
                                                                           std::optional<bool> keepAsPublic) {
  if (!user) return nullptr;
  // Size 0 picks the full picture and any other size the thumbnail; e.g. isPublic true with size
  // 48 reads pubAvatarThumbUrl.
  const LumoUser::Text& url = isPublic ? (size == 0 ? user->pubAvatarUrl() : user->pubAvatarThumbUrl())
                                       : (size == 0 ? user->privAvatarUrl() : user->privAvatarThumbUrl());
  auto connection = connectionWithURL_param(url, param);
  connection->setPublic(keepAsPublic.value_or(isPublic));
  connection->setAvatarSize(size);
  connection->addDelegate(user);
  // Registered before sending, so the registry holds the connection while its request runs.
  auto registry = LumoConnections::connectionManager();
  if (registry) registry->add(connection);
  if (connection->sendRequest(kTimeoutSeconds)) return connection;
  // On refusal the user is detached, and the registry entry goes only when removeDelegate reports
  // no delegate left.
  if (connection->removeDelegate(user.get()) == 0 && registry) registry->remove(connection.get());
  return nullptr;
}

}  // namespace lumo
