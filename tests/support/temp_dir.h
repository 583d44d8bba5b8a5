#pragma once
// Test helpers for folders and environment variables.
//
//   TempDataDir data;                 // GRULKBAND_DATA -> a fresh folder, removed afterwards
//   TempDataDir both(/*withBundle=*/true);  // GRULKBAND_BUNDLE -> <folder>/bundle as well
//   data.write("Documents/x.plist", bytes);
//   ScopedEnv mac("GRULKBAND_MAC", "00:11:22:33:44:55");
//
// Both restore the previous environment when they go. TempDataDir also drops the foundation's
// cached state that depends on these folders (user defaults, settings, strings tables).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// Sets (or, with nullopt, unsets) an environment variable for its life.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

class TempDataDir {
 public:
  explicit TempDataDir(bool withBundle = false);
  ~TempDataDir();
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::filesystem::path& path() const { return root_; }  // the temporary folder
  std::filesystem::path data() const { return root_ / "data"; }  // GRULKBAND_DATA
  std::filesystem::path documents() const { return data() / "Documents"; }
  std::filesystem::path bundle() const { return root_ / "bundle"; }  // GRULKBAND_BUNDLE when asked for

  // Writes `bytes` to a file relative to data() (or an absolute path), making its folders.
  std::filesystem::path write(const std::filesystem::path& file, std::string_view bytes) const;
  // The same relative to bundle().
  std::filesystem::path writeBundle(const std::filesystem::path& file, std::string_view bytes) const;

 private:
  static void resetCaches();
  std::filesystem::path root_;
  std::optional<ScopedEnv> data_, bundle_;
};

}  // namespace testing_support
