// vCard files of the address book folder: any bytes a person's contacts program wrote.
#include "fuzz/fuzz_support.h"
#include "platform/services/address_book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto people = services::parseVCards(fuzz::text(data, size));
  services::sortPeople(people, services::SortOrdering::ByLastName);
  return 0;
}
