#pragma once
// A stand-in for the platform's web view: it records the pages it is asked to load, the links it is
// asked to follow and the scripts it is asked to run, fetches http and https pages through the
// network layer, and shows a page's text (tags dropped, no script run) in a scrolling label.
//
// Every navigation (a load, a followed link, back and forward) first asks the delegate's
// webView_shouldStartLoadWithRequest_navigationType; a refused one leaves no trace but the
// record. Then, on later turns: webViewDidStartLoad, and webViewDidFinishLoad or
// webView_didFailLoadWithError. HTML given as text loads without the network; "about:" pages are
// empty; other schemes than http, https and about fail with an unsupported-address error. While the
// network cannot be reached (foundation::Reachability), http and https pages fail at once with
// URLError::NotConnectedToInternet (-1009), as the platform's web view does.
//
// The history changes only when a page has loaded: a new address joins it after the page shown
// (what lay forward of it goes), the address shown loaded again replaces that page's entry, and
// back, forward and a reload move to their entry. A load that fails leaves it as it was.
//
// A link's text shows in the link colour, underlined; a tap on it follows the link (a finger that
// moves on scrolls the page instead).
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/runloop.h"
#include "platform/foundation/url_connection.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/web_style_sheet.h"

namespace ui {

class WebPageReader;
class WebView;

enum class WebViewNavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool webView_shouldStartLoadWithRequest_navigationType(WebView& webView, const foundation::URLRequest& request,
                                                                 WebViewNavigationType type) {
    return true;
  }
  virtual void webViewDidStartLoad(WebView& webView) {}
  virtual void webViewDidFinishLoad(WebView& webView) {}
  virtual void webView_didFailLoadWithError(WebView& webView, const foundation::URLError& error) {}
};

class WebView : public View {
 public:
  static std::shared_ptr<WebView> create(const Rect& frame);
  explicit WebView(const Rect& frame = Rect());
  ~WebView() override;

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  void loadRequest(const foundation::URLRequest& request);
  // HTML text; `baseURL` (may be empty) names the page and resolves its relative links.
  void loadHTMLString_baseURL(const std::string& html, const std::string& baseURL);
  // Follows a link as a tap on it would (relative addresses resolve against the page).
  void followLink(const std::string& url);
  // Follows the first link of the page whose text is `text`; false when there is none.
  bool clickLinkWithText(const std::string& text);
  void stopLoading();
  void reload();
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < int(history_.size()); }
  void goBack();
  void goForward();
  bool isLoading() const { return loading_; }
  // Scripts are not run: the text is recorded and the answer is empty, except for
  // "document.title" (blanks and a closing ';' aside), which answers the shown page's <title>.
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

  // The page shown: its address ("about:blank" for text without a base), title and text.
  const foundation::URLRequest& request() const { return request_; }
  const std::string& pageTitle() const { return title_; }
  const std::string& pageText() const { return text_; }
  // The page's links: (text, address), addresses resolved.
  const std::vector<std::pair<std::string, std::string>>& links() const { return links_; }
  // The address of the link whose text shows under a point of this view, or none.
  std::optional<std::string> linkAtPoint(Point local) const;
  // Where the first character of the first link with that text shows (its middle, this view's
  // points), or none: where a finger taps to follow it.
  std::optional<Point> pointOfLinkWithText(const std::string& text) const;
  // The page's lines laid out so far (for tests).
  std::vector<std::string> displayedLines() const { return {textLines_.lines.begin(), textLines_.lines.end()}; }
  // The records.
  const std::vector<std::string>& requestedURLs() const { return requested_; }
  const std::vector<std::string>& followedLinks() const { return followed_; }
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

  bool scalesPageToFit() const { return scales_; }
  void setScalesPageToFit(bool s) { scales_ = s; }
  unsigned dataDetectorTypes() const { return detectors_; }
  void setDataDetectorTypes(unsigned t) { detectors_ = t; }
  const std::shared_ptr<ScrollView>& scrollView() const { return scroll_; }

  std::string visibleText() const override { return text_; }
  void layoutSubviews() override;

  // The look of a page's text, from its style sheets' rules for "body" and "p": colour ("#rrggbb",
  // "#rgb" or a colour's name), "text-decoration:underline", "text-align" and "font-size" in px
  // (whole points; a page shows at most a few sizes). A paragraph of a class that a "p.<class>"
  // rule names takes what that rule says over it. The more specific rule wins (a class's over
  // "p", "p" over "body"), and of rules of one kind the later. A span of a class that a
  // "span.<class>" rule makes "display:block" stands on lines of its own. Anything else in a sheet
  // is not read. A page's sheets add up, each styling what follows it (WebStyleSheet).
  using TextStyle = WebTextStyle;
  // HTML to its title, its readable text and its links (for the stand-in and its tests).
  struct Page {
    std::string title, text;
    std::vector<std::pair<std::string, std::string>> links;
    std::vector<int> linkAt;  // a byte of `text` -> the index of its link in `links`, or -1
    TextStyle style;          // the look of paragraphs of no class the sheets name (the last sheet's)
    // The looks of the page's paragraphs, and where they hold: from the byte of `text` an entry
    // names on, the look it names (-1: no sheet's, the default look), until the next entry.
    std::vector<TextStyle> classLooks;
    std::vector<std::pair<size_t, int>> lookFrom;
  };
  // Links show in this colour, underlined.
  static constexpr Color kLinkColor{0, 102, 204, 255};
  static Page parseHTML(const std::string& html);
  // An address resolved against a base ("http://h/a/b" + "c" -> "http://h/a/c").
  static std::string resolveURL(const std::string& base, const std::string& url);

 private:
  struct Entry {
    foundation::URLRequest request;
    std::string html;  // given as text (no fetch)
    bool isHTML = false;
  };
  class Fetch;
  class PageText;
  // The page's text in lines for the text's width, with the byte of the text each line starts at.
  // A page is laid out a slice at a time: the first slice at once, the rest one slice a turn of
  // the run loop, so a long page neither holds up a frame nor keeps more than its lines; what a
  // question about a point or a link needs is laid out on demand.
  struct TextLines {
    float width = -1;
    // Deques: a page of a hundred thousand lines grows them without copying them whole.
    std::deque<std::string> lines;
    std::deque<size_t> starts;
    // Where each line's top is, and the bottom of the last: each line is as high as its own
    // look's font needs.
    std::deque<float> tops;
    float height = 0;
    size_t laidTo = 0;     // bytes of the text laid out
    bool reads = true;     // every line is the piece of the text it starts at
  };
  // Lays out up to about `budget` more bytes of the text; false once the whole text is laid out.
  bool layOutSlice(size_t budget) const;
  // Lays out until the lines reach below `y` (or the byte `byte` is laid out), or the text ends.
  void layOutToHeight(float y) const;
  void layOutToByte(size_t byte) const;
  // The line laid out whose pitch holds `y` (0 up), or none.
  std::optional<size_t> lineAtHeight(float y) const;
  void restartLayout();
  void layOutNextSlice();
  // Reads the next slice of the page being read; the reader goes when the page is read.
  void readOn();
  // Sizes the text and the scroll view's content to the lines laid out so far.
  void sizeToLines();
  void drawText(const DrawContext& context, const Rect& rect) const;
  // The look of the text at a byte, its font, and the font of a line laid out.
  const TextStyle& lookAt(size_t byte) const;
  static Font fontOf(const TextStyle& look);
  Font lineFont(size_t line) const;
  // Where the text label's origin shows in this view.
  Point textOrigin() const;
  // The byte of the page's text shown under a point of the text label, or none.
  std::optional<size_t> textOffsetAt(Point inText) const;
  std::optional<std::string> linkAtTextPoint(Point inText) const;
  // Loads an entry; `at` is the place in the history it is loaded from (back, forward, a reload),
  // none for a page the history does not hold yet.
  void navigate(const Entry& entry, WebViewNavigationType type, std::optional<int> at);
  void recordLoadedEntry();
  void start(const Entry& entry);
  void show(std::string html);
  // Lets go of the faces only this page's looks opened.
  void closePageFaces();
  void finish();
  void fail(const foundation::URLError& error);

  std::weak_ptr<WebViewDelegate> delegate_;
  std::shared_ptr<ScrollView> scroll_;
  std::shared_ptr<PageText> label_;
  foundation::URLRequest request_;
  std::string title_, text_;
  std::vector<std::pair<std::string, std::string>> links_;
  std::vector<int> linkAt_;
  std::vector<std::string> requested_, followed_, scripts_;
  std::vector<Entry> history_;
  // The page being loaded, for the history once it has loaded, and its place there (see navigate).
  struct Pending {
    Entry entry;
    std::optional<int> at;
  };
  std::optional<Pending> pending_;
  // Where back and forward step from: the place a back or forward load on its way goes to (a
  // second back while the first still loads steps on past it), else the page shown.
  int stepFrom() const;
  // Stops the load on its way, what was read of its page staying (stopLoading, and a new load).
  void halt();
  int index_ = -1;
  bool loading_ = false, scales_ = false;
  unsigned detectors_ = 0;
  uint64_t generation_ = 0;  // a load that was stopped or replaced reports nothing
  mutable TextLines textLines_;
  // The page being read (none once it is read), and how many of its links have their addresses
  // resolved (the reader lists the rest as they stand in the page).
  std::unique_ptr<WebPageReader> reader_;
  size_t linksResolved_ = 0;
  foundation::TimerId sliceCall_ = 0;
  // Rendered lines that are on screen, by line index, each in runs of one look (plain text or a
  // link's) and rendered once, each run painted in its colour.
  struct RenderedLine {
    struct Run {
      float x = 0, width = 0;  // from the line's start
      bool link = false;
    };
    size_t index = 0;
    float width = 0;
    std::vector<Run> runs;
    std::shared_ptr<engine::Texture> texture;
  };
  mutable std::vector<RenderedLine> renderedLines_;
  // A copy of a line rendered white whose pixels from each run's x on take that run's colour (a
  // link's the link colour, the rest `color`), as tinting each run's piece would paint them.
  static std::shared_ptr<engine::Texture> paintRuns(const std::shared_ptr<engine::Texture>& white,
                                                   const std::vector<RenderedLine::Run>& runs, Color color);
  // What the page says of its text's look (see Page), and the sizes of text its looks opened a
  // face for.
  TextStyle readStyle_;
  std::vector<float> pageFaces_;
  size_t looksSeen_ = 0;  // classLooks_ whose sizes are in pageFaces_
  std::vector<TextStyle> classLooks_;
  std::vector<std::pair<size_t, int>> lookFrom_;
  std::shared_ptr<Fetch> fetch_;
  std::shared_ptr<foundation::URLConnection> connection_;
};

}  // namespace ui
