#pragma once
// The table behind the data model's look-ups by user id (the registry, the friend index): open
// addressing with linear probing over one array of slots, beside a dense array of the slots'
// hashes. A look-up reads a few neighbouring hashes and compares a key only where the hash is
// equal, where a node-based table walks a chain of separately allocated nodes, each a likely cache
// miss once a reply has registered thousands of users. Short ids live in the slot itself.
//
// Values move when the table grows or an entry is erased: a pointer from find() or emplace() is
// good until the next emplace(), erase() or clear().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lumo {

template <class Key, class Value, class Hash = std::hash<Key>>
class LumoIdTable {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The value of the key; null when there is none.
  Value* find(const Key& key) {
    if (size_ == 0) return nullptr;
    const size_t h = hashOf(key);
    for (size_t at = h & mask(); hashes_[at] != kEmpty; at = (at + 1) & mask())
      if (hashes_[at] == h && slots_[at].key == key) return &slots_[at].value;
    return nullptr;
  }
  const Value* find(const Key& key) const { return const_cast<LumoIdTable*>(this)->find(key); }

  // The value of the key, made (value-initialised) when there was none; true when it was made.
  std::pair<Value*, bool> emplace(const Key& key) {
    if ((size_ + 1) * 4 > hashes_.size() * 3) grow();
    const size_t h = hashOf(key);
    size_t at = h & mask();
    for (; hashes_[at] != kEmpty; at = (at + 1) & mask())
      if (hashes_[at] == h && slots_[at].key == key) return {&slots_[at].value, false};
    hashes_[at] = h;
    slots_[at].key = key;
    ++size_;
    return {&slots_[at].value, true};
  }

  // Removes the key's entry; false when there was none. The entries after it in its run move
  // back into the gap (no tombstones), so look-ups never probe past what is stored.
  bool erase(const Key& key) {
    if (size_ == 0) return false;
    const size_t h = hashOf(key);
    size_t at = h & mask();
    for (;; at = (at + 1) & mask()) {
      if (hashes_[at] == kEmpty) return false;
      if (hashes_[at] == h && slots_[at].key == key) break;
    }
    size_t gap = at;
    for (size_t next = (gap + 1) & mask(); hashes_[next] != kEmpty; next = (next + 1) & mask()) {
      // An entry may fill the gap when its home slot is not within (gap, next]: it was probed
      // past the gap to get where it is.
      const size_t home = hashes_[next] & mask();
      const bool homeAfterGap = gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
      if (homeAfterGap) continue;
      hashes_[gap] = hashes_[next];
      slots_[gap] = std::move(slots_[next]);
      gap = next;
    }
    hashes_[gap] = kEmpty;
    slots_[gap] = Slot{};
    --size_;
    return true;
  }

  // Empties the table; it keeps its capacity for the next filling.
  void clear() {
    for (size_t at = 0; at < hashes_.size(); ++at)
      if (hashes_[at] != kEmpty) {
        hashes_[at] = kEmpty;
        slots_[at] = Slot{};
      }
    size_ = 0;
  }

  // Room for `n` entries without growing.
  void reserve(size_t n) {
    while (n * 4 > hashes_.size() * 3) grow();
  }

  // f(const Key&, Value&) for every entry, in no particular order; f changes no entry's presence.
  template <class F>
  void forEach(F&& f) {
    for (size_t at = 0; at < hashes_.size(); ++at)
      if (hashes_[at] != kEmpty) f(std::as_const(slots_[at].key), slots_[at].value);
  }

 private:
  struct Slot {
    Key key{};
    Value value{};
  };
  static constexpr size_t kEmpty = 0;
  // The key's hash as stored: never kEmpty.
  static size_t hashOf(const Key& key) {
    const size_t h = Hash{}(key);
    return h == kEmpty ? 1 : h;
  }
  size_t mask() const { return hashes_.size() - 1; }
  void grow() {
    std::vector<size_t> hashes(hashes_.empty() ? 16 : hashes_.size() * 2, kEmpty);
    std::vector<Slot> slots(hashes.size());
    const size_t newMask = hashes.size() - 1;
    for (size_t from = 0; from < hashes_.size(); ++from) {
      if (hashes_[from] == kEmpty) continue;
      size_t at = hashes_[from] & newMask;
      while (hashes[at] != kEmpty) at = (at + 1) & newMask;
      hashes[at] = hashes_[from];
      slots[at] = std::move(slots_[from]);
    }
    hashes_ = std::move(hashes);
    slots_ = std::move(slots);
  }

  std::vector<size_t> hashes_;  // kEmpty for a free slot; a power of two long
  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace lumo
