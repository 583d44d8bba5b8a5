#include "platform/ui/font.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/label_ttf.h"
#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace ui {
namespace {

const char* kEllipsis = "\xE2\x80\xA6";  // U+2026

TTF_Font* openFont(const Font& font) { return engine::LabelTTF::openFont(font.name, font.pointSize); }

// Byte offsets of the code points of a UTF-8 text, plus its end.
std::vector<size_t> codePointStarts(const std::string& s) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(s.size());
  return starts;
}

// The first code point boundary at or after `at`.
size_t boundaryAfter(const std::string& s, size_t at) {
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// The first code point boundary at or before `at`.
size_t boundaryBefore(const std::string& s, size_t at) {
  while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  return at;
}

// A text's head and tail as far as they can show in `width`: the shortest prefix (the end byte)
// and suffix (the start byte), grown by doubling, that are wider than `width`, or the whole text.
// Whatever fits of a longer text lies inside them, so truncation measures only as much text as
// can be seen, however long the text is.
size_t widerPrefixEnd(const std::string& text, const Font& font, float width) {
  for (size_t n = 64;; n *= 2) {
    size_t end = boundaryAfter(text, std::min(n, text.size()));
    if (end >= text.size()) return text.size();
    if (textWidth(text.substr(0, end), font) > width) return end;
  }
}

size_t widerSuffixStart(const std::string& text, const Font& font, float width) {
  for (size_t n = 64;; n *= 2) {
    if (n >= text.size()) return 0;
    size_t start = boundaryBefore(text, text.size() - n);
    if (start == 0) return 0;
    if (textWidth(text.substr(start), font) > width) return start;
  }
}

std::string truncateFitting(const std::string& text, const Font& font, float width, LineBreakMode mode) {
  if (mode == LineBreakMode::Clip || mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap) {
    // Cut at the last character that still fits.
    auto starts = codePointStarts(text);
    size_t keep = 0;
    for (size_t i = 1; i < starts.size(); ++i) {
      if (textWidth(text.substr(0, starts[i]), font) > width) break;
      keep = i;
    }
    return text.substr(0, starts[keep]);
  }
  auto starts = codePointStarts(text);
  size_t n = starts.size() - 1;  // code points
  // The most characters k that fit with the ellipsis, taken from the head, the tail or both ends.
  auto candidate = [&](size_t k) {
    switch (mode) {
      case LineBreakMode::HeadTruncation: return kEllipsis + text.substr(starts[n - k]);
      case LineBreakMode::MiddleTruncation: {
        size_t head = (k + 1) / 2, tail = k / 2;
        return text.substr(0, starts[head]) + kEllipsis + text.substr(starts[n - tail]);
      }
      default: return text.substr(0, starts[k]) + kEllipsis;
    }
  };
  size_t lo = 0, hi = n;  // candidate(lo) is the fallback; find the largest k that fits
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    if (textWidth(candidate(mid), font) <= width) lo = mid;
    else hi = mid - 1;
  }
  return candidate(lo);
}

std::string truncate(const std::string& text, const Font& font, float width, LineBreakMode mode) {
  if (width <= 0) return text;
  // Only the ends that can show are measured: the head, the tail, or both for the middle mode.
  const bool head = mode != LineBreakMode::HeadTruncation, tail = mode == LineBreakMode::HeadTruncation ||
                                                                 mode == LineBreakMode::MiddleTruncation;
  const size_t headEnd = head ? widerPrefixEnd(text, font, width) : 0;
  const size_t tailStart = tail ? widerSuffixStart(text, font, width) : text.size();
  if (headEnd >= tailStart || (!head && tailStart == 0) || (!tail && headEnd == text.size())) {
    // The whole text is short enough to measure.
    if (textWidth(text, font) <= width) return text;
    return truncateFitting(text, font, width, mode);
  }
  // The text is wider than `width`, and what can show of it lies within its ends.
  std::string ends = text.substr(0, headEnd) + text.substr(tailStart);
  return truncateFitting(ends, font, width, mode);
}

// Greedy breaking of one paragraph (no '\n') into lines no wider than `width`.
void breakParagraph(const std::string& para, const Font& font, float width, LineBreakMode mode,
                    std::vector<std::string>& out) {
  if (width <= 0 || textWidth(para, font) <= width) {
    out.push_back(para);
    return;
  }
  // Breaks `s` into lines of as many characters as fit (one at the least); the last is left in
  // `line` (empty on the way in). Each line's count is searched for from the last line's (a run of
  // like characters breaks alike: two measures), by doubling the step away from it and halving
  // back, so a word costs a few measures a line, not one for each character.
  auto breakByCharacters = [&](const std::string& s, std::string& line) {
    const std::vector<size_t> starts = codePointStarts(s);
    const size_t count = starts.size() - 1;
    auto fits = [&](size_t from, size_t n) {
      return textWidth(s.substr(starts[from], starts[from + n] - starts[from]), font) <= width;
    };
    size_t guess = 1;
    for (size_t from = 0; from < count;) {
      const size_t left = count - from;
      // The line holds `fit` characters and not `over` (left + 1: all that are left fit).
      size_t fit = 1, over = left + 1;
      const size_t first = std::min(guess, left);
      if (first <= 1 || fits(from, first)) {
        fit = std::max<size_t>(first, 1);
        for (size_t step = 1; fit < left; step *= 2) {
          const size_t next = std::min(left, fit + step);
          if (!fits(from, next)) {
            over = next;
            break;
          }
          fit = next;
        }
      } else {
        over = first;
        for (size_t step = 1; over - 1 > fit; step *= 2) {
          const size_t next = over - 1 > step ? over - step : 1;
          if (next <= 1) break;
          if (fits(from, next)) {
            fit = next;
            break;
          }
          over = next;
        }
      }
      while (over - fit > 1) {
        const size_t middle = fit + (over - fit) / 2;
        if (fits(from, middle)) fit = middle;
        else over = middle;
      }
      const std::string piece = s.substr(starts[from], starts[from + fit] - starts[from]);
      from += fit;
      if (from < count) out.push_back(piece);
      else line = piece;
      guess = fit;
    }
  };
  std::string line;
  if (mode == LineBreakMode::CharacterWrap) {
    breakByCharacters(para, line);
    out.push_back(line);
    return;
  }
  size_t pos = 0;
  while (pos <= para.size()) {
    size_t space = para.find(' ', pos);
    std::string word = para.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
    std::string joined = line.empty() ? word : line + " " + word;
    if (textWidth(joined, font) <= width) {
      line = joined;
    } else {
      if (!line.empty()) out.push_back(line);
      line.clear();
      if (textWidth(word, font) <= width) line = word;
      else breakByCharacters(word, line);  // a word wider than the line is broken anywhere
    }
    if (space == std::string::npos) break;
    pos = space + 1;
  }
  out.push_back(line);
}

}  // namespace

float Font::lineHeight() const {
  TTF_Font* f = openFont(*this);
  return f ? float(TTF_FontLineSkip(f)) : pointSize;
}

float Font::ascender() const {
  TTF_Font* f = openFont(*this);
  return f ? float(TTF_FontAscent(f)) : pointSize;
}

void prepareFont(const Font& font) { engine::LabelTTF::prepareFont(font.name, font.pointSize); }

float textWidth(const std::string& text, const Font& font) {
  TTF_Font* f = openFont(font);
  if (!f || text.empty()) return 0;
  int w = 0, h = 0;
  TTF_SizeUTF8(f, text.c_str(), &w, &h);
  return float(w);
}

bool textFits(const std::string& text, const Font& font, float width) {
  if (widerPrefixEnd(text, font, width) < text.size()) return false;
  return textWidth(text, font) <= width;
}

TextLayout layoutText(const std::string& text, const Font& font, float width, int numberOfLines,
                      LineBreakMode mode) {
  TextLayout layout;
  layout.lineHeight = font.lineHeight();
  if (text.empty()) return layout;
  bool wraps = mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap;
  std::vector<std::string> all;
  // With a line limit and a width, only the kept lines are made, and of the rest as much as the
  // last kept line's truncation can show: a long text costs no more than the lines that show.
  const bool bounded = numberOfLines > 0 && width > 0;
  auto enough = [&] {
    if (!bounded || int(all.size()) <= numberOfLines) return false;
    std::string rest = all[numberOfLines - 1];
    for (size_t i = numberOfLines; i < all.size(); ++i) rest += " " + all[i];
    return !textFits(rest, font, width);
  };
  // Breaks the paragraph text[start, end) into `all`; with a line limit, in growing prefixes until
  // enough lines are made (the lines of a prefix are those of the whole paragraph, but for its last).
  auto breakRange = [&](size_t start, size_t end) {
    constexpr size_t kFirstPrefix = 4096;
    if (bounded && end - start > kFirstPrefix) {
      for (size_t n = kFirstPrefix;; n *= 2) {
        const size_t cut = boundaryAfter(text, start + n);
        if (cut >= end) break;
        std::vector<std::string> lines;
        breakParagraph(text.substr(start, cut - start), font, width, mode, lines);
        lines.pop_back();  // it may end where the prefix was cut
        const size_t before = all.size();
        all.insert(all.end(), lines.begin(), lines.end());
        if (enough()) return;
        all.resize(before);
      }
    }
    breakParagraph(text.substr(start, end - start), font, width, mode, all);
  };
  size_t start = 0;
  while (!enough()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    // A single-line label does not wrap; other modes wrap only between paragraphs.
    if (wraps && numberOfLines != 1) breakRange(start, end);
    else all.push_back(text.substr(start, end - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (numberOfLines > 0 && int(all.size()) > numberOfLines) {
    // The last kept line takes the rest of the text and is truncated to fit.
    std::string rest = all[numberOfLines - 1];
    for (size_t i = numberOfLines; i < all.size(); ++i) rest += " " + all[i];
    all.resize(numberOfLines);
    LineBreakMode cut = wraps ? LineBreakMode::TailTruncation : mode;
    if (mode == LineBreakMode::Clip) cut = mode;
    all.back() = truncate(rest, font, width, cut);
    if (width <= 0 && cut != LineBreakMode::Clip) all.back() += kEllipsis;
  }
  for (auto& line : all) {
    // Lines that still do not fit (single-line labels, explicit modes) are truncated.
    line = truncate(line, font, width, numberOfLines == 1 && wraps ? LineBreakMode::TailTruncation : mode);
    layout.width = std::max(layout.width, textWidth(line, font));
  }
  layout.lines = std::move(all);
  layout.height = layout.lineHeight * float(layout.lines.size());
  return layout;
}

engine::Size sizeWithFont(const std::string& text, const Font& font, engine::Size constraint, LineBreakMode mode) {
  int lines = 0;
  if (constraint.height > 0) lines = std::max(1, int(constraint.height / font.lineHeight()));
  TextLayout layout = layoutText(text, font, constraint.width, lines, mode);
  return engine::Size(std::ceil(layout.width), std::ceil(layout.height));
}

std::shared_ptr<engine::Texture> renderTextLine(const std::string& line, const Font& font) {
  TTF_Font* f = openFont(font);
  if (!f || line.empty()) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) {
    FLOG("cannot draw text: %s", TTF_GetError());
    return nullptr;
  }
  return engine::Texture::createWithSurface(s, "");
}

void drawTextLine(const DrawContext& c, const std::string& text, const Font& font, const engine::Rect& rect,
                  engine::Color4B color, TextAlignment alignment, LineBreakMode mode) {
  if (text.empty()) return;
  std::string line = truncate(text, font, rect.size.width, mode);
  // A small cache of rendered lines, most recent last.
  struct Entry {
    std::string text;
    Font font;
    std::shared_ptr<engine::Texture> texture;
  };
  static std::vector<Entry> cache;
  std::shared_ptr<engine::Texture> texture;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->text == line && it->font == font) {
      texture = it->texture;
      Entry e = std::move(*it);
      cache.erase(it);
      cache.push_back(std::move(e));
      break;
    }
  }
  if (!texture) {
    texture = renderTextLine(line, font);
    if (!texture) return;
    cache.push_back(Entry{line, font, texture});
    if (cache.size() > 64) cache.erase(cache.begin());
  }
  engine::Size s = texture->contentSize();
  float x = alignment == TextAlignment::Left    ? rect.minX()
            : alignment == TextAlignment::Right ? rect.maxX() - s.width
                                                : rect.minX() + std::round((rect.size.width - s.width) / 2);
  float y = rect.minY() + std::round((rect.size.height - s.height) / 2);
  c.drawImage(Image(texture), engine::Rect(x, y, s.width, s.height), color);
}

}  // namespace ui
