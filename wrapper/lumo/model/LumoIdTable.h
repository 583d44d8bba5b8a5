#pragma once
// The table behind the data model's look-ups by user id (the registry, the friend index): open
// addressing with linear probing over one array of small slots, each the hash of an id and its
// entry (the id and the value, allocated apart). A look-up reads a few neighbouring slots and
// reaches an entry only where the hash is equal, where a node-based table walks a chain of
// entries, each a likely cache miss once a reply has registered thousands of users (the slots of
// ten thousand ids take a few hundred KiB). The ids come from the service's replies, so the slots
// are chosen by the process's keyed hash (foundation::KeyedHash): no reply can name ids that pile
// up in one run of slots.
//
// An entry stays where it is while it is in the table: a pointer from find() or emplace() is good
// until its key is erased or the table cleared.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/keyed_hash.h"

namespace lumo {

template <class Key, class Value, class Hash = foundation::KeyedHash>
class LumoIdTable {
 public:
  LumoIdTable() = default;
  LumoIdTable(const LumoIdTable&) = delete;
  LumoIdTable& operator=(const LumoIdTable&) = delete;
  ~LumoIdTable() { clear(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The value of the key; null when there is none.
  Value* find(const Key& key) {
    if (size_ == 0) return nullptr;
    const size_t h = hashOf(key);
    for (size_t at = h & mask(); slots_[at].entry; at = (at + 1) & mask())
      if (slots_[at].hash == h && slots_[at].entry->key == key) return &slots_[at].entry->value;
    return nullptr;
  }
  const Value* find(const Key& key) const { return const_cast<LumoIdTable*>(this)->find(key); }

  // The value of the key, made (value-initialised) when there was none; true when it was made.
  std::pair<Value*, bool> emplace(const Key& key) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    const size_t h = hashOf(key);
    size_t at = h & mask();
    for (; slots_[at].entry; at = (at + 1) & mask())
      if (slots_[at].hash == h && slots_[at].entry->key == key) return {&slots_[at].entry->value, false};
    slots_[at] = Slot{h, new Entry{key, Value{}}};
    ++size_;
    return {&slots_[at].entry->value, true};
  }

  // Removes the key's entry; false when there was none. The slots after it in its run move back
  // into the gap (no tombstones), so look-ups never probe past what is stored.
  bool erase(const Key& key) {
    if (size_ == 0) return false;
    const size_t h = hashOf(key);
    size_t at = h & mask();
    for (;; at = (at + 1) & mask()) {
      if (!slots_[at].entry) return false;
      if (slots_[at].hash == h && slots_[at].entry->key == key) break;
    }
    // The entry goes once the slots are in order again: its value may be a record that looks
    // the table up on its way out.
    std::unique_ptr<Entry> gone(slots_[at].entry);
    size_t gap = at;
    for (size_t next = (gap + 1) & mask(); slots_[next].entry; next = (next + 1) & mask()) {
      // A slot may fill the gap when its home is not within (gap, next]: it was probed past the
      // gap to get where it is.
      const size_t home = slots_[next].hash & mask();
      const bool homeAfterGap = gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
      if (homeAfterGap) continue;
      slots_[gap] = slots_[next];
      gap = next;
    }
    slots_[gap] = Slot{};
    --size_;
    return true;
  }

  // Empties the table; it keeps its capacity for the next filling.
  void clear() {
    size_ = 0;
    for (Slot& slot : slots_)
      if (slot.entry) delete std::exchange(slot, Slot{}).entry;
  }

  // Room for `n` entries without growing.
  void reserve(size_t n) {
    while (n * 4 > slots_.size() * 3) grow();
  }

  // f(const Key&, Value&) for every entry, in no particular order; f adds or removes no entry.
  template <class F>
  void forEach(F&& f) {
    for (Slot& slot : slots_)
      if (slot.entry) f(std::as_const(slot.entry->key), slot.entry->value);
  }

 private:
  struct Entry {
    Key key;
    Value value;
  };
  struct Slot {
    size_t hash = 0;
    Entry* entry = nullptr;  // null for a free slot
  };
  static size_t hashOf(const Key& key) { return Hash{}(key); }
  size_t mask() const { return slots_.size() - 1; }
  void grow() {
    std::vector<Slot> slots(slots_.empty() ? 16 : slots_.size() * 2);
    const size_t newMask = slots.size() - 1;
    for (const Slot& slot : slots_) {
      if (!slot.entry) continue;
      size_t at = slot.hash & newMask;
      while (slots[at].entry) at = (at + 1) & newMask;
      slots[at] = slot;
    }
    slots_ = std::move(slots);
  }

  std::vector<Slot> slots_;  // a power of two long
  size_t size_ = 0;
};

}  // namespace lumo
