// Writes a settings store of many entries, sealed as the game seals it on this machine, into the
// data folder's Documents ("app.conf"): a crafted file for bench/stored-files.sh, which no script
// could seal itself (the key comes from the data folder's device identifier and the machine).
//
//   GRULKBAND_DATA=<folder> seal_settings <entries>
//
// Each entry is an empty element of an eight-character name: 23 bytes of XML each.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/files.h"
#include "wrapper/utilities/application_setting.h"

namespace {

struct CraftedStore : utilities::ApplicationSetting {
  void fill(size_t entries) {
    char key[32];
    for (size_t i = 0; i < entries; ++i) {
      std::snprintf(key, sizeof key, "a%07zu", i);
      conf_.emplace_hint(conf_.end(), key, std::string());
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long entries = argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
  if (argc != 2 || !end || *end || entries == 0) {
    std::fprintf(stderr, "usage: GRULKBAND_DATA=<folder> seal_settings <entries>\n");
    return 2;
  }
  CraftedStore store;
  store.fill(size_t(entries));
  const auto sealed = store.makeEncodedData();
  if (!sealed) {
    std::fprintf(stderr, "seal_settings: no pass phrase (the device identifier could not be kept)\n");
    return 1;
  }
  const std::filesystem::path path = store.filePath();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (path.empty() || !foundation::files::writeAtomically(path, *sealed)) {
    std::fprintf(stderr, "seal_settings: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s %zu bytes\n", path.c_str(), sealed->size());
  return 0;
}
