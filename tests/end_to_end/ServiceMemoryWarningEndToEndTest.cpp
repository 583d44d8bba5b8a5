// A memory warning while a Home sub-page shows lets the front page's view go; the front page made
// again shows what it showed before: the logged-in title and the same rows, scrolled where they
// were. The service road's start (login, the front page scrolled down to the feed's "More...", the
// news list, Back) is run twice, with and without the warning, and the front page's pictures
// compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "end_to_end/service_road_kit.h"
#include "game/GameTestSupport.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/engine/director.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/settings.h"
#include "platform/host/host.h"
#include "support/fake_service_server.h"
#include "tools/lumofake/world.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/main/LumoMainView.h"

namespace {

using service_road::repoRoot;

// The service road's lines up to the news list's Back (20.3 s), then `extra`, then the front page's
// picture once it has slid back.
std::string roadScript(const std::string& extra) {
  std::ifstream in(repoRoot() / "scripts" / "headless-service-road.txt");
  std::string script, line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (std::stod(line) > 20.3) break;
    script += line + "\n";
  }
  return script + extra + "20.900 shot front-page\n";
}

struct Seen {
  std::string picture;  // the PNG's bytes
  std::string title;    // the front page's
  std::string overlays;
};

class ServiceMemoryWarning : public service_road::ServiceRoadTest {
 protected:
  Seen run(const std::string& extra) {
    engine::Director::shared().reset();
    gametest::TempDataDir data;
    testing_support::FakeServiceServer fake;
    fake.pointSettingsHere();
    lumofake::World world(fake.baseURL());
    world.install(fake.service());
    world.addGame({"1024", "Grulk Band"});
    world.addRoadAccount();
    world.furnishRoadAccount();
    world.addDefaultAvatars();
    foundation::NotificationCenter::defaultCenter().reset();
    EXPECT_EQ(LumoInitialize(1024, 1), 0);

    const auto script = data.path() / "road.txt";
    std::ofstream(script) << roadScript(extra);
    host::Options options;
    options.headless = true;
    options.seconds = 21;
    options.scriptFile = script.string();
    const auto shots = data.path() / "shots";
    options.screenshotDir = shots.string();
    host::HeadlessHost headless(options);
    std::ostringstream out;
    headless.setOutput(&out);
    game::GrulkBandAppDelegate app;
    EXPECT_EQ(headless.run(app), 0);

    Seen seen;
    seen.overlays = out.str();
    std::ifstream png(shots / "front-page.png", std::ios::binary);
    seen.picture.assign(std::istreambuf_iterator<char>(png), std::istreambuf_iterator<char>());
    auto* window = dynamic_cast<lumo::LumoMainView*>(lumo::LumoManager::shared()->main()->mainView().get());
    if (window && window->homeController()) seen.title = window->homeController()->topViewController()->title();
    // The service lives for the process: the next run starts without it.
    TearDown();
    return seen;
  }
};

TEST_F(ServiceMemoryWarning, TheFrontPageComesBackAsItWasAfterAWarningOnTheNewsList) {
  const Seen plain = run("");
  const Seen warned = run("20.100 memory\n");
  // Both runs went the same way: the news list, then the front page again.
  EXPECT_NE(plain.overlays.find("overlay MoreNewsPageTableController\noverlay HomeFrontPageTableController\n"),
            std::string::npos)
      << plain.overlays;
  EXPECT_EQ(warned.overlays, plain.overlays);
  EXPECT_EQ(plain.title, "Home");
  EXPECT_EQ(warned.title, "Home");
  ASSERT_GT(plain.picture.size(), 1000u);
  EXPECT_TRUE(warned.picture == plain.picture) << "the front page looks otherwise after the memory warning";
}

}  // namespace
