#pragma once
// The fake service's cross promotions: one promotion per game code it is asked about, a reward
// per game, and the joins and reward confirmations it saw.
//
//   lumofake::Promotions promotions;
//   promotions.install(fake);
//   promotions.byGame["1024"] = {"MSG", "7", "Try Drum Star|Play it today", "http://127.0.0.1/drumstar"};
#include <map>
#include <string>
#include <vector>

#include "tools/lumofake/lumofake.h"

namespace lumofake {

struct Promotion {
  std::string type = "MSG";  // "MSG", "URL" or anything else
  std::string index;         // the promotion index
  std::string info;          // the message ("title|text") or the page address
  std::string downloadLink;
};

struct PromotionReward {
  std::string reward;
  std::string joinIndex = "0";
};

class Promotions {
 public:
  // The handlers of the five promotion request types.
  void install(Service& service);

  // By game code. A game without an entry gets "NONE".
  std::map<std::string, Promotion> byGame;
  // The list reply names this game code instead of the one asked about (a reply for another game).
  std::string answerAsGame;
  std::map<std::string, PromotionReward> rewards;
};

}  // namespace lumofake
