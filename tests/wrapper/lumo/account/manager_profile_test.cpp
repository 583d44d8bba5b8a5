// The manager's entry to a user's profile: the Friend tab, popped to its root, whose friends
// overview opens the profile.
#include <gtest/gtest.h>

#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/service_modules_kit.h"

namespace {

class ManagerProfileTest : public lumo_testing::ServiceModulesTest {};

TEST_F(ManagerProfileTest, TheFriendTabsRootOpensTheProfile) {
  mainModule();
  auto user = lumo::LumoUser::userWithUniqueId(std::string("77"));
  EXPECT_EQ(manager().showUserProfile(user), 0);
  EXPECT_EQ(mainWindow_->tabsChanged, std::vector<int32_t>{2});
  EXPECT_EQ(mainWindow_->friendTabPops, 1);
  ASSERT_EQ(mainWindow_->friends->profilesShown.size(), 1u);
  EXPECT_EQ(mainWindow_->friends->profilesShown[0], user);
}

TEST_F(ManagerProfileTest, NothingOpensWithoutTheRootScreenOrTheMainModule) {
  auto user = lumo::LumoUser::userWithUniqueId(std::string("77"));
  auto root = mainWindow_->friends;
  EXPECT_EQ(manager().showUserProfile(user), 0);  // no main module yet
  EXPECT_TRUE(mainWindow_->tabsChanged.empty());
  mainModule();
  mainWindow_->friends = nullptr;  // another screen than the root on top
  EXPECT_EQ(manager().showUserProfile(user), 0);
  EXPECT_EQ(mainWindow_->tabsChanged, std::vector<int32_t>{2});
  EXPECT_TRUE(root->profilesShown.empty());
}

}  // namespace
