// Long texts from outside, in the headless host: a web page of 850 KB and one of 3.1 MB (paragraphs
// of words and links, under the 4 MB reply cap) and one of an "a" under 3 MB of combining accents
// (U+0301, of no width: its line never fills) shown in a web view of the Game tab's size and
// scrolled from top to bottom while it is laid out, and labels given a one-megabyte name. Reports
// the worst frame's work (as the headless host's frame log measures it, and in the main thread's
// processor time, which other processes on a busy machine do not swell; the goal is under 100 ms),
// the worst frame after the first (the one that shows the page), and the process's peak resident
// memory over what it had before the page (goal: under 150 MB), each page in a process of its own.
//
// Then hostile style sheets beside a plain page of the same paragraphs: 100,000 rules for one
// class over 100,000 paragraphs whose class attributes all differ; a sheet of 170,000 class rules
// (4 MB); a font size for each of 369 paragraph classes. Goals: no frame over 16 ms, and peak
// memory within 20 MB of the plain page's.
//
// Then pages that buy work without a bound, each beside an ordinary page of its shape and size:
// 16,000 class names whose selectors agree in the low 12 bits of the standard library's unseeded
// hash (found as the bench runs), then paragraphs of another such class the sheet lacks, 20
// paragraphs naming every class, or 50 naming 6,000 each; one tag of 3.9 MB (a class attribute
// of one name or of 1.95 million, an href, a style, 780,000 entities); 4 MB of text without a
// space beside 4 MB of words; a comment of 3.9 MB, and a script of as many end tags of no
// script; 4 MiB of one-letter links (275,000 of them), and the same with a space after each,
// beside an ordinary page of 4 MiB: no frame after the first over the ordinary page's. Same goals.
//
//   long_text_bench [--report FILE] [--only TEXT]    (--only: the pages whose name holds TEXT)
//
// Build it in a release folder: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
// -DGRULK_SANITIZE=OFF && cmake --build build-bench --target long_text_bench.
// Exits non-zero when a page's text was not laid out to its end.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/foundation/runloop.h"
#include "platform/host/host.h"
#include "platform/ui/label.h"
#include "platform/ui/overlay.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

namespace {

long peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resets the peak to what is resident now, so each case reports its own.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string page(size_t bytes) {
  std::string html = "<html><head><title>Games</title></head><body>";
  const char* words[] = {"drum", "beat", "lane", "note", "rhythm", "combo", "perfect", "great", "score", "song"};
  size_t k = 0;
  while (html.size() < bytes) {
    html += "<p>";
    for (int w = 0; w < 60; ++w) html += std::string(words[(k * 7 + size_t(w)) % 10]) + " ";
    html += "<a href=\"/game/" + std::to_string(k) + "\">Game " + std::to_string(k) + "</a> &amp; more</p>\n";
    ++k;
  }
  return html + "</body></html>";
}

// One letter carrying `bytes` of combining acute accents, then a line with a link.
std::string marksPage(size_t bytes) {
  std::string html = "<html><head><title>Games</title></head><body><p>a";
  html.reserve(bytes + 200);
  while (html.size() < bytes) html += "\xCC\x81";
  return html + "</p>\n<p><a href=\"/game/end\">Game end</a></p></body></html>";
}

// 100,000 paragraphs "<p class="a bN">x</p>", under `sheet`.
std::string classesPage(const std::string& sheet) {
  std::string html = "<html><head><title>Games</title>" + sheet + "</head><body>";
  for (int n = 0; n < 100000; ++n) html += "<p class=\"a b" + std::to_string(n) + "\">x</p>";
  return html + "<p><a href=\"/game/end\">Game end</a></p></body></html>";
}

std::string repeatedRulePage() {
  std::string sheet = "<style>";
  for (int n = 0; n < 100000; ++n) sheet += "p.a{color:red}";
  return classesPage(sheet + "</style>");
}

// 170,000 rules, each for a class of its own (4 MB), before a short page.
std::string bigSheetPage() {
  std::string html = "<html><head><title>Games</title><style>";
  char rule[40];
  for (int n = 0; n < 170000; ++n) {
    std::snprintf(rule, sizeof rule, "p.c%06d{color:#%06x}", n, n * 97 % 0xffffff);
    html += rule;
  }
  html += "</style></head><body>";
  for (int n = 0; n < 200; ++n) html += "<p class=\"c" + std::to_string(n * 850) + "\">drum beat lane note</p>";
  return html + "<p><a href=\"/game/end\">Game end</a></p></body></html>";
}

// A paragraph class for each quarter point from 4 to 96 px, each with its own font size, and three
// paragraphs of each.
std::string fontSizesPage() {
  std::string html = "<html><head><title>Games</title><style>";
  for (int q = 16; q <= 384; ++q)
    html += "p.s" + std::to_string(q) + "{font-size:" + std::to_string(q / 4) + "." + std::to_string(q % 4 * 25) +
            "px}";
  html += "</style></head><body>";
  for (int round = 0; round < 3; ++round)
    for (int q = 16; q <= 384; ++q) html += "<p class=\"s" + std::to_string(q) + "\">drum beat lane note combo</p>";
  return html + "<p><a href=\"/game/end\">Game end</a></p></body></html>";
}

// `count` class names ("h<n>") whose selectors "p.<name>" hash alike in the low 12 bits under the
// unseeded std::hash, and one more for a class the sheet lacks; or, not `colliding`, as many
// names of the same length that do not.
struct ClassNames {
  std::vector<std::string> names;
  std::string absent;
};
ClassNames classNames(size_t count, bool colliding) {
  ClassNames c;
  for (size_t n = 0; c.absent.empty(); ++n) {
    // (As long as the colliding names, which are found among the first 70 million.)
    std::string name = "h" + std::to_string(colliding ? n : 10000000 + n);
    if (colliding && (std::hash<std::string_view>()("p." + name) & 0xfff) != 0) continue;
    if (c.names.size() < count) c.names.push_back(std::move(name));
    else c.absent = std::move(name);
  }
  return c;
}

// A sheet with a rule for each name, then `paragraphs` paragraphs: of the absent class (`naming` 0)
// or naming the first `naming` classes.
std::string classTablePage(const ClassNames& c, int paragraphs, size_t naming) {
  std::string html = "<html><head><title>Games</title><style>";
  char rule[80];
  for (size_t n = 0; n < c.names.size(); ++n) {
    std::snprintf(rule, sizeof rule, "p.%s{color:#%06x}\n", c.names[n].c_str(), unsigned(n * 97 % 0xffffff));
    html += rule;
  }
  html += "</style></head><body>";
  std::string classes = naming ? "" : c.absent;
  for (size_t n = 0; n < naming && n < c.names.size(); ++n) classes += (n ? " " : "") + c.names[n];
  for (int p = 0; p < paragraphs; ++p) html += "<p class=\"" + classes + "\">drum beat lane note</p>";
  return html + "<p><a href=\"/game/end\">Game end</a></p></body></html>";
}

// One tag of about `bytes`, between paragraphs: an attribute `name` of `unit` repeated.
std::string longTagPage(const std::string& tag, const std::string& name, const std::string& unit, size_t bytes) {
  std::string html =
      "<html><head><title>Games</title></head><body><p>drum beat lane</p><" + tag + " " + name + "=\"";
  html.reserve(bytes + 200);
  while (html.size() < bytes) html += unit;
  return html + "\">note combo</" + tag + "><p><a href=\"/game/end\">Game end</a></p></body></html>";
}

// `unit` repeated to `bytes`.
std::string repeated(const std::string& unit, size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

// Something passed over (a comment, a script), between paragraphs.
std::string passedOverPage(const std::string& open, const std::string& body, const std::string& close) {
  return "<html><head><title>Games</title></head><body><p>drum beat lane</p>" + open + body + close +
         "<p><a href=\"/game/end\">Game end</a></p></body></html>";
}

// One paragraph of `unit` again and again, `bytes` in all.
std::string repeatedParagraphPage(size_t bytes, const char* unit) {
  std::string html = "<html><head><title>Games</title></head><body><p>";
  html.reserve(bytes + 200);
  while (html.size() < bytes) html += unit;
  return html + "</p><p><a href=\"/game/end\">Game end</a></p></body></html>";
}

// `bytes` of one-letter links, "<a href=x>y</a>", with a space after each or none.
std::string tinyLinksPage(size_t bytes, bool spaced) {
  return repeatedParagraphPage(bytes, spaced ? "<a href=x>y</a> " : "<a href=x>y</a>");
}

// One paragraph of `bytes` of one word, or of words.
std::string oneParagraphPage(size_t bytes, bool words) {
  return repeatedParagraphPage(bytes, words ? "drum beat lane note rhythm combo " : "drumbeatlanenoterhythmcombo");
}

double cpuNowMs() {
  timespec cpu{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
}

struct PageApp : host::AppDelegate {
  std::string html;
  std::shared_ptr<ui::WebView> web;
  foundation::TimerId timer = 0;
  long before = 0;
  size_t lines = 0;
  // The main thread's processor time between one frame's scroll and the next: a frame's work, as
  // a loaded machine's other processes leave it.
  double lastCpuMs = 0, worstCpuMs = 0, worstLaterCpuMs = 0;
  long cpuOver16 = 0, cpuFrame = 0, worstCpuFrame = 0;

  void applicationDidFinishLaunching(const foundation::Dictionary&) override {
    engine::Director::shared().runWithScene(engine::Scene::create());
    ui::installOverlay();
    web = ui::WebView::create(ui::Rect(80, 0, 320, 320));
    ui::Window::shared().presentationLayer()->addSubview(web);
    before = residentKiB();
    resetPeak();
    web->loadHTMLString_baseURL(html, "http://127.0.0.1/page");
    lastCpuMs = cpuNowMs();  // the first frame (the page shown) counts from here
    // The finger's work: the page scrolls 200 points a frame as far as it is laid out.
    timer = foundation::RunLoop::main().scheduleTimer(1.0 / 60, true, [this](foundation::TimerId) {
      const double cpuMs = cpuNowMs();
      ++cpuFrame;
      if (cpuMs - lastCpuMs > worstCpuMs) worstCpuFrame = cpuFrame;
      worstCpuMs = std::max(worstCpuMs, cpuMs - lastCpuMs);
      if (cpuFrame > 1) worstLaterCpuMs = std::max(worstLaterCpuMs, cpuMs - lastCpuMs);
      cpuOver16 += cpuMs - lastCpuMs > 16;
      lastCpuMs = cpuMs;
      auto scroll = web->scrollView();
      const float end = std::max(0.0f, scroll->contentSize().height - scroll->bounds().size.height);
      scroll->setContentOffset(ui::Point(0, std::min(end, scroll->contentOffset().y + 200)));
    });
  }
  void applicationWillTerminate() override { foundation::RunLoop::main().invalidate(timer); }
};

struct Result {
  double worstMs = 0;
  long worstFrame = 0;
  long frames = 0;
  long framesOver16 = 0;  // frames whose work took over 16 ms
  double worstCpuMs = 0;  // the same in the main thread's processor time
  // The worst frame after the first (which shows the page), in both measures.
  double worstLaterMs = 0, worstLaterCpuMs = 0;
  long worstCpuFrame = 0, cpuOver16 = 0;
  long peakOverKiB = 0;
  bool whole = false;
};

Result runPage(const std::string& html, const std::filesystem::path& dir) {
  host::Options options;
  options.headless = true;
  // Long enough for the text to be laid out a slice a frame, and to scroll to its end.
  options.frames = long(html.size() / 1024) + 600;
  options.frameLog = (dir / "frames.log").string();
  PageApp app;
  app.html = html;
  Result result;
  {
    host::HeadlessHost headless(options);
    std::ostringstream quiet;
    headless.setOutput(&quiet);
    if (headless.run(app) != 0) return result;
  }
  result.peakOverKiB = peakKiB() - app.before;
  result.worstCpuMs = app.worstCpuMs;
  result.worstLaterCpuMs = app.worstLaterCpuMs;
  result.cpuOver16 = app.cpuOver16;
  result.worstCpuFrame = app.worstCpuFrame;
  // The page is laid out to its end: the link of its last paragraph has a place.
  result.whole = app.web->pointOfLinkWithText(app.web->links().back().first).has_value();
  std::ifstream log(options.frameLog);
  std::string line;
  while (std::getline(log, line)) {
    long frame;
    double ms;
    if (std::sscanf(line.c_str(), "%ld %lf", &frame, &ms) == 2) {
      if (ms > result.worstMs) result.worstFrame = frame;
      result.worstMs = std::max(result.worstMs, ms);
      if (frame > 1) result.worstLaterMs = std::max(result.worstLaterMs, ms);
      result.framesOver16 += ms > 16;
      ++result.frames;
    }
  }
  app.web->removeFromSuperview();
  app.web.reset();
  ui::Window::shared().reset();
  engine::Director::shared().reset();
  foundation::RunLoop::main().reset();
  return result;
}

// A label given a name of a megabyte: laid out and drawn once, as a screen would.
double labelMs(int lines, ui::LineBreakMode mode) {
  std::string name(1 << 20, 'n');
  for (size_t i = 7; i < name.size(); i += 8) name[i] = ' ';
  const auto start = std::chrono::steady_clock::now();
  auto label = ui::Label::create(ui::Rect(0, 0, 224, 40), name);
  label->setNumberOfLines(lines);
  label->setLineBreakMode(mode);
  (void)label->displayedLines();
  (void)ui::sizeWithFont(name, label->font(), ui::Size(224, 40));
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string report, only;
  for (int i = 1; i < argc; ++i)
    if (i + 1 < argc && std::string(argv[i]) == "--report") report = argv[++i];
    else if (i + 1 < argc && std::string(argv[i]) == "--only") only = argv[++i];
  auto dir = std::filesystem::temp_directory_path() / ("long_text_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ostringstream out;
  bool ok = true;
  // Each page is made when it is run; the class names once, when a page first needs them.
  auto names = [](bool collide) -> const ClassNames& {
    static const ClassNames colliding = classNames(16000, true), ordinary = classNames(16000, false);
    return collide ? colliding : ordinary;
  };
  const size_t tag = size_t(3900) << 10;
  const struct {
    const char* what;
    std::function<std::string()> html;
  } pages[] = {
      {"page  850 KB", [] { return page(size_t(850) << 10); }},
      {"page 3100 KB", [] { return page(size_t(3100) << 10); }},
      {"page 3072 KB of combining marks", [] { return marksPage(size_t(3072) << 10); }},
      {"plain page of 100,000 paragraphs", [] { return classesPage(""); }},
      {"100,000 rules for one class, 100,000 class attributes", [] { return repeatedRulePage(); }},
      {"a sheet of 170,000 class rules", [] { return bigSheetPage(); }},
      {"369 paragraph classes of their own font sizes", [] { return fontSizesPage(); }},
      {"16,000 class names, 20,000 paragraphs of a class not in the sheet",
       [&] { return classTablePage(names(false), 20000, 0); }},
      {"16,000 colliding class names, 20,000 paragraphs of a colliding class not in the sheet",
       [&] { return classTablePage(names(true), 20000, 0); }},
      {"16,000 class names, 20 paragraphs naming every class", [&] { return classTablePage(names(false), 20, 16000); }},
      {"16,000 colliding class names, 20 paragraphs naming every class",
       [&] { return classTablePage(names(true), 20, 16000); }},
      {"16,000 class names, 50 paragraphs naming 6,000", [&] { return classTablePage(names(false), 50, 6000); }},
      {"16,000 colliding class names, 50 paragraphs naming 6,000",
       [&] { return classTablePage(names(true), 50, 6000); }},
      {"page 3900 KB (beside one tag of 3.9 MB)", [&] { return page(tag); }},
      {"one tag of 3.9 MB: a class attribute of one name", [&] { return longTagPage("p", "class", "classname", tag); }},
      {"one tag of 3.9 MB: a class attribute of 1.95 million names",
       [&] { return longTagPage("p", "class", "c ", tag); }},
      {"one tag of 3.9 MB: an href", [&] { return longTagPage("a", "href", "/game/", tag); }},
      {"one tag of 3.9 MB: a style attribute", [&] { return longTagPage("p", "style", "color:red;", tag); }},
      {"one tag of 3.9 MB: 780,000 entities", [&] { return longTagPage("p", "title", "&amp;", tag); }},
      {"a comment of 3.9 MB", [&] { return passedOverPage("<!--", std::string(tag, '-'), "-->"); }},
      {"a script of 3.9 MB of end tags", [&] { return passedOverPage("<script>", repeated("</", tag), "</script>"); }},
      {"4000 KB of words in one paragraph", [] { return oneParagraphPage(size_t(4000) << 10, true); }},
      {"4000 KB without a space in one paragraph", [] { return oneParagraphPage(size_t(4000) << 10, false); }},
      {"page 4096 KB (beside the tiny links)", [] { return page(size_t(4096) << 10); }},
      {"4096 KB of one-letter links, none between", [] { return tinyLinksPage(size_t(4096) << 10, false); }},
      {"4096 KB of one-letter links, a space after each", [] { return tinyLinksPage(size_t(4096) << 10, true); }}};
  for (const auto& p : pages) {
    if (std::string(p.what).find(only) == std::string::npos) continue;
    const std::string html = p.html();
    // Each page in a process of its own, so that what one page's heap kept does not hide what the
    // next one needs.
    Result r;
    int pipe[2];
    if (::pipe(pipe) != 0) return 2;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe[0]);
      r = runPage(html, dir);
      const bool written = ::write(pipe[1], &r, sizeof r) == ssize_t(sizeof r);
      ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    if (child < 0 || ::read(pipe[0], &r, sizeof r) != ssize_t(sizeof r)) r = Result();
    ::close(pipe[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    char line[360];
    std::snprintf(line, sizeof line,
                  "%s: worst frame %7.1f ms (frame %ld of %ld; %ld over 16 ms), in processor time %.1f ms "
                  "(frame %ld; %ld over 16 ms), after the first frame %.1f ms (%.1f ms), peak memory +%ld MB, %s\n",
                  p.what, r.worstMs, r.worstFrame, r.frames, r.framesOver16, r.worstCpuMs, r.worstCpuFrame,
                  r.cpuOver16, r.worstLaterMs, r.worstLaterCpuMs, r.peakOverKiB / 1024,
                  r.whole ? "laid out to its end" : "NOT laid out");
    out << line;
    ok = ok && r.whole;
  }
  const struct {
    const char* what;
    int lines;
    ui::LineBreakMode mode;
  } labels[] = {{"one line, tail truncation", 1, ui::LineBreakMode::TailTruncation},
                {"one line, middle truncation", 1, ui::LineBreakMode::MiddleTruncation},
                {"two lines, word wrap", 2, ui::LineBreakMode::WordWrap}};
  for (const auto& l : labels) {
    if (std::string("label with a 1 MB name, ").append(l.what).find(only) == std::string::npos) continue;
    char line[160];
    std::snprintf(line, sizeof line, "label with a 1 MB name, %s: %.1f ms\n", l.what, labelMs(l.lines, l.mode));
    out << line;
  }
  std::filesystem::remove_all(dir);
  std::fputs(out.str().c_str(), stdout);
  if (!report.empty()) std::ofstream(report) << out.str();
  return ok ? 0 : 1;
}
