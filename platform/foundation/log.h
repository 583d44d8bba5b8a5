#pragma once
// Diagnostics go to standard error by default; tests can capture them.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace foundation::log {

using Sink = std::function<void(const std::string& line)>;

// Lines longer than this are cut (with a note of how much), so that a message quoting a server's
// reply cannot flood the log.
inline constexpr size_t kLongestLine = 4096;

// Writes one line (without a trailing newline) to the current sink.
void write(const std::string& line);
// printf-style.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The modules' format: "[<source path> <function>:<line>] <message>".
void modulef(const char* file, const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Replaces the sink; an empty function restores standard error. Returns the previous sink.
Sink setSink(Sink sink);

// Captures every line written while it lives (and still passes nothing to standard error).
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& fragment) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  Sink previous_;
};

}  // namespace foundation::log

#define FLOG(...) ::foundation::log::modulef(__FILE__, __func__, __LINE__, __VA_ARGS__)
