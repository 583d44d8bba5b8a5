// Writes a settings store of many entries, sealed as the game seals it on this machine, into the
// data folder's Documents ("app.conf"): a crafted file for bench/stored-files.sh, which no script
// could seal itself (the key comes from the data folder's device identifier and the machine).
//
//   GRULKBAND_DATA=<folder> seal_settings <entries> [--fill]
//
// Each entry is an element of an eight-character name: 23 bytes of XML and its value, empty, or
// with --fill as long as the store's bounds allow (the most the store writes).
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
  // Lengthens the values alike (the first takes what is left over) until the file is the largest
  // the store writes (its container is the text in whole 16-byte blocks and a 32-byte trailer);
  // false when that is past its bounds.
  bool fillToBounds() {
    if (conf_.empty() || !fits(conf_)) return false;
    const size_t room = (maxFileBytes_ - 32) / 16 * 16 - xmlText(conf_).size();
    for (auto& entry : conf_) entry.second.assign(room / conf_.size(), 'v');
    conf_.begin()->second.append(room % conf_.size(), 'v');
    return fits(conf_);
  }
};

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const bool fill = argc == 3 && std::string(argv[2]) == "--fill";
  const unsigned long long entries = argc >= 2 ? std::strtoull(argv[1], &end, 10) : 0;
  if ((argc != 2 && !fill) || !end || *end || entries == 0) {
    std::fprintf(stderr, "usage: GRULKBAND_DATA=<folder> seal_settings <entries> [--fill]\n");
    return 2;
  }
  CraftedStore store;
  store.fill(size_t(entries));
  if (fill && !store.fillToBounds()) {
    std::fprintf(stderr, "seal_settings: %llu entries are past the store's bounds\n", entries);
    return 1;
  }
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
