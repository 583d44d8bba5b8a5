#pragma once
// A fresh data folder for one test: points GRULKBAND_DATA at a new temporary folder and restores
// the earlier value (and removes the folder) afterwards.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace game {

class TempDocuments {
 public:
  TempDocuments() {
    std::string pattern = (std::filesystem::temp_directory_path() / "grulk-docs-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    if (const char* old = getenv("GRULKBAND_DATA")) previous_ = old;
    setenv("GRULKBAND_DATA", root_.c_str(), 1);
  }
  ~TempDocuments() {
    if (previous_) setenv("GRULKBAND_DATA", previous_->c_str(), 1);
    else unsetenv("GRULKBAND_DATA");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempDocuments(const TempDocuments&) = delete;
  TempDocuments& operator=(const TempDocuments&) = delete;

  std::filesystem::path dir() const { return std::filesystem::path(root_) / "Documents"; }
  std::filesystem::path path(const std::string& name) const { return dir() / name; }

 private:
  std::string root_;
  std::optional<std::string> previous_;
};

}  // namespace game
