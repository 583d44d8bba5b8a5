#include "platform/foundation/plist.h"

#include <plist/plist.h>

#include <algorithm>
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
#include "platform/foundation/xml_parser.h"

namespace foundation::plist {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the property lists' own epoch.
constexpr double kEpoch2001 = 978307200.0;

uint64_t bigEndian(const unsigned char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Reads a binary property list ("bplist00"): the objects, a table of their offsets, and a trailer
// of 32 bytes naming the size of an offset and of a reference, the count of objects, the top one
// and where the table starts. The value tree is built here, object by object with a stack of its
// own, so that a file can neither recurse nor expand past the bounds: every object reached counts
// as a node (a dictionary's keys too) and its text or data bytes count at each reference, so one
// long string named from everywhere is refused by its total, not built gigabytes over. An array or
// dictionary named again is not built again: the value tree shares it (its containers are copied
// on write), while its nodes, bytes and depth still count at each place, as the tree reads.
class BinaryReader {
 public:
  explicit BinaryReader(const std::string& bytes)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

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
  uint64_t nodes_ = 0, bytes_ = 0;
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

bool BinaryReader::countNode() {
  if (++nodes_ <= kMaxBinaryNodes) return true;
  return fail("it expands to more than %zu objects", kMaxBinaryNodes);
}

bool BinaryReader::countBytes(uint64_t bytes) {
  if (bytes <= kMaxBinaryBytes - bytes_) {
    bytes_ += bytes;
    return true;
  }
  return fail("it expands to more than %zu bytes of text and data", kMaxBinaryBytes);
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
  if (!countBytes(object.count)) return false;  // at least a byte a character; the rest below
  out.clear();
  out.reserve(object.count);
  const unsigned char* p = data_ + object.at;
  for (uint64_t i = 0; i < object.count; ++i) {
    uint32_t c = uint32_t(p[2 * i]) << 8 | p[2 * i + 1];
    if (c == 0) return fail("string %llu holds a NUL", (unsigned long long)index);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < object.count) {
      const uint32_t low = uint32_t(p[2 * i + 2]) << 8 | p[2 * i + 3];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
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
  return countBytes(out.size() - object.count);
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
      // null and fill read as the null value
      if (object.info == 0x0 || object.info == 0xF) return out = Value(), true;
      if (object.info == 0x8 || object.info == 0x9) return out = Value(object.info == 0x9), true;
      break;
    case 0x1: {  // big-endian integers of 1, 2, 4 and 8 bytes; one of 16 by its low 8
      if (object.info > 4) break;
      const uint64_t bytes = uint64_t(1) << object.info;
      if (!fits(object.at, bytes, 1)) return fail("integer %llu runs past the objects", i);
      const uint64_t v = bigEndian(data_ + object.at + (bytes > 8 ? bytes - 8 : 0), bytes > 8 ? 8 : bytes);
      return out = Value((long long)(int64_t)v), true;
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
        return out = Value(double(f)), true;
      }
      double d;
      std::memcpy(&d, &bits, 8);
      return out = Value(d), true;
    }
    case 0x3: {  // a date: seconds since 2001 as a real of 8 bytes
      if (object.info != 3) break;
      if (!fits(object.at, 8, 1)) return fail("date %llu runs past the objects", i);
      const uint64_t bits = bigEndian(data_ + object.at, 8);
      double d;
      std::memcpy(&d, &bits, 8);
      return out = Value(Date{kEpoch2001 + d}), true;
    }
    case 0x4: {
      if (!fits(object.at, object.count, 1)) return fail("data %llu runs past the objects", i);
      if (!countBytes(object.count)) return false;
      return out = Value(Data(data_ + object.at, data_ + object.at + object.count)), true;
    }
    case 0x5:
    case 0x6: {
      std::string text;
      if (!readString(index, object, text)) return false;
      return out = Value(std::move(text)), true;
    }
    case 0x8:  // a keyed archive's reference (UID) reads as the null value, as it always has
      if (!fits(object.at, uint64_t(object.info) + 1, 1)) return fail("reference %llu runs past the objects", i);
      return out = Value(), true;
    default: break;
  }
  return fail("object %llu is of no known kind (marker 0x%02X)", i, data_[offsets_[index]]);
}

bool BinaryReader::open(uint64_t index, std::vector<Frame>& stack, Value& out) {
  if (index >= objects_)
    return fail("a reference names object %llu of %llu", (unsigned long long)index, (unsigned long long)objects_);
  if (const auto known = built_.find(index); known != built_.end()) {
    const Built& b = known->second;
    if (b.nodes > kMaxBinaryNodes - nodes_) return fail("it expands to more than %zu objects", kMaxBinaryNodes);
    if (stack.size() + b.height > kMaxBinaryDepth) return fail("it nests deeper than %zu levels", kMaxBinaryDepth);
    if (!countBytes(b.bytes)) return false;
    nodes_ += b.nodes;
    out = b.value;
    return true;
  }
  const uint64_t nodesBefore = nodes_, bytesBefore = bytes_;
  if (!countNode()) return false;
  Object object;
  if (!header(index, object)) return false;
  if (object.kind != 0xA && object.kind != 0xC && object.kind != 0xD) return readScalar(index, object, out);
  // arrays and sets read as arrays; dictionaries
  if (open_[index]) return fail("object %llu contains itself", (unsigned long long)index);
  if (stack.size() >= kMaxBinaryDepth) return fail("it nests deeper than %zu levels", kMaxBinaryDepth);
  const bool dictionary = object.kind == 0xD;
  const uint64_t room = (objectsEnd_ - object.at) / refSize_;
  if (object.count > (dictionary ? room / 2 : room))
    return fail("container %llu runs past the objects", (unsigned long long)index);
  // every reference is one node at least
  const uint64_t references = dictionary ? object.count * 2 : object.count;
  if (references > kMaxBinaryNodes - nodes_) return fail("it expands to more than %zu objects", kMaxBinaryNodes);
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
      built_[frame.index] = Built{done, nodes_ - frame.nodes, bytes_ - frame.bytes, height};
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

// Strings and keys with a NUL inside cannot be told from cut ones: the file is damaged.
struct Damaged {};

// Memory the property-list library hands over, freed however the scope is left.
struct Freed {
  void* p;
  explicit Freed(void* p) : p(p) {}
  ~Freed() { free(p); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
};

Value fromNode(plist_t node, int depth = 0) {
  if (!node || depth > 512) return Value();
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // libplist keeps negative integers in the same node kind as two's complement
      return Value((long long)(int64_t)u);
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      // By pointer and length: the library's copying read aborts on a NUL inside.
      uint64_t length = 0;
      const char* s = plist_get_string_ptr(node, &length);
      if (!s) return Value(std::string());
      if (std::memchr(s, 0, length)) throw Damaged{};
      return Value(std::string(s, length));
    }
    case PLIST_DATA: {
      char* d = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &d, &len);
      Data out(d, d + len);
      free(d);
      return Value(std::move(out));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return Value(Date{kEpoch2001 + sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
      // By the library's iterator: its lookup by index walks the list from the start each time.
      Array a;
      a.reserve(plist_array_get_size(node));
      plist_array_iter it = nullptr;
      plist_array_new_iter(node, &it);
      const Freed iterator(it);  // a damaged string below leaves by an exception
      for (plist_t item = nullptr; it;) {
        plist_array_next_item(node, it, &item);
        if (!item) break;
        a.push_back(fromNode(item, depth + 1));
      }
      return Value(std::move(a));
    }
    case PLIST_DICT: {
      Dictionary d;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      const Freed iterator(it);
      while (it) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!key) break;
        const Freed keyText(key);
        d[key] = fromNode(item, depth + 1);
      }
      return Value(std::move(d));
    }
    default: return Value();
  }
}

plist_t toNode(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return plist_new_string("");
    case Value::Type::Boolean: return plist_new_bool(v.boolValue() ? 1 : 0);
    case Value::Type::Integer: return plist_new_uint(uint64_t(v.longValue()));
    case Value::Type::Real: return plist_new_real(v.doubleValue());
    case Value::Type::String: return plist_new_string(v.asString()->c_str());
    case Value::Type::Data: {
      const Data* d = v.asData();
      return plist_new_data(reinterpret_cast<const char*>(d->data()), d->size());
    }
    case Value::Type::Date: {
      // The library keeps whole seconds in 32 bits: a date outside 1933-2069 is written as the
      // nearest one it can hold, and a date that is not a number as the epoch.
      double s = v.asDate()->seconds - kEpoch2001;
      if (std::isnan(s)) s = 0;
      s = std::clamp(s, double(INT32_MIN), double(INT32_MAX));
      double whole = std::floor(s);
      return plist_new_date(int32_t(whole), int32_t((s - whole) * 1e6 + 0.5));
    }
    case Value::Type::Array: {
      plist_t a = plist_new_array();
      for (const auto& item : *v.asArray()) plist_array_append_item(a, toNode(item));
      return a;
    }
    case Value::Type::Dictionary: {
      plist_t d = plist_new_dict();
      for (const auto& [key, item] : *v.asDictionary()) plist_dict_set_item(d, key.c_str(), toNode(item));
      return d;
    }
  }
  return plist_new_string("");
}

// The property-list library reads XML by recursion and keeps a node for every element it meets:
// a document nested a few hundred thousand levels deep overflows the stack, and megabytes of empty
// elements cost gigabytes. So an XML document is first read by the XML reader every document goes
// through (no recursion, no document type of its own, its depth and runs of text bounded), and is
// held to the objects and bytes a binary one is: the library then only sees what it reads safely.
class XmlBounds : public XMLParserDelegate {
 public:
  std::string why;

  void parser_didStartElement_namespaceURI_qualifiedName_attributes(XMLParser& parser, const std::string&,
                                                                    const std::string&, const std::string&,
                                                                    const XMLAttributes&) override {
    // The root <plist> holds the objects; a dictionary's keys count as objects, as in binary.
    if (++elements_ > kMaxBinaryNodes + 1) refuse(parser, "it holds more than %zu objects", kMaxBinaryNodes);
  }
  void parser_foundCharacters(XMLParser& parser, std::string_view characters) override {
    bytes_ += characters.size();
    if (bytes_ > kMaxBinaryBytes) refuse(parser, "it holds more than %zu bytes of text", kMaxBinaryBytes);
  }
  void parser_parseErrorOccurred(XMLParser&, const XMLParseError& error) override {
    if (why.empty()) why = error.description;
  }

 private:
  void refuse(XMLParser& parser, const char* format, size_t bound) {
    char text[96];
    std::snprintf(text, sizeof text, format, bound);
    why = text;
    parser.abortParsing();
  }
  size_t elements_ = 0;
  size_t bytes_ = 0;
};

}  // namespace

std::optional<std::string> xmlRefusal(std::string_view xml) {
  XmlBounds bounds;
  XMLParser parser(XMLParser::Unowned{xml});
  parser.setDelegate(&bounds);
  if (parser.parse()) return std::nullopt;
  return bounds.why.empty() ? std::string("it is not well formed") : bounds.why;
}

std::optional<Value> parse(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  if (bytes.size() > UINT32_MAX) return std::nullopt;
  if (bytes.compare(0, 8, "bplist00") == 0) {
    BinaryReader reader(bytes);
    auto v = reader.read();
    if (!v) log::logf("binary property list of %zu bytes refused: %s", bytes.size(), reader.error().c_str());
    return v;
  }
  // XML has no NUL character (the library refuses "&#0;"), so a NUL byte inside the document is
  // damage; NULs after its end are padding the library has always ignored.
  const size_t length = bytes.find_last_not_of('\0') + 1;
  if (length == 0 || std::memchr(bytes.data(), 0, length)) return std::nullopt;
  if (auto why = xmlRefusal(std::string_view(bytes.data(), length))) {
    log::logf("XML property list of %zu bytes refused: %s", bytes.size(), why->c_str());
    return std::nullopt;
  }
  plist_t root = nullptr;
  plist_from_xml(bytes.data(), uint32_t(length), &root);
  if (!root) return std::nullopt;
  std::optional<Value> v;
  try {
    v = fromNode(root);
  } catch (const Damaged&) {
    v.reset();
  }
  plist_free(root);
  return v;
}

std::string toXml(const Value& value) {
  plist_t node = toNode(value);
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(node, &xml, &len);
  std::string out = xml ? std::string(xml, len) : std::string();
  free(xml);
  plist_free(node);
  return out;
}

std::optional<Value> readFile(const std::filesystem::path& path, bool logMissing, files::ReadOutcome* outcome) {
  files::ReadResult read = files::readWhole(path);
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
  auto v = parse(read.bytes);
  if (!v) {
    log::logf("property list %s is malformed", path.string().c_str());
    if (outcome) *outcome = files::ReadOutcome::kDamaged;
  }
  return v;
}

std::optional<Dictionary> readDictionary(const std::filesystem::path& path, bool logMissing,
                                         files::ReadOutcome* outcome) {
  auto v = readFile(path, logMissing, outcome);
  if (!v) return std::nullopt;
  if (!v->isDictionary()) {
    log::logf("property list %s has no dictionary at its root", path.string().c_str());
    if (outcome) *outcome = files::ReadOutcome::kDamaged;
    return std::nullopt;
  }
  return *v->asDictionary();
}

bool writeFile(const std::filesystem::path& path, const Value& value) {
  return files::writeAtomically(path, toXml(value));
}

}  // namespace foundation::plist
