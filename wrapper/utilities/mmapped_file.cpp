/*
 * Out-of-line makers of the unmapped file: the named maker yields no object, and opening maps
 * nothing and answers 0.
 */
#include "wrapper/utilities/mmapped_file.h"

namespace utilities {

std::shared_ptr<MMappedFile> MMappedFile::initWithName_offset_length_readOnly(const std::string&, uint32_t, uint32_t,
                                                                              int) {
  return nullptr;
}

int MMappedFile::open_offset_length_readOnly(const std::string&, uint32_t, uint32_t, int) { return 0; }

}  // namespace utilities
