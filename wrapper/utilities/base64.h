#pragma once
// Base64 (standard alphabet, "=" padding) as the service's messages carry it.
#include <optional>
#include <string>
#include <string_view>

namespace utilities {

// Lines of 64 characters (48 input bytes each) joined by CR LF, no line break after the last line;
// nullopt for empty data.
std::optional<std::string> base64Encode(std::string_view data);
// The bytes that `text` decodes to. Line breaks and other white space are skipped; any other
// character outside the alphabet, misplaced padding or a dangling character gives nullopt.
std::optional<std::string> dataFromBase64String(std::string_view text);

}  // namespace utilities
