#include "platform/foundation/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"

namespace foundation::files {

ReadResult readWhole(const std::filesystem::path& path, size_t maxBytes) {
  ReadResult result;
  auto damaged = [&](const char* why) {
    log::logf("%s refused: %s, it is taken for a damaged file", path.string().c_str(), why);
    result.outcome = ReadOutcome::kDamaged;
    result.bytes.clear();
    return result;
  };
  auto failed = [&](int error) {
    result.outcome = ReadOutcome::kFailed;
    result.error = error;
    result.bytes.clear();
    return result;
  };
  // Without waiting: a named pipe would hold the open up until a writer came, and the type is only
  // known once it is open. No terminal in the file's place becomes the program's either.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    struct stat link {};
    switch (error) {
      case ENOENT:
        if (::lstat(path.c_str(), &link) == 0) return damaged("a link that leads nowhere");
        [[fallthrough]];
      case ENOTDIR:
        result.outcome = ReadOutcome::kMissing;
        return result;
      case ELOOP:
        return damaged("a loop of links");
      case ENXIO:  // a socket
      case ENODEV:
        return damaged("not a regular file");
      default:
        return failed(error);
    }
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return failed(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return damaged(S_ISDIR(st.st_mode) ? "a folder" : "not a regular file");
  }
  // A regular file's bytes are waited for as usual.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  auto tooLarge = [&] {
    ::close(fd);
    char why[64];
    std::snprintf(why, sizeof why, "larger than %zu bytes", maxBytes);
    return damaged(why);
  };
  // A regular file is read straight into a string one byte larger than its size, so that the end
  // is seen without another turn: fonts and pictures of several hundred kilobytes are read while a
  // frame waits. Files the system makes up as they are read (size 0) and files that grow meanwhile
  // are read on in whole chunks, the buffer growing with what came: such a file costs what it gave
  // up to the bound and a chunk past it, never a buffer of the bound made in advance. Whole chunks,
  // because some of those files give their bytes only in records of a few bytes each.
  constexpr size_t kChunk = 4096;
  const size_t expected = st.st_size > 0 ? size_t(st.st_size) : 0;
  if (expected > maxBytes) return tooLarge();
  std::string& out = result.bytes;
  out.assign(expected > 0 ? expected + 1 : kChunk, '\0');
  size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      if (used > maxBytes) return tooLarge();
      const size_t more = std::min(used, maxBytes + 1 - used) / kChunk * kChunk;
      out.resize(used + std::max(kChunk, more));
    }
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return failed(error);
    }
    if (n == 0) break;
    used += size_t(n);
  }
  if (used > maxBytes) return tooLarge();
  ::close(fd);
  out.resize(used);
  result.outcome = ReadOutcome::kRead;
  return result;
}

std::optional<std::string> read(const std::filesystem::path& path) {
  ReadResult result = readWhole(path);
  if (result.outcome != ReadOutcome::kRead) return std::nullopt;
  return std::move(result.bytes);
}

std::optional<std::filesystem::path> writeTemporary(const std::filesystem::path& path, std::string_view bytes,
                                                   mode_t mode, bool sync) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string name = ".";
  name += path.filename().string();
  name += ".XXXXXX";
  std::string tmpl = (dir / name).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) {
    log::logf("cannot write %s: %s", path.string().c_str(), strerror(errno));
    return std::nullopt;
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= size_t(n);
  }
  // mkstemp made the file 0600; the mode is set before the bytes are complete and visible.
  if (ok && mode != 0600 && fchmod(fd, mode) != 0) ok = false;
  if (ok && sync && fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    log::logf("cannot write %s: %s", path.string().c_str(), strerror(errno));
    ::unlink(tmpl.c_str());
    return std::nullopt;
  }
  return std::filesystem::path(tmpl);
}

bool renameTemporary(const std::filesystem::path& temporary, const std::filesystem::path& path) {
  if (::rename(temporary.c_str(), path.c_str()) == 0) return true;
  log::logf("cannot write %s: %s", path.string().c_str(), strerror(errno));
  ::unlink(temporary.c_str());
  return false;
}

bool writeAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
  const auto temporary = writeTemporary(path, bytes, mode, /*sync=*/true);
  return temporary && renameTemporary(*temporary, path);
}

bool isWriteTemporaryName(std::string_view name) {
  // "." + the file's name + "." + the six characters mkstemp puts in.
  constexpr size_t kSuffix = 7;
  if (name.size() < 1 + 1 + kSuffix || name[0] != '.' || name[name.size() - kSuffix] != '.') return false;
  for (char c : name.substr(name.size() - kSuffix + 1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

size_t removeStaleTemporaries(const std::filesystem::path& dir) {
  size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isWriteTemporaryName(it->path().filename().string())) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

namespace {

// A kept copy's place among the others of its file: its stamp, then its number (1 for none);
// nullopt for any other name.
std::optional<std::pair<std::string, unsigned long>> keptCopyOrder(std::string_view name, std::string_view prefix) {
  constexpr size_t kStamp = 15;  // "yyyymmdd-hhmmss"
  if (name.size() < prefix.size() + kStamp || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view rest = name.substr(prefix.size());
  for (size_t i = 0; i < kStamp; ++i)
    if (i == 8 ? rest[i] != '-' : !std::isdigit(static_cast<unsigned char>(rest[i]))) return std::nullopt;
  unsigned long number = 1;
  if (rest.size() > kStamp) {
    const std::string_view digits = rest.substr(kStamp + 1);
    if (rest[kStamp] != '-' || digits.empty() || digits.size() > 9) return std::nullopt;
    number = 0;
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      number = number * 10 + unsigned(c - '0');
    }
  }
  return std::make_pair(std::string(rest.substr(0, kStamp)), number);
}

}  // namespace

std::optional<std::string> setAside(const std::filesystem::path& path, bool keepInPlace) {
  namespace fs = std::filesystem;
  const std::time_t now = std::time_t(Clocks::wall().now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string prefix = path.filename().string() + ".unreadable-";

  // The copies kept before, oldest first; the new one is numbered after those of the same second,
  // so that the order of the names is the order they were kept in.
  std::vector<std::pair<std::pair<std::string, unsigned long>, fs::path>> kept;
  unsigned long number = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    auto order = keptCopyOrder(name, prefix);
    if (!order) continue;
    if (order->first == stamp) number = std::max(number, order->second);
    kept.emplace_back(std::move(*order), it->path());
  }
  std::sort(kept.begin(), kept.end());
  const std::string name = prefix + stamp + (number == 0 ? "" : "-" + std::to_string(number + 1));
  const fs::path to = dir / name;
  if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) return std::nullopt;
  ec.clear();
  if (keepInPlace) {
    // A second name for the same file; where the disk has none, a copy.
    fs::create_hard_link(path, to, ec);
    if (ec) {
      ec.clear();
      fs::copy_file(path, to, fs::copy_options::none, ec);
    }
  } else {
    fs::rename(path, to, ec);
  }
  if (ec) {
    log::logf("%s cannot be kept as %s: %s", path.string().c_str(), name.c_str(), ec.message().c_str());
    return std::nullopt;
  }
  // Only the newest copies stay. What cannot be removed (something the program did not put there,
  // a folder that is not empty) stays as it is.
  for (size_t i = 0; i + kKeptAsideCopies < kept.size() + 1; ++i) {
    std::error_code removeError;
    fs::remove(kept[i].second, removeError);
  }
  return name;
}

bool keepAside(const std::filesystem::path& path, const char* what) {
  const std::string file = path.filename().string();
  if (auto name = setAside(path)) {
    log::logf("%s: %s cannot be read or was refused; it is kept as %s and counts as empty", what, file.c_str(),
              name->c_str());
    return true;
  }
  log::logf("%s: %s cannot be read or was refused, and cannot be kept aside", what, file.c_str());
  return false;
}

bool isSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0') return false;
  return true;
}

}  // namespace foundation::files
