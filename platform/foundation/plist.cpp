#include "platform/foundation/plist.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "platform/foundation/xml_parser.h"

namespace foundation::plist {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the property lists' own epoch.
constexpr double kEpoch2001 = 978307200.0;

// A date as the XML form holds it: whole seconds since 2001 in 32 bits, the nearest such second to
// one it cannot hold (the epoch for one that is not a number). Both readers give dates in this
// form, so that a date read is written back as it is.
Date carriedDate(double seconds) {
  double s = seconds - kEpoch2001;
  if (std::isnan(s)) s = 0;
  s = std::clamp(std::floor(s), double(INT32_MIN), double(INT32_MAX));
  return Date{kEpoch2001 + s};
}

// The bytes of text a value counts for (Bounds): what the writer writes between its tags, before
// escaping; none for a container, a true, a false or a null (written as an empty string).
uint64_t textBytes(const Value& value);

// The one count of a list against its bounds (plist.h), kept by both readers and the writer: each
// adds as it goes and stops at the first bound passed, so what one accepts the others accept.
class Count {
 public:
  explicit Count(const Bounds& bounds) : bounds_(bounds) {}
  const Bounds& bounds() const { return bounds_; }
  uint64_t objects() const { return objects_; }
  uint64_t text() const { return text_; }
  // False, adding nothing, when `n` more would pass the bound.
  bool addObjects(uint64_t n) {
    if (n > bounds_.maxObjects - objects_) return false;
    objects_ += n;
    return true;
  }
  bool addText(uint64_t bytes) {
    if (bytes > bounds_.maxTextBytes - text_) return false;
    text_ += bytes;
    return true;
  }
  // Whether `levels` of arrays and dictionaries, one inside the other, are within the bound.
  bool holdsDepth(size_t levels) const { return levels <= bounds_.maxDepth; }
  bool holdsFile(uint64_t bytes) const { return bytes <= bounds_.maxFileBytes; }

 private:
  const Bounds bounds_;
  uint64_t objects_ = 0, text_ = 0;
};

// The longest markup the XML reader holds whatever the text bound: longer than the writer's own
// and a standard document type's line.
constexpr size_t kShortestMarkupBound = 4096;

// The bounds as they are held: no deeper than the XML reader reads.
Bounds held(const Bounds& bounds) {
  Bounds b = bounds;
  b.maxDepth = std::min(b.maxDepth, kMaxDepth);
  return b;
}

uint64_t bigEndian(const unsigned char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Reads a binary property list ("bplist00"): the objects, a table of their offsets, and a trailer
// of 32 bytes naming the size of an offset and of a reference, the count of objects, the top one
// and where the table starts. The value tree is built here, object by object with a stack of its
// own, so that a file can neither recurse nor expand past the bounds: every object reached counts
// as a node (a dictionary's keys too) and its text or data bytes count at each reference, before
// they are held, so one long string named from everywhere is refused by its total, not built
// gigabytes over. An array or dictionary named again is not built again: the value tree shares it
// (its containers are copied on write), while its nodes, bytes and depth still count at each
// place, as the tree is written.
class BinaryReader {
 public:
  BinaryReader(std::string_view bytes, const Bounds& bounds)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()), count_(bounds) {}

  std::optional<Value> read();
  // Why the file was refused, once read() has returned nothing.
  const std::string& error() const { return error_; }

 private:
  // A container being built: its references, the next one to read and what is built so far.
  struct Frame {
    uint64_t index = 0;
    bool dictionary = false;
    uint64_t refs = 0;   // where its references start (a dictionary's keys, then its values)
    uint64_t count = 0;  // elements, or key-value pairs
    uint64_t next = 0;
    Array array;
    Dictionary dict;
    std::string key;  // a dictionary's key whose value is being read
    uint64_t nodes = 0, bytes = 0;  // the counts before it was opened: at its end, the difference is its own
    size_t height = 1;              // its levels of containers so far
  };
  // A container built whole, shared by every later reference, with what it counts for.
  struct Built {
    Value value;
    uint64_t nodes = 0, bytes = 0;
    size_t height = 0;
  };
  // An object's marker, its count (elements, bytes or characters) and where its contents start.
  struct Object {
    unsigned kind = 0, info = 0;
    uint64_t count = 0, at = 0;
  };

  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool readTrailer();
  bool header(uint64_t index, Object& object);
  // True when `units` items of `unit` bytes each start at `at` and end inside the object area.
  bool fits(uint64_t at, uint64_t units, uint64_t unit) const { return units <= (objectsEnd_ - at) / unit; }
  uint64_t reference(uint64_t refs, uint64_t i) const {
    return bigEndian(data_ + refs + i * refSize_, refSize_);
  }
  bool countNode();
  bool countNodes(uint64_t nodes);
  bool countBytes(uint64_t bytes);
  // Starts object `index`: a container is pushed on `stack`, anything else is read into `out`.
  bool open(uint64_t index, std::vector<Frame>& stack, Value& out);
  bool readScalar(uint64_t index, const Object& object, Value& out);
  bool readString(uint64_t index, const Object& object, std::string& out);
  bool readKey(uint64_t index, std::string& out);

  const unsigned char* data_;
  size_t size_;
  size_t offsetSize_ = 0, refSize_ = 0;
  uint64_t objects_ = 0, top_ = 0, objectsEnd_ = 0;
  std::vector<uint64_t> offsets_;
  std::vector<bool> open_;  // the containers on the stack, by index: one naming itself is a loop
  std::unordered_map<uint64_t, Built> built_;  // by index
  Count count_;
  std::string error_;
};

bool BinaryReader::fail(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  error_ = line;
  return false;
}

bool BinaryReader::readTrailer() {
  constexpr size_t kHeader = 8, kTrailer = 32;
  if (size_ < kHeader + kTrailer + 2) return fail("it is too short for its trailer");
  const unsigned char* trailer = data_ + size_ - kTrailer;
  offsetSize_ = trailer[6];
  refSize_ = trailer[7];
  objects_ = bigEndian(trailer + 8, 8);
  top_ = bigEndian(trailer + 16, 8);
  objectsEnd_ = bigEndian(trailer + 24, 8);  // the offset table follows the objects
  const uint64_t tableEnd = size_ - kTrailer;
  if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
    return fail("its trailer gives offsets of %zu bytes and references of %zu", offsetSize_, refSize_);
  if (objectsEnd_ <= kHeader || objectsEnd_ > tableEnd)
    return fail("its offset table starts at %llu, outside the file", (unsigned long long)objectsEnd_);
  if (objects_ == 0 || objects_ > (tableEnd - objectsEnd_) / offsetSize_)
    return fail("its offset table cannot hold %llu objects", (unsigned long long)objects_);
  // Every object of a list is named once at least, so a table of more than the bound is refused
  // before its offsets are held.
  if (objects_ > count_.bounds().maxObjects)
    return fail("its offset table names %llu objects, more than %zu", (unsigned long long)objects_,
                count_.bounds().maxObjects);
  if (top_ >= objects_)
    return fail("its top object %llu is not one of its %llu", (unsigned long long)top_, (unsigned long long)objects_);
  offsets_.resize(objects_);
  for (uint64_t i = 0; i < objects_; ++i) {
    offsets_[i] = bigEndian(data_ + objectsEnd_ + i * offsetSize_, offsetSize_);
    if (offsets_[i] < kHeader || offsets_[i] >= objectsEnd_)
      return fail("object %llu lies outside the objects", (unsigned long long)i);
  }
  open_.assign(objects_, false);
  return true;
}

bool BinaryReader::header(uint64_t index, Object& object) {
  const uint64_t at = offsets_[index];
  object.kind = data_[at] >> 4;
  object.info = data_[at] & 0x0F;
  object.count = object.info;
  object.at = at + 1;
  const bool counted = object.kind == 0x4 || object.kind == 0x5 || object.kind == 0x6 || object.kind == 0xA ||
                       object.kind == 0xC || object.kind == 0xD;
  if (counted && object.info == 0x0F) {
    // the count follows as an integer object; one of 16 bytes counts by its low 8
    if (!fits(object.at, 1, 1) || data_[object.at] >> 4 != 0x1 || (data_[object.at] & 0x0F) > 4)
      return fail("object %llu has no count", (unsigned long long)index);
    const uint64_t bytes = uint64_t(1) << (data_[object.at] & 0x0F);
    if (!fits(object.at + 1, bytes, 1)) return fail("object %llu has no count", (unsigned long long)index);
    object.count = bigEndian(data_ + object.at + 1 + (bytes > 8 ? bytes - 8 : 0), bytes > 8 ? 8 : bytes);
    object.at += 1 + bytes;
  }
  return true;
}

bool BinaryReader::countNode() { return countNodes(1); }

bool BinaryReader::countNodes(uint64_t nodes) {
  return count_.addObjects(nodes) || fail("it expands to more than %zu objects", count_.bounds().maxObjects);
}

bool BinaryReader::countBytes(uint64_t bytes) {
  return count_.addText(bytes) ||
         fail("it expands to more than %zu bytes of text and data", count_.bounds().maxTextBytes);
}

bool BinaryReader::readString(uint64_t index, const Object& object, std::string& out) {
  if (object.kind == 0x5) {  // ASCII, kept byte for byte as before
    if (!fits(object.at, object.count, 1)) return fail("string %llu runs past the objects", (unsigned long long)index);
    if (!countBytes(object.count)) return false;
    const char* text = reinterpret_cast<const char*>(data_ + object.at);
    // A NUL inside cannot be told from a cut string, and XML cannot hold one: the file is damaged.
    if (std::memchr(text, 0, object.count)) return fail("string %llu holds a NUL", (unsigned long long)index);
    out.assign(text, object.count);
    return true;
  }
  // UTF-16, big-endian, as UTF-8; a lone surrogate becomes U+FFFD
  if (!fits(object.at, object.count, 2)) return fail("string %llu runs past the objects", (unsigned long long)index);
  const unsigned char* p = data_ + object.at;
  // The character at unit `i`, and the units it takes.
  auto character = [&](uint64_t i, uint64_t& units) {
    uint32_t c = uint32_t(p[2 * i]) << 8 | p[2 * i + 1];
    units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < object.count) {
      const uint32_t low = uint32_t(p[2 * i + 2]) << 8 | p[2 * i + 3];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        units = 2;
      }
    }
    return c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
  };
  // Its UTF-8 bytes are counted before they are held.
  uint64_t length = 0;
  for (uint64_t i = 0, units = 0; i < object.count; i += units) {
    const uint32_t c = character(i, units);
    if (c == 0) return fail("string %llu holds a NUL", (unsigned long long)index);
    length += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  if (!countBytes(length)) return false;
  out.clear();
  out.reserve(length);
  for (uint64_t i = 0, units = 0; i < object.count; i += units) {
    const uint32_t c = character(i, units);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return true;
}

bool BinaryReader::readKey(uint64_t index, std::string& out) {
  if (index >= objects_)
    return fail("a key names object %llu of %llu", (unsigned long long)index, (unsigned long long)objects_);
  if (!countNode()) return false;
  Object object;
  if (!header(index, object)) return false;
  if (object.kind != 0x5 && object.kind != 0x6) return fail("key %llu is not a string", (unsigned long long)index);
  return readString(index, object, out);
}

bool BinaryReader::readScalar(uint64_t index, const Object& object, Value& out) {
  const unsigned long long i = index;
  switch (object.kind) {
    case 0x0:
      // null and fill read as the empty string the XML form writes them as
      if (object.info == 0x0 || object.info == 0xF) return out = Value(std::string()), true;
      if (object.info == 0x8 || object.info == 0x9) return out = Value(object.info == 0x9), true;
      break;
    case 0x1: {  // big-endian integers of 1, 2, 4 and 8 bytes; one of 16 by its low 8
      if (object.info > 4) break;
      const uint64_t bytes = uint64_t(1) << object.info;
      if (!fits(object.at, bytes, 1)) return fail("integer %llu runs past the objects", i);
      const uint64_t v = bigEndian(data_ + object.at + (bytes > 8 ? bytes - 8 : 0), bytes > 8 ? 8 : bytes);
      out = Value((long long)(int64_t)v);
      return countBytes(textBytes(out));
    }
    case 0x2: {  // reals of 4 and 8 bytes
      if (object.info != 2 && object.info != 3) break;
      const uint64_t bytes = uint64_t(1) << object.info;
      if (!fits(object.at, bytes, 1)) return fail("real %llu runs past the objects", i);
      const uint64_t bits = bigEndian(data_ + object.at, bytes);
      if (bytes == 4) {
        float f;
        const uint32_t b32 = uint32_t(bits);
        std::memcpy(&f, &b32, 4);
        out = Value(double(f));
      } else {
        double d;
        std::memcpy(&d, &bits, 8);
        out = Value(d);
      }
      return countBytes(textBytes(out));
    }
    case 0x3: {  // a date: seconds since 2001 as a real of 8 bytes
      if (object.info != 3) break;
      if (!fits(object.at, 8, 1)) return fail("date %llu runs past the objects", i);
      const uint64_t bits = bigEndian(data_ + object.at, 8);
      double d;
      std::memcpy(&d, &bits, 8);
      out = Value(carriedDate(kEpoch2001 + d));
      return countBytes(textBytes(out));
    }
    case 0x4: {
      if (!fits(object.at, object.count, 1)) return fail("data %llu runs past the objects", i);
      if (!countBytes(base64Length(object.count))) return false;  // as it is written, before it is held
      return out = Value(Data(data_ + object.at, data_ + object.at + object.count)), true;
    }
    case 0x5:
    case 0x6: {
      std::string text;
      if (!readString(index, object, text)) return false;
      return out = Value(std::move(text)), true;
    }
    case 0x8:  // a keyed archive's reference (UID) reads as a null: the empty string it is written as
      if (!fits(object.at, uint64_t(object.info) + 1, 1)) return fail("reference %llu runs past the objects", i);
      return out = Value(std::string()), true;
    default: break;
  }
  return fail("object %llu is of no known kind (marker 0x%02X)", i, data_[offsets_[index]]);
}

bool BinaryReader::open(uint64_t index, std::vector<Frame>& stack, Value& out) {
  if (index >= objects_)
    return fail("a reference names object %llu of %llu", (unsigned long long)index, (unsigned long long)objects_);
  if (const auto known = built_.find(index); known != built_.end()) {
    const Built& b = known->second;
    if (!count_.holdsDepth(stack.size() + b.height))
      return fail("it nests deeper than %zu levels", count_.bounds().maxDepth);
    if (!countNodes(b.nodes) || !countBytes(b.bytes)) return false;
    out = b.value;
    return true;
  }
  const uint64_t nodesBefore = count_.objects(), bytesBefore = count_.text();
  if (!countNode()) return false;
  Object object;
  if (!header(index, object)) return false;
  if (object.kind != 0xA && object.kind != 0xC && object.kind != 0xD) return readScalar(index, object, out);
  // arrays and sets read as arrays; dictionaries
  if (open_[index]) return fail("object %llu contains itself", (unsigned long long)index);
  if (!count_.holdsDepth(stack.size() + 1)) return fail("it nests deeper than %zu levels", count_.bounds().maxDepth);
  const bool dictionary = object.kind == 0xD;
  const uint64_t room = (objectsEnd_ - object.at) / refSize_;
  if (object.count > (dictionary ? room / 2 : room))
    return fail("container %llu runs past the objects", (unsigned long long)index);
  // every reference is one node at least
  const uint64_t references = dictionary ? object.count * 2 : object.count;
  if (references > count_.bounds().maxObjects - count_.objects())
    return fail("it expands to more than %zu objects", count_.bounds().maxObjects);
  Frame frame;
  frame.index = index;
  frame.dictionary = dictionary;
  frame.refs = object.at;
  frame.count = object.count;
  frame.nodes = nodesBefore;
  frame.bytes = bytesBefore;
  if (!dictionary) frame.array.reserve(object.count);
  stack.push_back(std::move(frame));
  open_[index] = true;
  return true;
}

std::optional<Value> BinaryReader::read() {
  if (!readTrailer()) return std::nullopt;
  std::vector<Frame> stack;
  auto attach = [](Frame& parent, Value value) {
    if (parent.dictionary)
      parent.dict.insert_or_assign(std::move(parent.key), std::move(value));  // a repeated key: the last wins
    else
      parent.array.push_back(std::move(value));
  };
  Value top;
  if (!open(top_, stack, top)) return std::nullopt;
  while (!stack.empty()) {
    const size_t depth = stack.size();
    Frame& frame = stack.back();
    if (frame.next == frame.count) {
      Value done = frame.dictionary ? Value(std::move(frame.dict)) : Value(std::move(frame.array));
      open_[frame.index] = false;
      const size_t height = frame.height;
      if (stack.size() == 1) return done;
      built_[frame.index] = Built{done, count_.objects() - frame.nodes, count_.text() - frame.bytes, height};
      stack.pop_back();
      stack.back().height = std::max(stack.back().height, height + 1);
      attach(stack.back(), std::move(done));
      continue;
    }
    const uint64_t i = frame.next++;
    uint64_t item = reference(frame.refs, i);
    if (frame.dictionary) {
      if (!readKey(item, frame.key)) return std::nullopt;
      item = reference(frame.refs, frame.count + i);
    }
    Value value;
    if (!open(item, stack, value)) return std::nullopt;
    if (stack.size() > depth) continue;  // a container, now on the stack
    if (const auto known = built_.find(item); known != built_.end())
      stack.back().height = std::max(stack.back().height, known->second.height + 1);
    attach(stack.back(), std::move(value));
  }
  return top;
}

// Reads an XML property list from the XML reader's events, building the values as they come on a
// stack of its own: no recursion, entities decoded once by the XML reader, and every object counted
// before it is held. A string's or key's text counts as it comes (text and CDATA alike); a number's,
// date's or data's counts once it is read, as it is written, its text meanwhile being no longer than
// the file. Attributes are no value: they count nothing, and the XML reader holds none longer than
// the text bound. The XML reader already refuses a document type of its own and too deep a nesting.
class XmlReader : public XMLParserDelegate {
 public:
  explicit XmlReader(const Bounds& bounds) : count_(bounds) {}

  std::optional<Value> read(std::string_view xml) {
    XMLParser parser(XMLParser::Unowned{xml});
    parser.setDelegate(this);
    // A run of text is bounded by the file (a value's own text by the count); a piece of markup,
    // held whole while it is read, by the text bound, but never below the writer's own.
    const Bounds& b = count_.bounds();
    parser.setBounds({.maxTextRun = std::max(b.maxFileBytes, b.maxTextBytes),
                      .maxMarkup = std::max(b.maxTextBytes, kShortestMarkupBound)});
    if (!parser.parse()) {
      if (why_.empty()) why_ = parser.parserError().description;
      return std::nullopt;
    }
    if (!root_) {
      why_ = "it holds no value";
      return std::nullopt;
    }
    return std::move(root_);
  }
  const std::string& error() const { return why_; }

  void parser_didStartElement_namespaceURI_qualifiedName_attributes(XMLParser& parser, const std::string& name,
                                                                    const std::string&, const std::string&,
                                                                    const XMLAttributes& attributes) override {
    if (inScalar_) return refuse(parser, "an element inside <" + std::string(nameOf(scalar_)) + ">");
    const auto kind = kindOf(name);
    if (!kind) return refuse(parser, "an element <" + name + "> of no property list");
    Frame* parent = open_.empty() ? nullptr : &open_.back();
    if (*kind == Kind::Plist) {
      if (parent || root_) return refuse(parser, "a <plist> inside the document");
      open_.push_back(Frame{Kind::Plist});
      return;
    }
    if (parent && parent->kind == Kind::Dictionary && (*kind == Kind::Key) == parent->keyed)
      return refuse(parser, parent->keyed ? "a key without a value" : "a value without a key");
    if (*kind == Kind::Key && (!parent || parent->kind != Kind::Dictionary))
      return refuse(parser, "a key outside a dictionary");
    if ((parent && parent->kind == Kind::Plist && parent->values > 0) || (!parent && root_))
      return refuse(parser, "more than one value at its root");
    if (!count_.addObjects(1))
      return refuse(parser, "it holds more than " + std::to_string(count_.bounds().maxObjects) + " objects");
    if (*kind == Kind::Array || *kind == Kind::Dictionary) {
      if (!count_.holdsDepth(++depth_))
        return refuse(parser, "it nests deeper than " + std::to_string(count_.bounds().maxDepth) + " levels");
      open_.push_back(Frame{*kind});
      return;
    }
    inScalar_ = true;
    scalar_ = *kind;
    text_.clear();
  }

  void parser_didEndElement_namespaceURI_qualifiedName(XMLParser& parser, const std::string&, const std::string&,
                                                       const std::string&) override {
    if (inScalar_) {
      inScalar_ = false;
      if (scalar_ == Kind::Key) {
        open_.back().key = std::move(text_);
        open_.back().keyed = true;
        text_.clear();
        return;
      }
      Value value;
      if (!scalarValue(value)) return refuse(parser, "a <" + std::string(nameOf(scalar_)) + "> that cannot be read");
      // a string's text counted as it came
      if (scalar_ != Kind::String && !countText(parser, textBytes(value))) return;
      return attach(std::move(value));
    }
    Frame frame = std::move(open_.back());
    open_.pop_back();
    switch (frame.kind) {
      case Kind::Plist:
        if (frame.values == 0) refuse(parser, "a <plist> without a value");
        return;
      case Kind::Dictionary:
        if (frame.keyed) return refuse(parser, "a key without a value");
        --depth_;
        return attach(Value(std::move(frame.dictionary)));
      default:
        --depth_;
        return attach(Value(std::move(frame.array)));
    }
  }

  void parser_foundCharacters(XMLParser& parser, std::string_view characters) override { text(parser, characters); }
  void parser_foundCDATA(XMLParser& parser, std::string_view data) override { text(parser, data); }
  void parser_parseErrorOccurred(XMLParser&, const XMLParseError& error) override {
    if (why_.empty()) why_ = error.description;
  }

 private:
  enum class Kind { Plist, Array, Dictionary, Key, String, Integer, Real, Date, Data, True, False };
  struct Frame {
    Kind kind;
    Array array;
    Dictionary dictionary;
    std::string key;
    bool keyed = false;  // a dictionary's key waits for its value
    size_t values = 0;
  };

  static std::optional<Kind> kindOf(std::string_view name) {
    static constexpr std::pair<std::string_view, Kind> kKinds[] = {
        {"plist", Kind::Plist}, {"array", Kind::Array}, {"dict", Kind::Dictionary}, {"key", Kind::Key},
        {"string", Kind::String}, {"integer", Kind::Integer}, {"real", Kind::Real}, {"date", Kind::Date},
        {"data", Kind::Data}, {"true", Kind::True}, {"false", Kind::False}};
    for (const auto& [n, k] : kKinds)
      if (n == name) return k;
    return std::nullopt;
  }
  static const char* nameOf(Kind kind) {
    static constexpr const char* kNames[] = {"plist", "array", "dict", "key", "string", "integer",
                                             "real", "date", "data", "true", "false"};
    return kNames[size_t(kind)];
  }

  void refuse(XMLParser& parser, std::string why) {
    if (why_.empty()) why_ = std::move(why);
    parser.abortParsing();
  }
  bool countText(XMLParser& parser, uint64_t bytes) {
    if (count_.addText(bytes)) return true;
    refuse(parser, "it holds more than " + std::to_string(count_.bounds().maxTextBytes) + " bytes of text");
    return false;
  }
  static bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
  }
  void text(XMLParser& parser, std::string_view characters) {
    // Only a value's text is held; the white space between elements is not.
    if (!inScalar_) {
      if (!blank(characters)) refuse(parser, "text outside a value");
      return;
    }
    if ((scalar_ == Kind::String || scalar_ == Kind::Key) && !countText(parser, characters.size())) return;
    text_.append(characters);
  }
  void attach(Value value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return;
    }
    Frame& parent = open_.back();
    ++parent.values;
    switch (parent.kind) {
      case Kind::Plist: root_ = std::move(value); break;
      case Kind::Dictionary:
        parent.dictionary.insert_or_assign(std::move(parent.key), std::move(value));  // a repeated key: the last wins
        parent.key.clear();
        parent.keyed = false;
        break;
      default: parent.array.push_back(std::move(value));
    }
  }
  bool scalarValue(Value& out);

  std::vector<Frame> open_;
  bool inScalar_ = false;
  Kind scalar_ = Kind::String;
  std::string text_;
  std::optional<Value> root_;
  Count count_;
  size_t depth_ = 0;
  std::string why_;
};

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Days from 1970-01-01 to the date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// "yyyy-mm-ddThh:mm:ssZ", with a fraction of a second (dropped) and the Z optional.
std::optional<double> isoSeconds(std::string_view text) {
  auto number = [&](size_t at, size_t digits, unsigned& out) {
    out = 0;
    if (at + digits > text.size()) return false;
    for (size_t i = at; i < at + digits; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + unsigned(text[i] - '0');
    }
    return true;
  };
  unsigned y, mo, d, h, mi, s;
  if (!number(0, 4, y) || text.size() < 19 || text[4] != '-' || !number(5, 2, mo) || text[7] != '-' ||
      !number(8, 2, d) || text[10] != 'T' || !number(11, 2, h) || text[13] != ':' || !number(14, 2, mi) ||
      text[16] != ':' || !number(17, 2, s))
    return std::nullopt;
  size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  }
  if (at < text.size() && text[at] == 'Z') ++at;
  if (at != text.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  return double(daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s);
}

bool XmlReader::scalarValue(Value& out) {
  switch (scalar_) {
    case Kind::String: out = Value(std::move(text_)); text_.clear(); return true;
    case Kind::True:
    case Kind::False:
      out = Value(scalar_ == Kind::True);
      return blank(text_);
    case Kind::Integer: {
      // decimal or 0x hexadecimal; past the signed range up to 2^64 - 1 wraps, as binary lists hold it
      std::string_view t = trimmed(text_);
      const bool negative = !t.empty() && t[0] == '-';
      if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
      int base = 10;
      if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t.remove_prefix(2);
        base = 16;
      }
      uint64_t u = 0;
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), u, base);
      if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return false;
      if (negative && u > uint64_t(INT64_MAX) + 1) return false;
      out = Value((long long)(negative ? int64_t(0 - u) : int64_t(u)));
      return true;
    }
    case Kind::Real: {
      std::string_view t = trimmed(text_);
      if (!t.empty() && t[0] == '+') t.remove_prefix(1);
      double d = 0;
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      // a magnitude past the range reads as infinity, as the C library reads it
      if (ec == std::errc::result_out_of_range && end == t.data() + t.size()) {
        out = Value(std::strtod(std::string(t).c_str(), nullptr));
        return true;
      }
      if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return false;
      out = Value(d);
      return true;
    }
    case Kind::Date: {
      const auto seconds = isoSeconds(trimmed(text_));
      if (!seconds) return false;
      out = Value(carriedDate(*seconds));
      return true;
    }
    case Kind::Data: {
      auto bytes = base64Decoded(text_);
      if (!bytes) return false;
      out = Value(Data(bytes->begin(), bytes->end()));
      return true;
    }
    default: return false;
  }
}

// The text of a number or date as the writer writes it, in `out`: an integer in decimal, a real as
// the shortest text that reads back to the same number, a date as "yyyy-mm-ddThh:mm:ssZ" in whole
// seconds (the years the form holds have four digits). Empty for other values.
std::string_view scalarText(const Value& v, char (&out)[40]) {
  char* const end = out + sizeof out;
  switch (v.type()) {
    case Value::Type::Integer: return std::string_view(out, size_t(std::to_chars(out, end, v.longValue()).ptr - out));
    case Value::Type::Real: return std::string_view(out, size_t(std::to_chars(out, end, v.doubleValue()).ptr - out));
    case Value::Type::Date: {
      const double seconds = carriedDate(v.asDate()->seconds).seconds;
      const int64_t whole = int64_t(seconds), days = (whole >= 0 ? whole : whole - 86399) / 86400;
      const int64_t rest = whole - days * 86400;
      int64_t y;
      unsigned m, d;
      civilFromDays(days, y, m, d);
      char* p = out;
      auto put = [&](int64_t n, int width, char after) {
        char digits[24];
        const char* last = std::to_chars(digits, digits + sizeof digits, n).ptr;
        for (int w = int(last - digits); w < width; ++w) *p++ = '0';
        p = std::copy(static_cast<const char*>(digits), last, p);
        if (after) *p++ = after;
      };
      put(y, 4, '-'), put(m, 2, '-'), put(d, 2, 'T'), put(rest / 3600, 2, ':'), put(rest / 60 % 60, 2, ':');
      put(rest % 60, 2, 'Z');
      return std::string_view(out, size_t(p - out));
    }
    default: return {};
  }
}

uint64_t textBytes(const Value& v) {
  switch (v.type()) {
    case Value::Type::String: return v.asString()->size();
    case Value::Type::Data: return base64Length(v.asData()->size());
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Date: {
      char text[40];
      return scalarText(v, text).size();
    }
    default: return 0;
  }
}

// Writes a value as an XML property list, or only measures what it would write, holding the
// count the readers hold: what it writes reads again equal, and what it refuses would not.
class XmlWriter {
 public:
  XmlWriter(bool emit, const Bounds& bounds) : emit_(emit), count_(bounds) {}

  bool write(const Value& root) {
    put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n");
    if (!value(root, 0)) return false;
    put("</plist>\n");
    return fitsTheFile();
  }
  // Counts the value as it would be written `depth` levels inside a list (for a tally, whose
  // writer has no bounds).
  bool measure(const Value& v, size_t depth) {
    if (depth == 0) return write(v);
    start_ = depth;
    return value(v, depth);
  }
  Tally tally() const { return Tally{count_.objects(), count_.text(), size_, levels_}; }
  std::string& text() { return out_; }
  const std::string& error() const { return why_; }

 private:
  bool refuse(std::string why) {
    why_ = std::move(why);
    return false;
  }
  void put(std::string_view text) {
    size_ += text.size();
    if (emit_) out_.append(text);
  }
  void indent(size_t depth) {
    size_ += depth;
    if (emit_) out_.append(depth, '\t');
  }
  bool countObject() {
    return count_.addObjects(1) ||
           refuse("it holds more than " + std::to_string(count_.bounds().maxObjects) + " objects");
  }
  bool countText(uint64_t bytes) {
    return count_.addText(bytes) ||
           refuse("it holds more than " + std::to_string(count_.bounds().maxTextBytes) + " bytes of text");
  }
  // A string or key, escaped; a carriage return too, which a reader would read as a line feed.
  bool element(size_t depth, std::string_view tag, std::string_view text) {
    if (!countText(text.size())) return false;
    if (!isXmlText(text)) return refuse(std::string("a <") + std::string(tag) + "> holding what XML cannot hold");
    indent(depth);
    put("<"), put(tag), put(">");
    if (emit_) {
      const size_t before = out_.size();
      appendMarkupEscaped(out_, text, kEscapeCarriageReturn);
      size_ += out_.size() - before;
    } else {
      size_ += markupEscapedSize(text, kEscapeCarriageReturn);
    }
    put("</"), put(tag), put(">\n");
    return fitsTheFile();
  }
  bool fitsTheFile() {
    return count_.holdsFile(size_) ||
           refuse("it would take more than " + std::to_string(count_.bounds().maxFileBytes) + " bytes");
  }
  bool value(const Value& v, size_t depth) {
    if (!countObject()) return false;
    char number[40];
    auto scalar = [&](std::string_view tag) {
      const std::string_view text = scalarText(v, number);
      if (!countText(text.size())) return false;
      indent(depth);
      put("<"), put(tag), put(">"), put(text), put("</"), put(tag), put(">\n");
      return fitsTheFile();
    };
    switch (v.type()) {
      case Value::Type::Null: return element(depth, "string", "");
      case Value::Type::Boolean: indent(depth); put(v.boolValue() ? "<true/>\n" : "<false/>\n"); return fitsTheFile();
      case Value::Type::Integer: return scalar("integer");
      case Value::Type::Real: return scalar("real");
      case Value::Type::Date: return scalar("date");
      case Value::Type::String: return element(depth, "string", *v.asString());
      case Value::Type::Data: {
        const Data& d = *v.asData();
        const uint64_t length = textBytes(v);  // the base64 written
        if (!countText(length)) return false;
        indent(depth);
        put("<data>");
        if (emit_) appendBase64(out_, d.data(), d.size());
        size_ += length;
        put("</data>\n");
        return fitsTheFile();
      }
      case Value::Type::Array:
      case Value::Type::Dictionary: {
        if (!count_.holdsDepth(depth + 1))
          return refuse("it nests deeper than " + std::to_string(count_.bounds().maxDepth) + " levels");
        levels_ = std::max(levels_, depth + 1 - start_);
        const bool dictionary = v.isDictionary();
        const std::string_view tag = dictionary ? "dict" : "array";
        indent(depth);
        if (v.size() == 0) {
          put("<"), put(tag), put("/>\n");
          return fitsTheFile();
        }
        put("<"), put(tag), put(">\n");
        if (dictionary) {
          for (const auto& [key, item] : *v.asDictionary())
            if (!countObject() || !element(depth + 1, "key", key) || !value(item, depth + 1)) return false;
        } else {
          for (const auto& item : *v.asArray())
            if (!value(item, depth + 1)) return false;
        }
        indent(depth);
        put("</"), put(tag), put(">\n");
        return fitsTheFile();
      }
    }
    return false;
  }

  const bool emit_;
  Count count_;
  std::string out_;
  size_t size_ = 0;
  size_t start_ = 0, levels_ = 0;  // the depth the value is written at, and the most levels below it
  std::string why_;
};
}  // namespace

std::optional<Value> parse(std::string_view bytes, const Bounds& givenBounds) {
  if (bytes.empty()) return std::nullopt;
  const Bounds bounds = held(givenBounds);
  if (bytes.size() > bounds.maxFileBytes) {
    log::logf("property list of %zu bytes refused: larger than %zu bytes", bytes.size(), bounds.maxFileBytes);
    return std::nullopt;
  }
  std::optional<Value> value;
  const char* form = "binary";
  std::string why;
  if (bytes.substr(0, 8) == "bplist00") {
    BinaryReader reader(bytes, bounds);
    value = reader.read();
    if (!value) why = reader.error();
  } else {
    form = "XML";
    // NULs after the end of an XML document are padding, as they have always been; one inside
    // it is damage (XML has no NUL character).
    XmlReader reader(bounds);
    value = reader.read(bytes.substr(0, bytes.find_last_not_of('\0') + 1));
    if (!value) why = reader.error();
  }
  // What is read must write back: a string that XML cannot hold, or a list whose XML would be
  // larger than a file is read with, would stop every later save of its store.
  if (value) {
    XmlWriter measure(/*emit=*/false, bounds);
    if (!measure.write(*value)) {
      why = "it could not be written back: " + measure.error();
      value.reset();
    }
  }
  if (!value) log::logf("%s property list of %zu bytes refused: %s", form, bytes.size(), why.c_str());
  return value;
}

std::optional<std::string> xml(const Value& value, std::string* why, const Bounds& bounds) {
  XmlWriter writer(/*emit=*/true, held(bounds));
  if (writer.write(value)) return std::move(writer.text());
  if (why) *why = writer.error();
  return std::nullopt;
}

std::optional<Tally> tally(const Value& value, size_t depth) {
  constexpr size_t kNone = SIZE_MAX;
  XmlWriter measure(/*emit=*/false, Bounds{kNone, kNone, kNone, kNone});
  if (!measure.measure(value, depth)) return std::nullopt;
  return measure.tally();
}

bool fits(const Tally& tally, const Bounds& bounds) {
  const Bounds b = held(bounds);
  return tally.objects <= b.maxObjects && tally.textBytes <= b.maxTextBytes && tally.levels <= b.maxDepth &&
         tally.fileBytes <= b.maxFileBytes;
}

std::string toXml(const Value& value) {
  std::string why;
  if (auto text = xml(value, &why, kBundleListBounds)) return std::move(*text);
  log::logf("property list not written: %s", why.c_str());
  return std::string();
}

std::optional<Value> readFile(const std::filesystem::path& path, const Bounds& bounds, bool logMissing,
                              files::ReadOutcome* outcome) {
  files::ReadResult read = files::readWhole(path, bounds.maxFileBytes);
  if (outcome) *outcome = read.outcome;
  switch (read.outcome) {
    case files::ReadOutcome::kMissing:
      if (logMissing) log::logf("property list %s is missing", path.string().c_str());
      return std::nullopt;
    case files::ReadOutcome::kFailed:
      log::logf("property list %s cannot be read: %s", path.string().c_str(), std::strerror(read.error));
      return std::nullopt;
    case files::ReadOutcome::kDamaged:  // the read logged why
      return std::nullopt;
    case files::ReadOutcome::kRead:
      break;
  }
  auto v = parse(read.bytes, bounds);
  if (!v) {
    log::logf("property list %s is malformed", path.string().c_str());
    if (outcome) *outcome = files::ReadOutcome::kDamaged;
  }
  return v;
}

std::optional<Dictionary> readDictionary(const std::filesystem::path& path, const Bounds& bounds, bool logMissing,
                                         files::ReadOutcome* outcome) {
  auto v = readFile(path, bounds, logMissing, outcome);
  if (!v) return std::nullopt;
  if (!v->isDictionary()) {
    log::logf("property list %s has no dictionary at its root", path.string().c_str());
    if (outcome) *outcome = files::ReadOutcome::kDamaged;
    return std::nullopt;
  }
  return *v->asDictionary();
}

bool writeFile(const std::filesystem::path& path, const Value& value, const Bounds& bounds) {
  std::string why;
  auto text = xml(value, &why, bounds);
  if (!text) {
    log::logf("%s not written: %s; the previous file stays", path.string().c_str(), why.c_str());
    return false;
  }
  return files::writeAtomically(path, *text);
}

}  // namespace foundation::plist
