// The service's reply parser, with every reply family registered and the registries in place: any
// bytes as a reply document.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/foundation/xml_parser.h"
#include "wrapper/lumo/account/LumoUIDResponse.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoReplyParser.h"
#include "wrapper/lumo/main/GameDataManagerResponse.h"
#include "wrapper/lumo/main/LumoMainResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::setUp();
    LumoInitialize(1024, 1);  // the manager holds the registries the parser fills
    lumo::registerUIDReplyTypes();
    lumo::registerMainReplyTypes();
    lumo::registerGameDataReplyTypes();
    return true;
  }();
  (void)ready;
  lumo::LumoReplyParser reader;
  foundation::XMLParser parser{std::string(fuzz::text(data, size))};
  parser.setDelegate(&reader);
  parser.parse();
  return 0;
}
