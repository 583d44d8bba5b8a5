// A memory warning while a Home sub-page shows lets the front page's view go; the front page made
// again shows what it showed before: the logged-in title and the same rows, scrolled where they
// were. The service road's start (login, the front page scrolled down to the feed's "More...", the
// news list, Back) is followed by the same visit to the news list with a warning while it shows,
// and the front page's pictures after the two Backs compared.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "end_to_end/service_road_kit.h"
#include "game/GameTestSupport.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/engine/director.h"
#include "platform/engine/picture_decoder.h"
#include "platform/foundation/notifications.h"
#include "platform/host/host.h"
#include "platform/ui/window.h"
#include "support/fake_service_server.h"
#include "tools/lumofake/world.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/main/LumoMainView.h"

namespace {

using service_road::repoRoot;

// The service road's lines up to the news list's Back (20.3 s), the front page's picture, then the
// news list again ("More..." where the road taps it) with `warning` while it shows, Back, the
// front page's picture once more, and the window closed.
std::string roadScript(const std::string& warning) {
  std::ifstream in(repoRoot() / "scripts" / "headless-service-road.txt");
  std::string script, line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (std::stod(line) > 20.3) break;
    script += line + "\n";
  }
  // The close button last: the window slides away and the game turns back to landscape, as the
  // next road in this process expects to find it.
  return script + "20.900 shot front-before\n21.200 tap 240 163\n" + warning +
         "22.300 tap 157 289\n22.900 shot front-after\n23.200 tap 336 310\n";
}

// The pixels of the upright window in a 480 x 320 shot (its outer columns and bottom row blend
// with the game behind it, which moves on), as RGBA bytes; empty when the shot does not read.
std::string windowPixels(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SDL_Surface* decoded = engine::decodePicture(bytes.data(), bytes.size(), "shot");
  if (!decoded) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) return {};
  std::string pixels;
  for (int y = 0; y < std::min(rgba->h, 319); ++y)
    for (int x = 134; x < std::min(rgba->w, 346); ++x)
      pixels.append(static_cast<const char*>(rgba->pixels) + y * rgba->pitch + x * 4, 4);
  SDL_FreeSurface(rgba);
  return pixels;
}

using ServiceMemoryWarning = service_road::ServiceRoadTest;

TEST_F(ServiceMemoryWarning, TheFrontPageComesBackAsItWasAfterAWarningOnTheNewsList) {
  service_road::ServiceWorld service;
  auto& data = service.data;
  auto& world = service.world;
  world.addGame({"1024", "Grulk Band"});
  world.addRoadAccount();
  world.furnishRoadAccount();
  world.addDefaultAvatars();
  foundation::NotificationCenter::defaultCenter().reset();
  ASSERT_EQ(LumoInitialize(1024, 1), 0);

  const auto script = data.path() / "road.txt";
  std::ofstream(script) << roadScript("22.000 memory\n");
  const auto shots = data.path() / "shots";
  const std::string out = service_road::runRoad(script, 25, shots);
  ASSERT_FALSE(HasFailure());

  // The news list twice, the front page after each.
  EXPECT_NE(out.find("overlay MoreNewsPageTableController\noverlay HomeFrontPageTableController\n"
                           "overlay MoreNewsPageTableController\noverlay HomeFrontPageTableController\n"),
            std::string::npos)
      << out;
  auto* main = lumo::LumoManager::shared()->main();
  ASSERT_NE(main, nullptr);
  auto* window = dynamic_cast<lumo::LumoMainView*>(main->mainView().get());
  ASSERT_TRUE(window && window->homeController());
  EXPECT_EQ(window->homeController()->topViewController()->title(), "Home");
  const std::string before = windowPixels(shots / "front-before.png"), after = windowPixels(shots / "front-after.png");
  ASSERT_EQ(before.size(), size_t(212 * 319 * 4));
  EXPECT_TRUE(after == before) << "the front page looks otherwise after the memory warning";
  EXPECT_NE(out.find("overlay none\n"), std::string::npos);
  EXPECT_FALSE(ui::Window::shared().showsPortraitUpright());
}

}  // namespace
