/*
 * Registers the five promotion reply types and the push registration reply with the parser, and
 * reads promotion reply elements into their response objects. A single PromotionReplies instance
 * serves all five promotion types. It fills fields only for list and reward-check replies, while
 * join, reward and launch replies carry just the code and message that the parser reads itself.
 */
#include "wrapper/lumo/core/LumoPromotionResponse.h"

#include "wrapper/lumo/core/LumoReplyParser.h"

namespace lumo {
namespace {

using E = LumoElement;

class PromotionReplies : public LumoReplyFamily {
 public:
  // The cast relies on the reply type, which the maker registered under each name fixes; elements
  // not listed are ignored.
  void didEndElement(LumoReplyParser& parser, LumoElement element) override {
    LumoResponse& response = *parser.response();
    const std::string& text = parser.text();
    if (response.type() == kPromotionList) {
      auto& r = static_cast<LumoPromotionResponseList&>(response);
      switch (element) {
        // The comparison is exact and case-sensitive, so "exist" reads as false.
        case E::kPromotionstate: r.setExist(text == "EXIST"); break;
        case E::kGameindex: r.setGameCode(text); break;
        case E::kPromotionindex: r.setPromotionCode(text); break;
        // For example, "MSG" gives 1 and "URL" gives 2; any other text, including empty text,
        // gives 0.
        case E::kPromotiontype: r.setPromotionType(text == "MSG" ? 1 : text == "URL" ? 2 : 0); break;
        case E::kPromotioninfo: r.setInfo(text); break;
        case E::kDownloadlink: r.setDownloadURL(text); break;
        default: break;
      }
    } else if (response.type() == kPromotionCheckReward) {
      auto& r = static_cast<LumoPromotionResponseCheckReward&>(response);
      if (element == E::kPromotionreward) r.setReward(text);
      if (element == E::kPromotionjoinidx) r.setJoinCode(text);
    }
  }
};

}  // namespace

void registerPromotionReplyTypes() {
  using P = LumoReplyParser;
  auto family = std::make_shared<PromotionReplies>();
  P::registerReplyType("crosspromotion_list", P::makerOf<LumoPromotionResponseList>(), family);
  P::registerReplyType("crosspromotion_join_try", P::makerOf<LumoPromotionResponseJoin>(), family);
  P::registerReplyType("crosspromotion_reward_check", P::makerOf<LumoPromotionResponseCheckReward>(), family);
  P::registerReplyType("crosspromotion_reward_recv", P::makerOf<LumoPromotionResponseReward>(), family);
  P::registerReplyType("crosspromotion_down_confirm", P::makerOf<LumoPromotionResponseAppLaunch>(), family);
}

void registerPushReplyTypes() {
  using P = LumoReplyParser;
  // With no family, this reply fills only the common code and message.
  P::registerReplyType("apns_token_register", P::makerOf<LumoPushNotificationResponseRegisterToken>(),
                                     nullptr);
}

}  // namespace lumo
