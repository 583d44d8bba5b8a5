#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/label_ttf.h"
#include "platform/engine/renderer.h"
#include "platform/foundation/reachability.h"
#include "platform/ui/testing.h"
#include "platform/ui/web_view.h"
#include "support/loopback_server.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

struct Recorder : WebViewDelegate {
  std::vector<std::string> events;
  bool refuseEvents = true;
  bool webView_shouldStartLoadWithRequest_navigationType(WebView&, const foundation::URLRequest& r,
                                                         WebViewNavigationType type) override {
    events.push_back("should " + r.url + " " + std::to_string(int(type)));
    // Like the like dialog: "event:" addresses are handled here and not loaded.
    return !(refuseEvents && r.url.rfind("event:", 0) == 0);
  }
  void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
  void webView_didFailLoadWithError(WebView&, const foundation::URLError& e) override {
    events.push_back("fail " + std::to_string(e.code));
  }
};

using WebViewTest = UiTest;

// A page drawn over black by the software renderer: its pixels at the web view's points, and the
// rows with ink on its white, in bands of one line each (three blank rows or more apart). Saved as
// `picture` in the screenshot folder when one is named.
struct DrawnPage {
  std::function<Color(int, int)> pixel;
  std::vector<std::pair<int, int>> bands;
};
DrawnPage drawPage(Window& window, engine::Renderer& renderer, WebView& web, const char* picture) {
  renderer.clear(engine::Color4B{0, 0, 0, 255});
  window.draw(renderer);
  DrawnPage page;
  page.pixel = [&renderer, &web](int x, int y) {
    const Point p = testkit::framePointOf(web, Point(float(x) + 0.5f, float(y) + 0.5f));
    return renderer.pixelAtPoint(Point(p.x, 320 - p.y));
  };
  const Color white{255, 255, 255, 255};
  const int width = int(web.bounds().size.width), height = int(web.bounds().size.height);
  for (int y = 0, blank = 99; y < height; ++y) {
    bool ink = false;
    for (int x = 0; x < width && !ink; ++x) ink = page.pixel(x, y) != white;
    if (ink && blank >= 3) page.bands.emplace_back(y, y);
    if (ink) page.bands.back().second = y;
    blank = ink ? 0 : blank + 1;
  }
  if (picture) {
    const char* dir = std::getenv("GRULK_SCREENSHOTS");
    EXPECT_TRUE(renderer.saveScreenshot(std::filesystem::path(dir && *dir ? dir : ".") / picture));
  }
  return page;
}

TEST_F(WebViewTest, PageTextTitleAndLinks) {
  auto page = WebView::parseHTML(
      "<html><head><title>Like &amp; share</title><script>var x = '<p>no</p>';</script>"
      "<style>p { color: red }</style></head><body>"
      "<p>Hello&nbsp;<b>world</b></p><!-- hidden --><div>Caf&#233; &#x2764;</div>"
      "<a href='/next?a=1'>Next  page</a><br>end</body></html>");
  EXPECT_EQ(page.title, "Like & share");
  EXPECT_EQ(page.text, "Hello world\nCaf\xC3\xA9 \xE2\x9D\xA4\nNext page\nend");
  ASSERT_EQ(page.links.size(), 1u);
  EXPECT_EQ(page.links[0], (std::pair<std::string, std::string>{"Next page", "/next?a=1"}));
  struct Case {
    const char *base, *url, *resolved;
  };
  for (Case c : {Case{"http://h/a/b.html", "c.html", "http://h/a/c.html"}, Case{"http://h/a/b", "/x", "http://h/x"},
                 Case{"https://h/a", "//o/p", "https://o/p"}, Case{"http://h/a/b?q", "?r", "http://h/a/b?r"},
                 Case{"about:blank", "event:edge.create", "event:edge.create"}})
    EXPECT_EQ(WebView::resolveURL(c.base, c.url), c.resolved) << c.url;
}

// Pages from servers can be large: a page of many scripts, or of '&' without entities, reads in
// one pass (it used to take minutes); what they hide stays hidden and what they show stays.
TEST_F(WebViewTest, LargePagesOfScriptsAndAmpersandsReadWhole) {
  std::string scripts;
  for (int i = 0; i < 40000; ++i) scripts += "<SCRIPT>x</script>";
  auto page = WebView::parseHTML("<p>top</p>" + scripts + "<p>bottom</p>");
  EXPECT_EQ(page.text, "top\nbottom");

  page = WebView::parseHTML("<p>" + std::string(1 << 20, '&') + "amp;</p>");
  EXPECT_EQ(page.text, std::string((1 << 20) - 1, '&') + "&");
}

TEST_F(WebViewTest, HTMLTextLoadsOnLaterTurnsAndLinksAskTheDelegate) {
  auto web = WebView::create(Rect(0, 0, 300, 200));
  auto recorder = std::make_shared<Recorder>();
  web->setDelegate(recorder);
  web->loadHTMLString_baseURL("<title>Like</title><p>Grulk</p><a href=\"event:edge.create\">like</a>", "");
  EXPECT_EQ(recorder->events, std::vector<std::string>{"should about:blank 5"});
  EXPECT_TRUE(web->isLoading());
  advance(0);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"should about:blank 5", "start", "finish"}));
  EXPECT_EQ(web->pageTitle(), "Like");
  EXPECT_EQ(web->pageText(), "Grulk\nlike");
  EXPECT_TRUE(web->clickLinkWithText("like"));
  EXPECT_EQ(recorder->events.back(), "should event:edge.create 0");
  EXPECT_EQ(web->followedLinks(), std::vector<std::string>{"event:edge.create"});
  EXPECT_EQ(web->pageTitle(), "Like");  // refused: the page stays
  recorder->refuseEvents = false;
  web->followLink("event:edge.remove");
  advance(0);
  EXPECT_EQ(recorder->events.back(), "fail " + std::to_string(foundation::URLError::UnsupportedURL));
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("email.blur();"), "");
  EXPECT_EQ(web->evaluatedScripts(), std::vector<std::string>{"email.blur();"});
  // The page's title is the one expression answered.
  struct Case {
    const char *script, *answer;
  };
  for (Case c : {Case{"document.title", "Like"}, Case{" document.title; ", "Like"}, Case{"document.title.length", ""},
                 Case{"window.document.title", ""}, Case{"", ""}})
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(c.script), c.answer) << c.script;
  web->loadHTMLString_baseURL("<p>no title</p>", "");
  advance(0);
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "");
}

TEST_F(WebViewTest, LinksOwnTheirTextAmongTheLines) {
  auto page = WebView::parseHTML("<p>Play <a href='/a'> Grulk&amp;Band </a>now</p><a href='/b'>x</a><a href='/c'>y</a>"
                                 "<p><a href='/open'>never closed");
  EXPECT_EQ(page.text, "Play Grulk&Band now\nxy\nnever closed");
  ASSERT_EQ(page.links.size(), 3u);
  std::string owners;
  for (int owner : page.linkAt) owners += owner < 0 ? '.' : char('0' + owner);
  // The spaces round a link belong to the text beside it; an unclosed link is no link.
  EXPECT_EQ(owners, ".....0000000000.....12.............");
}

TEST_F(WebViewTest, LinksShowUnderlinedInTheLinkColourAndAPagesParagraphStyleIsRead) {
  // The sign-up page's terms line: one styled paragraph.
  auto styled = WebView::parseHTML(
      "<html><head><style type=\"text/css\">body{margin:0;padding:0;}p{color:#00b1fe;font-size:12px;"
      "text-align:center;text-decoration:underline;}span.Line{display:block;}</style></head>"
      "<body><p>Terms &amp; Conditions</p></body></html>");
  EXPECT_EQ(styled.text, "Terms & Conditions");
  EXPECT_EQ(styled.style.color, std::optional<Color>(Color{0, 177, 254, 255}));
  EXPECT_TRUE(styled.style.underline);
  EXPECT_EQ(styled.style.alignment, std::optional<TextAlignment>(TextAlignment::Center));
  EXPECT_EQ(styled.style.fontSize, std::optional<float>(12));
  auto plain = WebView::parseHTML("<p>no style</p>");
  EXPECT_FALSE(plain.style.color || plain.style.underline || plain.style.alignment || plain.style.fontSize);

  auto web = WebView::create(Rect(0, 0, 200, 60));
  window().presentationLayer()->addSubview(web);
  web->loadHTMLString_baseURL("<p>Read <a href='/terms'>the terms</a></p>", "http://games.test/");
  advance(0);
  const auto link = web->pointOfLinkWithText("the terms");
  ASSERT_TRUE(link);
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  window().draw(*renderer);
  const Font font = Font::systemFontOfSize(14);
  // Just under the baseline: the link's underline, and nothing under the plain word before it.
  const float underline = link->y - font.lineHeight() / 2 + font.ascender() + 1.5f;
  auto pixel = [&](float x, float y) {
    const Point p = testkit::framePointOf(*web, Point(x, y));
    return renderer->pixelAtPoint(Point(p.x, 320 - p.y));
  };
  EXPECT_EQ(pixel(link->x + 2, underline), WebView::kLinkColor);
  EXPECT_EQ(pixel(12, underline), (Color{255, 255, 255, 255}));
}

// A class rule of the sheet gives its look to the paragraphs of that class only; rules for body
// and p give theirs to every paragraph. The page is drawn, and each of its lines is measured.
TEST_F(WebViewTest, AParagraphClassRuleStylesOnlyTheParagraphsOfThatClass) {
  const std::string look = "{color:#cc0000;font-size:20px;text-decoration:underline;text-align:center}";
  struct Look {
    Color color;
    float size;
    bool underline, centred;
  };
  const Look plain{{0, 0, 0, 255}, 14, false, false}, styled{{204, 0, 0, 255}, 20, true, true},
      styledBlack{{0, 0, 0, 255}, 20, true, true};
  struct Case {
    std::string sheet;
    Look captioned, other;  // the paragraph of class "caption", the one of no class
    const char* picture = nullptr;
  };
  const Case cases[] = {
      {"p.banner" + look, plain, plain},  // a class no paragraph has
      {"p.banner{color:#ffffff}", plain, plain},
      {"p.caption" + look, styled, plain, "ui_web_view_paragraph_class.png"},
      {"P.Caption" + look, styled, plain},
      {"p.banner, p.caption" + look, styled, plain},
      {"p" + look, styled, styled},
      {"body" + look, styled, styled},
      // The class's rule says the colour, the paragraphs' rule the rest.
      {"p.caption{color:#cc0000}p{font-size:20px;text-decoration:underline;text-align:center}", styled, styledBlack},
  };
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    window().reset();
    auto web = WebView::create(Rect(0, 0, 200, 100));
    window().presentationLayer()->addSubview(web);
    web->loadHTMLString_baseURL("<html><head><style>" + c.sheet +
                                    "</style></head><body><p class=\"note caption\">Drum</p><p>Drum</p></body></html>",
                                "");
    advance(0);
    ASSERT_EQ(web->displayedLines(), (std::vector<std::string>{"Drum", "Drum"}));
    const DrawnPage page = drawPage(window(), *renderer, *web, c.picture);
    const auto& bands = page.bands;
    const auto& pixel = page.pixel;
    ASSERT_EQ(bands.size(), 2u);
    const Color white{255, 255, 255, 255};
    const Look expected[] = {c.captioned, c.other};
    for (int line = 0; line < 2; ++line) {
      SCOPED_TRACE(line);
      const Look& want = expected[line];
      int left = 200, right = -1, ofColour = 0, longestRun = 0;
      for (int y = bands[line].first; y <= bands[line].second; ++y) {
        int inRow = 0;
        for (int x = 0; x < 200; ++x) {
          const Color p = pixel(x, y);
          if (p == white) continue;
          left = std::min(left, x);
          right = std::max(right, x);
          if (p == want.color) ++ofColour, ++inRow;
        }
        longestRun = std::max(longestRun, inRow);
      }
      const float width = textWidth("Drum", Font::systemFontOfSize(want.size));
      EXPECT_GT(ofColour, 2);  // the middle of a stroke (its edges blend with the background)
      EXPECT_NEAR(right - left + 1, width, 4);
      EXPECT_EQ(left > 40, want.centred) << left;
      // An underline: one row of the colour from one end of the word to the other.
      EXPECT_EQ(longestRun >= (right - left) * 4 / 5, want.underline) << longestRun;
    }
  }
}

// Colours by name and in the three-digit form; the more specific rule wins (a class's over p's,
// p's over body's) and, of rules of one kind, the later, as does the later of two declarations;
// a value not understood changes nothing. Each line stands as high as its own paragraph's font
// needs. The page is drawn, and its lines' colours and tops are measured.
TEST_F(WebViewTest, TheMoreSpecificRuleWinsAndEachLineHasItsOwnPitch) {
  struct Look {
    Color color;
    float size;
  };
  const Color black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 136, 0, 255}, blue{0, 0, 255, 255},
      purple{128, 0, 128, 255}, maroon{128, 0, 0, 255};
  struct Case {
    std::string sheet;
    Look captioned, plain;  // the paragraph of classes "note caption", the others of no class
    const char* picture = nullptr;
  };
  const Case cases[] = {
      {"p{color:red}", {red, 14}, {red, 14}},
      {"p{color:#f00}", {red, 14}, {red, 14}},
      {"P{COLOR:#F0A}", {{255, 0, 170, 255}, 14}, {{255, 0, 170, 255}, 14}},
      {"p{color:grey}", {{128, 128, 128, 255}, 14}, {{128, 128, 128, 255}, 14}},
      {"body{color:navy}", {{0, 0, 128, 255}, 14}, {{0, 0, 128, 255}, 14}},
      {"body{color:#00f} p{color:#080}", {green, 14}, {green, 14}},
      {"p{color:#080} body{color:#00f}", {green, 14}, {green, 14}},
      {"p.caption{color:teal} p{color:red}", {{0, 128, 128, 255}, 14}, {red, 14}},
      {"p{color:red} p{color:blue}", {blue, 14}, {blue, 14}},
      {"p{color:red;color:blue}", {blue, 14}, {blue, 14}},
      {"p.caption{color:red} p.note{color:purple}", {purple, 14}, {black, 14}},
      {"p.note{color:purple} p.caption{color:red}", {red, 14}, {black, 14}},
      {"p{color:blue} p{color:bogus} p{color:#12345g} p{color:#12}", {blue, 14}, {blue, 14}},
      {"p.caption{font-size:20px}", {black, 20}, {black, 14}},
      {"p.caption{font-size:14px} p{font-size:20px;color:maroon} body{font-size:30px}", {maroon, 14}, {maroon, 20},
       "ui_web_view_style_sheet.png"},
  };
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    window().reset();
    auto web = WebView::create(Rect(0, 0, 200, 140));
    window().presentationLayer()->addSubview(web);
    web->loadHTMLString_baseURL("<html><head><style>" + c.sheet +
                                    "</style></head><body><p>Drum</p><p class=\"note caption\">Drum</p><p>Drum</p>"
                                    "<p>Drum</p></body></html>",
                                "");
    advance(0);
    ASSERT_EQ(web->displayedLines(), (std::vector<std::string>{"Drum", "Drum", "Drum", "Drum"}));
    const DrawnPage page = drawPage(window(), *renderer, *web, c.picture);
    const auto& bands = page.bands;
    const auto& pixel = page.pixel;
    ASSERT_EQ(bands.size(), 4u);
    const Look looks[] = {c.plain, c.captioned, c.plain, c.plain};
    for (int line = 0; line < 4; ++line) {
      SCOPED_TRACE(line);
      int ofColour = 0;
      for (int y = bands[line].first; y <= bands[line].second; ++y)
        for (int x = 0; x < 200; ++x) ofColour += pixel(x, y) == looks[line].color;
      EXPECT_GT(ofColour, 2);  // the middle of a stroke (its edges blend with the background)
    }
    // The same word in the same font shows as far below its line's top: the tops of the plain
    // lines stand apart by the pitches of the lines between them.
    const float plainPitch = Font::systemFontOfSize(c.plain.size).lineHeight();
    const float captionPitch = Font::systemFontOfSize(c.captioned.size).lineHeight();
    EXPECT_NEAR(bands[3].first - bands[2].first, plainPitch, 1);
    EXPECT_NEAR(bands[2].first - bands[0].first, plainPitch + captionPitch, 1);
  }
}

// A span whose class the sheet makes a block stands on lines of its own (the sign-up notice's
// sentences); other spans run on in their paragraph.
TEST_F(WebViewTest, ASpanTheSheetMakesABlockBreaksTheLine) {
  const std::string spans = "<p class=\"textDefault\">One.<span class=\"Line\">Two.</span><span class=\"Line\">Three "
                            "<span>and</span> <span class=\"Line\">four.</span></span></p>";
  struct Case {
    std::string sheet, text;
  };
  const Case cases[] = {
      {"p.textDefault{color:#999999;font-size:12px;}span.Line{margin-top:3px;display:block;}",
       "One.\nTwo.\nThree and\nfour."},
      {"span.line { display : block }", "One.\nTwo.\nThree and\nfour."},
      {"", "One.Two.Three and four."},
      {"span.Other{display:block}", "One.Two.Three and four."},
      {"span.Line{display:block}span.Line{display:inline}", "One.Two.Three and four."},
      {"p.Line{display:block}", "One.Two.Three and four."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    auto web = WebView::create(Rect(0, 0, 300, 100));
    window().presentationLayer()->addSubview(web);
    web->loadHTMLString_baseURL("<style>" + c.sheet + "</style>" + spans + "<span class=\"Line\">", "");
    advance(0);
    EXPECT_EQ(web->pageText(), c.text);
    EXPECT_EQ(web->displayedLines().size(), size_t(std::count(c.text.begin(), c.text.end(), '\n') + 1));
    web->removeFromSuperview();
  }
}

// Each paragraph's look comes from the rules of its own classes, the later rule over the earlier
// property by property, however many rules the sheet holds; a later sheet adds its rules for what
// follows it and leaves what came before as it was; sizes are whole points; a rule the sheet's end
// cuts off says nothing.
// "n0 n1 ... n<count - 1>".
std::string classNames(int count) {
  std::string names;
  for (int n = 0; n < count; ++n) names += (n ? " n" : "n") + std::to_string(n);
  return names;
}

TEST_F(WebViewTest, ParagraphLooksComeFromTheirClassesRulesAndALaterSheetStylesWhatFollowsIt) {
  const Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  struct Look {
    std::optional<Color> color;
    std::optional<float> size;
  };
  struct Case {
    std::string html;
    std::vector<Look> paragraphs;
  };
  std::string manyRules;
  for (int i = 0; i < 2000; ++i) manyRules += "p.a{color:red}";
  const Case cases[] = {
      {"<style>p.a{color:red} p.b{color:blue} p.a{font-size:20px}</style><p class='a b'>x</p><p class='a'>x</p>",
       {{blue, 20}, {red, 20}}},
      {"<style>" + manyRules + "p.b{color:blue}</style><p class='b a'>x</p><p class='a c'>x</p><p class='c'>x</p>",
       {{blue, {}}, {red, {}}, {{}, {}}}},
      // The second sheet restyles the paragraphs after it, of a class attribute seen before too.
      {"<style>p.a{color:red}</style><p class='a'>x</p><style>p.a{color:blue}</style><p class='a'>x</p>",
       {{red, {}}, {blue, {}}}},
      {"<style>p{color:red}</style><p>x</p><style>p{color:blue}</style><p>x</p>", {{red, {}}, {blue, {}}}},
      {"<style>p{color:red}</style><p>x</p><style>P.A{font-size:20px}</style><p class='a'>x</p><p>x</p>",
       {{red, {}}, {red, 20}, {red, {}}}},
      {"<style>p.a{font-size:20.4px}p.b{font-size:19.5px}</style><p class='a'>x</p><p class='b'>x</p>",
       {{{}, 20}, {{}, 20}}},
      {"<style>p{color:red} p{color:blue</style><p>x</p>", {{red, {}}}},
      // Sizes are decimal numbers ("0x60" is none); a class attribute's first 32 names count.
      {"<style>p.a{font-size:0x60px}p.b{font-size:+1.2e1px}</style><p class='a'>x</p><p class='b'>x</p>",
       {{{}, {}}, {{}, 12}}},
      {"<style>p.z{color:red}</style><p class='" + classNames(31) + " z'>x</p><p class='" + classNames(32) +
           " z'>x</p>",
       {{red, {}}, {{}, {}}}},
      {"<style>p{color:red} p.a, p{color:blue", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html.substr(0, 120));
    const WebView::Page page = WebView::parseHTML(c.html);
    std::vector<Look> looks;
    for (size_t at = 0; at < page.text.size(); at = page.text.find('\n', at) + 1) {
      int look = -1;
      for (const auto& [from, index] : page.lookFrom)
        if (from <= at) look = index;
      const WebView::TextStyle style = look < 0 ? WebView::TextStyle() : page.classLooks[size_t(look)];
      looks.push_back({style.color, style.fontSize});
      if (page.text.find('\n', at) == std::string::npos) break;
    }
    ASSERT_EQ(looks.size(), c.paragraphs.size());
    for (size_t i = 0; i < looks.size(); ++i) {
      EXPECT_EQ(looks[i].color, c.paragraphs[i].color) << i;
      EXPECT_EQ(looks[i].size, c.paragraphs[i].size) << i;
    }
  }
}

// A sheet is read a slice a turn like the rest of the page, and the text after it waits for it:
// wherever a slice ends (at the sheet's end tag, in a rule of many selectors), the sheet's last
// rule gives the paragraph after it its size.
TEST_F(WebViewTest, ASheetIsReadASliceATurnAndEndsWhereverASliceEnds) {
  constexpr size_t kRead = 32 * 1024;  // bytes of the page a turn reads
  // A rule and blanks (each byte of them a byte of a turn's budget); a rule of many selectors.
  const std::string rules = "p.f{color:red}";
  std::string selectors;
  for (int i = 0; selectors.size() < 40000; ++i) selectors += "p.f" + std::to_string(i) + ",\n";
  selectors += "p.g{color:red}";
  const std::string last = "p{font-size:30px}";
  const float pitch = Font::systemFontOfSize(30).lineHeight();
  struct Case {
    const std::string& rules;
    size_t end;  // where "</style>" starts: the second turn's slice ends 9 bytes before it to 3 after
  };
  const Case cases[] = {{rules, 2 * kRead - 9}, {rules, 2 * kRead - 4}, {rules, 2 * kRead - 1},
                        {rules, 2 * kRead},     {rules, 2 * kRead + 3}, {selectors, 2 * kRead}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    const std::string head = "<style>" + c.rules;
    const std::string html =
        head + std::string(c.end - head.size() - last.size(), ' ') + last + "</style><p>Drum</p>";
    ASSERT_EQ(html.find("</style>"), c.end);
    auto web = WebView::create(Rect(0, 0, 300, 400));
    window().presentationLayer()->addSubview(web);
    web->loadHTMLString_baseURL(html, "");
    advance(0);
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(web->pageText(), "");  // nothing shows before the sheet says how
    int turns = 1;
    for (; turns < 20 && web->isLoading(); ++turns) advance(1.0 / 60);
    ASSERT_FALSE(web->isLoading());
    EXPECT_GE(turns, 3);
    EXPECT_EQ(web->pageText(), "Drum");
    EXPECT_EQ(web->scrollView()->contentSize().height, std::ceil(pitch) + 16);
    web->removeFromSuperview();
  }
}

// A page that ends inside a sheet, just after a rule for classes (its end tag never comes), still
// finishes loading: the rule is filed with the turns' work though no byte of the page is left.
TEST_F(WebViewTest, APageEndingInASheetsRuleFinishesLoading) {
  std::string selectors;
  for (int i = 0; i < 5000; ++i) selectors += "p.f" + std::to_string(i) + ",";
  for (const std::string& sheet : {std::string("p.a{color:red}"), selectors + "p.g{color:red}"}) {
    SCOPED_TRACE(sheet.substr(0, 20));
    auto web = WebView::create(Rect(0, 0, 300, 400));
    window().presentationLayer()->addSubview(web);
    web->loadHTMLString_baseURL("<p>Drum</p><style>" + sheet, "");
    for (int turns = 0; turns < 20 && web->isLoading(); ++turns) advance(1.0 / 60);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->pageText(), "Drum");
    web->removeFromSuperview();
  }
}

// A page shows its text in a few whole sizes at most (each a face to open and keep): a size past
// those takes the nearest of them. The faces only the page opened go with it; one that was open
// before it stays.
TEST_F(WebViewTest, APageShowsAFewSizesAndLetsTheirFacesGoWithIt) {
  ASSERT_TRUE(engine::LabelTTF::prepareFont("Helvetica", 44));
  std::string html = "<style>";
  for (int size = 41; size <= 52; ++size)
    html += "p.s" + std::to_string(size) + "{font-size:" + std::to_string(size) + ".25px}";
  html += "</style>";
  for (int size = 41; size <= 52; ++size) html += "<p class='s" + std::to_string(size) + "'>Drum</p>";
  std::vector<float> sizes;
  for (const auto& look : WebView::parseHTML(html).classLooks)
    if (look.fontSize && std::find(sizes.begin(), sizes.end(), *look.fontSize) == sizes.end())
      sizes.push_back(*look.fontSize);
  EXPECT_EQ(sizes, (std::vector<float>{41, 42, 43, 44, 45, 46, 47, 48}));

  auto web = WebView::create(Rect(0, 0, 300, 400));
  window().presentationLayer()->addSubview(web);
  web->loadHTMLString_baseURL(html, "");
  advance(0);
  // The last four paragraphs (49 to 52) in the nearest size the page has (measured once the page
  // is read: the faces are the page's).
  float height = 4 * Font::systemFontOfSize(48).lineHeight();
  for (int size = 41; size <= 48; ++size) height += Font::systemFontOfSize(float(size)).lineHeight();
  // Laid out over a few turns (a turn opens a face or two).
  for (int turn = 0; turn < 20 && web->scrollView()->contentSize().height < std::ceil(height) + 16; ++turn)
    advance(1.0 / 60);
  EXPECT_EQ(web->scrollView()->contentSize().height, std::ceil(height) + 16);
  EXPECT_TRUE(engine::LabelTTF::isFontOpen("Helvetica", 41));
  EXPECT_FALSE(engine::LabelTTF::isFontOpen("Helvetica", 49));

  web->loadHTMLString_baseURL("<p>Drum</p>", "");
  advance(0);
  for (int size = 41; size <= 48; ++size)
    EXPECT_EQ(engine::LabelTTF::isFontOpen("Helvetica", float(size)), size == 44) << size;
  // A view that goes lets its page's faces go too.
  web->loadHTMLString_baseURL(html, "");
  for (int turn = 0; turn < 10 && web->isLoading(); ++turn) advance(1.0 / 60);
  EXPECT_TRUE(engine::LabelTTF::isFontOpen("Helvetica", 41));
  web->removeFromSuperview();
  web.reset();
  EXPECT_FALSE(engine::LabelTTF::isFontOpen("Helvetica", 41));
}

TEST_F(WebViewTest, ATapOnALinksTextFollowsItAndADragScrolls) {
  auto web = WebView::create(Rect(0, 0, 200, 120));
  auto recorder = std::make_shared<Recorder>();
  web->setDelegate(recorder);
  window().presentationLayer()->addSubview(web);
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "<p>line " + std::to_string(i) + "</p>";
  web->loadHTMLString_baseURL("<p>Play <a href='/band'>Grulk Band</a> now, or read the words that follow the link "
                              "until they wrap onto <a href='/next'>the next line</a></p>" + lines,
                              "http://games.test/list");
  advance(0);
  auto band = web->pointOfLinkWithText("Grulk Band");
  auto next = web->pointOfLinkWithText("the next line");
  ASSERT_TRUE(band && next);
  EXPECT_GT(next->y, band->y);  // a later line
  EXPECT_EQ(web->linkAtPoint(*band), "http://games.test/band");
  EXPECT_EQ(web->linkAtPoint(*next), "http://games.test/next");
  EXPECT_FALSE(web->linkAtPoint(Point(10, band->y)));   // "Play"
  EXPECT_FALSE(web->linkAtPoint(Point(195, 115)));      // beside the text
  EXPECT_FALSE(web->pointOfLinkWithText("nothing"));

  // A finger that goes down on a link and moves on scrolls the page and follows nothing.
  ASSERT_TRUE(testkit::drag(testkit::framePointOf(*web, *next), testkit::framePointOf(*web, Point(next->x, next->y - 30))));
  EXPECT_GT(web->scrollView()->contentOffset().y, 0);
  EXPECT_TRUE(web->followedLinks().empty());
  // The point of a link follows the scroll; a tap there follows it as a clicked link.
  const Point moved = *web->pointOfLinkWithText("the next line");
  EXPECT_LT(moved.y, next->y);
  recorder->events.clear();
  EXPECT_TRUE(testkit::tapAt(testkit::framePointOf(*web, moved)));
  EXPECT_EQ(web->followedLinks(), std::vector<std::string>{"http://games.test/next"});
  ASSERT_FALSE(recorder->events.empty());
  EXPECT_EQ(recorder->events[0], "should http://games.test/next 0");
}

// A long page shows at once and is read and laid out a slice a turn (a page of megabytes once took
// one frame of many seconds and gigabytes of rendered lines): it finishes loading once it is read,
// its text and lines come out as one reading and one layout of the whole would make them, the
// scroll view grows to them, and a link far down is found before the slices reach it.
TEST_F(WebViewTest, ALongPageIsReadAndLaidOutASliceATurnAsTheWholeWouldBe) {
  auto web = WebView::create(Rect(0, 0, 300, 400));
  window().presentationLayer()->addSubview(web);
  std::string html;
  for (int i = 0; i < 400; ++i) {
    html += "<p>Paragraph " + std::to_string(i) + ": drum beats roll along the lanes";
    for (int w = 0; w < i % 40; ++w) html += " and on";
    html += i % 50 == 49 ? " " + std::string(300, 'x') : "";  // a word longer than a line
    html += "</p>";
  }
  html += "<p>end <a href='/last'>the last link</a></p>";
  const WebView::Page page = WebView::parseHTML(html);
  web->loadHTMLString_baseURL(html, "http://games.test/long");
  advance(0);
  EXPECT_GT(web->scrollView()->contentSize().height, 400);  // the top shows at once
  EXPECT_TRUE(web->isLoading());                            // while the rest is read
  for (int turn = 0; turn < 100 && web->isLoading(); ++turn) advance(1.0 / 60);
  ASSERT_FALSE(web->isLoading());
  EXPECT_EQ(web->pageText(), page.text);
  EXPECT_EQ(web->links().size(), page.links.size());
  const TextLayout whole = layoutText(page.text, Font::systemFontOfSize(14), 284, 0, LineBreakMode::WordWrap);
  const float wholeHeight = std::ceil(whole.height) + 16;
  EXPECT_LT(web->scrollView()->contentSize().height, wholeHeight / 2);  // still being laid out

  const auto last = web->pointOfLinkWithText("the last link");  // laid out as far as it asks
  ASSERT_TRUE(last);
  for (int turn = 0; turn < 200 && web->scrollView()->contentSize().height < wholeHeight; ++turn) advance(1.0 / 60);
  EXPECT_EQ(web->scrollView()->contentSize().height, wholeHeight);
  EXPECT_EQ(web->pointOfLinkWithText("the last link"), last);
  EXPECT_EQ(web->linkAtPoint(*last), "http://games.test/last");
  EXPECT_EQ(web->displayedLines(), whole.lines);
}

// A paragraph whose lines never fill (a letter under 200 KB of combining accents, of no width) is
// laid out a slice a turn like any other: its line ends where the slice's piece ends, so neither a
// turn nor a drawn line takes the whole paragraph (3 MB of such accents once made a frame of 20 s).
TEST_F(WebViewTest, ALineThatNeverFillsEndsWithItsSlice) {
  auto web = WebView::create(Rect(0, 0, 300, 400));
  window().presentationLayer()->addSubview(web);
  std::string marks = "a";
  for (int i = 0; i < 100000; ++i) marks += "\xCC\x81";
  web->loadHTMLString_baseURL("<p>" + marks + "</p><p>end</p>", "http://games.test/marks");
  constexpr size_t kSlice = 2048;  // bytes a turn lays out, about
  size_t laid = 0;
  std::vector<std::string> lines;
  for (int turn = 0; turn < 400 && (web->isLoading() || laid < marks.size() + 3); ++turn) {
    advance(1.0 / 60);
    lines = web->displayedLines();
    size_t bytes = 0;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), kSlice + 3) << "a drawn line is bounded";
      bytes += line.size();
    }
    EXPECT_LE(bytes - laid, 2 * kSlice + 3) << "turn " << turn;
    laid = bytes;
  }
  ASSERT_FALSE(web->isLoading());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "end");
  std::string joined;
  for (size_t i = 0; i + 1 < lines.size(); ++i) joined += lines[i];
  EXPECT_EQ(joined, marks);  // the paragraph whole, each line a piece of it
}

// A paragraph of one-letter words (a page of one-letter links) is laid out in slices of bounded
// words, not only bytes: breaking a line measures it again for each word it takes, so a slice of
// such words once cost several times a slice of ordinary text. Its lines are the whole's.
TEST_F(WebViewTest, AParagraphOfOneLetterWordsIsLaidOutInSlicesOfBoundedWords) {
  auto web = WebView::create(Rect(0, 0, 300, 400));
  window().presentationLayer()->addSubview(web);
  std::string html = "<p>";
  for (int i = 0; i < 6000; ++i) html += "<a href=x>y</a> ";
  web->loadHTMLString_baseURL(html + "</p><p>end</p>", "http://games.test/links");
  constexpr size_t kWords = 2048 / 6;  // words of ordinary text in the bytes a turn lays out
  size_t laid = 0;
  std::vector<std::string> lines;
  for (int turn = 0; turn < 400 && (web->isLoading() || laid < 6001); ++turn) {
    advance(1.0 / 60);
    lines = web->displayedLines();
    size_t words = 0;
    for (const std::string& line : lines) words += size_t(std::count(line.begin(), line.end(), 'y'));
    words += !lines.empty() && lines.back() == "end";
    EXPECT_LE(words - laid, 2 * kWords) << "turn " << turn;
    laid = words;
  }
  ASSERT_FALSE(web->isLoading());
  EXPECT_EQ(laid, 6001u);
  EXPECT_EQ(lines, layoutText(web->pageText(), Font::systemFontOfSize(14), 284, 0, LineBreakMode::WordWrap).lines);
}

// A line of links and plain text is drawn once, each run in its own colour: a link's letters in
// the link colour, underlined, the rest in the text's.
TEST_F(WebViewTest, EachRunOfALineShowsInItsOwnColour) {
  auto web = WebView::create(Rect(0, 0, 300, 60));
  window().presentationLayer()->addSubview(web);
  web->loadHTMLString_baseURL("<p><a href=/a>Grulk</a>band <a href=/b>drum</a> beat <a href=/c>W</a>M</p>",
                              "http://games.test/");
  advance(0);
  ASSERT_EQ(web->displayedLines(), std::vector<std::string>{"Grulkband drum beat WM"});
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  const DrawnPage drawn = drawPage(window(), *renderer, *web, nullptr);
  const Font font = Font::systemFontOfSize(14);
  const std::string line = "Grulkband drum beat WM";
  // The runs: where each begins in the line and whether it is a link's.
  const std::vector<std::pair<size_t, bool>> runs = {{0, true},   {5, false},  {10, true},
                                                     {14, false}, {20, true}, {21, false}};
  for (size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE(k);
    const int from = 8 + int(textWidth(line.substr(0, runs[k].first), font)) + 1;
    const int to = 8 + int(textWidth(line.substr(0, k + 1 < runs.size() ? runs[k + 1].first : line.size()), font)) - 1;
    int ink = 0;
    for (int y = 8; y < 8 + int(font.lineHeight()); ++y)
      for (int x = from; x < to; ++x) {
        const Color p = drawn.pixel(x, y);
        if (std::min({p.r, p.g, p.b}) > 180) continue;  // paper, or the faintest edge of a letter
        ++ink;
        if (runs[k].second) EXPECT_GT(int(p.b) - int(p.r), 40) << x << "," << y;
        else EXPECT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
      }
    EXPECT_GT(ink, 0);
  }
}

// A text run of no tags is read a slice a turn like the rest of the page, however long it is (3 MB
// of combining accents once went in one turn): each turn shows at most about a slice more of the
// text, always the start of the whole, and the text at the end is what one reading makes of it.
// Entities and characters of several bytes lie everywhere a slice may end.
TEST_F(WebViewTest, ALongTextRunIsReadASliceATurn) {
  auto web = WebView::create(Rect(0, 0, 300, 400));
  window().presentationLayer()->addSubview(web);
  const std::string unit = "&amp;\xC3\xA9  \xE2\x9D\xA4&#x1F3B5;\xF0\x9F\x8E\xB5z";
  const std::string shown = "&\xC3\xA9 \xE2\x9D\xA4\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5z";
  std::string run, text;
  for (int i = 0; i < 8000; ++i) {
    run += unit;
    text += shown;
  }
  text += "\nend <";
  web->loadHTMLString_baseURL("<p> " + run + "</p><p>end &lt;</p>", "http://games.test/run");
  constexpr size_t kRead = 32 * 1024;  // bytes of the page a turn reads, about
  size_t read = 0;
  int turns = 0;
  for (; turns < 100 && web->isLoading(); ++turns) {
    advance(1.0 / 60);
    const std::string& now = web->pageText();
    ASSERT_LE(now.size(), text.size());
    EXPECT_EQ(now, text.substr(0, now.size())) << "turn " << turns;
    EXPECT_LE(now.size() - read, kRead) << "turn " << turns;
    read = now.size();
  }
  ASSERT_FALSE(web->isLoading());
  EXPECT_GT(turns, 6);  // the run of 200 KB took a slice a turn
  EXPECT_EQ(web->pageText(), text);
}

// A tag, a comment or a script is read a slice a turn like the text around it, however long: the
// text before it shows while it is read, and the text after it at the end. A tag longer than any
// real page's is passed over whole (it says nothing: no link, no class).
TEST_F(WebViewTest, ALongTagCommentOrScriptIsReadASliceATurn) {
  const std::string names(2 << 20, 'z');
  std::string endTags;
  while (endTags.size() < names.size()) endTags += "</";
  struct Case {
    std::string middle, text;
  };
  const Case cases[] = {
      {"<p class='z " + names + "'>after</p><a href='/" + names + "'>link</a>", "before\nafter\nlink"},
      {"<!--" + names + std::string(1 << 20, '-') + "--><p>after</p>", "before\nafter"},
      {"<script>" + endTags + "</Script " + names + "><p>after</p>", "before\nafter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.middle.substr(0, 20));
    auto web = WebView::create(Rect(0, 0, 300, 400));
    window().presentationLayer()->addSubview(web);
    web->loadHTMLString_baseURL("<style>p.z{color:red}</style><p>before</p>" + c.middle, "http://games.test/tag");
    advance(0);
    int turns = 1;
    for (; turns < 400 && web->isLoading(); ++turns) {
      if (turns == 3) {
        EXPECT_EQ(web->pageText(), "before");
      }
      advance(1.0 / 60);
    }
    ASSERT_FALSE(web->isLoading());
    EXPECT_GT(turns, 64);  // 2 MB at the least, 32 KB a turn
    EXPECT_EQ(web->pageText(), c.text);
    EXPECT_TRUE(web->links().empty());
    web->removeFromSuperview();
  }
  auto red = [](const WebView::Page& page) {
    return page.lookFrom.size() > 1 && page.classLooks[size_t(page.lookFrom[1].second)].color;
  };
  EXPECT_FALSE(red(WebView::parseHTML("<style>p.z{color:red}</style><p>a</p><p class='z " + names + "'>b</p>")));

  // Tags within the bound are read whole, each attribute where it stands, its entities decoded.
  const std::string longHref = "/" + std::string(60000, 'x');
  struct Attribute {
    std::string html, href;
  };
  const Attribute attributes[] = {
      {"<a href='" + longHref + "'>link</a>", "http://games.test" + longHref},
      {"<a title=\"x href=/wrong\" HREF = \"/right?a=1&amp;b=2\">link</a>", "http://games.test/right?a=1&b=2"},
      {"<a/href=/slash data-href=/not>link</a>", "http://games.test/slash"},
      {"<a name href=\"/open>link</a>", "http://games.test/open"},
  };
  for (const Attribute& c : attributes) {
    SCOPED_TRACE(c.html.substr(0, 60));
    const WebView::Page page = WebView::parseHTML(c.html);
    ASSERT_EQ(page.links.size(), 1u);
    EXPECT_EQ(WebView::resolveURL("http://games.test/page", page.links[0].second), c.href);
  }
  EXPECT_TRUE(red(WebView::parseHTML("<style>p.z{color:red}</style><p>a</p><p id=1 class = \"q Z\">b</p>")));

  // A title or a link of megabytes shows whole as text, but its name (decoded in one step at its
  // end) keeps only its first 4 KiB, cut before a character or an entity that would be cut in two.
  std::string words;
  while (words.size() < (1 << 20)) words += "\xc3\xa9t&eacute; &amp; ";
  const WebView::Page page = WebView::parseHTML("<title>" + words + "</title><a href=/x>" + words + "</a>");
  ASSERT_EQ(page.links.size(), 1u);
  const std::string& name = page.links[0].first;
  EXPECT_LE(name.size(), 4096u);
  EXPECT_GT(name.size(), 3000u);  // 4 KiB of the page, decoded
  EXPECT_EQ(page.text.substr(0, name.size()), name);  // no entity cut ("&am" is no "&")
  EXPECT_NE(static_cast<unsigned char>(name.back()), 0xc3);  // nor a character
  EXPECT_EQ(page.title, name);
  EXPECT_GT(page.text.size(), 800000u);
}

// A title's or a link's name keeps at most 4 KiB: a character across the cut (2, 3 or 4 bytes) is
// left out whole, one that ends on it is kept, also when the link's text comes in pieces.
TEST_F(WebViewTest, ANameCutAtItsMostKeepsOnlyWholeCharacters) {
  const std::string characters[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb5"};
  for (const std::string& c : characters)
    for (size_t before = 1; before <= c.size(); ++before) {
      SCOPED_TRACE(std::to_string(c.size()) + " bytes, " + std::to_string(before) + " of them before the cut");
      const std::string lead(4096 - before, 'a');
      const std::string kept = before == c.size() ? lead + c : lead;
      const WebView::Page page = WebView::parseHTML("<title>" + lead + c + "after</title><a href=/x>" + lead + "<b>" +
                                                    c + "</b>after</a>");
      // All but the last bytes are the lead's: its length and its end tell the name.
      const auto end = [](const std::string& s) { return s.substr(s.size() - std::min<size_t>(s.size(), 6)); };
      EXPECT_EQ(page.title.size(), kept.size());
      EXPECT_EQ(end(page.title), end(kept));
      ASSERT_EQ(page.links.size(), 1u);
      EXPECT_EQ(page.links[0].first.size(), kept.size());
      EXPECT_EQ(end(page.links[0].first), end(kept));
    }
}

// Bytes that follow no first byte of a character are read where the turn's slice ends: a page
// of them still finishes loading.
TEST_F(WebViewTest, ARunOfStrayContinuationBytesIsReadToItsEnd) {
  auto web = WebView::create(Rect(0, 0, 300, 400));
  window().presentationLayer()->addSubview(web);
  web->loadHTMLString_baseURL("<p>a" + std::string(100000, '\x80') + "</p><p>end</p>", "http://games.test/stray");
  for (int turns = 0; turns < 100 && web->isLoading(); ++turns) advance(1.0 / 60);
  EXPECT_FALSE(web->isLoading());
}

// A line that ends inside a link still being read can be tapped before the link's end is read:
// it follows nothing until the link is whole, then the link.
TEST_F(WebViewTest, ALinkStillBeingReadFollowsNothingUntilItsEndIsRead) {
  auto web = WebView::create(Rect(0, 0, 300, 400));
  window().presentationLayer()->addSubview(web);
  std::string run;
  for (int i = 0; i < 40000; ++i) run += "word ";
  web->loadHTMLString_baseURL("<a href='/open'>Open me<br>" + run + "</a>", "http://games.test/list");
  advance(1.0 / 60);
  ASSERT_TRUE(web->isLoading());
  ASSERT_EQ(web->pageText().rfind("Open me\n", 0), 0u);
  const Point first(20, 12);
  EXPECT_TRUE(testkit::tapAt(testkit::framePointOf(*web, first)));
  EXPECT_TRUE(web->followedLinks().empty());
  for (int turns = 0; turns < 100 && web->isLoading(); ++turns) advance(1.0 / 60);
  ASSERT_FALSE(web->isLoading());
  EXPECT_EQ(web->linkAtPoint(first), "http://games.test/open");
}

TEST_F(WebViewTest, FetchesHttpPagesThroughTheNetwork) {
  foundation::Clocks::reset();  // real time for the loopback server
  testing_support::LoopbackServer server;
  server.route("/terms", testing_support::ScriptedReply::text("<title>Terms</title><p>Be kind.</p><a href='more'>More</a>",
                                                               200, "text/html"));
  server.route("/more", testing_support::ScriptedReply::text("<p>Even more.</p>", 200, "text/html"));
  auto web = WebView::create(Rect(0, 0, 300, 200));
  auto recorder = std::make_shared<Recorder>();
  web->setDelegate(recorder);
  web->loadRequest(foundation::URLRequest(server.url("/terms")));
  auto& loop = foundation::RunLoop::main();
  ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, 10));
  EXPECT_EQ(web->pageTitle(), "Terms");
  EXPECT_EQ(web->pageText(), "Be kind.\nMore");
  ASSERT_EQ(web->links().size(), 1u);
  EXPECT_EQ(web->links()[0].second, server.url("/more"));
  EXPECT_TRUE(web->clickLinkWithText("More"));
  ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, 10));
  EXPECT_EQ(web->pageText(), "Even more.");
  EXPECT_TRUE(web->canGoBack());
  web->goBack();
  ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, 10));
  EXPECT_EQ(web->pageTitle(), "Terms");
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_EQ(web->requestedURLs().size(), 3u);
  EXPECT_EQ(server.requestCount(), 3u);
}

// The history as a browser keeps it: the address shown loaded again (or reloaded) replaces its
// entry and keeps what lies forward of it, another address drops what lay forward; back and
// forward take their place only once their page has loaded.
TEST_F(WebViewTest, TheHistoryKeepsAnAddressShownOnceAndMovesOnlyWhenAPageLoads) {
  using foundation::Reachability;
  foundation::Clocks::reset();  // real time for the loopback server
  testing_support::LoopbackServer server;
  for (const char* name : {"a", "b", "c"})
    server.route(std::string("/") + name,
                 testing_support::ScriptedReply::text("<title>" + std::string(name) + "</title>", 200, "text/html"));
  auto web = WebView::create(Rect(0, 0, 300, 200));
  auto& loop = foundation::RunLoop::main();
  // Each step, then the page shown and whether back and forward are possible.
  const struct {
    const char* step;
    const char* title;
    bool back, forward;
  } steps[] = {
      {"load a", "a", false, false},
      {"load a", "a", false, false},  // loaded again: still one page
      {"reload", "a", false, false},
      {"load b", "b", true, false},
      {"load c", "c", true, false},
      {"back", "b", true, true},
      {"load b", "b", true, true},  // the page shown again: c stays forward of it
      {"reload", "b", true, true},
      {"offline back", "b", true, true},  // failed: the place stays
      {"forward", "c", true, false},       // and the next step starts from it
      {"back", "b", true, true},
      {"offline forward", "b", true, true},
      {"offline load c", "b", true, true},
      {"forward", "c", true, false},
      {"back", "b", true, true},
      {"back", "a", false, true},
      {"load c", "c", true, false},  // another address: what lay forward goes
      {"back", "a", false, true},
      {"forward", "c", true, false},
      {"load b", "b", true, false},
      {"back back", "a", false, true},  // the second while the first still loads: two steps
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    std::string step = s.step;
    const bool offline = step.rfind("offline ", 0) == 0;
    if (offline) step = step.substr(8);
    Reachability::setOverrideForTests(offline ? std::optional(Reachability::Status::NotReachable) : std::nullopt);
    if (step == "back back") {
      web->goBack();
      web->goBack();
    } else if (step == "back") web->goBack();
    else if (step == "forward") web->goForward();
    else if (step == "reload") web->reload();
    else web->loadRequest(foundation::URLRequest(server.url("/" + step.substr(5))));
    ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, 10));
    EXPECT_EQ(web->pageTitle(), s.title);
    EXPECT_EQ(web->canGoBack(), s.back);
    EXPECT_EQ(web->canGoForward(), s.forward);
  }
  Reachability::setOverrideForTests(std::nullopt);
}

TEST_F(WebViewTest, WithoutANetworkPagesFailAsNotConnectedAndTextStillLoads) {
  using foundation::Reachability;
  Reachability::setOverrideForTests(Reachability::Status::NotReachable);
  auto web = WebView::create(Rect(0, 0, 300, 200));
  auto recorder = std::make_shared<Recorder>();
  web->setDelegate(recorder);
  auto& loop = foundation::RunLoop::main();
  for (const char* url : {"http://127.0.0.1:9/terms", "https://member.test/viewterms.ovn?lang=en"}) {
    recorder->events.clear();
    web->loadRequest(foundation::URLRequest(url));
    EXPECT_TRUE(recorder->events.size() == 1) << "nothing is told inside the call";
    ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, 1));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"should " + std::string(url) + " 5", "start", "fail -1009"}));
  }
  // Text given to the view needs no network.
  recorder->events.clear();
  web->loadHTMLString_baseURL("<p>Offline text</p>", "");
  ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, 1));
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_EQ(web->pageText(), "Offline text");
  Reachability::setOverrideForTests(std::nullopt);
}

}  // namespace
