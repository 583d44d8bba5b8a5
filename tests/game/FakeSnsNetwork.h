#pragma once
// A social network behind the module's own provider factory: the test says whether it starts and
// whether it is connected, sets its friend list, and reads what it was asked (across both networks,
// in order, in gSnsCalls).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wrapper/sns/Friend.h"
#include "wrapper/sns/SNSManager.h"
#include "wrapper/sns/SnsProvider.h"

namespace game {

inline std::vector<std::string> gSnsCalls;

struct FakeNetwork : sns::SnsProvider {
  FakeNetwork(sns::SNSManager* manager, std::string name, bool starts)
      : SnsProvider(manager), name(std::move(name)), starts(starts) {}
  bool initEngine(const char* key, const char* secret, const char* module) override {
    gSnsCalls.push_back(name + " start " + key + " " + secret + " " + module);
    return starts;
  }
  bool isConnected() override { return connected; }
  void logout() override {
    gSnsCalls.push_back(name + " logout");
    connected = false;
  }
  int32_t showLogin() override {
    gSnsCalls.push_back(name + " login");
    return 0;
  }
  int32_t showFriends() override {
    gSnsCalls.push_back(name + " friends");
    return 0;
  }
  int32_t showUser() override { return 0; }
  int32_t publishFeed(int64_t, const char* message, const char*) override {
    gSnsCalls.push_back(name + " publish " + (message ? message : ""));
    return 0;
  }
  int32_t SNSLikeFanPage_title_imgURL(int32_t type, const char* title, const char* picture) override {
    gSnsCalls.push_back(name + " like " + std::to_string(type) + " " + title + " " + picture + " orientation " +
                        std::to_string(manager() ? manager()->FBPropertyValue().orientation : -1));
    return 0;
  }
  // Friends named "<name>" with ids from 1, picture "http://pic/<name>", sex "m", screen name "@<name>".
  void setFriendNames(const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<sns::Friend>> list;
    int64_t id = 0;
    for (const auto& n : names) {
      auto f = std::make_shared<sns::Friend>();
      f->setFuid(++id);
      f->setName(n);
      f->setImageSource("http://pic/" + n);
      f->setSex("m");
      f->setScreenName("@" + n);
      list.push_back(f);
    }
    setNumOfFriends(int32_t(list.size()));
    setFriends(std::move(list));
  }

  std::string name;
  bool starts;
  bool connected = false;
};

}  // namespace game
