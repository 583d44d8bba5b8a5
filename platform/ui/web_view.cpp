#include "platform/ui/web_view.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/engine/label_ttf.h"
#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/strings.h"
#include "platform/ui/image.h"
#include "platform/ui/web_page_reader.h"
#include "platform/foundation/runloop.h"

namespace ui {

namespace {

std::string schemeOf(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos) return "";
  for (size_t i = 0; i < colon; ++i)
    if (!std::isalnum(static_cast<unsigned char>(url[i])) && url[i] != '+' && url[i] != '-' && url[i] != '.') return "";
  return lowerASCII(url.substr(0, colon));
}

}  // namespace

// ---------------------------------------------------------------- page text

WebView::Page WebView::parseHTML(const std::string& html) {
  Page page;
  WebPageReader reader(html, page.text, page.linkAt, page.links, page.title, page.style, page.classLooks, page.lookFrom);
  while (reader.read(html.size())) {
  }
  return page;
}

std::string WebView::resolveURL(const std::string& base, const std::string& url) {
  if (url.empty()) return base;
  if (!schemeOf(url).empty()) return url;
  std::string scheme = schemeOf(base);
  if (scheme.empty()) return url;
  size_t hostStart = base.find("//");
  size_t pathStart = hostStart == std::string::npos ? base.find(':') + 1 : base.find('/', hostStart + 2);
  std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
  if (url.compare(0, 2, "//") == 0) return scheme + ":" + url;
  if (url[0] == '/') return origin + url;
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  path = path.substr(0, path.find_first_of("?#"));
  if (url[0] == '?' || url[0] == '#') return origin + path + url;
  return origin + path.substr(0, path.rfind('/') + 1) + url;
}

// ---------------------------------------------------------------- the view

class WebView::Fetch : public foundation::URLReplyCollector {
 public:
  Fetch(std::weak_ptr<WebView> view, uint64_t generation) : view_(std::move(view)), generation_(generation) {}
  void connectionDidFinishLoading(foundation::URLConnection&) override {
    auto v = view_.lock();
    if (!v || v->generation_ != generation_) return;
    v->show(takeReplyBody());  // finishes when the page is read
  }
  void connection_didFailWithError(foundation::URLConnection&, const foundation::URLError& error) override {
    auto v = view_.lock();
    if (v && v->generation_ == generation_) v->fail(error);
  }

 private:
  std::weak_ptr<WebView> view_;
  uint64_t generation_;
};

// The page's text. It takes touches so that a tap on a link follows it; a finger that moves on is
// taken over by the scroll view around it (the touch is cancelled here).
class WebView::PageText : public Label {
 public:
  WebView* owner = nullptr;  // cleared when the web view goes
  PageText() { setUserInteractionEnabled(true); }
  void touchBegan(Point local) override { pressed_ = owner ? owner->linkAtTextPoint(local) : std::nullopt; }
  void touchCancelled() override { pressed_.reset(); }
  void touchEnded(Point local) override {
    auto pressed = std::move(pressed_);
    pressed_.reset();
    // Lifted on the link it went down on.
    if (!owner || !pressed || owner->linkAtTextPoint(local) != pressed) return;
    auto keep = owner->shared_from_this();
    owner->followLink(*pressed);
  }
  // The web view lays the text out and draws the lines that show; the label only places them.
  std::string visibleText() const override { return owner ? owner->text_ : std::string(); }
  void drawRect(const DrawContext& context, const Rect& rect) const override {
    if (owner) owner->drawText(context, rect);
  }
  void layoutSubviews() override {}

 private:
  std::optional<std::string> pressed_;
};

std::shared_ptr<WebView> WebView::create(const Rect& frame) { return std::make_shared<WebView>(frame); }

WebView::WebView(const Rect& frame)
    : View(frame), scroll_(ScrollView::create(Rect(Point(), frame.size))), label_(std::make_shared<PageText>()) {
  label_->owner = this;
  setBackgroundColor(Color{255, 255, 255, 255});
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(LineBreakMode::WordWrap);
  label_->setFont(Font::systemFontOfSize(14));
  scroll_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  scroll_->addSubview(label_);
  addSubview(scroll_);
  layoutSubviews();
}

WebView::~WebView() {
  label_->owner = nullptr;
  closePageFaces();
  foundation::RunLoop::main().invalidate(sliceCall_);
  if (connection_) connection_->cancel();
}

// ---------------------------------------------------------------- the text, a slice at a time

namespace {
// Bytes of the page's text laid out in one turn of the run loop: a slice takes a few
// milliseconds, so a page of megabytes is laid out over a few seconds without a slow frame, and the
// top of the page shows at once.
constexpr size_t kLayoutSliceBytes = 2048;
// The bytes a word of ordinary text takes, its space with it.
constexpr size_t kBytesPerWord = 6;
// Bytes of a page read into text in one turn (a few milliseconds).
constexpr size_t kReadSliceBytes = 32 * 1024;

// The first character boundary at or after `at`.
size_t boundaryFrom(const std::string& s, size_t at) {
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return std::min(at, s.size());
}
}  // namespace

void WebView::layoutSubviews() {
  const float w = std::max(0.0f, bounds().size.width - 16);
  if (w != textLines_.width) restartLayout();
  else sizeToLines();
}

void WebView::restartLayout() {
  textLines_ = TextLines();
  textLines_.width = std::max(0.0f, bounds().size.width - 16);
  renderedLines_.clear();
  foundation::RunLoop::main().invalidate(sliceCall_);
  sliceCall_ = 0;
  // The first slice now, so the top of the page shows with it; the rest on later turns.
  if (layOutSlice(kLayoutSliceBytes)) {
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    sliceCall_ = foundation::RunLoop::main().post([weak] {
      if (auto v = weak.lock()) v->layOutNextSlice();
    });
  }
  sizeToLines();
}

void WebView::layOutNextSlice() {
  sliceCall_ = 0;
  const bool reading = reader_ != nullptr;
  readOn();
  const bool more = layOutSlice(kLayoutSliceBytes);
  sizeToLines();
  if (reading && !reader_) {
    // The page is read: it has finished loading (the rest of its lines come on later turns).
    auto keep = shared_from_this();
    finish();
  }
  if (!more || sliceCall_) return;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  sliceCall_ = foundation::RunLoop::main().post([weak] {
    if (auto v = weak.lock()) v->layOutNextSlice();
  });
}

void WebView::sizeToLines() {
  const float w = std::max(0.0f, bounds().size.width - 16);
  const float h = text_.empty() ? 0 : std::ceil(textLines_.height);
  label_->setFrame(Rect(8, 8, w, h));
  scroll_->setContentSize(Size(bounds().size.width, h + 16));
}

bool WebView::layOutSlice(size_t budget) const {
  TextLines& t = textLines_;
  // Appends the lines of a piece that starts at `from`; answers the byte after the last one.
  auto append = [&](const std::vector<std::string>& lines, size_t from) {
    size_t at = from;
    for (const std::string& line : lines) {
      // Each line is a piece of the text, broken off at a space or a line break.
      if (text_.compare(at, line.size(), line) != 0 && at < text_.size() && (text_[at] == ' ' || text_[at] == '\n'))
        ++at;
      if (text_.compare(at, line.size(), line) != 0) t.reads = false;  // not drawn as the text reads
      t.lines.push_back(line);
      t.starts.push_back(at);
      t.tops.push_back(t.height);
      t.height += fontOf(lookAt(at)).lineHeight();
      at += line.size();
    }
    return at;
  };
  // What laying out a piece costs, in bytes of ordinary text: its bytes, or as many as its words
  // fill in ordinary text when that is more.
  auto cost = [&](size_t from, size_t to) {
    const auto words = std::count(text_.begin() + std::ptrdiff_t(from), text_.begin() + std::ptrdiff_t(to), ' ');
    return std::max(to - from, size_t(words) * kBytesPerWord);
  };
  size_t spent = 0;
  while (t.laidTo < text_.size() && spent < budget) {
    const size_t from = t.laidTo;
    const size_t nl = text_.find('\n', from);
    if (nl == std::string::npos && reader_) break;  // the last line read so far may go on
    const size_t end = nl == std::string::npos ? text_.size() : nl;
    const Font font = fontOf(lookAt(from));  // a paragraph's lines are of its look
    // A face opened for the first time costs as much as a long piece of text: a slice opens two at
    // the most.
    if (!engine::LabelTTF::isFontOpen(font.name, font.pointSize)) {
      if (spent > 0 && spent + budget / 2 > budget) break;
      spent += budget / 2;
    }
    if (from == end) {  // an empty line
      t.lines.emplace_back();
      t.starts.push_back(from);
      t.tops.push_back(t.height);
      t.height += font.lineHeight();
      t.laidTo = end + 1;
      spent += 1;
      continue;
    }
    // A piece of at most the budget's bytes and at most the words a budget of ordinary text holds:
    // breaking a line measures it again for each word it takes, so that a line of one-letter
    // words (a page of one-letter links) costs several times a line of ordinary ones.
    size_t cut = end - from <= budget ? end : boundaryFrom(text_, from + budget);
    for (size_t k = from, words = 0; k < cut; ++k)
      if (text_[k] == ' ' && ++words > budget / kBytesPerWord) {
        cut = k;
        break;
      }
    const std::vector<std::string> lines =
        layoutText(text_.substr(from, cut - from), font, t.width, 0, LineBreakMode::WordWrap).lines;
    if (cut == end) {
      append(lines, from);
      t.laidTo = nl == std::string::npos ? text_.size() : nl + 1;
      spent += cost(from, cut) + 1;
      continue;
    }
    if (lines.size() < 2) {
      // A whole piece that does not fill a line (marks of no width, a view of no width): the line
      // ends where the piece was cut. Waiting for the line to fill could take the whole
      // paragraph into one slice and one drawn line, however long it is.
      append(lines, from);
      t.laidTo = cut;
      spent += cost(from, cut);
      continue;
    }
    // The lines of a piece are those of the whole paragraph but the last, which may end where
    // the piece was cut: it is laid out again with the next slice.
    size_t at = append(std::vector<std::string>(lines.begin(), lines.end() - 1), from);
    if (at < end && text_[at] == ' ') ++at;  // the space a line was broken at
    if (at <= from) {  // lines that show nothing (narrower than a character): on by one
      at = boundaryFrom(text_, from + 1);
      t.reads = false;
    }
    t.laidTo = at;
    spent += cost(from, at);
  }
  return t.laidTo < text_.size() || reader_;
}

void WebView::layOutToHeight(float y) const {
  while (textLines_.height <= y && layOutSlice(kLayoutSliceBytes)) {
  }
}

std::optional<size_t> WebView::lineAtHeight(float y) const {
  const TextLines& t = textLines_;
  if (y < 0 || y >= t.height) return std::nullopt;
  return size_t(std::upper_bound(t.tops.begin(), t.tops.end(), y) - t.tops.begin()) - 1;
}

void WebView::layOutToByte(size_t byte) const {
  while (textLines_.laidTo <= byte && layOutSlice(kLayoutSliceBytes)) {
  }
}

const WebView::TextStyle& WebView::lookAt(size_t byte) const {
  const auto next = std::upper_bound(lookFrom_.begin(), lookFrom_.end(), byte,
                                     [](size_t b, const std::pair<size_t, int>& from) { return b < from.first; });
  static const TextStyle kDefault;
  if (next == lookFrom_.begin() || std::prev(next)->second < 0) return kDefault;
  return classLooks_[size_t(std::prev(next)->second)];
}

Font WebView::fontOf(const TextStyle& look) { return Font::systemFontOfSize(look.fontSize.value_or(14)); }

Font WebView::lineFont(size_t line) const { return fontOf(lookAt(textLines_.starts[line])); }

std::shared_ptr<engine::Texture> WebView::paintRuns(const std::shared_ptr<engine::Texture>& white,
                                                   const std::vector<RenderedLine::Run>& runs, Color color) {
  SDL_Surface* pixels = white ? white->surface() : nullptr;
  SDL_Surface* painted = pixels ? SDL_DuplicateSurface(pixels) : nullptr;  // the texture's own stay white
  if (!painted) return nullptr;
  SDL_LockSurface(painted);
  for (size_t k = 0; k < runs.size(); ++k) {
    const Color paint = runs[k].link ? kLinkColor : color;
    const int from = k == 0 ? 0 : std::clamp(int(runs[k].x), 0, painted->w);
    const int to = k + 1 == runs.size() ? painted->w : std::clamp(int(runs[k + 1].x), from, painted->w);
    for (int y = 0; y < painted->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(painted->pixels) + y * painted->pitch);
      for (int x = from; x < to; ++x) {
        const uint32_t alpha = (row[x] >> 24) * paint.a / 255;
        row[x] = alpha << 24 | uint32_t(paint.r) << 16 | uint32_t(paint.g) << 8 | paint.b;
      }
    }
  }
  SDL_UnlockSurface(painted);
  return engine::Texture::createWithSurface(painted);
}

void WebView::drawText(const DrawContext& c, const Rect& rect) const {
  const TextLines& t = textLines_;
  if (t.lines.empty()) return;
  // The lines inside the scroll view's bounds, in the text's points (a line part way in counts).
  const Rect seen = scroll_->presentationBounds();
  const float top = seen.minY() - label_->frame().origin.y, bottom = seen.maxY() - label_->frame().origin.y;
  // The first line whose bottom lies below the top, up to the first whose top lies at or below
  // the bottom.
  const auto below = std::upper_bound(t.tops.begin(), t.tops.end(), top);
  const size_t first = below == t.tops.begin() ? 0 : size_t(below - t.tops.begin()) - 1;
  const size_t last = size_t(std::lower_bound(t.tops.begin(), t.tops.end(), bottom) - t.tops.begin());
  // Only the lines that show are rendered; the others are let go.
  std::vector<RenderedLine> kept;
  for (size_t i = first; i < last; ++i) {
    auto found = std::find_if(renderedLines_.begin(), renderedLines_.end(), [&](const RenderedLine& r) { return r.index == i; });
    if (found != renderedLines_.end()) {
      kept.push_back(std::move(*found));
      continue;
    }
    RenderedLine r;
    r.index = i;
    const std::string& line = t.lines[i];
    const Font font = lineFont(i);
    r.width = textWidth(line, font);
    // A line shows in runs of one look: plain text, or one link's text (a line that is not the
    // piece of the text it starts at has no links to show). It is rendered once, each run painted
    // in its colour: a texture for each run made a line of one-letter links as many textures.
    const size_t start = t.starts[i];
    const Color color = lookAt(start).color.value_or(Color{0, 0, 0, 255});
    auto linkAt = [&](size_t b) { return t.reads && start + b < linkAt_.size() && linkAt_[start + b] >= 0; };
    for (size_t b = 0; b < line.size();) {
      size_t e = b;
      while (e < line.size() && linkAt(e) == linkAt(b)) ++e;
      RenderedLine::Run run;
      run.x = b == 0 ? 0 : textWidth(line.substr(0, b), font);
      run.link = linkAt(b);
      if (!r.runs.empty()) r.runs.back().width = run.x - r.runs.back().x;
      r.runs.push_back(run);
      b = e;
    }
    if (!r.runs.empty()) r.runs.back().width = r.width - r.runs.back().x;
    r.texture = paintRuns(renderTextLine(line, font), r.runs, color);
    kept.push_back(std::move(r));
  }
  renderedLines_ = std::move(kept);
  for (const RenderedLine& r : renderedLines_) {
    if (!r.texture) continue;
    // Each line in the look of its paragraph.
    const TextStyle& look = lookAt(t.starts[r.index]);
    const Color color = look.color.value_or(Color{0, 0, 0, 255});
    const TextAlignment alignment = look.alignment.value_or(TextAlignment::Left);
    const float baseline = fontOf(look).ascender() + 1;
    const float lineX = alignment == TextAlignment::Left    ? rect.minX()
                        : alignment == TextAlignment::Right ? rect.maxX() - r.width
                                                            : rect.minX() + std::round((rect.size.width - r.width) / 2);
    const float y = rect.minY() + t.tops[r.index];
    const Size s = r.texture->contentSize();
    c.drawImage(Image(r.texture), Rect(lineX, y, s.width, s.height));
    for (const auto& run : r.runs)
      if (run.link || look.underline)
        c.fillRect(Rect(lineX + run.x, y + baseline, run.width, 1), run.link ? kLinkColor : color);
  }
}

void WebView::loadRequest(const foundation::URLRequest& request) {
  Entry e;
  e.request = request;
  navigate(e, WebViewNavigationType::Other, std::nullopt);
}

void WebView::loadHTMLString_baseURL(const std::string& html, const std::string& baseURL) {
  Entry e;
  e.request = foundation::URLRequest(baseURL.empty() ? "about:blank" : baseURL);
  e.html = html;
  e.isHTML = true;
  navigate(e, WebViewNavigationType::Other, std::nullopt);
}

void WebView::followLink(const std::string& url) {
  std::string resolved = resolveURL(request_.url, url);
  followed_.push_back(resolved);
  Entry e;
  e.request = foundation::URLRequest(resolved);
  navigate(e, WebViewNavigationType::LinkClicked, std::nullopt);
}

namespace {
// The end of the UTF-8 character that starts at `at`.
size_t characterEnd(const std::string& s, size_t at) {
  size_t next = at + 1;
  while (next < s.size() && (static_cast<unsigned char>(s[next]) & 0xC0) == 0x80) ++next;
  return next;
}
}  // namespace

std::optional<size_t> WebView::textOffsetAt(Point inText) const {
  const Size size = label_->frame().size;
  if (text_.empty() || inText.x < 0 || inText.y < 0 || inText.x >= size.width || inText.y >= size.height)
    return std::nullopt;
  const TextLines& drawn = textLines_;
  layOutToHeight(inText.y);
  const std::optional<size_t> at = lineAtHeight(inText.y);
  if (!drawn.reads || !at) return std::nullopt;
  const size_t l = *at;
  const std::string& line = drawn.lines[l];
  // The character under x: the first whose right edge lies past it (none right of the text).
  for (size_t c = 0; c < line.size(); c = characterEnd(line, c))
    if (textWidth(line.substr(0, characterEnd(line, c)), lineFont(l)) > inText.x) return drawn.starts[l] + c;
  return std::nullopt;
}

std::optional<std::string> WebView::linkAtTextPoint(Point inText) const {
  auto offset = textOffsetAt(inText);
  if (!offset || *offset >= linkAt_.size() || linkAt_[*offset] < 0) return std::nullopt;
  // A link is listed once its end is read: a line inside a link still being read follows nothing.
  const size_t link = size_t(linkAt_[*offset]);
  if (link >= links_.size()) return std::nullopt;
  return links_[link].second;
}

Point WebView::textOrigin() const {
  const Point offset = scroll_->contentOffset();
  return Point(scroll_->frame().origin.x + label_->frame().origin.x - offset.x,
               scroll_->frame().origin.y + label_->frame().origin.y - offset.y);
}

std::optional<std::string> WebView::linkAtPoint(Point local) const {
  const Point origin = textOrigin();
  return linkAtTextPoint(Point(local.x - origin.x, local.y - origin.y));
}

std::optional<Point> WebView::pointOfLinkWithText(const std::string& text) const {
  size_t index = 0;
  while (index < links_.size() && links_[index].first != text) ++index;
  const auto first = std::find(linkAt_.begin(), linkAt_.end(), int(index));
  if (index == links_.size() || first == linkAt_.end()) return std::nullopt;
  const size_t byte = size_t(first - linkAt_.begin());
  layOutToByte(byte);
  const TextLines& drawn = textLines_;
  if (!drawn.reads) return std::nullopt;
  // The line it starts on: the last that starts at or before it.
  const auto next = std::upper_bound(drawn.starts.begin(), drawn.starts.end(), byte);
  if (next == drawn.starts.begin()) return std::nullopt;
  const size_t l = size_t(next - drawn.starts.begin()) - 1;
  const std::string& line = drawn.lines[l];
  const size_t at = drawn.starts[l];
  if (byte >= at + line.size()) return std::nullopt;
  const Font font = lineFont(l);
  const float left = textWidth(line.substr(0, byte - at), font);
  const float right = textWidth(line.substr(0, characterEnd(line, byte - at)), font);
  const Point origin = textOrigin();
  const float bottom = l + 1 < drawn.tops.size() ? drawn.tops[l + 1] : drawn.height;
  return Point(origin.x + (left + right) / 2, origin.y + (drawn.tops[l] + bottom) / 2);
}

bool WebView::clickLinkWithText(const std::string& text) {
  for (const auto& [t, href] : links_)
    if (t == text) {
      followLink(href);
      return true;
    }
  return false;
}

void WebView::reload() {
  if (index_ >= 0) navigate(history_[index_], WebViewNavigationType::Reload, index_);
}

int WebView::stepFrom() const { return pending_ && pending_->at ? *pending_->at : index_; }

void WebView::goBack() {
  const int from = stepFrom();
  if (from > 0) navigate(history_[size_t(from - 1)], WebViewNavigationType::BackForward, from - 1);
}

void WebView::goForward() {
  const int from = stepFrom();
  if (from + 1 < int(history_.size())) navigate(history_[size_t(from + 1)], WebViewNavigationType::BackForward, from + 1);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  // The one expression pages are asked for is their title (a page reports through it); it is
  // known without running anything.
  std::string expression = script;
  const char* blanks = " \t\r\n";
  expression.erase(0, std::min(expression.size(), expression.find_first_not_of(blanks)));
  while (!expression.empty() && (std::strchr(blanks, expression.back()) || expression.back() == ';'))
    expression.pop_back();
  if (expression == "document.title") return title_;
  return "";
}

void WebView::stopLoading() {
  halt();
  pending_.reset();  // a stopped load leaves the history as it was
}

void WebView::halt() {
  ++generation_;
  reader_.reset();  // what was read of the page stays
  if (connection_) connection_->cancel();
  connection_.reset();
  fetch_.reset();
  loading_ = false;
}

void WebView::navigate(const Entry& entry, WebViewNavigationType type, std::optional<int> at) {
  auto self = std::static_pointer_cast<WebView>(shared_from_this());
  requested_.push_back(entry.request.url);
  if (auto d = delegate_.lock()) {
    if (!d->webView_shouldStartLoadWithRequest_navigationType(*this, entry.request, type)) return;
  }
  // The history takes a page, or moves to it, once it has loaded: a load that fails (or is
  // stopped) leaves the history, where it stands in it, and so what can go back and forward, as
  // they were.
  pending_ = Pending{entry, at};
  start(entry);
}

void WebView::recordLoadedEntry() {
  if (!pending_) return;
  Pending loaded = std::move(*pending_);
  pending_.reset();
  if (loaded.at) {
    index_ = *loaded.at;  // back, forward or a reload
  } else if (index_ >= 0 && history_[size_t(index_)].request.url == loaded.entry.request.url) {
    // The address shown, loaded again, is the same page: its entry is replaced, as a reload's
    // would be, and what lies forward of it stays.
    history_[size_t(index_)] = std::move(loaded.entry);
  } else {
    history_.resize(size_t(index_ + 1));
    history_.push_back(std::move(loaded.entry));
    index_ = int(history_.size()) - 1;
  }
}

void WebView::start(const Entry& entry) {
  halt();
  loading_ = true;
  request_ = entry.request;
  uint64_t generation = generation_;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  auto& loop = foundation::RunLoop::main();
  loop.post([weak, generation] {
    auto v = weak.lock();
    if (!v || v->generation_ != generation) return;
    if (auto d = v->delegate_.lock()) d->webViewDidStartLoad(*v);
  });
  std::string scheme = schemeOf(entry.request.url);
  if (entry.isHTML || scheme == "about") {
    loop.post([weak, generation, html = entry.html]() mutable {
      auto v = weak.lock();
      if (!v || v->generation_ != generation) return;
      v->show(std::move(html));
    });
    return;
  }
  if ((scheme == "http" || scheme == "https") && !foundation::Reachability::isReachable()) {
    // As the platform's web view does: no network, no fetch, a "not connected" failure.
    loop.post([weak, generation] {
      auto v = weak.lock();
      if (!v || v->generation_ != generation) return;
      foundation::URLError e;
      e.code = foundation::URLError::NotConnectedToInternet;
      e.description = "The Internet connection appears to be offline.";
      v->fail(e);
    });
    return;
  }
  if (scheme == "http" || scheme == "https") {
    foundation::URLRequest r = entry.request;
    r.followRedirects = true;
    fetch_ = std::make_shared<Fetch>(weak, generation);
    connection_ = foundation::URLConnection::create(r, fetch_);
    return;
  }
  loop.post([weak, generation, url = entry.request.url] {
    auto v = weak.lock();
    if (!v || v->generation_ != generation) return;
    foundation::URLError e;
    e.code = foundation::URLError::UnsupportedURL;
    e.description = "The address is not supported (" + url + ").";
    v->fail(e);
  });
}

void WebView::show(std::string html) {
  closePageFaces();
  title_.clear();
  text_.clear();
  links_.clear();
  linksResolved_ = 0;
  // Room for every link the page can hold at once (each takes "<a></a>" at least), so that the
  // list grows without being moved whole on some turn: for a page of a few hundred thousand links
  // that move was a frame of a tenth of a second. Only what is filled takes memory.
  links_.reserve(html.size() / 7);
  linkAt_.clear();
  TextStyle& style = readStyle_;
  style = TextStyle();
  classLooks_.clear();
  lookFrom_.clear();
  reader_ = std::make_unique<WebPageReader>(std::move(html), text_, linkAt_, links_, title_, style, classLooks_,
                                            lookFrom_);
  readOn();  // the first slice now (a page of ordinary size is read whole)
  // Each line is drawn in its own look (drawText), the page's from the style sheet in its head,
  // read with the first slice.
  restartLayout();
  scroll_->setContentOffset(Point());
  if (!reader_) finish();
}

void WebView::readOn() {
  if (!reader_) return;
  const bool more = reader_->read(kReadSliceBytes);
  // The reader lists a link's address as it stands in the page; it is resolved in its place.
  for (; linksResolved_ < links_.size(); ++linksResolved_)
    links_[linksResolved_].second = resolveURL(request_.url, links_[linksResolved_].second);
  // The sizes the new looks open a face for, unless something else has it open already.
  for (; looksSeen_ < classLooks_.size(); ++looksSeen_) {
    const TextStyle& look = classLooks_[looksSeen_];
    if (!look.fontSize || std::find(pageFaces_.begin(), pageFaces_.end(), *look.fontSize) != pageFaces_.end()) continue;
    if (!engine::LabelTTF::isFontOpen(fontOf(look).name, *look.fontSize)) pageFaces_.push_back(*look.fontSize);
  }
  if (!more) reader_.reset();
}

void WebView::closePageFaces() {
  for (const float size : pageFaces_) {
    TextStyle look;
    look.fontSize = size;
    engine::LabelTTF::closeFont(fontOf(look).name, size);
  }
  pageFaces_.clear();
  looksSeen_ = 0;
}

void WebView::finish() {
  recordLoadedEntry();
  loading_ = false;
  connection_.reset();
  fetch_.reset();
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::fail(const foundation::URLError& error) {
  pending_.reset();  // a failed load leaves the history, and where it stands in it, as they were
  loading_ = false;
  connection_.reset();
  fetch_.reset();
  FLOG("web page not loaded (error %d)", error.code);
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->webView_didFailLoadWithError(*this, error);
}

}  // namespace ui
