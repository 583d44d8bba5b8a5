#pragma once
// The sign-up page's checks of its three fields and the e-mail field's typing limit. Lengths are
// counted in UTF-16 units, as the phone's text fields count them.
#include <optional>
#include <string>
#include <string_view>

namespace lumo {

enum class SignUpField { Email, Password, Nickname };

// The key of the error text a field's content gets, or nullopt when it passes: the e-mail must be a
// plausible address; the password 4 to 25 characters, whatever they are; the account name 4 to 12
// characters, then only letters, digits, "-", "." and "_".
std::optional<std::string> signUpFieldError(SignUpField field, std::string_view text);

// Whether the e-mail field takes a change: a pure insertion (an empty range) is refused once the
// field holds more than 50 characters, so typing stops at 51; replacing or deleting always goes.
bool emailFieldTakesChange(std::string_view current, size_t replacedLength);

inline constexpr size_t kPasswordMin = 4, kPasswordMax = 25, kNicknameMin = 4, kNicknameMax = 12;
inline constexpr size_t kEmailTypingLimit = 50;

}  // namespace lumo
