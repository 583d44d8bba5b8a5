/*
 * Checks how the promotion and push reply types turn service XML into typed responses. The fixture
 * list reply's fields are read, and small inline replies show how promotionstate and promotiontype
 * text map to isExist and promotionType. The reward-check fixture's fields are read next, then the
 * response type that each empty promotion reply yields. Each test registers its reply types before
 * it parses anything.
 */
#include <gtest/gtest.h>

#include "wrapper/lumo/core/LumoPromotionResponse.h"
#include "wrapper/lumo/reply_test_kit.h"

using namespace lumo;
using lumo_testing::parseFixture;
using lumo_testing::parseReply;

TEST(PromotionReplies, FieldsOfTheListAndTheRewardCheck) {
  // The reply types must be registered before parsing, or the replies below would have no response
  // type to become.
  registerPromotionReplyTypes();
  auto list = parseFixture("crosspromotion_list.xml").as<LumoPromotionResponseList>();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isSucceeded());
  EXPECT_TRUE(list->isExist());
  EXPECT_EQ(list->gameCode(), "77");
  EXPECT_EQ(list->promotionCode(), "3");
  EXPECT_EQ(list->promotionType(), 2);
  EXPECT_EQ(list->info(), "Try our other game");
  EXPECT_EQ(list->downloadURL(), "http://store.example/77");

  struct Case {
    const char* state;
    const char* type;
    bool exist;
    int32_t promotionType;
  } cases[] = {{"EXIST", "MSG", true, 1}, {"exist", "msg", false, 0}, {"NONE", "", false, 0}};
  for (const auto& c : cases) {
    auto r = parseReply(std::string("<orvanelumo type=\"crosspromotion_list\"><promotionstate>") + c.state +
                        "</promotionstate><promotiontype>" + c.type + "</promotiontype></orvanelumo>")
                 .as<LumoPromotionResponseList>();
    EXPECT_EQ(r->isExist(), c.exist) << c.state;
    EXPECT_EQ(r->promotionType(), c.promotionType) << c.type;
  }

  auto reward = parseFixture("crosspromotion_reward_check.xml").as<LumoPromotionResponseCheckReward>();
  EXPECT_EQ(reward->reward(), "500 gems");
  EXPECT_EQ(reward->joinCode(), "9");
  // Even a reply with no body makes a response, with the type that its name is registered for.
  EXPECT_EQ(parseReply("<orvanelumo type=\"crosspromotion_join_try\"/>").response->type(), kPromotionJoin);
  EXPECT_EQ(parseReply("<orvanelumo type=\"crosspromotion_reward_recv\"/>").response->type(), kPromotionReward);
  EXPECT_EQ(parseReply("<orvanelumo type=\"crosspromotion_down_confirm\"/>").response->type(), kPromotionAppLaunch);
}

// The registration reply has its own type, so an accepted registration reads as a success.
TEST(PushReplies, TheRegistrationReplyMakesItsResponse) {
  // The push types are registered separately from the promotion types.
  registerPushReplyTypes();
  auto parsed = parseFixture("apns_token_register.xml");
  ASSERT_TRUE(parsed.as<LumoPushNotificationResponseRegisterToken>());
  EXPECT_EQ(parsed.response->type(), kPushRegisterToken);
  EXPECT_TRUE(parsed.response->isSucceeded());
}
