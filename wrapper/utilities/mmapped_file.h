#pragma once
// A memory-mapped file that the library declares but never maps: nothing creates one, both makers
// yield no object, and every operation is inert (open and close answer 0, the pointer is null).
// It is kept so that code written against the library's interface still builds and behaves as it
// always did.
#include <cstdint>
#include <memory>
#include <string>

namespace utilities {

class MMappedFile {
 public:
  // `init`: no object.
  static std::shared_ptr<MMappedFile> init() { return nullptr; }
  // `initWithName:offset:length:readOnly:`: no object.
  static std::shared_ptr<MMappedFile> initWithName_offset_length_readOnly(const std::string& name, uint32_t offset,
                                                                          uint32_t length, int readOnly);
  ~MMappedFile() { close(); }
  MMappedFile(const MMappedFile&) = delete;
  MMappedFile& operator=(const MMappedFile&) = delete;

  // Maps nothing; 0.
  int open_offset_length_readOnly(const std::string& name, uint32_t offset, uint32_t length, int readOnly);
  // 0.
  int close() { return 0; }
  // The mapped address: always null.
  void* getPointer() const { return _mapAddr; }
  void* mapAddr() const { return getPointer(); }

 private:
  MMappedFile() = default;
  void* _mapAddr = nullptr;
};

}  // namespace utilities
