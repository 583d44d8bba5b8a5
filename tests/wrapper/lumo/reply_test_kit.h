#pragma once
// Reading reply fixtures (tests/fixtures/lumo/replies) through the reply parser.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/foundation/background_work.h"
#include "platform/foundation/reply_queue.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/xml_parser.h"
#include "wrapper/lumo/core/LumoReplyParser.h"

namespace lumo_testing {

inline std::string replyFixture(const std::string& name) {
  std::ifstream in(std::string(GRULK_FIXTURES_DIR) + "/lumo/replies/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct ParsedReply {
  std::shared_ptr<lumo::LumoResponse> response;
  bool wellFormed = false;
  std::optional<std::string> refusal;  // why the parser refused the reply
  // The response as the class it should be (null when it is not one).
  template <class R>
  std::shared_ptr<R> as() const {
    auto r = std::dynamic_pointer_cast<R>(response);
    EXPECT_TRUE(r) << "the reply made another response";
    return r;
  }
};

// Parses a document the way a connection does.
inline ParsedReply parseReply(const std::string& bytes) {
  lumo::LumoReplyParser parser;
  foundation::XMLParser xml(bytes);
  xml.setDelegate(&parser);
  ParsedReply parsed;
  parsed.wellFormed = xml.parse();
  parsed.response = parser.response();
  parsed.refusal = parser.refusal();
  return parsed;
}

// Parses a document as a connection does, on a worker and handed over at turns of the main loop,
// each turn the least a turn may take; `afterFirstTurn` runs once the first turn has handed over
// its part. `turns` tells how many turns it took.
inline ParsedReply parseReplyInTurns(const std::string& bytes, int& turns,
                                     const std::function<void()>& afterFirstTurn = {}) {
  foundation::replies::setSliceSeconds(0);
  lumo::LumoReplyParser parser;
  foundation::XMLParser xml(bytes);
  xml.setDelegate(&parser);
  ParsedReply parsed;
  bool done = false;
  xml.parseInBackground([&](bool read) {
    done = true;
    parsed.wellFormed = read;
  });
  for (turns = 0; !done && turns < 100000;) {
    foundation::background::waitFinished();
    foundation::RunLoop::main().runOnce();
    if (++turns == 1 && !done && afterFirstTurn) afterFirstTurn();
  }
  foundation::replies::setSliceSeconds(foundation::replies::kSliceSeconds);
  parsed.response = parser.response();
  parsed.refusal = parser.refusal();
  return parsed;
}

inline ParsedReply parseFixture(const std::string& name) { return parseReply(replyFixture(name)); }

}  // namespace lumo_testing
