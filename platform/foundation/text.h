#pragma once
// Small text helpers shared by every layer: escaping for XML and HTML markup, and lengths and cuts
// counted in UTF-16 code units, the unit in which the phone's text fields and screens count text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// What markup escaping writes besides "&", "<" and ">" (always "&amp;", "&lt;" and "&gt;"):
// quotes for text inside an attribute value ("&quot;" and "&#39;"), and a carriage return as
// "&#13;" where a reader would otherwise turn it into a line feed.
enum MarkupEscape : unsigned {
  kEscapeQuotes = 1u << 0,
  kEscapeCarriageReturn = 1u << 1,
  // With kEscapeQuotes: the apostrophe as the named "&apos;", the HTML form the service's status
  // comment is sent in (together these give the five-entity HTML escape).
  kEscapeNamedApostrophe = 1u << 2,
};

// Appends `text` to `out` with the markup characters written as entity references; every other
// byte, UTF-8 included, is copied as it stands.
void appendMarkupEscaped(std::string& out, std::string_view text, unsigned extras = 0);
std::string markupEscaped(std::string_view text, unsigned extras = 0);
// The bytes appendMarkupEscaped writes for `text`.
size_t markupEscapedSize(std::string_view text, unsigned extras = 0);

// The length of a UTF-8 text in UTF-16 code units: a character past U+FFFF counts two, every other
// character one. A byte that does not start a well-formed UTF-8 sequence counts as one character
// of its own (it would read as one replacement character).
size_t utf16Length(std::string_view utf8);

// The longest leading part of `utf8` whose UTF-16 length is at most `maxUnits`, cut between two
// characters: a character of two units that would end past the limit is left out whole.
std::string_view utf16Prefix(std::string_view utf8, size_t maxUnits);

// The longest leading part of `utf8` of at most `maxBytes` bytes that does not end inside a
// character.
std::string_view utf8Prefix(std::string_view utf8, size_t maxBytes);

// The bytes of a base64 text (standard or URL-safe alphabet; "=" padding and white space
// skipped); nullopt when another character appears.
std::optional<std::string> base64Decoded(std::string_view text);
// Appends the base64 text (standard alphabet, "=" padding, no line breaks) of `size` bytes.
void appendBase64(std::string& out, const void* bytes, size_t size);
// The length appendBase64 writes for `size` bytes.
constexpr size_t base64Length(size_t size) { return (size + 2) / 3 * 4; }

// True when `text` is well-formed UTF-8 made only of the characters an XML document may hold
// (tab, line feed, carriage return, U+0020-U+D7FF, U+E000-U+FFFD and U+10000-U+10FFFF): no other
// control character, no U+FFFE or U+FFFF, no surrogate, no overlong form.
bool isXmlText(std::string_view text);

// Texts handed to plain-function callers in their own buffers:
// copies `text` with its terminating zero into `buffer` of `size` bytes when both fit; false, and
// the buffer untouched, when they do not (or there is no buffer).
bool copyIfFits(std::string_view text, char* buffer, size_t size);
// Writes `text` into a fixed field of `width` bytes, cut to whole characters so that its zero
// fits; the rest of the field is zero.
void copyIntoField(char* field, size_t width, std::string_view text);
template <size_t Width>
void copyIntoField(char (&field)[Width], std::string_view text) {
  copyIntoField(field, Width, text);
}

}  // namespace foundation
