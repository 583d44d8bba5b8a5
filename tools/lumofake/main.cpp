// lumofake --port N [--picture-side S] [--picture-grain] [--banners B]: serves the fake service on
// 127.0.0.1:N until it is stopped (SIGINT or SIGTERM), and prints one line for each request it sees
// (method, path, type and field names; never field values). --picture-side serves every avatar,
// game icon, the news picture and the back office's banner pictures as an S x S picture (1 to 4096;
// benchmarks of large downloaded pictures); --picture-grain gives those pictures a grain that keeps
// them from compressing, about 3 S x S bytes each (benchmarks of many-megabyte replies). The back
// office's push registration is answered as a success; --banners answers its banner-list request
// with B banners (0 to 1000) and its open and click reports with "OK". The game asks both here when
// its "BackOfficeURL" setting points here.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "support/fake_service_server.h"
#include "tools/lumofake/back_office.h"
#include "tools/lumofake/lumofake.h"
#include "tools/lumofake/pictures.h"
#include "tools/lumofake/promotions.h"
#include "tools/lumofake/world.h"

namespace {

std::atomic<bool> stopping{false};

void onSignal(int) { stopping = true; }

int usage() {
  std::fprintf(stderr,
               "usage: lumofake --port N [--picture-side S] [--picture-grain] [--banners B]   (N from 1 to 65535; 0 takes a free"
               " port; S from 1 to 4096; B from 0 to 1000)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long port = -1, pictureSide = 0, banners = -1;
  bool pictureGrain = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      port = std::strtol(argv[++i], &end, 10);
      if (!end || *end || port < 0 || port > 65535) return usage();
    } else if (std::strcmp(argv[i], "--picture-side") == 0 && i + 1 < argc) {
      char* end = nullptr;
      pictureSide = std::strtol(argv[++i], &end, 10);
      if (!end || *end || pictureSide < 1 || pictureSide > 4096) return usage();
    } else if (std::strcmp(argv[i], "--picture-grain") == 0) {
      pictureGrain = true;
    } else if (std::strcmp(argv[i], "--banners") == 0 && i + 1 < argc) {
      char* end = nullptr;
      banners = std::strtol(argv[++i], &end, 10);
      if (!end || *end || banners < 0 || banners > 1000) return usage();
    } else {
      return usage();
    }
  }
  if (port < 0) return usage();

  lumofake::Service service;
  service.setObserver([](const lumofake::Request& request) {
    std::printf("%s\n", lumofake::describe(request).c_str());
    std::fflush(stdout);
  });
  // The accounts, friends, games and avatars the handlers answer from; it outlives the server.
  std::optional<lumofake::World> world;
  lumofake::Promotions promotions;  // none running: a list request is answered "NONE"
  promotions.install(service);
  try {
    testing_support::LoopbackServer server(testing_support::LoopbackServer::Scheme::Http, uint16_t(port));
    std::string base = server.url("");
    while (!base.empty() && base.back() == '/') base.pop_back();
    world.emplace(base);
    world->pictureSide = int(pictureSide);
    world->pictureGrain = pictureGrain;
    world->install(service);
    world->addGame({"1024", "Grulk Band"});
    world->addGame({"77", "Grulk Pipes"});
    world->addRoadCircle(world->addRoadAccount().uid);
    world->addRoadSearchAccounts();
    world->furnishRoadAccount();
    world->addAvatarCategory({"animals", {{"cat", base + "/avatars/public/cat_s.png"},
                                          {"dog", base + "/avatars/public/dog_s.png"}}});
    world->addDefaultAvatars();
    lumofake::installBackOffice(service, base, banners, int(pictureSide), pictureGrain);
    server.setDefaultHandler([&](const testing_support::RecordedRequest& r) {
      return testing_support::toScriptedReply(service.handle(r.method, r.target, r.headers, r.body));
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("lumofake listening on %s\n", server.url("").c_str());
    std::fflush(stdout);
    while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumofake: cannot serve on port %ld (%s)\n", port, e.what());
    return 1;
  }
  return 0;
}
