#pragma once
// The checks the account and friend screens make on what the player typed before they send it:
// a plausible e-mail address, an acceptable account name, a phone number. They look at the text's
// UTF-8 bytes one by one and know nothing of the service; the screens keep the length limits.
#include <string_view>

namespace lumo {

// Refuses, in this order: an empty text; a first byte "."; no "@"; an empty domain (the bytes after
// the first "@"); another "@" in the domain; a domain starting with "-" or ".", ending with ".",
// without a ".", with fewer than two bytes after its last ".", or holding a space; a local part
// that is neither wholly quoted (a double quote first, the next one right before the "@") nor
// plain (no double quote after its first byte, no space). A domain in square brackets must be a
// dotted quad: four decimal parts, the first 1 to 255, the others at most 255.
bool isValidEmailAddress(std::string_view text);
// Only ASCII letters, digits, "-", "." and "_"; the empty text passes.
bool isValidUsername(std::string_view text);
// Only ASCII digits, spaces, "(", ")" and "-"; the empty text passes.
bool isValidPhoneNumber(std::string_view text);

}  // namespace lumo
