#include "platform/foundation/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/foundation/log.h"

namespace foundation::files {

std::optional<std::string> read(const std::filesystem::path& path) {
  // Straight into a string of the file's size: fonts and pictures of several hundred kilobytes are
  // read while a frame waits.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  size_t expected = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) expected = size_t(st.st_size);
  // One byte more than the size, so that the end is seen without another turn; files the system
  // makes up as they are read (size 0) grow the buffer as they go.
  std::string out(std::max<size_t>(expected + 1, 4096), '\0');
  size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += size_t(n);
  }
  ::close(fd);
  out.resize(used);
  return out;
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

bool isSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0') return false;
  return true;
}

}  // namespace foundation::files
