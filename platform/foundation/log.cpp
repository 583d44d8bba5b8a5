#include "platform/foundation/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace foundation::log {

namespace {
Sink& currentSink() {
  static Sink sink;
  return sink;
}
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) return format;
  std::string out(size_t(n) + 1, '\0');
  vsnprintf(out.data(), out.size(), format, args);
  out.resize(size_t(n));
  return out;
}
}  // namespace

void write(const std::string& line) {
  Sink sink;
  {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink = currentSink();
  }
  if (sink) {
    sink(line);
  } else {
    fprintf(stderr, "%s\n", line.c_str());
  }
}

void logf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = vformat(format, args);
  va_end(args);
  write(line);
}

void modulef(const char* file, const char* function, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  char prefix[64];
  snprintf(prefix, sizeof prefix, ":%d] ", line);
  write(std::string("[") + (file ? file : "") + " " + (function ? function : "") + prefix + message);
}

Sink setSink(Sink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  Sink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

Capture::Capture() {
  previous_ = setSink([this](const std::string& line) { lines_.push_back(line); });
}

Capture::~Capture() { setSink(std::move(previous_)); }

bool Capture::contains(const std::string& fragment) const {
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace foundation::log
