// The event-driven XML parser: service replies and the settings store's text.
#include "fuzz/fuzz_support.h"
#include "platform/foundation/xml_parser.h"

namespace {

// Gathers every attribute name and value, character run and CDATA block into one string, so two
// parses can be compared by that string alone.
struct Collector : foundation::XMLParserDelegate {
  std::string text;
  // Element nesting depth, raised on each start tag and lowered on each end tag.
  int depth = 0;
  void parser_didStartElement_namespaceURI_qualifiedName_attributes(foundation::XMLParser&, const std::string&,
                                                                   const std::string&, const std::string&,
                                                                   const foundation::XMLAttributes& attributes) override {
    ++depth;
    for (const auto attribute : attributes) {
      text += attribute.name;
      text += attribute.value;
    }
    // The result is dropped; the call only runs the attribute search on every element.
    attributes.find("id");
  }
  // Stops only when a top-level element closes with more than 4096 bytes gathered, so both parses
  // stop at the same event.
  void parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser& parser, const std::string&,
                                                       const std::string&, const std::string&) override {
    // stopping part-way is part of the protocol
    if (--depth == 0 && text.size() > 4096) parser.abortParsing();
  }
  void parser_foundCharacters(foundation::XMLParser&, std::string_view characters) override { text += characters; }
  void parser_foundCDATA(foundation::XMLParser&, std::string_view data) override { text += data; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  foundation::XMLParser parser{std::string(fuzz::text(data, size))};
  Collector collector;
  parser.setDelegate(&collector);
  // The parse on the calling thread gives the result and text that the background parse must
  // match.
  const bool read = parser.parse();
  // the same document read on a worker and handed over from its record: the same events
  foundation::XMLParser background{std::string(fuzz::text(data, size))};
  Collector again;
  background.setDelegate(&again);
  bool done = false, readAgain = false;
  // The callback records that it ran and what it returned; finishReplies below is expected to
  // deliver it.
  background.parseInBackground([&](bool r) {
    done = true;
    readAgain = r;
  });
  fuzz::finishReplies();
  // Traps when the callback never ran, when the two results differ, or when the gathered text
  // differs.
  if (!done || readAgain != read || again.text != collector.text) __builtin_trap();
  return 0;
}
