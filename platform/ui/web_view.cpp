#include "platform/ui/web_view.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <string_view>

#include "platform/foundation/log.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/runloop.h"

namespace ui {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string schemeOf(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos) return "";
  for (size_t i = 0; i < colon; ++i)
    if (!std::isalnum(static_cast<unsigned char>(url[i])) && url[i] != '+' && url[i] != '-' && url[i] != '.') return "";
  return lower(url.substr(0, colon));
}

std::string decodeEntities(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    size_t semi = std::string_view(s).substr(0, std::min(s.size(), i + 11)).find(';', i);
    if (semi == std::string::npos) {
      out += '&';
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
      continue;
    }
    out += rep;
    i = semi;
  }
  return out;
}

// Runs of white space become one space.
std::string collapse(const std::string& s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string attribute(const std::string& tag, const std::string& name) {
  std::string low = lower(tag);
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

}  // namespace

// ---------------------------------------------------------------- page text

WebView::Page WebView::parseHTML(const std::string& html) {
  Page page;
  const std::string lowered = lower(html);  // once: end tags are searched in it, page after page
  std::vector<std::string> lines(1);
  std::string linkText, linkHref;
  bool inLink = false, inTitle = false;
  std::string titleText;
  auto addText = [&](const std::string& t) {
    if (inTitle) titleText += t;
    else {
      lines.back() += t;
      if (inLink) linkText += t;
    }
  };
  size_t i = 0;
  while (i < html.size()) {
    if (html.compare(i, 4, "<!--") == 0) {
      size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? html.size() : end + 3;
      continue;
    }
    if (html[i] != '<') {
      size_t next = html.find('<', i);
      addText(html.substr(i, next == std::string::npos ? std::string::npos : next - i));
      i = next == std::string::npos ? html.size() : next;
      continue;
    }
    size_t close = html.find('>', i);
    if (close == std::string::npos) break;
    std::string tag = html.substr(i + 1, close - i - 1);
    i = close + 1;
    bool ending = !tag.empty() && tag[0] == '/';
    std::string name = lower(tag.substr(ending ? 1 : 0));
    name = name.substr(0, name.find_first_of(" \t\r\n/"));
    if (!ending && (name == "script" || name == "style")) {
      // Script and style contents are not text.
      size_t end = lowered.find("</" + name, i);
      i = end == std::string::npos ? html.size() : html.find('>', end) + 1;
      if (i == 0) i = html.size();
      continue;
    }
    if (name == "title") inTitle = !ending;
    else if (name == "a") {
      if (!ending) {
        inLink = true;
        linkText.clear();
        linkHref = attribute(" " + tag, "href");
      } else if (inLink) {
        inLink = false;
        page.links.emplace_back(collapse(decodeEntities(linkText)), linkHref);
      }
    } else if (name == "br" || name == "p" || name == "div" || name == "li" || name == "tr" || name == "table" ||
               name == "ul" || name == "ol" || (name.size() == 2 && name[0] == 'h' && std::isdigit(static_cast<unsigned char>(name[1])))) {
      lines.emplace_back();
    } else if (name == "td" || name == "th" || name == "img") {
      lines.back() += ' ';
    }
  }
  page.title = collapse(decodeEntities(titleText));
  for (auto& line : lines) {
    std::string t = collapse(decodeEntities(line));
    if (t.empty()) continue;
    if (!page.text.empty()) page.text += '\n';
    page.text += t;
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
    v->show(replyBody());
    v->finish();
  }
  void connection_didFailWithError(foundation::URLConnection&, const foundation::URLError& error) override {
    auto v = view_.lock();
    if (v && v->generation_ == generation_) v->fail(error);
  }

 private:
  std::weak_ptr<WebView> view_;
  uint64_t generation_;
};

std::shared_ptr<WebView> WebView::create(const Rect& frame) { return std::make_shared<WebView>(frame); }

WebView::WebView(const Rect& frame)
    : View(frame), scroll_(ScrollView::create(Rect(Point(), frame.size))), label_(Label::create(Rect())) {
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
  if (connection_) connection_->cancel();
}

void WebView::layoutSubviews() {
  float w = std::max(0.0f, bounds().size.width - 16);
  float h = label_->heightForWidth(w);
  label_->setFrame(Rect(8, 8, w, h));
  scroll_->setContentSize(Size(bounds().size.width, h + 16));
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
  if (record) {
    if (index_ + 1 < int(history_.size())) history_.erase(history_.begin() + index_ + 1, history_.end());
    history_.push_back(entry);
    index_ = int(history_.size()) - 1;
  }
  start(entry);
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
    std::string html = entry.html;
    loop.post([weak, generation, html] {
      auto v = weak.lock();
      if (!v || v->generation_ != generation) return;
      v->show(html);
      v->finish();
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

void WebView::show(const std::string& html) {
  Page page = parseHTML(html);
  title_ = page.title;
  text_ = page.text;
  links_.clear();
  for (auto& [t, href] : page.links) links_.emplace_back(t, resolveURL(request_.url, href));
  label_->setText(text_);
  layoutSubviews();
  scroll_->setContentOffset(Point());
}

void WebView::finish() {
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
