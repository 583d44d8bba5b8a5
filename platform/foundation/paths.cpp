#include "platform/foundation/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"

namespace fs = std::filesystem;

namespace foundation::paths {

namespace {
fs::path programDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

fs::path ensure(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) log::logf("cannot create folder %s: %s", dir.string().c_str(), ec.message().c_str());
  return dir;
}
}  // namespace

fs::path bundleDir() {
  if (const char* b = std::getenv("GRULKBAND_BUNDLE"); b && *b) return fs::path(b);
  return programDir() / "bundle";
}

fs::path dataDir() {
  if (const char* d = std::getenv("GRULKBAND_DATA"); d && *d) return ensure(fs::path(d));
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return ensure(fs::path(x) / "grulkband");
  if (const char* h = std::getenv("HOME"); h && *h) return ensure(fs::path(h) / ".local/share/grulkband");
  return ensure(fs::temp_directory_path() / "grulkband");
}

fs::path documentsDir() { return ensure(dataDir() / "Documents"); }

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
