#include "wrapper/utilities/application_setting.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/device/profile.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "platform/foundation/write_batch.h"
#include "platform/foundation/xml_parser.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/digests.h"
#include "wrapper/utilities/plain_helpers.h"

namespace utilities {

namespace {
std::function<void(const std::string&)>& saveFailureObserver() {
  static std::function<void(const std::string&)> observer;
  return observer;
}
}  // namespace

namespace {

constexpr const char* kReservedKey = "APPLICATIONID";

bool isNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool isNameChar(unsigned char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Keys become element names; anything else would make the whole file unreadable.
bool isElementName(const std::string& key) {
  if (key.empty() || !isNameStart(static_cast<unsigned char>(key[0]))) return false;
  for (unsigned char c : key)
    if (!isNameChar(c)) return false;
  return true;
}

// Valid UTF-8 without the control characters that XML 1.0 cannot carry.
bool isXmlText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF) ||
        cp == 0xFFFE || cp == 0xFFFF)
      return false;
    i += n;
  }
  return true;
}

// The event-driven reading of the store's XML, within the bounds every XML the game reads has (a
// file with a document type of its own, too deep or with too long a text is a damaged file).
struct XmlReader : foundation::XMLParserDelegate {
  std::map<std::string, std::string> conf;
  std::string current;
  bool storing = false;
  size_t elements = 0;

  void parser_didStartElement_namespaceURI_qualifiedName_attributes(foundation::XMLParser&, const std::string& name,
                                                                   const std::string&, const std::string&,
                                                                   const foundation::XMLAttributes&) override {
    if (name == ApplicationSetting::kRootElement) {
      conf.clear();
    } else {
      current.clear();
      storing = true;
    }
  }
  void parser_foundCharacters(foundation::XMLParser&, std::string_view characters) override {
    if (storing) current.append(characters);
  }
  // a CDATA section is text like any other here
  void parser_foundCDATA(foundation::XMLParser& parser, std::string_view data) override {
    parser_foundCharacters(parser, data);
  }
  void parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser&, const std::string& name,
                                                       const std::string&, const std::string&) override {
    if (name != ApplicationSetting::kRootElement) {
      conf[name] = current;
      ++elements;
    }
    storing = false;
  }

  bool read(std::string_view text) {
    foundation::XMLParser parser(foundation::XMLParser::Unowned{text});
    parser.setDelegate(this);
    return parser.parse();
  }
};

// What the reader refuses is not written: a value longer than the longest text it reads, or a
// store whose file would be larger than a stored file is read with. The sealed container adds its
// header and at most a block of padding to the XML.
constexpr size_t kContainerBytes = 48;

bool valueReadsBack(const std::string& value, const std::string& fileName) {
  if (value.size() <= foundation::XMLLimits::kMaxTextRun) return true;
  FLOG("a settings value of %zu bytes was refused: \"%s\" could not be read back with it (at most %zu)", value.size(),
       fileName.c_str(), foundation::XMLLimits::kMaxTextRun);
  return false;
}

bool storeReadsBack(const std::map<std::string, std::string>& contents, const std::string& fileName) {
  const size_t bytes = ApplicationSetting::xmlText(contents).size() + kContainerBytes;
  if (bytes <= foundation::files::kMaxReadBytes) return true;
  FLOG("settings for \"%s\" refused: a file of %zu bytes could not be read back (at most %zu)", fileName.c_str(),
       bytes, foundation::files::kMaxReadBytes);
  return false;
}

std::shared_ptr<ApplicationSetting>& processSlot() {
  static std::shared_ptr<ApplicationSetting> store;
  return store;
}

}  // namespace

std::shared_ptr<ApplicationSetting> ApplicationSetting::create() {
  return std::shared_ptr<ApplicationSetting>(new ApplicationSetting());
}

std::shared_ptr<ApplicationSetting> ApplicationSetting::processStore() { return processSlot(); }

void ApplicationSetting::setProcessStore(std::shared_ptr<ApplicationSetting> store) { processSlot() = std::move(store); }

int ApplicationSetting::initialize() {
  load();
  return 1;
}

void ApplicationSetting::uninitialize() { save(); }

void ApplicationSetting::setKeyForKey(const std::optional<std::string>& keyText) { keyForKey_ = keyText; }

std::string ApplicationSetting::filePath() const { return OV_utilResolvePath(fileName_, kOVPathDocuments).value_or(""); }

bool ApplicationSetting::refuseWhileReadOnly(const char* what) const {
  if (!readOnly_) return false;
  FLOG("settings file \"%s\" could not be opened this run; %s refused so that the file is not overwritten",
       fileName_.c_str(), what);
  return true;
}

std::optional<std::string> ApplicationSetting::getAttribute(const std::optional<std::string>& key) const {
  if (!key) return std::nullopt;
  auto it = conf_.find(*key);
  if (it == conf_.end()) return std::nullopt;
  return it->second;
}

bool ApplicationSetting::setAttribute_value(const std::optional<std::string>& key,
                                            const std::optional<std::string>& value) {
  if (!key || !value) return false;
  if (!isElementName(*key)) {
    FLOG("a settings key that is not an XML element name was refused");
    return false;
  }
  if (!isXmlText(*value)) {
    FLOG("a settings value that XML cannot carry was refused");
    return false;
  }
  if (!valueReadsBack(*value, fileName_)) return false;
  if (refuseWhileReadOnly("a change")) return false;
  std::optional<std::string> previous;
  if (auto it = conf_.find(*key); it != conf_.end()) previous = std::move(it->second);
  conf_[*key] = *value;
  if (!storeReadsBack(conf_, fileName_)) {
    if (previous) conf_[*key] = std::move(*previous);
    else conf_.erase(*key);
    return false;
  }
  return save();
}

bool ApplicationSetting::removeAttribute(const std::optional<std::string>& key) {
  if (!key) return false;
  if (refuseWhileReadOnly("a change")) return false;
  conf_.erase(*key);
  return save();
}

bool AdditionalInformation::removeAllAttribute() {
  if (refuseWhileReadOnly("a change")) return false;
  conf_.clear();
  return save();
}

bool AdditionalInformation::replaceAllAttributes(const std::map<std::string, std::string>& contents) {
  if (refuseWhileReadOnly("a change")) return false;
  std::map<std::string, std::string> kept;
  for (const auto& [key, value] : contents) {
    if (!valueReadsBack(value, fileName_)) return false;
    if (isElementName(key) && isXmlText(value)) kept.emplace(key, value);
    else FLOG("an entry that XML cannot carry was left out of \"%s\"", fileName_.c_str());
  }
  if (!storeReadsBack(kept, fileName_)) return false;
  kept.swap(conf_);
  if (save()) return true;
  conf_.swap(kept);
  return false;
}

std::shared_ptr<AdditionalInformation> AdditionalInformation::create(const std::optional<std::string>& fileName) {
  std::shared_ptr<AdditionalInformation> store(new AdditionalInformation());
  if (fileName) store->fileName_ = *fileName;
  return store;
}

std::string ApplicationSetting::xmlText(const std::map<std::string, std::string>& contents) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<";
  xml += kRootElement;
  xml += ">\r\n";
  for (const auto& [key, value] : contents) {
    xml += '<' + key + '>';
    // a raw CR would come back as LF
    foundation::appendMarkupEscaped(xml, value, foundation::kEscapeCarriageReturn);
    xml += "</" + key + ">\r\n";
  }
  xml += "</";
  xml += kRootElement;
  xml += '>';
  return xml;
}

std::optional<std::string> ApplicationSetting::makeKey() const {
  std::string source;
  if (keyForKey_) {
    source = *keyForKey_;
  } else {
    char mac[20] = {};
    if (OV_utilGetMacAddress(mac, sizeof mac) != 0) return std::nullopt;
    // Never the run's own identifier: a file sealed under it would not open on the next run.
    const std::optional<std::string> identifier = device::DeviceProfile::current().keptIdentifier();
    if (!identifier) return std::nullopt;
    source = *identifier + mac;
  }
  return getMD5(source.c_str());
}

std::optional<std::string> ApplicationSetting::encode(std::string_view plain) const {
  std::optional<std::string> key = getEncryptionKey();
  if (!key) return std::nullopt;
  return AESEncryptWithPassphrase(plain, *key);
}

std::optional<std::string> ApplicationSetting::decode(std::string_view sealed) const {
  std::optional<std::string> key = getDecryptionKey();
  if (!key) return std::nullopt;
  return AESDecryptWithPassphrase(sealed, *key);
}

std::optional<std::string> ApplicationSetting::makeEncodedData() const {
  const std::string xml = xmlText(conf_);
  return encode(std::string_view(xml.c_str()));  // the text up to its first NUL
}

bool ApplicationSetting::save() {
  if (refuseWhileReadOnly("saving")) return false;
  std::optional<std::string> sealed = makeEncodedData();
  if (!sealed) {
    FLOG("settings file \"%s\" not saved: no pass phrase", fileName_.c_str());
    return false;
  }
  const std::string path = filePath();
  if (path.empty()) return false;
  if (setAsideOnSave_) {
    // The file the current key could not open is kept beside, never overwritten; a write of it
    // still on its way lands first, so that it is what is set aside. It also stays in its place
    // until the new one is renamed over it, so that the file is never missing.
    foundation::WriteBatch::shared().flush();
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) {
      std::optional<std::string> aside = foundation::files::setAside(path, /*keepInPlace=*/true);
      if (!aside) {
        FLOG("settings file \"%s\" not saved: the file it replaces could not be set aside", fileName_.c_str());
        return false;
      }
      FLOG("settings file \"%s\" could not be opened under the current key; it is kept as \"%s\"",
           fileName_.c_str(), aside->c_str());
    }
    setAsideOnSave_ = false;
  }
  // The file is written whole by the writer thread (a temporary file beside it, synced to the disk,
  // renamed over the old one), so that a frame that changes a setting does not wait for the disk.
  // A folder that is not there, or something other than a file in its place, fails now; a write
  // that fails later is told to the observer, and the store keeps what it holds, to be saved whole
  // with the next change.
  std::error_code ec;
  const auto standing = std::filesystem::symlink_status(path, ec);
  if (!std::filesystem::is_directory(std::filesystem::path(path).parent_path(), ec) ||
      (std::filesystem::exists(standing) && !std::filesystem::is_regular_file(standing))) {
    FLOG("settings file \"%s\" not saved: its folder is missing or something else stands in its place",
         fileName_.c_str());
    if (auto& observer = saveFailureObserver()) observer(fileName_);
    return false;
  }
  foundation::WriteBatch::shared().write(path, std::move(*sealed), [fileName = fileName_](bool written) {
    if (written) return;
    if (auto& observer = saveFailureObserver()) observer(fileName);
  });
  return true;
}

foundation::files::ReadResult ApplicationSetting::storedBytes(const std::string& path) {
  if (auto queued = foundation::WriteBatch::shared().pending(path))
    return {foundation::files::ReadOutcome::kRead, std::move(*queued)};
  return foundation::files::readWhole(path);
}

void ApplicationSetting::setSaveFailureObserver(std::function<void(const std::string& fileName)> observer) {
  saveFailureObserver() = std::move(observer);
}

bool ApplicationSetting::reopenWithKey(const std::optional<std::string>& keyText) {
  keyForKey_ = keyText;
  conf_.clear();
  readOnly_ = false;
  setAsideOnSave_ = false;
  const std::string path = filePath();
  if (path.empty()) return false;
  const foundation::files::ReadResult read = storedBytes(path);
  if (read.outcome == foundation::files::ReadOutcome::kMissing) return true;
  // Neither a file that could not be read nor one there is no pass phrase for now is damaged.
  if (read.outcome == foundation::files::ReadOutcome::kFailed ||
      (read.outcome == foundation::files::ReadOutcome::kRead && !makeKey())) {
    readOnly_ = true;
    FLOG("settings file \"%s\" cannot be read; the settings stay read-only for this run", fileName_.c_str());
    return false;
  }
  if (read.outcome == foundation::files::ReadOutcome::kRead && parse(read.bytes)) return true;
  conf_.clear();
  readOnly_ = false;
  setAsideOnSave_ = true;
  return false;
}

void ApplicationSetting::forget() {
  conf_.clear();
  keyForKey_.reset();
  setAsideOnSave_ = false;
  readOnly_ = true;
}

bool ApplicationSetting::parse(std::string_view sealed) {
  std::optional<std::string> text = decode(sealed);
  if (!text) return false;
  XmlReader reader;
  if (!reader.read(*text)) return false;
  conf_ = std::move(reader.conf);
  readOnly_ = false;
  // The store and its file agree after a successful read.
  if (reader.elements > 0) save();
  return true;
}

bool ApplicationSetting::load() {
  const std::string path = filePath();
  if (path.empty()) return false;
  const foundation::files::ReadResult read = storedBytes(path);
  if (read.outcome == foundation::files::ReadOutcome::kMissing) return true;
  if (read.outcome == foundation::files::ReadOutcome::kRead && !makeKey()) {
    // The device identifier the key is made from could not be read this time: the file is not at fault.
    readOnly_ = true;
    FLOG("settings file \"%s\" cannot be opened now (no key); it is left as it is and the settings stay "
         "read-only for this run",
         fileName_.c_str());
    return false;
  }
  if (read.outcome == foundation::files::ReadOutcome::kRead && parse(read.bytes)) return true;
  const bool damaged = read.outcome != foundation::files::ReadOutcome::kFailed;
  if (damaged && setsAsideUnopenableFile_) {
    foundation::WriteBatch::shared().flush();  // what is set aside is the file as it was last written
    if (std::optional<std::string> aside = foundation::files::setAside(path)) {
      readOnly_ = false;
      FLOG("settings file \"%s\" cannot be opened (wrong key or damaged); it is kept as \"%s\" and the "
           "settings start afresh",
           fileName_.c_str(), aside->c_str());
      return false;
    }
  }
  readOnly_ = true;
  FLOG("settings file \"%s\" %s; it is left as it is and the settings stay read-only for this run",
       fileName_.c_str(), damaged ? "cannot be opened (wrong key or damaged)" : "cannot be read");
  return false;
}

// --- Plain functions -------------------------------------------------------------------------------

extern "C" int32_t OV_utilAttributeRemove(const char* key) {
  if (!key || std::strcmp(key, kReservedKey) == 0) return -9;
  std::shared_ptr<ApplicationSetting> store = ApplicationSetting::processStore();
  if (!store) return -1;
  return store->removeAttribute(std::string(key)) ? 0 : -1;
}

extern "C" int32_t OV_utilAttributeSet(const char* key, const char* value) {
  if (!key || !value || std::strcmp(key, kReservedKey) == 0) return -9;
  std::shared_ptr<ApplicationSetting> store = ApplicationSetting::processStore();
  if (!store) return -1;
  return store->setAttribute_value(std::string(key), std::string(value)) ? 0 : -1;
}

extern "C" int32_t OV_utilAttributeGet(const char* key, char* buffer, int32_t size, const char* defaultValue) {
  if (!key || !buffer || size < 1) return -9;
  if (std::strcmp(key, kReservedKey) == 0) {
    buffer[0] = '\0';
    std::optional<std::string> identifier = bundleInfoString("CFBundleIdentifier");
    if (!identifier) return -12;
    if (identifier->size() > 255) identifier->resize(255);
    return foundation::copyIfFits(*identifier, buffer, size_t(size)) ? 0 : -18;
  }
  buffer[0] = '\0';
  std::shared_ptr<ApplicationSetting> store = ApplicationSetting::processStore();
  std::optional<std::string> value = store ? store->getAttribute(std::string(key)) : std::nullopt;
  if (!value) {
    if (defaultValue) foundation::copyIfFits(defaultValue, buffer, size_t(size));
    return -12;
  }
  return foundation::copyIfFits(*value, buffer, size_t(size)) ? 0 : -18;
}

}  // namespace utilities
