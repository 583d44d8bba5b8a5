// A table of 10,000 friend rows (the service's own friend row with its avatar, name and comment
// lines, online mark, arrow and REMOVE button, 43 points high; with --plain, rows of the view
// toolkit alone with the same avatar and lines) scrolled from top to bottom in the headless host
// by a finger: a script of upward drags, one
// after the other, through the same touch path a player's finger takes. Reports every frame's work
// (input, run loop, engine frame and drawing, as the headless host's frame log measures it; the goal
// is under 2 ms) and, every frame, the rows alive against the rows on screen plus the reuse pool,
// with the process's resident memory at the start and the end of the scroll (it should stay flat).
//
//   table_scroll_bench [--runs N] [--report FILE] [--plain]
//
// The scroll runs N times (default 3) and each frame counts with its median, so that one busy
// moment of a neighbour on the machine does not decide the figure. Each frame's line goes to FILE
// (default table-scroll-frames.txt), the summary to standard output.
//
// Build it in a release folder: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
// -DGRULK_SANITIZE=OFF && cmake --build build-bench --target table_scroll_bench.
// Exits non-zero when the rows alive ever exceed those on screen plus the pool, or when the scroll
// did not reach the last row.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/engine/texture.h"
#include "platform/foundation/runloop.h"
#include "platform/host/host.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/overlay.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/friends/LumoFriendMultiPurposeCell.h"
#include "wrapper/lumo/model/LumoUser.h"

namespace {

constexpr int kRows = 10000;
constexpr float kRowHeight = 43;
constexpr float kTableHeight = 320;
constexpr double kDragSeconds = 0.1;  // 6 frames a drag
constexpr double kDragEvery = 8.0 / 60;

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct FriendLikeCell : ui::TableViewCell {
  static inline long alive = 0;
  std::shared_ptr<ui::ImageView> avatar;
  std::shared_ptr<ui::Label> name, comment;
  explicit FriendLikeCell(const std::shared_ptr<ui::Image>& picture)
      : TableViewCell(ui::TableViewCellStyle::Default, "Cell_Friend") {
    ++alive;
    avatar = ui::ImageView::create(ui::Rect(10, 3, 36, 36), picture);
    name = ui::Label::create(ui::Rect(57, 0, 200, 29));
    name->setFont(ui::Font{"Helvetica", 14});
    comment = ui::Label::create(ui::Rect(56, 18, 200, 25));
    comment->setFont(ui::Font{"Helvetica", 10});
    comment->setTextColor(ui::Color{153, 153, 153, 255});
    for (auto v : {std::static_pointer_cast<ui::View>(avatar), std::static_pointer_cast<ui::View>(name),
                   std::static_pointer_cast<ui::View>(comment)})
      contentView()->addSubview(v);
  }
  ~FriendLikeCell() override { --alive; }
};

// The service's friend rows made so far (they count as alive until they go).
std::vector<std::weak_ptr<ui::TableViewCell>>& friendRowsMade() {
  static std::vector<std::weak_ptr<ui::TableViewCell>> made;
  return made;
}
long rowsAlive() {
  long alive = FriendLikeCell::alive;
  for (const auto& row : friendRowsMade()) alive += !row.expired();
  return alive;
}

struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
  static inline bool plain = false;
  std::shared_ptr<ui::Image> picture;
  std::vector<std::shared_ptr<lumo::LumoUser>> users;  // made before the scroll
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return kRows; }
  std::optional<float> tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return kRowHeight;
  }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override {
    if (!plain) {
      const auto& user = users[size_t(p.row)];
      auto row = std::static_pointer_cast<lumo::LumoFriendMultiPurposeCell>(t.dequeueReusableCellWithIdentifier(lumo::kCellIdFriend));
      if (row) {
        row->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data({}, picture, lumo::kCellIdFriend, p.row, true, user);
      } else {
        row = lumo::LumoFriendMultiPurposeCell::create({}, picture, {}, lumo::kCellIdFriend, p.row, true, user);
        friendRowsMade().push_back(row);
      }
      return row;
    }
    auto cell = std::static_pointer_cast<FriendLikeCell>(t.dequeueReusableCellWithIdentifier("Cell_Friend"));
    if (!cell) cell = std::make_shared<FriendLikeCell>(picture);
    cell->name->setText("Player " + std::to_string(p.row + 1));
    cell->comment->setText(p.row % 3 ? "Playing Grulk Band" : "");
    return cell;
  }
};

struct Sample {
  long alive;
  size_t shown, pooled;
  float offset;
  long residentKiB;  // every 600th frame, else 0
};

struct App : host::AppDelegate {
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<ui::TableView> table;
  std::vector<Sample> samples;
  long rssStart = 0;
  foundation::TimerId timer = 0;

  void applicationDidFinishLaunching(const foundation::Dictionary&) override {
    engine::Director::shared().runWithScene(engine::Scene::create());
    ui::installOverlay();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 36, 36, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 60, 140, 220, 255));
    rows->picture = ui::Image::imageWithTexture(engine::Texture::createWithSurface(s));
    if (!Rows::plain) {
      rows->users.reserve(kRows);
      for (int i = 0; i < kRows; ++i) {
        auto user = lumo::LumoUser::userWithUniqueId(std::to_string(100000 + i));
        user->setUsername("Player " + std::to_string(i + 1));
        if (i % 3) user->setComment(std::string("Playing Grulk Band"));
        user->setRelationship(lumo::kRelationshipFriends);
        user->setOnline(i % 2 ? lumo::kOnlineOn : lumo::kOnlineOff);
        rows->users.push_back(user);
      }
    }
    table = ui::TableView::create(ui::Rect(80, 0, 320, kTableHeight));
    table->setDataSource(rows);
    table->setTableDelegate(rows);
    ui::Window::shared().presentationLayer()->addSubview(table);
    table->reloadData();
    rssStart = residentKiB();
    // One sample a frame, after the input and before drawing.
    timer = foundation::RunLoop::main().scheduleTimer(1.0 / 60, true, [this](foundation::TimerId) {
      samples.push_back({rowsAlive(), table->visibleCells().size(), table->reusableCellCount(),
                         table->contentOffset().y, samples.size() % 600 == 0 ? residentKiB() : 0});
    });
  }
  void applicationWillTerminate() override { foundation::RunLoop::main().invalidate(timer); }
};

}  // namespace

int main(int argc, char** argv) {
  std::string report = "table-scroll-frames.txt";
  int runCount = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--plain") Rows::plain = true;
    else if (i + 1 < argc && std::string(argv[i]) == "--report") report = argv[++i];
    else if (i + 1 < argc && std::string(argv[i]) == "--runs") runCount = std::max(1, std::atoi(argv[++i]));
  }

  const float travel = kRows * kRowHeight - kTableHeight;
  // Each drag moves the finger 280 points up; the first 10 points go to the row under it before
  // the table takes the touch over.
  const int drags = int(travel / 260) + 20;
  auto dir = std::filesystem::temp_directory_path() / ("table_scroll_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream script(dir / "script.txt");
    for (int k = 0; k < drags; ++k)
      script << 0.5 + k * kDragEvery << " drag 240 20 240 300 " << kDragSeconds << "\n";
  }
  host::Options options;
  options.headless = true;
  options.frames = long((0.5 + drags * kDragEvery) * 60) + 30;
  options.scriptFile = (dir / "script.txt").string();
  options.frameLog = (dir / "frames.log").string();

  std::vector<std::vector<double>> runs;
  App last;
  long rssEnd = 0;
  std::vector<ui::IndexPath> lastShown;
  for (int r = 0; r < runCount; ++r) {
    App& app = last;
    app = App();
    app.samples.reserve(size_t(options.frames) + 8);  // the bench's own record must not grow the heap while scrolling
    FriendLikeCell::alive = 0;
    friendRowsMade().clear();
    host::HeadlessHost headless(options);
    std::ostringstream quiet;
    headless.setOutput(&quiet);
    if (headless.run(app) != 0) return 1;
    rssEnd = residentKiB();
    lastShown = app.table->indexPathsForVisibleRows();
    std::vector<double> work;
    std::ifstream log(options.frameLog);
    std::string line;
    while (std::getline(log, line)) {
      long frame;
      double ms;
      if (std::sscanf(line.c_str(), "%ld %lf", &frame, &ms) == 2) work.push_back(ms);
    }
    runs.push_back(std::move(work));
    if (r + 1 < runCount) {
      app.table->removeFromSuperview();
      app.table.reset();
      ui::Window::shared().reset();
      engine::Director::shared().reset();
      foundation::RunLoop::main().reset();
    }
  }
  std::filesystem::remove_all(dir);
  App& app = last;
  std::vector<double> work(runs.front().size());
  for (size_t k = 0; k < work.size(); ++k) {
    std::vector<double> at;
    for (const auto& run : runs)
      if (k < run.size()) at.push_back(run[k]);
    std::nth_element(at.begin(), at.begin() + long(at.size() / 2), at.end());
    work[k] = at[at.size() / 2];
  }

  std::ofstream out(report);
  out << "# frame work_ms(median of " << runCount << ") rows_alive rows_shown rows_pooled offset resident_KiB\n";
  bool flat = true;
  long mostAlive = 0;
  size_t mostShownPlusPool = 0;
  for (size_t k = 0; k < work.size(); ++k) {
    char line[128];
    if (k < app.samples.size()) {
      const Sample& s = app.samples[k];
      flat = flat && size_t(s.alive) == s.shown + s.pooled;
      mostAlive = std::max(mostAlive, s.alive);
      mostShownPlusPool = std::max(mostShownPlusPool, s.shown + s.pooled);
      std::snprintf(line, sizeof line, "%zu %.3f %ld %zu %zu %.0f", k + 1, work[k], s.alive, s.shown, s.pooled, s.offset);
      out << line;
      if (s.residentKiB) out << " " << s.residentKiB;
      out << "\n";
      continue;
    } else {
      std::snprintf(line, sizeof line, "%zu %.3f\n", k + 1, work[k]);
    }
    out << line;
  }
  std::vector<double> sorted = work;
  std::sort(sorted.begin(), sorted.end());
  double mean = 0;
  for (double w : work) mean += w;
  mean /= double(std::max<size_t>(1, work.size()));
  const double worst = sorted.empty() ? 0 : sorted.back();
  const double p99 = sorted.empty() ? 0 : sorted[size_t(double(sorted.size() - 1) * 0.99)];
  const long over = long(std::count_if(work.begin(), work.end(), [](double w) { return w >= 2.0; }));
  const bool reachedEnd = !lastShown.empty() && lastShown.back().row == kRows - 1;

  std::printf("%s\n", Rows::plain ? "rows of the view toolkit (--plain)" : "the service's friend rows");
  std::printf("table of %d rows scrolled by %d drags over %zu frames; each frame in %s\n", kRows, drags, work.size(),
              report.c_str());
  std::printf("rows alive: at most %ld; on screen plus pool: at most %zu; equal every frame: %s\n", mostAlive,
              mostShownPlusPool, flat ? "yes" : "NO");
  long rssMid = 0;
  for (size_t k = app.samples.size() / 2; k < app.samples.size() && !rssMid; ++k) rssMid = app.samples[k].residentKiB;
  std::printf("resident memory: %ld KiB after loading, %ld KiB half way, %ld KiB at the end\n", app.rssStart, rssMid,
              rssEnd);
  std::printf("reached the last row: %s\n", reachedEnd ? "yes" : "NO");
  std::printf("frames at or over 2 ms: %ld of %zu\n", over, work.size());
  std::printf("worst=%.3f p99=%.3f mean=%.3f\n", worst, p99, mean);
  return flat && reachedEnd ? 0 : 1;
}
