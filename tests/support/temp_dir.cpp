/*
 * Gives each test its own throwaway data folder and scoped environment variables. TempDataDir
 * makes a unique folder under the system temp path and points GRULKBAND_DATA, and optionally
 * GRULKBAND_BUNDLE, at it through ScopedEnv members. It then reloads the foundation's user
 * defaults, settings and string tables so they read from that folder. On destruction it flushes
 * pending writes, restores the variables, reloads the caches against the restored environment and
 * deletes the folder.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/foundation/settings.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/write_batch.h"

namespace fs = std::filesystem;

namespace testing_support {

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The old value is captured before any change so the destructor can put it back; a variable that
  // was unset leaves previous_ empty, and the destructor then unsets it again.
  if (const char* old = getenv(name_.c_str())) previous_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

TempDataDir::TempDataDir(bool withBundle) {
  // mkdtemp replaces the trailing six X's in place, so the template must end with them and is
  // edited through data().
  std::string tmpl = (fs::temp_directory_path() / "grulkband-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
  root_ = tmpl;
  fs::create_directories(data());
  data_.emplace("GRULKBAND_DATA", data().string());
  if (withBundle) {
    fs::create_directories(bundle());
    bundle_.emplace("GRULKBAND_BUNDLE", bundle().string());
  }
  resetCaches();
}

TempDataDir::~TempDataDir() {
  // Saves still on their way land in this folder before it goes, not in a later test's time.
  foundation::WriteBatch::shared().flush();
  // The variables are restored before resetCaches so the reload reads the environment as it was
  // before this folder existed.
  bundle_.reset();
  data_.reset();
  resetCaches();
  std::error_code ec;
  // Errors go into ec rather than throwing, so a failed removal cannot throw out of the
  // destructor.
  fs::remove_all(root_, ec);
}

void TempDataDir::resetCaches() {
  foundation::UserDefaults::standard().reload();
  foundation::Settings::reload();
  foundation::resetLocalizedStrings();
}

namespace {
fs::path writeUnder(const fs::path& base, const fs::path& file, std::string_view bytes) {
  fs::path p = file.is_absolute() ? file : base / file;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p;
}
}  // namespace

fs::path TempDataDir::write(const fs::path& file, std::string_view bytes) const { return writeUnder(data(), file, bytes); }

fs::path TempDataDir::writeBundle(const fs::path& file, std::string_view bytes) const {
  return writeUnder(bundle(), file, bytes);
}

}  // namespace testing_support
