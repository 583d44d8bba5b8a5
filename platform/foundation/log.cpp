#include "platform/foundation/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace foundation::log {

namespace {
Sink& currentSink() {
  static Sink sink;
  return sink;
}
// Held while a line is written, so that lines from other threads (the writer thread, the
// workers) reach the sink one at a time, and never a sink that was replaced; recursive, for a sink
// that logs itself.
std::recursive_mutex& sinkMutex() {
  static std::recursive_mutex m;
  return m;
}

// Cuts a line to kLongestLine bytes (at a character boundary), saying how much was cut.
std::string cut(std::string line, size_t fullLength) {
  if (fullLength <= kLongestLine) return line;
  size_t keep = std::min(line.size(), kLongestLine);
  while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) --keep;
  line.resize(keep);
  return line + "... (" + std::to_string(fullLength - keep) + " more bytes)";
}

// Formatted into a bounded buffer: a message quoting a whole reply costs no more than the cut.
// `full` is the length the whole message would have.
std::string vformat(const char* format, va_list args, size_t* full) {
  std::string out(kLongestLine + 1, '\0');
  int n = vsnprintf(out.data(), out.size(), format, args);
  if (n < 0) {
    *full = strlen(format);
    return format;
  }
  *full = size_t(n);
  out.resize(std::min(size_t(n), kLongestLine + 1));
  return out;
}

void emit(const std::string& line) {
  std::lock_guard<std::recursive_mutex> lock(sinkMutex());
  if (const Sink& sink = currentSink()) {
    const Sink call = sink;  // the sink may replace itself
    call(line);
  } else {
    fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

void write(const std::string& line) { emit(cut(line.substr(0, kLongestLine + 1), line.size())); }

void logf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t full = 0;
  std::string line = vformat(format, args, &full);
  va_end(args);
  emit(cut(std::move(line), full));
}

void modulef(const char* file, const char* function, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t full = 0;
  std::string message = vformat(format, args, &full);
  va_end(args);
  char prefix[64];
  snprintf(prefix, sizeof prefix, ":%d] ", line);
  std::string head = std::string("[") + (file ? file : "") + " " + (function ? function : "") + prefix;
  full += head.size();
  emit(cut(head + message, full));
}

Sink setSink(Sink sink) {
  std::lock_guard<std::recursive_mutex> lock(sinkMutex());
  Sink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

Capture::Capture() {
  previous_ = setSink([this](const std::string& line) { lines_.push_back(line); });
}

Capture::~Capture() { setSink(std::move(previous_)); }

bool Capture::contains(const std::string& fragment) const {
  std::lock_guard<std::recursive_mutex> lock(sinkMutex());
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace foundation::log
