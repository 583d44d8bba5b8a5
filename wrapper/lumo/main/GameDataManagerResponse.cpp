/*
 * Reads the elements of the five game-data replies into their response objects.
 * registerGameDataReplyTypes ties each reply type string to a maker of its response class and to
 * one shared GameDataReplies reader. For a check reply, the reader opens an upload record at the
 * start of each data element, fills in its date, and appends it at the element's end. For a
 * restore reply, it decodes the Base64 bytes and, once both the bytes and the digest have been
 * read, checks one against the other. The text of a dataid element goes to dataId on any of the
 * five replies.
 */
#include "wrapper/lumo/main/GameDataManagerResponse.h"

#include "platform/foundation/date_formatter.h"
#include "wrapper/lumo/core/LumoReplyParser.h"
#include "wrapper/utilities/base64.h"
#include "wrapper/utilities/digests.h"

namespace lumo {
namespace {

using E = LumoElement;

// The restore's digest check, run by whichever of `data` and `datahash` comes second.
void checkRestore(GameDataManagerResponseRestore& r) {
  // Fails when decoding gave no bytes or the digest differs; the bytes are then dropped and the
  // mismatch is recorded.
  if (!isValidMD5Data(r.data(), r.dataHash())) {
    r.setData(std::nullopt);
    r.setDigestMismatch(true);
  }
  // This is set whether or not the digest matched. It marks the check as run, and the guard in
  // didEndElement then ignores any later data or datahash element.
  r.setMd5CheckPassed(true);
}

class GameDataReplies : public LumoReplyFamily {
 public:
  void didStartElement(LumoReplyParser& parser, LumoElement element,
                       const foundation::XMLAttributes& attributes) override {
    // Only check replies need start-element work. The static_cast relies on the parser having made
    // the class registered for "dc_backup_check".
    if (parser.response()->type() != kGameDataCheckExist) return;
    auto& r = static_cast<GameDataManagerResponseCheckExist&>(*parser.response());
    if (element == E::kGamedata) {
      // A missing count attribute passes empty text to integerValue.
      const int32_t count = LumoReplyParser::integerValue(LumoReplyParser::attribute(attributes, "count").value_or(""));
      r.setCount(static_cast<uint32_t>(count));
    } else if (element == E::kData) {
      // A new record for each data element. It is held in uploadInfo until that element ends.
      auto info = std::make_shared<GameDataUploadInfo>();
      info->setDataId(LumoReplyParser::attribute(attributes, "id"));
      r.setUploadInfo(info);
    }
  }

  void didEndElement(LumoReplyParser& parser, LumoElement element) override {
    LumoResponse& response = *parser.response();
    const std::string& text = parser.text();
    if (element == E::kDataid) {
      // All five response classes derive from GameDataManagerResponse, so this cast holds for
      // every reply type.
      static_cast<GameDataManagerResponse&>(response).setDataId(text);
      return;
    }
    if (response.type() == kGameDataCheckExist) {
      auto& r = static_cast<GameDataManagerResponseCheckExist&>(response);
      if (element == E::kDate && r.uploadInfo()) {
        auto seconds = foundation::parseGMTDate(text);
        // A date text that does not parse as GMT leaves the record with no date.
        r.uploadInfo()->setDate(seconds ? std::optional<foundation::Date>(foundation::Date{*seconds}) : std::nullopt);
      } else if (element == E::kData && r.uploadInfo()) {
        r.uploads().push_back(r.uploadInfo());
        // Clearing the pointer after appending means a stray date element outside a data element
        // no longer touches the appended record.
        r.setUploadInfo(nullptr);
      }
    } else if (response.type() == kGameDataRestore) {
      auto& r = static_cast<GameDataManagerResponseRestore&>(response);
      if (r.md5CheckPassed()) return;
      if (element == E::kData) {
        // "NOT" means the service holds no copy. The check is marked as run without comparing
        // anything, so digestMismatch stays false.
        if (text == "NOT") {
          r.setData(std::nullopt);
          r.setMd5CheckPassed(true);
          return;
        }
        r.setData(utilities::dataFromBase64String(text));
        // If the digest has not arrived yet, the check waits for the datahash element.
        if (r.dataHash()) checkRestore(r);
      } else if (element == E::kDatahash) {
        r.setDataHash(text);
        if (r.data()) checkRestore(r);
      }
    }
  }
};

}  // namespace

bool isValidMD5Data(const std::optional<std::string>& data, const Text& checksum) {
  // A plain string comparison, so the digest text must match getMD5's rendering exactly, letter
  // case included.
  return data && checksum && utilities::getMD5(*data) == *checksum;
}

void registerGameDataReplyTypes() {
  using P = LumoReplyParser;
  // One reader serves all five types. It holds no state of its own; everything it reads goes into
  // the parser's current response.
  auto family = std::make_shared<GameDataReplies>();
  P::registerReplyType("dc_backup_check", P::makerOf<GameDataManagerResponseCheckExist>(), family);
  P::registerReplyType("dc_backup", P::makerOf<GameDataManagerResponseBackup>(), family);
  P::registerReplyType("dc_backup_confirm", P::makerOf<GameDataManagerResponseBackupComplete>(), family);
  P::registerReplyType("dc_restore", P::makerOf<GameDataManagerResponseRestore>(), family);
  P::registerReplyType("dc_restore_confirm", P::makerOf<GameDataManagerResponseRestoreComplete>(), family);
}

}  // namespace lumo
