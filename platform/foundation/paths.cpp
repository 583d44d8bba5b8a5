#include "platform/foundation/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"

namespace fs = std::filesystem;

namespace foundation::paths {

namespace {
// The program's folder, read once: every resource lookup (a label's font, a named picture) starts
// from it, and the program does not move while it runs.
const fs::path& programDir() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
  }();
  return dir;
}

// Makes the folder when it is missing, the owner's alone: the data folder and Documents hold the
// settings store, its key material and the player's records. The folders above it are made as
// the system makes folders; a folder that exists already keeps the mode it has.
fs::path ensurePrivate(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return dir;
  const fs::path folder = dir.has_filename() ? dir : dir.parent_path();  // "data/" is "data"
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    log::logf("cannot create folder %s: %s", folder.string().c_str(), std::strerror(errno));
  return dir;
}
}  // namespace

fs::path bundleDir() {
  if (const char* b = std::getenv("GRULKBAND_BUNDLE"); b && *b) return fs::path(b);
  return programDir() / "bundle";
}

fs::path dataDir() {
  if (const char* d = std::getenv("GRULKBAND_DATA"); d && *d) return ensurePrivate(fs::path(d));
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return ensurePrivate(fs::path(x) / "grulkband");
  if (const char* h = std::getenv("HOME"); h && *h) return ensurePrivate(fs::path(h) / ".local/share/grulkband");
  return ensurePrivate(fs::temp_directory_path() / "grulkband");
}

fs::path documentsDir() { return ensurePrivate(dataDir() / "Documents"); }

namespace {
// Takes group and other access away from a folder or file that has any.
void makeOwnerOnly(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
  if ((st.st_mode & 077) == 0) return;
  if (::chmod(path.c_str(), st.st_mode & 0700) != 0)
    log::logf("cannot make %s the owner's alone: %s", path.string().c_str(), std::strerror(errno));
}

void makeFolderOwnerOnly(const fs::path& dir, bool recursive) {
  makeOwnerOnly(dir);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_symlink(typeError)) continue;
    if (it->is_regular_file(typeError)) makeOwnerOnly(it->path());
    else if (recursive && it->is_directory(typeError)) makeFolderOwnerOnly(it->path(), true);
  }
}
}  // namespace

void tidyDataFolder() {
  const fs::path data = dataDir(), documents = documentsDir();
  files::removeStaleTemporaries(data);
  files::removeStaleTemporaries(documents);
  makeFolderOwnerOnly(data, false);
  makeFolderOwnerOnly(documents, false);
  std::error_code ec;
  const fs::path cache = documents / "MoreGames";
  if (!fs::is_directory(cache, ec)) return;
  makeFolderOwnerOnly(cache, true);
  // The service's games cache rewrites a game's record in its own folder.
  for (fs::directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_symlink(typeError) && it->is_directory(typeError)) files::removeStaleTemporaries(it->path());
  }
}

std::optional<fs::path> documentPath(const std::string& fileName) {
  if (!files::isSafeFileName(fileName)) {
    log::logf("refused document name \"%s\": not a plain file name", fileName.c_str());
    return std::nullopt;
  }
  return documentsDir() / fileName;
}

std::optional<fs::path> pathForResource(const std::string& name, const std::string& type, const std::string& subdir) {
  std::string file = type.empty() ? name : name + "." + type;
  if (!files::isSafeFileName(file)) return std::nullopt;
  fs::path dir = bundleDir();
  if (!subdir.empty()) {
    // a sub-folder may have several plain components ("lumoResources/images")
    for (const auto& part : fs::path(subdir)) {
      if (!files::isSafeFileName(part.string())) return std::nullopt;
      dir /= part;
    }
  }
  fs::path p = dir / file;
  std::error_code ec;
  if (fs::is_regular_file(p, ec)) return p;
  return std::nullopt;
}

std::optional<fs::path> resource(const std::string& fileName) { return pathForResource(fileName, ""); }

}  // namespace foundation::paths
