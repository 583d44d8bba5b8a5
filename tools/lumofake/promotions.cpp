/*
 * Registers the cross-promotion handlers on a Service. Each lambda that reads state captures this,
 * so the Promotions object must outlive the service's use of them, and byGame, answerAsGame and
 * rewards may be changed between requests to shape the replies.
 */
#include "tools/lumofake/promotions.h"

namespace lumofake {

void Promotions::install(Service& service) {
  service.setHandler("crosspromotion_list", [this](Service&, const Request& r) {
    // A missing gameindex counts as the empty code, which matches only an entry stored under the
    // empty string.
    const std::string game = r.field("gameindex").value_or("");
    auto it = byGame.find(game);
    if (it == byGame.end())
      return Reply::document(replyDocument(r.type, 100, "OK|", {{"promotionstate", "NONE"}, {"gameindex", game}}));
    const Promotion& p = it->second;
    return Reply::document(replyDocument(r.type, 100, "OK|",
                                         {{"promotionstate", "EXIST"},
                                          {"gameindex", answerAsGame.empty() ? game : answerAsGame},
                                          {"promotionindex", p.index},
                                          {"promotiontype", p.type},
                                          {"promotioninfo", p.info},
                                          {"downloadlink", p.downloadLink}}));
  });
  service.setHandler("crosspromotion_reward_check", [this](Service&, const Request& r) {
    // operator[] adds a default entry for an unknown game, so its reply carries an empty reward
    // and the join index "0".
    const PromotionReward reward = rewards[r.field("gameindex").value_or("")];
    return Reply::document(replyDocument(r.type, 100, "OK|",
                                         {{"promotionreward", reward.reward}, {"promotionjoinidx", reward.joinIndex}}));
  });
  // These three only acknowledge the request; nothing from it is kept.
  for (const char* type : {"crosspromotion_join_try", "crosspromotion_reward_recv", "crosspromotion_down_confirm"})
    service.setHandler(type, [](Service&, const Request& r) {
      return Reply::document(replyDocument(r.type, 100, "OK|"));
    });
}

}  // namespace lumofake
