#include "platform/foundation/stored_dictionary.h"

#include <system_error>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"

namespace foundation::stored {

namespace {

// The objects a property list of `root` holds, dictionary keys among them, as the reader counts
// them; counting stops past `bound`.
size_t objectCount(const Value& root, size_t bound) {
  size_t count = 0;
  std::vector<const Value*> left{&root};
  while (!left.empty() && count <= bound) {
    const Value* v = left.back();
    left.pop_back();
    ++count;
    if (const Array* a = v->asArray()) {
      for (const Value& item : *a) left.push_back(&item);
    } else if (const Dictionary* d = v->asDictionary()) {
      count += d->size();
      for (const auto& [key, item] : *d) left.push_back(&item);
    }
  }
  return count;
}

}  // namespace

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
  const Value root(dictionary);
  if (const size_t objects = objectCount(root, plist::kMaxBinaryNodes); objects > plist::kMaxBinaryNodes) {
    log::logf("%s not written: more than %zu objects could not be read back; the previous file stays",
              path.string().c_str(), plist::kMaxBinaryNodes);
    return std::nullopt;
  }
  std::string text = plist::toXml(root);
  if (text.size() > files::kMaxReadBytes) {
    log::logf("%s not written: %zu bytes could not be read back; the previous file stays", path.string().c_str(),
              text.size());
    return std::nullopt;
  }
  // Nested too deep or with too long a text for the XML reader, it would be kept aside at the next start.
  if (auto why = plist::xmlRefusal(text)) {
    log::logf("%s not written: it could not be read back (%s); the previous file stays", path.string().c_str(),
              why->c_str());
    return std::nullopt;
  }
  return text;
}

bool writeDictionary(const std::filesystem::path& path, const Dictionary& dictionary) {
  auto text = xml(dictionary, path);
  return text && files::writeAtomically(path, *text);
}

}  // namespace foundation::stored
