// lumofake --port N [--picture-side S] [--picture-grain] [--banners B]: serves the fake service on
// 127.0.0.1:N until it is stopped (SIGINT or SIGTERM), and prints one line for each request it sees
// (method, path, type and field names; never field values). --picture-side serves every avatar,
// game icon, the news picture and the back office's banner pictures as an S x S picture (1 to 4096;
// benchmarks of large downloaded pictures); --picture-grain gives those pictures a grain that keeps
// them from compressing, about 3 S x S bytes each (benchmarks of many-megabyte replies). --banners answers the back office's banner-list request with B
// banners (0 to 1000) and its open and click reports with "OK"; the game asks it when its
// "BackOfficeURL" setting points here.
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

// The back office's banners: a list of `count` banners whose pictures are served here, `side`
// square (their usual 450 x 100, 300 x 100 and 450 x 150 when 0).
void installBanners(lumofake::Service& service, const std::string& base, long count, int side, bool grain) {
  service.setPathHandler("/common/promotion/request.ovn", [base, count](lumofake::Service&, const lumofake::Request&) {
    std::string list = "{\"count\":" + std::to_string(count) + ",\"delay\":10,\"banner\":[";
    for (long i = 1; i <= count; ++i) {
      const std::string id = std::to_string(i), at = base + "/banners/" + id;
      if (i > 1) list += ",";
      list += "{\"bid\":" + id + ",\"pid\":1,\"priority\":" + id + ",\"downurl\":\"" + base +
              "/news/index.html\",\"imageurl_hor\":\"" + at + "_hor.png\",\"imageurl_ver\":\"" + at +
              "_ver.png\",\"imageurl_pad\":\"" + at + "_pad.png\"}";
    }
    return lumofake::Reply::content(list + "]}", "application/json");
  });
  for (const char* report : {"/common/promotion/open.ovn", "/common/promotion/action.ovn"})
    service.setPage(report, "OK", "text/plain");
  service.setPathPrefixHandler("/banners/", [side, grain](lumofake::Service&, const lumofake::Request& r) {
    int w = side, h = side;
    if (side == 0) {
      const bool ver = r.path.find("_ver.") != std::string::npos, pad = r.path.find("_pad.") != std::string::npos;
      w = ver ? 300 : 450;
      h = pad ? 150 : 100;
    }
    // Made once a size: large pictures take a while to encode, and requests come on several threads.
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::string> made;
    std::lock_guard<std::mutex> hold(mutex);
    auto& bytes = made[{w, h}];
    if (bytes.empty()) bytes = lumofake::pngPicture(w, h, 0x1C8A5A, grain);
    return lumofake::Reply::content(bytes, "image/png");
  });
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
    if (banners >= 0) installBanners(service, base, banners, int(pictureSide), pictureGrain);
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
