#pragma once
// What every fuzz target shares: the input as text, a private data folder and bundle, a quiet log,
// and a reply handed to a connection delegate the way the network layer hands it over.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace foundation {
class URLConnectionDelegate;
}

namespace fuzz {

inline std::string_view text(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Once per process: a fresh temporary data folder (GRULKBAND_DATA) and bundle folder
// (GRULKBAND_BUNDLE), no display or sound device, no proxy-less network beyond the loopback, and a
// log that drops its lines (the targets log on every bad input). Returns the bundle folder.
const std::filesystem::path& setUp();

// Writes `bytes` as a file of the private bundle and returns its file name.
std::string bundleFile(const std::string& name, std::string_view bytes);

// Hands `body` to the delegate as a complete reply with that status: the response, the body in one
// piece, then the end.
void deliverReply(const std::shared_ptr<foundation::URLConnectionDelegate>& delegate, int status,
                  std::string_view body);

// Reads and hands over every reply handed to the workers (foundation/reply_queue.h), whole, without
// turning the run loop (whose transfers the targets stand in for).
void finishReplies();

}  // namespace fuzz
