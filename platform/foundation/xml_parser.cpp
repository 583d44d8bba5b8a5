#include "platform/foundation/xml_parser.h"

#include <expat.h>

#include <algorithm>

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

struct XMLParser::Impl {
  XML_Parser expat = nullptr;
  XMLParser* owner = nullptr;
  bool inCDATA = false;
  bool aborted = false;
  bool ended = false;  // the end or the error has been reported: too late to abort
  const std::string empty;
  std::string name;  // reused for every element, so that names cost no allocation

  ~Impl() {
    if (expat) XML_ParserFree(expat);
  }

  static Impl& of(void* user) { return *static_cast<Impl*>(user); }

  static void onStart(void* user, const XML_Char* name, const XML_Char** atts) {
    Impl& self = of(user);
    if (self.aborted) return;
    auto* d = self.owner->delegate_;
    if (!d) return;
    self.name.assign(name);
    d->parser_didStartElement_namespaceURI_qualifiedName_attributes(*self.owner, self.name, self.empty, self.name,
                                                                    XMLAttributes(atts));
  }
  static void onEnd(void* user, const XML_Char* name) {
    Impl& self = of(user);
    if (self.aborted) return;
    if (auto* d = self.owner->delegate_) {
      self.name.assign(name);
      d->parser_didEndElement_namespaceURI_qualifiedName(*self.owner, self.name, self.empty, self.name);
    }
  }
  static void onCharacters(void* user, const XML_Char* s, int len) {
    Impl& self = of(user);
    auto* d = self.owner->delegate_;
    if (!d || len <= 0 || self.aborted) return;
    std::string_view text(s, size_t(len));
    if (self.inCDATA) d->parser_foundCDATA(*self.owner, text);
    else d->parser_foundCharacters(*self.owner, text);
  }
  static void onStartCDATA(void* user) { of(user).inCDATA = true; }
  static void onEndCDATA(void* user) { of(user).inCDATA = false; }
};

XMLParser::XMLParser(std::string data) : owned_(std::move(data)), data_(owned_) {}

XMLParser::XMLParser(Unowned data) : data_(data.bytes) {}

XMLParser::~XMLParser() = default;

bool XMLParser::parse() {
  impl_ = std::make_unique<Impl>();
  impl_->owner = this;
  error_ = XMLParseError{};
  XML_Parser p = impl_->expat = XML_ParserCreate("UTF-8");
  if (!p) {
    error_ = {XML_ERROR_NO_MEMORY, "out of memory", 0, 0};
    if (delegate_) delegate_->parser_parseErrorOccurred(*this, error_);
    return false;
  }
  XML_SetUserData(p, impl_.get());
  XML_SetElementHandler(p, &Impl::onStart, &Impl::onEnd);
  XML_SetCharacterDataHandler(p, &Impl::onCharacters);
  XML_SetCdataSectionHandler(p, &Impl::onStartCDATA, &Impl::onEndCDATA);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);

  if (delegate_) delegate_->parserDidStartDocument(*this);
  if (impl_->aborted) return false;
  // fed in slices: the parser takes an int length
  constexpr size_t kSlice = 1 << 24;
  size_t offset = 0;
  XML_Status status = XML_STATUS_OK;
  do {
    size_t n = std::min(kSlice, data_.size() - offset);
    bool last = offset + n == data_.size();
    status = XML_Parse(p, data_.data() + offset, int(n), last ? XML_TRUE : XML_FALSE);
    offset += n;
  } while (status == XML_STATUS_OK && offset < data_.size());

  if (impl_->aborted) return false;
  if (status != XML_STATUS_OK) {
    XML_Error code = XML_GetErrorCode(p);
    error_ = {int(code), XML_ErrorString(code), int(XML_GetCurrentLineNumber(p)),
              int(XML_GetCurrentColumnNumber(p)) + 1};
    impl_->ended = true;
    if (delegate_) delegate_->parser_parseErrorOccurred(*this, error_);
    return false;
  }
  impl_->ended = true;
  if (delegate_) delegate_->parserDidEndDocument(*this);
  return true;
}

void XMLParser::abortParsing() {
  if (!impl_ || impl_->aborted || impl_->ended) return;
  impl_->aborted = true;
  error_ = {kAborted, "parsing was aborted", lineNumber(), columnNumber()};
  XML_StopParser(impl_->expat, XML_FALSE);
}

int XMLParser::lineNumber() const { return impl_ && impl_->expat ? int(XML_GetCurrentLineNumber(impl_->expat)) : 0; }

int XMLParser::columnNumber() const {
  return impl_ && impl_->expat ? int(XML_GetCurrentColumnNumber(impl_->expat)) + 1 : 0;
}

}  // namespace foundation
