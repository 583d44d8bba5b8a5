/*
 * Checks typed account text for the change screens and remembers the reason for the last failure
 * in one process-wide index. Each failing check goes through fail, which stores its ErrorIndex and
 * returns false. getErrorMessage maps the index to a looked-up text, filling in the length bounds
 * where the message needs them. The order of the checks inside isValidEmail decides which reason
 * is stored when an address breaks several rules.
 */
#include "wrapper/lumo/home/ErrorTest.h"

#include <array>

#include "platform/foundation/text.h"
#include "wrapper/lumo/home/HomeTexts.h"

namespace lumo {
namespace {

enum ErrorIndex {
  // The values index kMessages directly, so the table must keep the same order as this enum.
  kSpace = 0,
  kNotSame = 1,
  kSpecialCharacter = 2,
  kNoAt = 3,
  kAtFirst = 4,
  kAtLast = 5,
  kSecondAt = 6,
  kDomainDash = 7,
  kLeadingDot = 8,
  kDomainWithoutDot = 9,
  kDomainDotLast = 10,
  kUsernameShort = 11,
  kUsernameLong = 12,
  kPasswordShort = 13,
  kPasswordLong = 14,
  kDomainUnderscore = 15,  // no check sets it; its message is kept with the others
};

constexpr int kPasswordMin = 4, kPasswordMax = 25;
constexpr int kUsernameMin = 4, kUsernameMax = 12;

struct Message {
  const char* key;
  int low;  // the numbers a length message is filled with, minimum first; 0 for plain messages
  int high;
};

// A space and any other disallowed byte share the same message. The length rows carry their bounds
// so both the short and long failures print the same range.
constexpr std::array<Message, 16> kMessages = {{
    {"You cannot use special characters.", 0, 0},
    {"Confirm your input.", 0, 0},
    {"You cannot use special characters.", 0, 0},
    {"Enter a valid email address with '@'.", 0, 0},
    {"Enter a account name before '@'.", 0, 0},
    {"Enter a domain name after '@'.", 0, 0},
    {"Enter a valid email address with only one '@'.", 0, 0},
    {"Leading dash '-' is not allowed in domain name.", 0, 0},
    {"Leading dot '.' is not allowed in user name.", 0, 0},
    {"Your email address has an invalid domain name.", 0, 0},
    {"Your email address has an invalid domain name.", 0, 0},
    {"Account name should be %d~%d characters.", kUsernameMin, kUsernameMax},
    {"Account name should be %d~%d characters.", kUsernameMin, kUsernameMax},
    {"Password should be %d~%d characters.", kPasswordMin, kPasswordMax},
    {"Password should be %d~%d characters.", kPasswordMin, kPasswordMax},
    {"Underscore '_' is not allowed in domain name.", 0, 0},
}};

// Starts at -1 so that getErrorMessage returns empty until a check fails.
int gErrorIndex = -1;

// Returns false so that a check can store its reason and fail in a single return statement.
bool fail(ErrorIndex index) {
  gErrorIndex = index;
  return false;
}

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first byte that is not allowed, 0 for none; a text that stops at a zero byte is read only
// up to it, as a C string would be.
char firstInvalidByte(std::string_view text, std::string_view extras) {
  for (char c : text) {
    if (c == '\0') return 0;
    // The space is tested before the allowed set, so it gets its own index even though it shares
    // the special-character message.
    if (c == ' ') {
      gErrorIndex = kSpace;
      return c;
    }
    if (isAsciiAlnum(c) || extras.find(c) != std::string_view::npos) continue;
    gErrorIndex = kSpecialCharacter;
    return c;
  }
  return 0;
}

bool lengthWithin(std::string_view text, int low, int high, ErrorIndex shortIndex, ErrorIndex longIndex) {
  // Counted in UTF-16 units: a character outside the Basic Multilingual Plane counts as 2, so
  // three ASCII letters and one such character make 5 and pass the minimum of 4.
  size_t length = foundation::utf16Length(text);
  if (length < static_cast<size_t>(low)) return fail(shortIndex);
  if (length > static_cast<size_t>(high)) return fail(longIndex);
  return true;
}

}  // namespace

// '@', '.' and '-' are single bytes in UTF-8 and never part of another character, so their byte
// positions answer every question the check asks of character positions.
bool ErrorTest::isValidEmail(std::string_view text) {
  const size_t n = text.size();
  const size_t at = text.find('@');
  // Tested before the missing-'@' case. An empty text has no '@', so find returns npos and it
  // fails as kNoAt.
  if (at == 0) return fail(kAtFirst);
  if (at == std::string_view::npos) return fail(kNoAt);
  if (at == n - 1) return fail(kAtLast);
  const size_t domain = at + 1;
  if (text.find('@', domain) != std::string_view::npos) return fail(kSecondAt);
  if (text.find('-', domain) == domain) return fail(kDomainDash);
  // This looks at the whole text, so the dot must be the very first character, not the first after
  // the '@'.
  if (text.find('.') == 0) return fail(kLeadingDot);
  const size_t dot = text.find('.', domain);
  if (dot == std::string_view::npos) return fail(kDomainWithoutDot);
  if (dot == n - 1) return fail(kDomainDotLast);
  return true;
}

char ErrorTest::getInvalidCharFromEmail(std::string_view text) { return firstInvalidByte(text, "-_+.@"); }

char ErrorTest::getInvalidCharFromUsername(std::string_view text) { return firstInvalidByte(text, "-+._"); }

char ErrorTest::getInvalidCharFromPassword(std::string_view) { return 0; }

bool ErrorTest::isValidLengthOfPassword(std::string_view text) {
  return lengthWithin(text, kPasswordMin, kPasswordMax, kPasswordShort, kPasswordLong);
}

bool ErrorTest::isValidLengthOfUsername(std::string_view text) {
  return lengthWithin(text, kUsernameMin, kUsernameMax, kUsernameShort, kUsernameLong);
}

bool ErrorTest::isSameString_andString(std::string_view a, std::string_view b) {
  return a == b ? true : fail(kNotSame);
}

std::string ErrorTest::getErrorMessage() {
  // The range check covers -1 and any index outside the table.
  if (gErrorIndex < 0 || gErrorIndex >= static_cast<int>(kMessages.size())) return {};
  const Message& message = kMessages[gErrorIndex];
  std::string text = homeText(message.key);
  // Only the length rows have a non-zero high, so they are filled with their minimum and maximum,
  // for example 4 and 25 for the password.
  return message.high ? fillNumbers(text, message.low, message.high) : text;
}

int ErrorTest::errorIndex() { return gErrorIndex; }

void ErrorTest::resetErrorIndex() { gErrorIndex = -1; }

}  // namespace lumo
