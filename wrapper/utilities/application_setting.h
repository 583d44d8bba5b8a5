#pragma once
// The application's attribute store: text keys to text values, kept in one sealed file in
// Documents ("app.conf" by default). The file is the XML text
//   <?xml version="1.0" encoding="UTF-8" ?>\r\n<vizerozer>\r\n<key>value</key>\r\n...</vizerozer>
// sealed in the AES container under a pass phrase made at run time: the MD5 hex of the key text
// when one is set, else of the device's identifier followed by its hardware-address text.
//
// A file that exists but cannot be opened or parsed (the device's identifier or hardware address
// changed, or the file is damaged) is never overwritten. The application's store moves it aside,
// in the same folder, under a dated name ("app.conf.unreadable-20261214-091500"), logs that once
// and goes on as a fresh, writable store: no later key could open that file, so keeping it
// read-only would lose every setting from then on. The contacts cache (AdditionalInformation)
// instead stays read-only until a container is read successfully (load or parse) or its owner
// opens it again under the logged-in user's key (reopenWithKey); a file that key cannot open either
// is moved aside, as the application's store does it, by the next save, which writes the store
// whole. A file past the store's bounds (larger than kMaxFileBytes or of more than kMaxEntries
// entries; the contacts cache has those of every stored file), or a folder or other non-file in
// the file's place, is a damaged file too. A file that cannot be read this time (an I/O error), or
// that cannot be opened because the device's identifier is not on the disk, is left as it is while
// the store keeps its changes in memory, and written with them as soon as it opens: at the store's
// next read or change, once the identifier is kept, and at the latest when the program ends.
// Only the newest few copies set aside of a file are kept (files::setAside). Saves replace the
// file atomically and owner-only, so a failed save keeps the previous file; what the reader would
// refuse (a value longer than its longest text, a store that does not fit()) is never saved.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/files.h"

namespace utilities {

class ApplicationSetting {
 public:
  static constexpr const char* kRootElement = "vizerozer";
  static constexpr const char* kDefaultFileName = "app.conf";
  // The largest file the store reads and writes, and the most entries it keeps: the service keeps
  // about a dozen short texts in it (about a kilobyte sealed), and this leaves room for twenty times
  // that. A larger file, or one of more entries, is damaged; what would make one is refused.
  static constexpr size_t kMaxFileBytes = 64 << 10;
  static constexpr size_t kMaxEntries = 256;

  // `init`: empty store on "app.conf", no key text.
  static std::shared_ptr<ApplicationSetting> create();
  virtual ~ApplicationSetting();
  ApplicationSetting(const ApplicationSetting&) = delete;
  ApplicationSetting& operator=(const ApplicationSetting&) = delete;

  // Loads the file; answers 1 whatever the load gave.
  int initialize();
  // Saves (the result is not reported).
  void uninitialize();
  // The text the pass phrase is made from; nullopt goes back to the device-derived one. Touches no file.
  void setKeyForKey(const std::optional<std::string>& keyText);

  // While the file could not be opened, each read tries it again (settle()).
  std::optional<std::string> getAttribute(const std::optional<std::string>& key);
  // Stores the value and saves; false for a missing key or value, for a key that is not an XML
  // element name, a value that XML cannot carry or that the reader would refuse (longer than
  // XMLLimits::kMaxTextRun, or making a store that does not fit(); nothing is stored then, logged),
  // while read-only, or when the save fails (the value stays in the store then).
  bool setAttribute_value(const std::optional<std::string>& key, const std::optional<std::string>& value);
  // Removes the key (an absent key is fine) and saves.
  bool removeAttribute(const std::optional<std::string>& key);

  // True when the file does not exist (store unchanged) or was opened and parsed; false
  // otherwise, after moving the file aside, keeping changes for the run or turning read-only (above).
  bool load();
  // Opens sealed bytes and replaces the contents with the XML they hold; on any failure the
  // contents stay as they were. A successful parse that read any element saves once.
  bool parse(std::string_view sealed);
  // The sealed bytes of the current contents; nullopt without a pass phrase.
  std::optional<std::string> makeEncodedData() const;
  // Hands makeEncodedData to the writer thread, which replaces the file whole and atomically;
  // false while read-only, without a pass phrase, while the file could not be opened yet (below),
  // when the file's folder is missing or when something other than a file stands in its place. A write that fails on the disk later is told
  // to the save-failure observer. Reads of the file by any store see a write still on its way.
  bool save();

  // The store belongs to another key from now on (a login): what it held in memory goes, and the
  // file is read under the new key. A file that key cannot open is kept until the next save, which
  // sets it aside and writes the store whole; the store is writable meanwhile. One that could not
  // be read this time is opened later, as isReadOnly() says. True when the file is missing or was
  // read.
  bool reopenWithKey(const std::optional<std::string>& keyText);
  // Empties the store in memory and writes nothing, not even at the end of the run, until it is
  // opened again (reopenWithKey, or a successful parse): its owner has gone (a logout) and the file
  // stays theirs.
  void forget();

  // A file that is there when the store loads it but could not be read this time, or while there
  // is no pass phrase (the device identifier it is made from is not on the disk: it could not be
  // read, or not be written), is neither opened nor set aside nor written over: the store takes
  // changes in memory and saves none, so that nothing is sealed under an identifier the next run
  // will not have. The first read, change or save once the file reads and there is a pass phrase
  // opens the file, lays what the run changed over what it holds (a removal stays removed) and
  // writes the whole (the end of the program tries too: held_changes.h); a file that pass phrase
  // cannot open is treated as load() treats it.
  bool isReadOnly() const { return readOnly_; }
  const std::string& fileName() const { return fileName_; }
  std::string filePath() const;
  const std::map<std::string, std::string>& contents() const { return conf_; }

  // The process-wide store on "app.conf" behind the OV_utilAttribute functions; the service start
  // makes it. Null until then.
  static std::shared_ptr<ApplicationSetting> processStore();
  static void setProcessStore(std::shared_ptr<ApplicationSetting> store);

  // Told when a store's file could not be written (a full or read-only data folder), with the
  // file's name; the game tells the player once a run, as for its own files. None by default.
  static void setSaveFailureObserver(std::function<void(const std::string& fileName)> observer);

  // The XML text of `contents` (exposed for tests and tools).
  static std::string xmlText(const std::map<std::string, std::string>& contents);

 protected:
  ApplicationSetting() = default;
  std::string fileName_ = kDefaultFileName;
  // Whether a file that cannot be opened is moved aside (true) or kept, read-only (false).
  bool setsAsideUnopenableFile_ = true;
  // The store's bounds: a file larger than maxFileBytes_ or of more than maxEntries_ entries is
  // damaged.
  size_t maxFileBytes_ = kMaxFileBytes;
  size_t maxEntries_ = kMaxEntries;
  std::map<std::string, std::string> conf_;
  // The file could not be opened when loaded, for want of a pass phrase; meanwhile changes_ holds
  // what the run set (nullopt for a removal), and clearedAll_ that it emptied the store first.
  bool unopened_ = false;
  std::map<std::string, std::optional<std::string>> changes_;
  bool clearedAll_ = false;
  // Logs and answers true while the store may not change.
  bool refuseWhileReadOnly(const char* what) const;
  // The one definition of what the store holds: the reader refuses a file of more entries or
  // more bytes, so the writers refuse to make one (logged).
  bool fits(const std::map<std::string, std::string>& contents) const;
  // While unopened_: opens the file once there is a pass phrase and lays the run's changes over
  // it. True when the store is opened (or was).
  bool settle();
  void forgetChanges();
  // What the store holds could not be saved yet (the file cannot be opened, or there is no pass
  // phrase): it is saved as soon as it can be, at the latest when the program ends.
  void holdForTheRun();

 private:
  std::optional<std::string> makeKey() const;
  std::optional<std::string> getEncryptionKey() const { return makeKey(); }
  std::optional<std::string> getDecryptionKey() const { return makeKey(); }
  std::optional<std::string> encode(std::string_view plain) const;
  std::optional<std::string> decode(std::string_view sealed) const;
  // Sealed bytes opened and read within the store's bounds; nullopt when they do not open or are
  // refused. `elements`, when given, counts the entries read (a key read twice counts twice).
  std::optional<std::map<std::string, std::string>> open(std::string_view sealed, size_t* elements = nullptr) const;
  // The file as the last save left it (a write still on its way, or the disk's, read within
  // `maxBytes`).
  static foundation::files::ReadResult storedBytes(const std::string& path, size_t maxBytes);

  std::optional<std::string> keyForKey_;
  bool readOnly_ = false;
  // The file could not be opened under the current key: the next save moves it aside first.
  bool setAsideOnSave_ = false;
};

// The same store on a file of its own (the service keeps its contacts cache in one).
class AdditionalInformation : public ApplicationSetting {
 public:
  // `initWithFilename:`: a missing name keeps "app.conf".
  static std::shared_ptr<AdditionalInformation> create(const std::optional<std::string>& fileName);
  // Empties the store and saves.
  bool removeAllAttribute();
  // Replaces the whole store with `contents` and saves once, so that the file never holds a mix of
  // old and new entries. Entries whose key is not an XML element name or whose value XML cannot
  // carry are left out (logged). False while read-only, when a value or the whole would be refused
  // by the reader (as setAttribute_value says; logged) or when the save fails; the store then keeps
  // what it held.
  bool replaceAllAttributes(const std::map<std::string, std::string>& contents);

 protected:
  AdditionalInformation();
};

}  // namespace utilities

extern "C" {
// The process-wide store's plain functions; texts are NUL-terminated UTF-8 and the key
// "APPLICATIONID" is reserved (it reads the bundle identifier).
// 0 done; -9 missing key or "APPLICATIONID"; -1 the save failed or there is no store yet.
int32_t OV_utilAttributeRemove(const char* key);
// 0 stored; -9 missing key or value or "APPLICATIONID"; -1 not stored or not saved, or no store yet.
int32_t OV_utilAttributeSet(const char* key, const char* value);
// 0 copied; -9 missing key or buffer or size below 1; -12 no such key (the buffer holds the default
// when one is given and fits, else the empty text); -18 the value and its zero do not fit (the
// buffer stays empty).
int32_t OV_utilAttributeGet(const char* key, char* buffer, int32_t size, const char* defaultValue);
}
