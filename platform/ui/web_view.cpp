#include "platform/ui/web_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <iterator>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/engine/label_ttf.h"
#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/strings.h"
#include "platform/ui/image.h"
#include "platform/ui/web_style_sheet.h"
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

// With `owners` (one entry a byte of `s`), `ownersOut` gets one a byte of the answer: an entity's
// bytes belong to what its '&' belonged to.
std::string decodeEntities(const std::string& s, const std::vector<int>* owners = nullptr,
                           std::vector<int>* ownersOut = nullptr) {
  std::string out;
  auto own = [&](size_t from) {
    if (owners && ownersOut) ownersOut->resize(out.size(), (*owners)[from]);
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      own(i);
      continue;
    }
    size_t semi = std::string_view(s).substr(0, std::min(s.size(), i + 11)).find(';', i);
    if (semi == std::string::npos) {
      out += '&';
      own(i);
      continue;
    }
    std::string name = s.substr(i + 1, semi - i - 1);
    std::string rep;
    if (name == "amp") rep = "&";
    else if (name == "lt") rep = "<";
    else if (name == "gt") rep = ">";
    else if (name == "quot") rep = "\"";
    else if (name == "apos") rep = "'";
    else if (name == "nbsp") rep = " ";
    else if (!name.empty() && name[0] == '#') {
      bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      unsigned long cp = std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
      // a number past the last code point (or NUL) reads as the replacement character
      foundation::appendUtf8(rep, cp == 0 || cp > 0x10FFFF ? 0xFFFD : uint32_t(cp));
    } else {
      out += '&';
      own(i);
      continue;
    }
    out += rep;
    own(i);
    i = semi;
  }
  return out;
}

// Where the bytes of `s` from `from` to `end` can be cut so that no character, and no entity that
// bytes after `end` may finish, is cut in two: `end`, or back before that character or entity's
// first byte (`from` at the earliest). An entity is a '&' with a ';' among its next ten bytes, as
// decodeEntities reads them.
size_t cutBefore(std::string_view s, size_t from, size_t end) {
  size_t cut = end;
  // A character has at most three bytes after its first: bytes that follow no first byte are cut
  // where they stand, or a run of them would never be read.
  while (cut > from && cut + 3 > end && cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  size_t open = std::string_view::npos;  // the first '&' that may yet begin an entity
  for (size_t a = cut > from + 10 ? cut - 10 : from; a < cut; ++a) {
    if (s[a] == ';') open = std::string_view::npos;
    else if (s[a] == '&' && open == std::string_view::npos) open = a;
  }
  return open == std::string_view::npos ? cut : open;
}

std::string attribute(const std::string& tag, const std::string& name) {
  std::string low = lowerASCII(tag);
  size_t pos = 0;
  while ((pos = low.find(name, pos)) != std::string::npos) {
    bool startOk = pos > 0 && std::isspace(static_cast<unsigned char>(low[pos - 1]));
    size_t eq = pos + name.size();
    while (eq < low.size() && std::isspace(static_cast<unsigned char>(low[eq]))) ++eq;
    if (!startOk || eq >= low.size() || low[eq] != '=') {
      pos += name.size();
      continue;
    }
    size_t v = eq + 1;
    while (v < tag.size() && std::isspace(static_cast<unsigned char>(tag[v]))) ++v;
    if (v >= tag.size()) return "";
    if (tag[v] == '"' || tag[v] == '\'') {
      size_t end = tag.find(tag[v], v + 1);
      return decodeEntities(tag.substr(v + 1, end == std::string::npos ? std::string::npos : end - v - 1));
    }
    size_t end = v;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
    return decodeEntities(tag.substr(v, end - v));
  }
  return "";
}

// The first "</<name>" (`name` in lower case, the tag in any case) that lies whole in
// html[from, to), or npos.
size_t findEndTag(std::string_view html, std::string_view name, size_t from, size_t to) {
  const std::string_view within = html.substr(0, to);
  for (size_t at = within.find("</", from); at != std::string_view::npos; at = within.find("</", at + 1)) {
    if (at + 2 + name.size() > within.size()) break;
    size_t k = 0;
    while (k < name.size() && std::tolower(static_cast<unsigned char>(html[at + 2 + k])) == name[k]) ++k;
    if (k == name.size()) return at;
  }
  return std::string_view::npos;
}

// Sizes of text a page may show at most: each is a face to open (milliseconds and some hundreds
// of kilobytes each) and keep while the page shows. A size past these takes the nearest of them.
constexpr size_t kPageFontSizes = 8;

}  // namespace

// ---------------------------------------------------------------- page text

// Reads a page a slice at a time into its text, links and title, as parseHTML describes: the
// page's text grows as it is read, so what was read shows while the rest is read. A slice ends at
// its budget even inside a run of text, so that no run, however long, takes one turn whole.
class WebView::Reader {
 public:
  Reader(std::string html, std::string& text, std::vector<int>& linkAt,
         std::vector<std::pair<std::string, std::string>>& links, std::string& title, TextStyle& style,
         std::vector<TextStyle>& classLooks, std::vector<std::pair<size_t, int>>& lookFrom)
      : html_(std::move(html)), text_(text), linkAt_(linkAt), links_(links), title_(title),
        style_(style), classLooks_(classLooks), lookFrom_(lookFrom) {
    // The text is never longer than the page: room for it at once, so that it grows without
    // being copied whole on some turn.
    text_.reserve(html_.size());
    linkAt_.reserve(html_.size());
  }

  // Reads on through about `budget` more bytes of the page; false once the whole page is read.
  bool read(size_t budget) {
    // A slice takes a few characters at least, so that one whole character or entity always fits.
    budget = std::max<size_t>(budget, 16);
    const size_t stop = budget >= html_.size() - i_ ? html_.size() : i_ + budget;
    while ((i_ < stop || sheetOpen_) && step(stop)) {
    }
    if (i_ < html_.size() || sheetOpen_) return true;
    if (!done_) {
      done_ = true;
      finishLine();
      title_ = collapseWhiteSpace(decodeEntities(titleText_));
      // A link left open at the end of the page was never made one.
      for (int& owner : linkAt_)
        if (owner >= int(links_.size())) owner = -1;
    }
    return false;
  }

 private:
  void addText(const std::string& t) {
    if (inTitle_) {
      titleText_ += t;
      return;
    }
    if (inLink_) linkText_ += t;
    addToLine(t, inLink_ ? int(links_.size()) : -1);
  }
  void addToLine(const std::string& t, int owner) {
    line_ += t;
    owners_.insert(owners_.end(), t.size(), owner);
    decodeLine(false);
  }
  // Decodes the line read so far into the text, a piece at a time as it is read: as the whole
  // line's entities decoded and its white space collapsed would be, but with no work on more than
  // a piece. Unless `whole`, an entity that bytes still to come may finish waits for them.
  void decodeLine(bool whole) {
    const size_t cut = whole ? line_.size() : cutBefore(line_, 0, line_.size());
    if (cut == 0) return;
    std::vector<int> owners;
    const std::string piece = decodeEntities(line_.substr(0, cut), &owners_, &owners);
    line_.erase(0, cut);
    owners_.erase(owners_.begin(), owners_.begin() + std::ptrdiff_t(cut));
    for (size_t k = 0; k < piece.size(); ++k) {
      if (isHTMLSpace(piece[k])) {
        space_ = true;
        continue;
      }
      const int owner = owners[k];
      if (!lineShown_) {
        // The line's first byte: the line joins the text (an empty line leaves no trace).
        lineShown_ = true;
        if (!text_.empty()) {
          text_ += '\n';
          linkAt_.push_back(-1);
        }
        if ((lookFrom_.empty() ? -1 : lookFrom_.back().second) != look_) lookFrom_.emplace_back(text_.size(), look_);
      } else if (space_) {
        // A space between two bytes of the same link belongs to it, any other to no link.
        text_ += ' ';
        linkAt_.push_back(owner == before_ ? owner : -1);
      }
      space_ = false;
      text_ += piece[k];
      linkAt_.push_back(owner);
      before_ = owner;
    }
  }
  // The line read so far is done: its white space at the end is dropped.
  void finishLine() {
    decodeLine(true);
    lineShown_ = space_ = false;
    before_ = -1;
  }
  // The look of a paragraph with these classes (its class attribute): its index in the page's
  // looks, or -1 before any sheet.
  int lookOfClasses(const std::string& classes) { return sheetRead_ ? lookIndex(sheet_.paragraphLook(classes)) : -1; }
  // The index of a look among the page's looks, made when new; its size bounded to the page's
  // few (kPageFontSizes).
  int lookIndex(TextStyle look) {
    if (look.fontSize && std::find(sizes_.begin(), sizes_.end(), *look.fontSize) == sizes_.end()) {
      if (sizes_.size() < kPageFontSizes) {
        sizes_.push_back(*look.fontSize);
      } else {
        const float size = *look.fontSize;
        look.fontSize = *std::min_element(sizes_.begin(), sizes_.end(),
                                          [size](float a, float b) { return std::abs(a - size) < std::abs(b - size); });
      }
    }
    const Color c = look.color.value_or(Color{});
    const auto key = std::make_tuple(look.color ? int64_t(c.r) << 24 | c.g << 16 | c.b << 8 | c.a : -1, look.underline,
                                     look.alignment ? int(*look.alignment) : -1, look.fontSize.value_or(-1.0f));
    const auto [known, added] = lookIndex_.emplace(key, int(classLooks_.size()));
    if (added) classLooks_.push_back(look);
    return known->second;
  }
  // The bytes of the <style> element being read go to the sheet, a slice's budget at a time; false
  // when the slice is spent.
  bool stepSheet(size_t stop) {
    const std::string_view html(html_);
    // Its end tag, when it begins before `stop`.
    const size_t end = findEndTag(html, "style", i_, std::min(html.size(), stop + 8));
    const size_t to = end != std::string_view::npos ? end : std::min(stop, html.size());
    i_ += sheet_.read(html.substr(i_, to - i_), stop > i_ ? stop - i_ : 0);
    if (i_ < to || sheet_.busy()) return false;
    if (end == std::string_view::npos && to < html.size()) return false;
    // The sheet is read: what follows it has its look.
    sheetOpen_ = false;
    sheet_.endSheet();
    sheetRead_ = true;
    const int before = pageLook_;
    pageLook_ = lookIndex(sheet_.pageLook());
    style_ = classLooks_[size_t(pageLook_)];
    if (look_ == before) look_ = pageLook_;
    const size_t close = end == std::string_view::npos ? end : html.find('>', end);
    i_ = close == std::string_view::npos ? html.size() : close + 1;
    return true;
  }
  // One comment, tag or run of text (up to `stop` at most); false when a run's piece before `stop`
  // would cut its first character or entity in two (the slice ends there).
  bool step(size_t stop) {
    if (sheetOpen_) return stepSheet(stop);
    const std::string& html = html_;
    size_t& i = i_;
    if (html.compare(i, 4, "<!--") == 0) {
      size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? html.size() : end + 3;
      return true;
    }
    if (html[i] != '<') {
      // The run up to its tag, or the piece of it before `stop` (never cutting a character or an
      // entity in two: the rest of the run comes on the next turn).
      size_t end = std::string_view(html).substr(0, stop).find('<', i);
      if (end == std::string::npos) end = stop < html.size() ? cutBefore(html, i, stop) : html.size();
      if (end == i) return false;
      addText(html.substr(i, end - i));
      i = end;
      return true;
    }
    size_t close = html.find('>', i);
    if (close == std::string::npos) {  // an unclosed tag ends the page
      i = html.size();
      return true;
    }
    std::string tag = html.substr(i + 1, close - i - 1);
    i = close + 1;
    bool ending = !tag.empty() && tag[0] == '/';
    std::string name = lowerASCII(tag.substr(ending ? 1 : 0));
    name = name.substr(0, name.find_first_of(" \t\r\n/"));
    if (!ending && name == "style") {
      // A style sheet is no text: it says how the text after it looks (stepSheet reads it).
      sheetOpen_ = true;
      return true;
    }
    if (!ending && name == "script") {
      // Script contents are not text.
      const size_t end = findEndTag(html, "script", i, html.size());
      i = end == std::string::npos ? html.size() : html.find('>', end) + 1;
      if (i == 0) i = html.size();
      return true;
    }
    if (name == "title") inTitle_ = !ending;
    else if (name == "a") {
      if (!ending) {
        inLink_ = true;
        linkText_.clear();
        linkHref_ = attribute(" " + tag, "href");
      } else if (inLink_) {
        inLink_ = false;
        links_.emplace_back(collapseWhiteSpace(decodeEntities(linkText_)), linkHref_);
      }
    } else if (name == "p") {
      // A paragraph has the look of its classes until it ends.
      finishLine();
      look_ = ending ? pageLook_ : lookOfClasses(attribute(" " + tag, "class"));
    } else if (name == "span") {
      // A span the sheet makes a block stands on lines of its own.
      if (!ending) {
        const bool block = sheet_.isBlockSpan(attribute(" " + tag, "class"));
        openSpans_.push_back(block);
        if (block) finishLine();
      } else if (!openSpans_.empty()) {
        const bool block = openSpans_.back();
        openSpans_.pop_back();
        if (block) finishLine();
      }
    } else if (name == "br" || name == "div" || name == "li" || name == "tr" || name == "table" ||
               name == "ul" || name == "ol" || (name.size() == 2 && name[0] == 'h' && std::isdigit(static_cast<unsigned char>(name[1])))) {
      finishLine();
    } else if (name == "td" || name == "th" || name == "img") {
      addToLine(" ", -1);
    }
    return true;
  }

  const std::string html_;
  size_t i_ = 0;
  bool done_ = false;
  std::string& text_;
  std::vector<int>& linkAt_;
  std::vector<std::pair<std::string, std::string>>& links_;
  std::string& title_;
  TextStyle& style_;
  std::vector<TextStyle>& classLooks_;
  std::vector<std::pair<size_t, int>>& lookFrom_;
  // The page's sheets as far as they are read, whether one is being read and whether one was; the
  // looks made (by value), their sizes and the look of text in no paragraph of a class.
  WebStyleSheet sheet_;
  bool sheetOpen_ = false, sheetRead_ = false;
  std::map<std::tuple<int64_t, bool, int, float>, int> lookIndex_;
  std::vector<float> sizes_;
  int pageLook_ = -1;
  int look_ = -1;                                   // the look of the paragraph being read
  std::vector<bool> openSpans_;                     // whether each span open is a block
  // The line's bytes read and not yet decoded (an entity that may go on), and which link each
  // belongs to (the index it gets when its end tag comes), or -1.
  std::string line_;
  std::vector<int> owners_;
  // The line's decoding so far: whether it has joined the text, whether white space waits to
  // show as one space, and the link of the line's last byte shown.
  bool lineShown_ = false, space_ = false;
  int before_ = -1;
  std::string linkText_, linkHref_, titleText_;
  bool inLink_ = false, inTitle_ = false;
};

WebView::Page WebView::parseHTML(const std::string& html) {
  Page page;
  Reader reader(html, page.text, page.linkAt, page.links, page.title, page.style, page.classLooks, page.lookFrom);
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
    const size_t cut = end - from <= budget ? end : boundaryFrom(text_, from + budget);
    const std::vector<std::string> lines =
        layoutText(text_.substr(from, cut - from), font, t.width, 0, LineBreakMode::WordWrap).lines;
    if (cut == end) {
      append(lines, from);
      t.laidTo = nl == std::string::npos ? text_.size() : nl + 1;
      spent += cut - from + 1;
      continue;
    }
    if (lines.size() < 2) {
      // A whole piece that does not fill a line (marks of no width, a view of no width): the line
      // ends where the piece was cut. Waiting for the line to fill could take the whole
      // paragraph into one slice and one drawn line, however long it is.
      append(lines, from);
      t.laidTo = cut;
      spent += cut - from;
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
    spent += at - from;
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
    // A line is drawn in runs of one look: plain text, or one link's text (a line that is not the
    // piece of the text it starts at has no links to show).
    const size_t start = t.starts[i];
    auto linkAt = [&](size_t b) { return t.reads && start + b < linkAt_.size() && linkAt_[start + b] >= 0; };
    for (size_t b = 0; b < line.size();) {
      size_t e = b;
      while (e < line.size() && linkAt(e) == linkAt(b)) ++e;
      RenderedLine::Run run;
      run.x = b == 0 ? 0 : textWidth(line.substr(0, b), font);
      run.link = linkAt(b);
      run.texture = renderTextLine(line.substr(b, e - b), font);
      run.width = run.texture ? run.texture->contentSize().width : 0;
      r.runs.push_back(std::move(run));
      b = e;
    }
    kept.push_back(std::move(r));
  }
  renderedLines_ = std::move(kept);
  for (const RenderedLine& r : renderedLines_) {
    // Each line in the look of its paragraph.
    const TextStyle& look = lookAt(t.starts[r.index]);
    const Color color = look.color.value_or(Color{0, 0, 0, 255});
    const TextAlignment alignment = look.alignment.value_or(TextAlignment::Left);
    const float baseline = fontOf(look).ascender() + 1;
    const float lineX = alignment == TextAlignment::Left    ? rect.minX()
                        : alignment == TextAlignment::Right ? rect.maxX() - r.width
                                                            : rect.minX() + std::round((rect.size.width - r.width) / 2);
    const float y = rect.minY() + t.tops[r.index];
    for (const auto& run : r.runs) {
      if (!run.texture) continue;
      const Color runColor = run.link ? kLinkColor : color;
      const Size s = run.texture->contentSize();
      c.drawImage(Image(run.texture), Rect(lineX + run.x, y, s.width, s.height), runColor);
      if (run.link || look.underline) c.fillRect(Rect(lineX + run.x, y + baseline, run.width, 1), runColor);
    }
  }
}

void WebView::loadRequest(const foundation::URLRequest& request) {
  Entry e;
  e.request = request;
  navigate(e, WebViewNavigationType::Other, true);
}

void WebView::loadHTMLString_baseURL(const std::string& html, const std::string& baseURL) {
  Entry e;
  e.request = foundation::URLRequest(baseURL.empty() ? "about:blank" : baseURL);
  e.html = html;
  e.isHTML = true;
  navigate(e, WebViewNavigationType::Other, true);
}

void WebView::followLink(const std::string& url) {
  std::string resolved = resolveURL(request_.url, url);
  followed_.push_back(resolved);
  Entry e;
  e.request = foundation::URLRequest(resolved);
  navigate(e, WebViewNavigationType::LinkClicked, true);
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
  if (index_ >= 0) navigate(history_[index_], WebViewNavigationType::Reload, false);
}

void WebView::goBack() {
  if (!canGoBack()) return;
  --index_;
  navigate(history_[index_], WebViewNavigationType::BackForward, false);
}

void WebView::goForward() {
  if (!canGoForward()) return;
  ++index_;
  navigate(history_[index_], WebViewNavigationType::BackForward, false);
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
  ++generation_;
  reader_.reset();  // what was read of the page stays
  if (connection_) connection_->cancel();
  connection_.reset();
  fetch_.reset();
  loading_ = false;
}

void WebView::navigate(const Entry& entry, WebViewNavigationType type, bool record) {
  auto self = std::static_pointer_cast<WebView>(shared_from_this());
  requested_.push_back(entry.request.url);
  if (auto d = delegate_.lock()) {
    if (!d->webView_shouldStartLoadWithRequest_navigationType(*this, entry.request, type)) return;
  }
  // A new page joins the history once it has loaded: a load that fails (or is stopped) leaves the
  // history, and what can go back and forward, as it was.
  pending_ = record ? std::optional<Entry>(entry) : std::nullopt;
  start(entry);
}

void WebView::recordLoadedEntry() {
  if (!pending_) return;
  if (index_ + 1 < int(history_.size())) history_.erase(history_.begin() + index_ + 1, history_.end());
  history_.push_back(std::move(*pending_));
  pending_.reset();
  index_ = int(history_.size()) - 1;
}

void WebView::start(const Entry& entry) {
  stopLoading();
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
  rawLinks_.clear();
  linkAt_.clear();
  TextStyle& style = readStyle_;
  style = TextStyle();
  classLooks_.clear();
  lookFrom_.clear();
  reader_ = std::make_unique<Reader>(std::move(html), text_, linkAt_, rawLinks_, title_, style, classLooks_, lookFrom_);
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
  for (size_t i = links_.size(); i < rawLinks_.size(); ++i)
    links_.emplace_back(rawLinks_[i].first, resolveURL(request_.url, rawLinks_[i].second));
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
  loading_ = false;
  connection_.reset();
  fetch_.reset();
  FLOG("web page not loaded (error %d)", error.code);
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->webView_didFailLoadWithError(*this, error);
}

}  // namespace ui
