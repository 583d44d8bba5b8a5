#include "platform/foundation/xml_parser.h"

#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/reply_queue.h"

namespace foundation {

size_t XMLAttributes::size() const {
  size_t n = 0;
  for (auto it = begin(); it != end(); ++it) ++n;
  return n;
}

std::optional<std::string_view> XMLAttributes::find(std::string_view name) const {
  for (const Attribute& a : *this)
    if (a.name == name) return a.value;
  return std::nullopt;
}

namespace {

// The compact record of a document's events that a background parse makes: each event a kind byte,
// then its texts, each a 32-bit length, the bytes and a NUL (so that names and values can be
// handed over in place). A start: the name, the number of attributes, then name and value of each.
// Consecutive pieces of text are one event.
enum Event : char { kStart = 'S', kEnd = 'E', kText = 'T', kCDATA = 'C' };

void putLength(std::string& out, size_t n) {
  const uint32_t v = uint32_t(n);
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void putText(std::string& out, std::string_view text) {
  putLength(out, text.size());
  out.append(text);
  out.push_back('\0');
}

uint32_t getLength(const char*& at) {
  uint32_t v;
  std::memcpy(&v, at, sizeof v);
  at += sizeof v;
  return v;
}

std::string_view getText(const char*& at) {
  const uint32_t n = getLength(at);
  std::string_view text(at, n);
  at += n + 1;
  return text;
}

}  // namespace

// One reading of a document by expat, within the bounds: its events go to the parser's delegate
// as they come (parse()) or into a record (on a worker, for parseInBackground()).
struct XMLParser::Impl {
  XML_Parser expat = nullptr;
  XMLParser* owner = nullptr;  // live: the events go to its delegate
  std::string* record = nullptr;  // recording: the events go here
  bool inCDATA = false;
  bool aborted = false;
  bool ended = false;  // the end or the error has been reported: too late to abort
  XMLParser::Bounds bounds;
  size_t depth = 0, attributes = 0, textRun = 0;
  std::string refusal;  // why the document was refused; empty while it is not
  size_t openText = std::string::npos;  // recording: where the length of the text being read is
  bool openTextIsCDATA = false;
  const std::string empty;
  std::string name;  // reused for every element, so that names cost no allocation

  ~Impl() {
    if (expat) XML_ParserFree(expat);
  }

  static Impl& of(void* user) { return *static_cast<Impl*>(user); }

  bool stopped() const { return aborted || !refusal.empty(); }
  XMLParserDelegate* delegate() const { return owner ? owner->delegate_ : nullptr; }

  void refuse(std::string why) {
    if (stopped()) return;
    refusal = std::move(why);
    XML_StopParser(expat, XML_FALSE);
  }

  // A tag, comment or processing instruction the parser read whole, measured at its event: one
  // longer than the bound is refused though it ended inside the slice that would have shown it held.
  // (A document type's literal, which has no event of its own, is refused once it is seen held.)
  bool eventFits() {
    if (size_t(std::max(XML_GetCurrentByteCount(expat), 0)) <= bounds.maxMarkup) return true;
    refuse("markup longer than " + std::to_string(bounds.maxMarkup) + " bytes");
    return false;
  }
  static void onComment(void* user, const XML_Char*) { of(user).eventFits(); }
  static void onInstruction(void* user, const XML_Char*, const XML_Char*) { of(user).eventFits(); }

  static void onStart(void* user, const XML_Char* name, const XML_Char** atts) {
    Impl& self = of(user);
    if (self.stopped() || !self.eventFits()) return;
    size_t count = 0;
    for (const XML_Char** a = atts; *a; a += 2) ++count;
    self.attributes += count;
    self.textRun = 0;
    if (++self.depth > XMLLimits::kMaxDepth) {
      self.refuse("nested deeper than " + std::to_string(XMLLimits::kMaxDepth));
      return;
    }
    if (self.attributes > XMLLimits::kMaxAttributes) {
      self.refuse("more than " + std::to_string(XMLLimits::kMaxAttributes) + " attributes");
      return;
    }
    if (self.record) {
      std::string& out = *self.record;
      self.openText = std::string::npos;
      out.push_back(kStart);
      putText(out, name);
      putLength(out, count);
      for (const XML_Char** a = atts; *a; a += 2) {
        putText(out, a[0]);
        putText(out, a[1] ? a[1] : "");
      }
      return;
    }
    auto* d = self.delegate();
    if (!d) return;
    self.name.assign(name);
    d->parser_didStartElement_namespaceURI_qualifiedName_attributes(*self.owner, self.name, self.empty, self.name,
                                                                    XMLAttributes(atts));
  }
  static void onEnd(void* user, const XML_Char* name) {
    Impl& self = of(user);
    if (self.stopped()) return;
    if (self.depth > 0) --self.depth;
    self.textRun = 0;
    if (self.record) {
      self.openText = std::string::npos;
      self.record->push_back(kEnd);
      putText(*self.record, name);
      return;
    }
    if (auto* d = self.delegate()) {
      self.name.assign(name);
      d->parser_didEndElement_namespaceURI_qualifiedName(*self.owner, self.name, self.empty, self.name);
    }
  }
  static void onCharacters(void* user, const XML_Char* s, int len) {
    Impl& self = of(user);
    if (len <= 0 || self.stopped()) return;
    self.textRun += size_t(len);
    if (self.textRun > self.bounds.maxTextRun) {
      self.refuse("a text longer than " + std::to_string(self.bounds.maxTextRun) + " bytes");
      return;
    }
    std::string_view text(s, size_t(len));
    if (self.record) {
      std::string& out = *self.record;
      if (self.openText != std::string::npos && self.openTextIsCDATA == self.inCDATA) {
        // one more piece of the same text: it joins the event being written, before its NUL
        uint32_t n;
        std::memcpy(&n, out.data() + self.openText, sizeof n);
        n += uint32_t(text.size());
        std::memcpy(out.data() + self.openText, &n, sizeof n);
        out.pop_back();
        out.append(text);
        out.push_back('\0');
        return;
      }
      out.push_back(self.inCDATA ? kCDATA : kText);
      self.openText = out.size();
      self.openTextIsCDATA = self.inCDATA;
      putText(out, text);
      return;
    }
    auto* d = self.delegate();
    if (!d) return;
    if (self.inCDATA) d->parser_foundCDATA(*self.owner, text);
    else d->parser_foundCharacters(*self.owner, text);
  }
  static void onStartCDATA(void* user) { of(user).inCDATA = true; }
  static void onEndCDATA(void* user) { of(user).inCDATA = false; }

  // No reply, feed or settings file needs a document type of its own: its entities and default
  // attributes are how a few hundred bytes become gigabytes, so a document that declares any is
  // refused before they are read. (A document type that only names an outside definition, which is
  // never loaded, is read as before.)
  static void onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int hasInternalSubset) {
    if (hasInternalSubset) of(user).refuse("a document type with declarations of its own");
  }
  static void onEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                  const XML_Char*, const XML_Char*, const XML_Char*) {
    of(user).refuse("a document type with declarations of its own");
  }
  static void onAttributeListDeclaration(void* user, const XML_Char*, const XML_Char*, const XML_Char*,
                                         const XML_Char*, int) {
    of(user).refuse("a document type with declarations of its own");
  }

  // Reads the whole document; false with `error` set when it is not well formed or is refused
  // (not when aborted: the caller knows).
  bool read(std::string_view data, XMLParseError& error) {
    XML_Parser p = expat = XML_ParserCreate("UTF-8");
    if (!p) {
      error = {XML_ERROR_NO_MEMORY, "out of memory", 0, 0};
      return false;
    }
    XML_SetUserData(p, this);
    XML_SetElementHandler(p, &Impl::onStart, &Impl::onEnd);
    XML_SetCharacterDataHandler(p, &Impl::onCharacters);
    XML_SetCdataSectionHandler(p, &Impl::onStartCDATA, &Impl::onEndCDATA);
    XML_SetStartDoctypeDeclHandler(p, &Impl::onDoctype);
    XML_SetCommentHandler(p, &Impl::onComment);
    XML_SetProcessingInstructionHandler(p, &Impl::onInstruction);
    XML_SetEntityDeclHandler(p, &Impl::onEntityDeclaration);
    XML_SetAttlistDeclHandler(p, &Impl::onAttributeListDeclaration);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    // Fed in slices, a fraction of the markup bound each, then told the end: the parser copies
    // what it has not read yet, a piece of markup it has not seen the end of, and holds it whole.
    // After each slice that piece (from just past the last event to the end of what was fed) is
    // measured, so one longer than the bound is refused with no more than a slice past it held.
    const size_t slice = std::clamp(bounds.maxMarkup / 4, size_t(64) << 10, size_t(1) << 24);
    size_t offset = 0;
    XML_Status status = XML_STATUS_OK;
    while (status == XML_STATUS_OK && offset < data.size()) {
      const size_t n = std::min(slice, data.size() - offset);
      status = XML_Parse(p, data.data() + offset, int(n), XML_FALSE);
      offset += n;
      const XML_Index read = std::max<XML_Index>(XML_GetCurrentByteIndex(p), 0);
      if (status == XML_STATUS_OK && offset - size_t(read) > bounds.maxMarkup) {
        refuse("markup longer than " + std::to_string(bounds.maxMarkup) + " bytes");
        status = XML_STATUS_ERROR;
      }
    }
    if (status == XML_STATUS_OK) status = XML_Parse(p, nullptr, 0, XML_TRUE);
    if (aborted) return false;
    const int line = int(XML_GetCurrentLineNumber(p)), column = int(XML_GetCurrentColumnNumber(p)) + 1;
    if (!refusal.empty()) {
      error = {kRefused, refusal, line, column};
      return false;
    }
    if (status != XML_STATUS_OK) {
      XML_Error code = XML_GetErrorCode(p);
      error = {int(code), XML_ErrorString(code), line, column};
      return false;
    }
    return true;
  }
};

// A background parse. The worker holds only its bytes and record (nothing of the main thread's):
// it reads the bytes into the record; the main thread then hands the record to the delegate.
struct XMLParser::Replay {
  struct Work {
    std::string bytes;
    std::string record;
    bool read = false;
    XMLParseError error;
  };
  std::shared_ptr<Work> work = std::make_shared<Work>();
  size_t at = 0;      // the next event
  size_t textAt = 0;  // how much of the text event at `at` the delegate has had
  bool started = false;
  bool ended = false;  // the end or the error has been handed over: `done` is next
  bool read = false;   // what `done` hears
  // The parser went, or began another parse, inside one of its delegate calls: the slice that
  // made the call touches nothing of the parser afterwards.
  bool over = false;
  std::function<void(bool)> done;
};

namespace {

void reportError(XMLParser& parser, XMLParserDelegate* delegate, const XMLParseError& error) {
  if (error.code == XMLParser::kRefused) FLOG("XML document refused: %s", error.description.c_str());
  if (delegate) delegate->parser_parseErrorOccurred(parser, error);
}

}  // namespace

XMLParser::XMLParser(std::string data) : owned_(std::move(data)), data_(owned_) {}

XMLParser::XMLParser(Unowned data) : data_(data.bytes) {}

XMLParser::~XMLParser() {
  if (replay_) replay_->over = true;
  replies::drop(queued_);
}

bool XMLParser::parse() {
  impl_ = std::make_unique<Impl>();
  impl_->owner = this;
  impl_->bounds = bounds_;
  error_ = XMLParseError{};
  if (delegate_) delegate_->parserDidStartDocument(*this);
  if (impl_->aborted) return false;
  XMLParseError error;
  const bool read = impl_->read(data_, error);
  if (impl_->aborted) return false;
  impl_->ended = true;
  if (!read) {
    error_ = error;
    reportError(*this, delegate_, error_);
    return false;
  }
  if (delegate_) delegate_->parserDidEndDocument(*this);
  return true;
}

void XMLParser::parseInBackground(std::function<void(bool read)> done) {
  replies::drop(std::exchange(queued_, 0));
  if (replay_) replay_->over = true;
  impl_.reset();
  error_ = XMLParseError{};
  replay_ = std::make_shared<Replay>();
  std::shared_ptr<Replay::Work> work = replay_->work;
  work->bytes = owned_.empty() ? std::string(data_) : std::move(owned_);
  owned_.clear();
  data_ = {};
  replay_->done = std::move(done);
  // The parser drops its place in the queue when it goes, so the application never runs for a
  // parser that has gone.
  // Its weight in the read-ahead bound: the document and the record of its events, which is
  // larger than the document by the events' lengths and names (a small document at least a block).
  const size_t weight = 8 * work->bytes.size() + (size_t(64) << 10);
  queued_ = replies::add(
      [work, bounds = bounds_, parser = this]() -> replies::Apply {
        Impl reader;
        reader.record = &work->record;
        reader.bounds = bounds;
        work->read = reader.read(work->bytes, work->error);
        return [parser](replies::Deadline deadline) { return parser->replaySlice(deadline); };
      },
      {}, weight);
}

std::string XMLParser::takeBytes() {
  data_ = {};
  return std::move(owned_);
}

namespace {

// The clock is read once the events handed over since it was last read add up to this many units:
// an event is a unit, and so is every kBytesPerUnit bytes of its texts (an element's attributes
// included), so that one large event is followed by a reading at once. Reading the clock costs
// more than most events.
constexpr size_t kUnitsPerClockReading = 64;
constexpr size_t kBytesPerUnit = 256;
// A longer run of text goes to the delegate in pieces of this size at most, split at a character
// boundary, the clock read after each: one text of megabytes spreads over turns as many small
// events do.
constexpr size_t kTextPiece = size_t(64) << 10;

size_t pieceEnd(std::string_view text, size_t from) {
  if (text.size() - from <= kTextPiece) return text.size();
  size_t end = from + kTextPiece;
  while (end > from + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

bool XMLParser::replaySlice(replies::Deadline deadline) {
  // Held for the slice: a delegate call may drop the parser, or start it again.
  std::shared_ptr<Replay> replay = replay_;
  Replay::Work& work = *replay->work;
  const auto late = [deadline] { return std::chrono::steady_clock::now() >= deadline; };
  if (!impl_) {
    // The events go out from here: abortParsing() and ended need the live state.
    impl_ = std::make_unique<Impl>();
    impl_->owner = this;
  }
  if (!replay->started) {
    replay->started = true;
    if (delegate_ && !impl_->aborted) delegate_->parserDidStartDocument(*this);
    if (replay->over) return true;
  }
  if (!replay->ended) {
    const char* const begin = work.record.data();
    const char* const end = begin + work.record.size();
    const char* at = begin + replay->at;
    std::vector<const char*> pairs;
    size_t units = 0;
    const bool handedAny = at < end;  // a slice always gets something done, however late the turn
    while (at < end && !impl_->aborted) {
      if (units >= kUnitsPerClockReading) {
        units = 0;
        if (late()) {
          replay->at = size_t(at - begin);
          return false;
        }
      }
      const char* const event = at;
      const char kind = *at++;
      XMLParserDelegate* d = delegate_;
      switch (kind) {
        case kStart: {
          impl_->name.assign(getText(at));
          pairs.clear();
          for (uint32_t n = getLength(at); n > 0; --n) {
            pairs.push_back(getText(at).data());
            pairs.push_back(getText(at).data());
          }
          pairs.push_back(nullptr);
          if (d)
            d->parser_didStartElement_namespaceURI_qualifiedName_attributes(*this, impl_->name, impl_->empty,
                                                                            impl_->name, XMLAttributes(pairs.data()));
          break;
        }
        case kEnd:
          impl_->name.assign(getText(at));
          if (d) d->parser_didEndElement_namespaceURI_qualifiedName(*this, impl_->name, impl_->empty, impl_->name);
          break;
        case kText:
        case kCDATA: {
          const std::string_view text = getText(at);
          for (size_t from = replay->textAt; from < text.size() && d;) {
            const size_t to = pieceEnd(text, from);
            if (kind == kText) d->parser_foundCharacters(*this, text.substr(from, to - from));
            else d->parser_foundCDATA(*this, text.substr(from, to - from));
            if (replay->over) return true;
            from = to;
            if (from == text.size() || impl_->aborted) break;
            if (late()) {
              // the rest of this text at the next turn
              replay->at = size_t(event - begin);
              replay->textAt = from;
              return false;
            }
          }
          replay->textAt = 0;
          break;
        }
        default: at = end; break;  // never written
      }
      if (replay->over) return true;
      units += 1 + size_t(at - event) / kBytesPerUnit;
    }
    replay->at = size_t(at - begin);
    // The document's end (or error) gets a turn of its own when the events took the share.
    if (handedAny && !impl_->aborted && late()) return false;
    // The whole reply has been handed over: its record goes.
    work.record = std::string();
    replay->ended = true;
    if (!impl_->aborted) {
      impl_->ended = true;
      if (work.read) {
        if (delegate_) delegate_->parserDidEndDocument(*this);
        replay->read = true;
      } else {
        error_ = work.error;
        reportError(*this, delegate_, error_);
      }
      if (replay->over) return true;
      // `done` gets a turn of its own when the end took the rest of the share.
      if (late()) return false;
    }
  }
  // The bytes come back to the parser, and the parse is over.
  owned_ = std::move(work.bytes);
  data_ = owned_;
  queued_ = 0;
  // `done` may drop the parser: nothing of it is touched afterwards.
  std::function<void(bool)> done = std::move(replay->done);
  const bool read = replay->read;
  replay_.reset();
  if (done) done(read);
  return true;
}

void XMLParser::abortParsing() {
  if (queued_ && !impl_) {
    // a background parse whose events have not begun: none will come
    impl_ = std::make_unique<Impl>();
    impl_->owner = this;
  }
  if (!impl_ || impl_->aborted || impl_->ended) return;
  impl_->aborted = true;
  error_ = {kAborted, "parsing was aborted", lineNumber(), columnNumber()};
  if (impl_->expat) XML_StopParser(impl_->expat, XML_FALSE);
}

int XMLParser::lineNumber() const { return impl_ && impl_->expat ? int(XML_GetCurrentLineNumber(impl_->expat)) : 0; }

int XMLParser::columnNumber() const {
  return impl_ && impl_->expat ? int(XML_GetCurrentColumnNumber(impl_->expat)) + 1 : 0;
}

}  // namespace foundation
