#pragma once
// The application's version words, which the service client shows in its about text. Each word
// packs major << 24 | minor << 16 | patch (patch in the low 16 bits).
#include <array>
#include <cstdint>
#include <memory>

namespace utilities {

class ApplicationVersion {
 public:
  static constexpr int kSlots = 4;
  static constexpr uint32_t pack(uint32_t major, uint32_t minor, uint32_t patch) {
    return (major & 0xFF) << 24 | (minor & 0xFF) << 16 | (patch & 0xFFFF);
  }
  static constexpr uint32_t major(uint32_t word) { return word >> 24; }
  static constexpr uint32_t minor(uint32_t word) { return (word >> 16) & 0xFF; }
  static constexpr uint32_t patch(uint32_t word) { return word & 0xFFFF; }

  // `init`: every word 0, then word 0 = 1.3.26 and word 3 = 1.0.6. Null only while creation is
  // refused for tests.
  static std::shared_ptr<ApplicationVersion> create();

  // The word of slot 0-3; 0 for any other slot.
  uint32_t getVersion(int slot) const;
  // 0 after storing the word; -1 (nothing stored) for a slot outside 0-3.
  int setVersion_version(int slot, uint32_t word);

  // The process-wide holder that the service start makes; null until then.
  static std::shared_ptr<ApplicationVersion> processVersion();
  static void setProcessVersion(std::shared_ptr<ApplicationVersion> version);
  // Tests: makes `create` answer null, so that callers' failure paths can be driven.
  static void refuseCreationForTests(bool refuse);

 private:
  ApplicationVersion() = default;
  std::array<uint32_t, kSlots> versions_{};
};

}  // namespace utilities
