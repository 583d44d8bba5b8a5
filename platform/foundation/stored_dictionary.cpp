#include "platform/foundation/stored_dictionary.h"

#include <system_error>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"

namespace foundation::stored {

std::optional<Dictionary> readDictionary(const std::filesystem::path& path, const char* what, bool logMissing) {
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
    if (logMissing) log::logf("property list %s is missing", path.string().c_str());
    return std::nullopt;
  }
  // readDictionary logs why the file is refused (unreadable, malformed, not a dictionary).
  if (auto dictionary = plist::readDictionary(path)) return dictionary;
  files::keepAside(path, what);
  return std::nullopt;
}

std::optional<std::string> xml(const Dictionary& dictionary, const std::filesystem::path& path) {
  // The writer holds the bounds the reader holds: what it refuses would be kept aside at the next start.
  std::string why;
  auto text = plist::xml(Value(dictionary), &why);
  if (!text) log::logf("%s not written: it could not be read back (%s); the previous file stays", path.string().c_str(), why.c_str());
  return text;
}

bool writeDictionary(const std::filesystem::path& path, const Dictionary& dictionary) {
  auto text = xml(dictionary, path);
  return text && files::writeAtomically(path, *text);
}

}  // namespace foundation::stored
