// The module samples' own program, headless: the start-up screen, the title 3.0 seconds later, and
// the menu after a tap or a key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// Holds one run of the samples program; status stays -1 and out stays empty when the program could
// not be located or started.
struct SamplesRun {
  int status = -1;
  std::string out;
};

// Runs grulkband-samples from the test binary's own folder with the script written to a temporary
// folder. The folder lives until this function returns, after pclose, so the script exists for the
// whole run.
SamplesRun runSamples(const std::string& options, const std::string& script) {
  testing_support::TempDataDir data;
  char self[4096];
  // readlink does not end the path with a null byte, so one byte is kept free and set after the
  // call.
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  const auto program = std::filesystem::path(self).parent_path() / "grulkband-samples";
  const auto scriptFile = data.path() / "script.txt";
  std::ofstream(scriptFile) << script;
  const std::string command =
      "'" + program.string() + "' --headless " + options + " --script '" + scriptFile.string() + "' 2>/dev/null";
  SamplesRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
  // pclose gives the program's wait status, which is 0 only for a normal exit with code 0.
  run.status = ::pclose(pipe);
  return run;
}

TEST(SamplesEntry, HeadlessRunGoesFromTheStartUpToTheTitleAfterThreeSecondsThenToTheMenuOnATap) {
  // Before 3.0 seconds only the start-up screen.
  SamplesRun early = runSamples("--seconds 2.9", "");
  EXPECT_EQ(early.status, 0);
  EXPECT_NE(early.out.find("overlay InitView\n"), std::string::npos) << early.out;
  EXPECT_EQ(early.out.find("overlay TitleView"), std::string::npos) << early.out;

  // A tap just after 3.0 seconds lands on the title, which opens the menu.
  SamplesRun run = runSamples("--seconds 4", "3.1 tap 240 160\n");
  EXPECT_EQ(run.status, 0);
  // Comparing the first positions of the three lines checks the order in which the screens
  // appeared.
  const size_t init = run.out.find("overlay InitView\n"), title = run.out.find("overlay TitleView\n"),
               menu = run.out.find("overlay MenuView\n");
  ASSERT_NE(init, std::string::npos) << run.out;
  ASSERT_NE(title, std::string::npos) << run.out;
  ASSERT_NE(menu, std::string::npos) << run.out;
  EXPECT_LT(init, title);
  EXPECT_LT(title, menu);
}

TEST(SamplesEntry, HeadlessRunGoesFromTheTitleToTheMenuOnAKey) {
  // The same 3.1-second moment as the tap, with the RETURN key in its place.
  SamplesRun run = runSamples("--seconds 4", "3.1 key RETURN\n");
  EXPECT_EQ(run.status, 0);
  const size_t title = run.out.find("overlay TitleView\n"), menu = run.out.find("overlay MenuView\n");
  ASSERT_NE(title, std::string::npos) << run.out;
  ASSERT_NE(menu, std::string::npos) << run.out;
  EXPECT_LT(title, menu);
}

}  // namespace
