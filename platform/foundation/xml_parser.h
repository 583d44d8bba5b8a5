#pragma once
// An event-driven XML parser: it walks a document once and tells its delegate, in document order,
// about the start and end of the document, each element's start (with its attributes) and end,
// character data and CDATA sections, and a parse error (which ends the parse). Character data may
// arrive in several pieces for one run of text (entities are already replaced); a delegate that
// wants the whole text concatenates the pieces. Text inside CDATA sections goes only to
// parser_foundCDATA, which ignores it unless the delegate overrides it. Namespaces are not
// processed: names arrive as written ("a:b"), the namespace address is empty.
// No document type definitions are loaded and no external entities are read.
//
// Every document is read within the same bounds (XMLLimits): one with a document type of its own
// (entity or default-attribute declarations, which would make a few hundred bytes expand to
// gigabytes), nested too deep, with too many attributes, too long a run of text or too long a
// piece of markup is refused as it is read, as a parse error with code kRefused whose description
// says why ("nested deeper than 32"); the log says so too. A reader that knows its documents may
// set the two lengths for its parse (XMLParser::setBounds).
//
// A parse may also run on a background worker (parseInBackground): the worker reads the document
// into a compact record of its events, and the main thread hands them to the delegate over later
// run-loop turns, a few milliseconds of a turn at a time, so that no frame carries a whole reply.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class XMLParser;

// The bounds of every document read. The largest the service sends, a friend list of 10,000, has
// a depth of 4 and about 10,000 attributes; no reply, feed or settings file needs a run of text
// longer than the largest reply.
struct XMLLimits {
  static constexpr size_t kMaxDepth = 32;
  static constexpr size_t kMaxAttributes = 40000;     // in the whole document
  static constexpr size_t kMaxTextRun = size_t(4) << 20;  // bytes of text between two tags
  // The bytes of one piece of markup, which the parser holds whole until its end: a tag with its
  // name and attributes, a comment, a processing instruction, a document type's literal. Text is
  // handed over as it comes and is not held.
  static constexpr size_t kMaxMarkup = kMaxTextRun;
};

struct XMLParseError {
  int code = 0;  // the parser's error number; 0 for none
  std::string description;
  int line = 0;    // 1-based
  int column = 0;  // 1-based
};

// The attributes of one element in document order, as the parser read them: handed over without
// copying, so they are valid only during the delegate call (copy what you keep).
class XMLAttributes {
 public:
  struct Attribute {
    std::string_view name;
    std::string_view value;
  };
  class Iterator {
   public:
    explicit Iterator(const char* const* at) : at_(at) {}
    Attribute operator*() const { return Attribute{at_[0], at_[1] ? at_[1] : ""}; }
    Iterator& operator++() {
      at_ += 2;
      return *this;
    }
    bool operator==(const Iterator& other) const { return atEnd() ? other.atEnd() : at_ == other.at_; }
    bool operator!=(const Iterator& other) const { return !(*this == other); }

   private:
    bool atEnd() const { return !at_ || !at_[0]; }
    const char* const* at_;
  };

  XMLAttributes() = default;
  // Name and value pairs ending in a null name, as the underlying parser gives them.
  explicit XMLAttributes(const char* const* pairs) : pairs_(pairs) {}

  Iterator begin() const { return Iterator(pairs_); }
  Iterator end() const { return Iterator(nullptr); }
  bool empty() const { return begin() == end(); }
  size_t size() const;
  // The value of the attribute `name`, or nullopt when the element has none.
  std::optional<std::string_view> find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name).has_value(); }

 private:
  const char* const* pairs_ = nullptr;
};

class XMLParserDelegate {
 public:
  virtual ~XMLParserDelegate() = default;
  virtual void parserDidStartDocument(XMLParser& parser) {}
  virtual void parserDidEndDocument(XMLParser& parser) {}
  virtual void parser_didStartElement_namespaceURI_qualifiedName_attributes(XMLParser& parser,
                                                                           const std::string& elementName,
                                                                           const std::string& namespaceURI,
                                                                           const std::string& qualifiedName,
                                                                           const XMLAttributes& attributes) {}
  virtual void parser_didEndElement_namespaceURI_qualifiedName(XMLParser& parser, const std::string& elementName,
                                                               const std::string& namespaceURI,
                                                               const std::string& qualifiedName) {}
  virtual void parser_foundCharacters(XMLParser& parser, std::string_view characters) {}
  virtual void parser_foundCDATA(XMLParser& parser, std::string_view data) {}
  virtual void parser_parseErrorOccurred(XMLParser& parser, const XMLParseError& error) {}
};

class XMLParser {
 public:
  // Error codes besides the underlying parser's own (which are positive).
  static constexpr int kAborted = 512;  // abortParsing() was called
  static constexpr int kRefused = 513;  // past the bounds (XMLLimits); the description says which

  explicit XMLParser(std::string data);
  // Bytes the parser reads where they are, without a copy of its own (a big reply its connection
  // keeps anyway): they must stay alive and unchanged until parse() has returned.
  struct Unowned {
    std::string_view bytes;
  };
  explicit XMLParser(Unowned data);
  ~XMLParser();
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  // The delegate is not owned; it must outlive parse().
  void setDelegate(XMLParserDelegate* delegate) { delegate_ = delegate; }

  // The lengths a parse reads within, set before it starts; XMLLimits' by default.
  struct Bounds {
    size_t maxTextRun = XMLLimits::kMaxTextRun;
    size_t maxMarkup = XMLLimits::kMaxMarkup;
  };
  void setBounds(const Bounds& bounds) { bounds_ = bounds; }
  XMLParserDelegate* delegate() const { return delegate_; }

  // Parses the whole document synchronously. True when it was well formed and not aborted; on
  // failure the delegate has heard parser_parseErrorOccurred once and no document end.
  bool parse();
  // Stops the parse from inside a delegate call: no further events (no error report either, the
  // caller knows why it stopped); parse() returns false and parserError() has code kAborted.
  // Once the end of the document or an error has been reported, it changes nothing.
  void abortParsing();

  // Parses on a background worker, then hands the events to the delegate on the main thread at
  // later run-loop turns, a slice of a few milliseconds a turn (reply_queue.h), and calls `done` (main thread) with
  // what parse() would have returned. Parses started this way reach their delegates in the order
  // they were started, each one whole before the next begins. abortParsing() works as in parse():
  // no further events, `done(false)`. Dropping the parser drops the parse: neither its events nor
  // `done` come (a delegate may drop it inside any of its calls, its end and error included). A
  // long run of text comes in pieces across turns, and the document's end and `done` come at a
  // turn of their own when the events before them took the turn's share. The parser owns its bytes for this (bytes it does not own are copied first);
  // takeBytes() has them back once `done` runs.
  void parseInBackground(std::function<void(bool read)> done);
  // The bytes the parser owns, moved out (the parser is done with them).
  std::string takeBytes();

  const XMLParseError& parserError() const { return error_; }
  int lineNumber() const;
  int columnNumber() const;

  struct Impl;
  struct Replay;

 private:
  std::string owned_;
  std::string_view data_;
  XMLParserDelegate* delegate_ = nullptr;
  Bounds bounds_;
  XMLParseError error_;
  // Hands the next events of a background parse to the delegate, up to the deadline; true once
  // the parse is over (and `done` has run).
  bool replaySlice(std::chrono::steady_clock::time_point deadline);

  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Replay> replay_;
  uint64_t queued_ = 0;  // the place of a background parse in the queue of replies
};

}  // namespace foundation
