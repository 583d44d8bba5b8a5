#include "platform/foundation/held_changes.h"

#include <map>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/write_batch.h"

namespace foundation::held {

namespace {

struct Entry {
  std::string what;
  std::function<bool()> write;
};

// Never destroyed: a store let go at the program's exit still finds it.
std::map<const void*, Entry>& stores() {
  static auto* entries = new std::map<const void*, Entry>();
  return *entries;
}

bool writing = false;

}  // namespace

void hold(const void* store, std::string what, std::function<bool()> write) {
  stores()[store] = Entry{std::move(what), std::move(write)};
}

void release(const void* store) { stores().erase(store); }

bool anyHeld() { return !stores().empty(); }

void writeAll() {
  if (writing) return;
  writing = true;
  // A store's write may let go of any store, its own too.
  std::vector<const void*> keys;
  for (const auto& [key, entry] : stores()) keys.push_back(key);
  for (const void* key : keys) {
    auto it = stores().find(key);
    if (it == stores().end()) continue;
    const std::function<bool()> write = it->second.write;
    if (write()) stores().erase(key);
  }
  writing = false;
}

void finishRun() {
  writeAll();
  WriteBatch::shared().flush();
  for (const auto& [key, entry] : stores())
    log::logf("%s: what this run changed could not be written before the end; the file stays as it was",
              entry.what.c_str());
}

}  // namespace foundation::held
