#pragma once
// The checks the change screens make on what the player typed (the e-mail and password screens use
// them), with one process-wide error index: a failing check sets it, a passing one leaves it as it
// was, and getErrorMessage() turns it into the message the screen shows in its error box. The
// message is therefore only meaningful right after the check that failed.
//
// Unlike the stricter address check of the account screens, these checks are the change screens'
// own: the service accepts what passes them, so they keep their order and their gaps (later dots
// may stand anywhere in a domain).
#include <string>
#include <string_view>

namespace lumo {

class ErrorTest {
 public:
  // The e-mail form: one '@', neither first nor last; a domain not starting with '-' and holding
  // a '.' that is not the last character; an address not starting with '.'.
  static bool isValidEmail(std::string_view text);
  // The first byte of the UTF-8 text that may not stand in an e-mail address (or an account
  // name), 0 when there is none. A byte of a non-ASCII character comes back negative.
  static char getInvalidCharFromEmail(std::string_view text);
  static char getInvalidCharFromUsername(std::string_view text);
  // Passwords may hold any character: always 0, and no error index is set.
  static char getInvalidCharFromPassword(std::string_view text);
  // Lengths in UTF-16 units, as the text fields count them: 4 to 25 and 4 to 12.
  static bool isValidLengthOfPassword(std::string_view text);
  static bool isValidLengthOfUsername(std::string_view text);
  // Case-sensitive: "Abc" and "abc" differ.
  static bool isSameString_andString(std::string_view a, std::string_view b);
  // The looked-up message of the current error index; empty while no check has failed.
  static std::string getErrorMessage();

  // -1 until the first failing check.
  static int errorIndex();
  // Back to -1. The screens never do this; tests do, so that each starts from a fresh process's
  // state.
  static void resetErrorIndex();
};

}  // namespace lumo
