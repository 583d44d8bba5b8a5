#include "wrapper/utilities/application_setting.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/device/profile.h"
#include "platform/foundation/files.h"
#include "platform/foundation/held_changes.h"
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
  explicit XmlReader(size_t maxEntries) : maxEntries(maxEntries) {}
  const size_t maxEntries;
  std::map<std::string, std::string> conf;
  std::string current;
  bool storing = false;
  size_t elements = 0;
  bool tooManyEntries = false;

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
  void parser_didEndElement_namespaceURI_qualifiedName(foundation::XMLParser& parser, const std::string& name,
                                                       const std::string&, const std::string&) override {
    if (name != ApplicationSetting::kRootElement) {
      conf[name] = current;
      ++elements;
      // More entries than the store ever writes: a damaged file, not read further.
      if (conf.size() > maxEntries) {
        tooManyEntries = true;
        parser.abortParsing();
      }
    }
    storing = false;
  }

  bool read(std::string_view text) {
    foundation::XMLParser parser(foundation::XMLParser::Unowned{text});
    parser.setDelegate(this);
    return parser.parse();
  }
};

// What the reader refuses is not written: a value longer than the longest text it reads (the
// store's bounds, fits(), say the rest).
bool valueReadsBack(const std::string& value, const std::string& fileName) {
  if (value.size() <= foundation::XMLLimits::kMaxTextRun) return true;
  FLOG("a settings value of %zu bytes was refused: \"%s\" could not be read back with it (at most %zu)", value.size(),
       fileName.c_str(), foundation::XMLLimits::kMaxTextRun);
  return false;
}

// The sealed container of a plaintext of `length` bytes: whole blocks, then the 32-byte trailer.
size_t sealedSize(size_t length) { return (length + 15) / 16 * 16 + 32; }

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

bool ApplicationSetting::fits(const std::map<std::string, std::string>& contents) const {
  if (contents.size() > maxEntries_) {
    FLOG("settings for \"%s\" refused: %zu entries could not be read back (at most %zu)", fileName_.c_str(),
         contents.size(), maxEntries_);
    return false;
  }
  const size_t bytes = sealedSize(xmlText(contents).size());
  if (bytes <= maxFileBytes_) return true;
  FLOG("settings for \"%s\" refused: a file of %zu bytes could not be read back (at most %zu)", fileName_.c_str(),
       bytes, maxFileBytes_);
  return false;
}

std::string ApplicationSetting::filePath() const { return OV_utilResolvePath(fileName_, kOVPathDocuments).value_or(""); }

bool ApplicationSetting::refuseWhileReadOnly(const char* what) const {
  if (!readOnly_) return false;
  FLOG("settings file \"%s\" could not be opened this run; %s refused so that the file is not overwritten",
       fileName_.c_str(), what);
  return true;
}

std::optional<std::string> ApplicationSetting::getAttribute(const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  // Once the file opens, the store answers from it, and what the run held for it is written.
  if (unopened_) {
    const bool held = !changes_.empty() || clearedAll_;
    if (settle() && held) save();
  }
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
  settle();
  if (refuseWhileReadOnly("a change")) return false;
  std::optional<std::string> previous;
  if (auto it = conf_.find(*key); it != conf_.end()) previous = std::move(it->second);
  conf_[*key] = *value;
  if (!fits(conf_)) {
    if (previous) conf_[*key] = std::move(*previous);
    else conf_.erase(*key);
    return false;
  }
  if (unopened_) changes_[*key] = *value;
  return save();
}

bool ApplicationSetting::removeAttribute(const std::optional<std::string>& key) {
  if (!key) return false;
  settle();
  if (refuseWhileReadOnly("a change")) return false;
  conf_.erase(*key);
  if (unopened_) changes_[*key] = std::nullopt;
  return save();
}

bool AdditionalInformation::removeAllAttribute() {
  settle();
  if (refuseWhileReadOnly("a change")) return false;
  conf_.clear();
  if (unopened_) {
    changes_.clear();
    clearedAll_ = true;
  }
  return save();
}

bool AdditionalInformation::replaceAllAttributes(const std::map<std::string, std::string>& contents) {
  settle();
  if (refuseWhileReadOnly("a change")) return false;
  std::map<std::string, std::string> kept;
  for (const auto& [key, value] : contents) {
    if (!valueReadsBack(value, fileName_)) return false;
    if (isElementName(key) && isXmlText(value)) kept.emplace(key, value);
    else FLOG("an entry that XML cannot carry was left out of \"%s\"", fileName_.c_str());
  }
  if (!fits(kept)) return false;
  // Until the file is opened nothing is saved, and the store keeps what it held, as after any save
  // that fails.
  if (unopened_) {
    FLOG("settings file \"%s\" not replaced: it cannot be opened yet", fileName_.c_str());
    return false;
  }
  kept.swap(conf_);
  if (save()) return true;
  conf_.swap(kept);
  return false;
}

AdditionalInformation::AdditionalInformation() {
  setsAsideUnopenableFile_ = false;
  // A contacts cache holds an entry per friend found in the address book, and comes from the
  // service too: it keeps the bounds every stored file has.
  maxFileBytes_ = foundation::files::kMaxReadBytes;
  maxEntries_ = std::numeric_limits<size_t>::max();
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
  if (!settle()) {
    if (readOnly_) return false;
    FLOG("settings file \"%s\" not saved: it cannot be opened yet; what changed is kept for this run",
         fileName_.c_str());
    if (!changes_.empty() || clearedAll_) holdForTheRun();
    return false;
  }
  std::optional<std::string> sealed = makeEncodedData();
  if (!sealed) {
    FLOG("settings file \"%s\" not saved: no pass phrase; what it holds is kept for this run", fileName_.c_str());
    holdForTheRun();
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

foundation::files::ReadResult ApplicationSetting::storedBytes(const std::string& path, size_t maxBytes) {
  if (auto queued = foundation::WriteBatch::shared().pending(path))
    return {foundation::files::ReadOutcome::kRead, std::move(*queued)};
  return foundation::files::readWhole(path, maxBytes);
}

void ApplicationSetting::setSaveFailureObserver(std::function<void(const std::string& fileName)> observer) {
  saveFailureObserver() = std::move(observer);
}

bool ApplicationSetting::reopenWithKey(const std::optional<std::string>& keyText) {
  keyForKey_ = keyText;
  conf_.clear();
  readOnly_ = false;
  setAsideOnSave_ = false;
  forgetChanges();
  const std::string path = filePath();
  if (path.empty()) return false;
  const foundation::files::ReadResult read = storedBytes(path, maxFileBytes_);
  if (read.outcome == foundation::files::ReadOutcome::kMissing) return true;
  // Neither a file that could not be read nor one there is no pass phrase for now is damaged: it
  // is opened once it can be, and what changes meanwhile is kept for the run.
  if (read.outcome == foundation::files::ReadOutcome::kFailed ||
      (read.outcome == foundation::files::ReadOutcome::kRead && !makeKey())) {
    unopened_ = true;
    FLOG("settings file \"%s\" cannot be read now; it is left as it is, and what changes is kept for this run "
         "until it can be read",
         fileName_.c_str());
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
  forgetChanges();
}

void ApplicationSetting::forgetChanges() {
  unopened_ = false;
  changes_.clear();
  clearedAll_ = false;
  foundation::held::release(this);
}

ApplicationSetting::~ApplicationSetting() { foundation::held::release(this); }

void ApplicationSetting::holdForTheRun() {
  foundation::held::hold(this, "settings file \"" + fileName_ + "\"", [this] { return settle() && save(); });
}

std::optional<std::map<std::string, std::string>> ApplicationSetting::open(std::string_view sealed,
                                                                            size_t* elements) const {
  if (sealed.size() > maxFileBytes_) {
    FLOG("settings for \"%s\" refused: %zu bytes, larger than the store writes", fileName_.c_str(), sealed.size());
    return std::nullopt;
  }
  std::optional<std::string> text = decode(sealed);
  if (!text) return std::nullopt;
  XmlReader reader(maxEntries_);
  if (!reader.read(*text)) {
    if (reader.tooManyEntries)
      FLOG("settings for \"%s\" refused: more than %zu entries, more than the store writes", fileName_.c_str(),
           maxEntries_);
    return std::nullopt;
  }
  if (elements) *elements = reader.elements;
  return std::move(reader.conf);
}

bool ApplicationSetting::parse(std::string_view sealed) {
  size_t elements = 0;
  std::optional<std::map<std::string, std::string>> contents = open(sealed, &elements);
  if (!contents) return false;
  conf_ = std::move(*contents);
  readOnly_ = false;
  forgetChanges();
  // The store and its file agree after a successful read.
  if (elements > 0) save();
  return true;
}

bool ApplicationSetting::settle() {
  if (!unopened_) return true;
  if (!makeKey()) return false;
  const std::string path = filePath();
  if (path.empty()) return false;
  const foundation::files::ReadResult read = storedBytes(path, maxFileBytes_);
  if (read.outcome == foundation::files::ReadOutcome::kFailed) return false;
  std::map<std::string, std::string> merged;
  if (read.outcome != foundation::files::ReadOutcome::kMissing) {
    std::optional<std::map<std::string, std::string>> held =
        read.outcome == foundation::files::ReadOutcome::kRead ? open(read.bytes) : std::nullopt;
    if (held) {
      merged = std::move(*held);
    } else if (setsAsideUnopenableFile_) {
      // As at a start: the file no key opens is kept beside by the next save, never written over.
      setAsideOnSave_ = true;
    } else {
      readOnly_ = true;
      forgetChanges();
      FLOG("settings file \"%s\" cannot be opened (wrong key or damaged); it is left as it is and the settings "
           "stay read-only for this run",
           fileName_.c_str());
      return false;
    }
  }
  // What the run changed wins over the file's entry of the same key; a removal stays removed.
  if (clearedAll_) merged.clear();
  for (const auto& [key, value] : changes_) {
    if (value) merged[key] = *value;
    else merged.erase(key);
  }
  if (fits(merged)) {
    conf_ = std::move(merged);
  } else {
    FLOG("settings file \"%s\": what changed this run does not fit beside what the file holds; the file's "
         "settings are kept",
         fileName_.c_str());
    std::optional<std::map<std::string, std::string>> file =
        read.outcome == foundation::files::ReadOutcome::kRead ? open(read.bytes) : std::nullopt;
    conf_ = file.value_or(std::map<std::string, std::string>{});
  }
  forgetChanges();
  return true;
}

bool ApplicationSetting::load() {
  const std::string path = filePath();
  if (path.empty()) return false;
  const foundation::files::ReadResult read = storedBytes(path, maxFileBytes_);
  if (read.outcome == foundation::files::ReadOutcome::kMissing) return true;
  // A file that could not be read this time (an I/O error), or that there is no key for now (the
  // device identifier the key is made from is not on the disk: it could not be read, or not be
  // written), is not at fault. It is opened once it reads and there is a key; meanwhile the store
  // takes changes in memory and saves none.
  if (read.outcome == foundation::files::ReadOutcome::kFailed ||
      (read.outcome == foundation::files::ReadOutcome::kRead && !makeKey())) {
    readOnly_ = false;
    forgetChanges();
    unopened_ = true;
    FLOG("settings file \"%s\" cannot be %s now; it is left as it is, and what changes is kept for this run "
         "until it can be opened",
         fileName_.c_str(), read.outcome == foundation::files::ReadOutcome::kFailed ? "read" : "opened (no key)");
    return false;
  }
  if (read.outcome == foundation::files::ReadOutcome::kRead && parse(read.bytes)) return true;
  if (setsAsideUnopenableFile_) {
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
  FLOG("settings file \"%s\" cannot be opened (wrong key or damaged); it is left as it is and the settings stay "
       "read-only for this run",
       fileName_.c_str());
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
