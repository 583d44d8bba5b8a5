/*
 * Reads people from vCard text and from a folder of ".vcf" files, sorts them by name, and keeps
 * reading behind a consent alert. parseVCards walks UnfoldedLines, splits each line into a
 * Property, and fills one Person between BEGIN and END lines, unescaping values and capping counts
 * and sizes. FolderAddressBook::allPeople lists the folder's ".vcf" files in sorted order and
 * feeds each file to parseVCards. It does so only after a Consent delegate has set the
 * process-wide grant flag. comparePeopleByName uses the ICU collator of the device's language when
 * one can be made, and byte order otherwise.
 */
#include "platform/services/address_book.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/text.h"
#include "platform/ui/alert_view.h"

namespace fs = std::filesystem;

namespace services {
namespace {

// Each byte goes through unsigned char, so bytes above 127 never reach toupper as negative values.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool endsWithNoCase(std::string_view s, std::string_view tail) {
  // The size check keeps substr from starting before the string, and upper-casing both sides makes
  // "CARD.VCF" match ".vcf".
  return s.size() >= tail.size() && upper(s.substr(s.size() - tail.size())) == upper(tail);
}

// The text's lines with folded ones joined: a line break followed by a blank or a tab continues
// the line before. A line is a view into the text, and a folded one a view into one buffer kept
// for every folded line, so that a file of millions of short lines costs no string for each.
class UnfoldedLines {
 public:
  explicit UnfoldedLines(std::string_view text) : text_(text) {}

  // The next line, valid until the next call; nothing after the last.
  std::optional<std::string_view> next() {
    // A text ending in '\n' leaves at_ equal to its size after the last take(), so no empty last
    // line is returned.
    if (at_ >= text_.size()) return std::nullopt;
    const std::string_view line = take();
    // An unfolded line is returned as a view into text_, with no copy.
    if (!continues()) return line;
    // Each continuation drops only its one leading blank or tab: "NOTE:ab\r\n cd" gives
    // "NOTE:abcd".
    joined_.assign(line);
    while (continues()) joined_.append(take().substr(1));
    // The view points into joined_, so the next folded line overwrites it.
    return std::string_view(joined_);
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
  std::string joined_;

  // One line as written, without its line break.
  std::string_view take() {
    // With no '\n' left, the line runs to the end of the text.
    size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(at_, end - at_);
    // CRLF endings lose their '\r', so values never carry it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // With no line break, at_ goes one past the end, which next() treats as finished.
    at_ = end + 1;
    return line;
  }
  // Looks at the first byte of the next line without taking it.
  bool continues() const { return at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'); }
};

// A value with its backslash escapes undone ("\n", "\,", "\;", "\\"), cut to whole characters.
std::string unescaped(std::string_view v) {
  std::string out;
  // The loop stops once kMaxTextBytes bytes are out, so a long value costs no more work than that.
  // A lone backslash at the end is kept as it is.
  for (size_t i = 0; i < v.size() && out.size() < AddressBook::kMaxTextBytes; ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      char n = v[++i];
      // Any escaped character other than n or N is kept literally, so "\," gives "," and "\\"
      // gives "\".
      out.push_back(n == 'n' || n == 'N' ? '\n' : n);
    } else {
      out.push_back(v[i]);
    }
  }
  return std::string(foundation::utf8Prefix(out, AddressBook::kMaxTextBytes));
}

// The structured name's components, split at ';' that are not escaped.
std::vector<std::string> components(std::string_view v) {
  // Starting with one empty part makes parts[0] valid even for an empty value, which parseVCards
  // relies on.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      // An escaped pair is kept whole with its backslash, so "\;" does not split; unescaped()
      // undoes it below.
      parts.back() += v.substr(i, 2);
      ++i;
    } else if (v[i] == ';') {
      // At most 8 components: the text after an eighth ';' is dropped.
      if (parts.size() >= 8) break;
      parts.emplace_back();
    } else {
      parts.back() += v[i];
    }
  }
  // "Doe\;Jr;Ann" splits into {"Doe;Jr", "Ann"}.
  for (auto& p : parts) p = unescaped(p);
  return parts;
}

struct Property {
  std::string name;    // upper case, group dropped
  std::string params;  // upper case, as written ("TYPE=JPEG;ENCODING=B")
  // A view into the line, valid only as long as that line is.
  std::string_view value;
};

std::optional<Property> property(std::string_view line) {
  // The value starts after the first ':' outside a quoted parameter value.
  bool quoted = false;
  size_t colon = std::string_view::npos;
  for (size_t i = 0; i < line.size(); ++i) {
    // A ':' inside a quoted parameter value does not end the head.
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) { colon = i; break; }
  }
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view head = line.substr(0, colon);
  size_t semi = head.find(';');
  std::string_view name = head.substr(0, semi);
  // A group prefix is cut at its last dot: "item1.EMAIL" becomes "EMAIL".
  if (size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
  Property p;
  p.name = upper(name);
  // Upper-casing lets photoBytes match "encoding=b" as well. "item1.email;type=work:a@b" gives
  // EMAIL, TYPE=WORK and "a@b".
  if (semi != std::string_view::npos) p.params = upper(head.substr(semi + 1));
  p.value = line.substr(colon + 1);
  return p;
}

// The picture bytes of a PHOTO property held inside the card; nullopt for a link or bad data.
std::optional<std::string> photoBytes(const Property& p) {
  std::string_view v = p.value;
  if (v.substr(0, 5) == "data:") {  // "data:image/jpeg;base64,...."
    size_t comma = v.find(',');
    // Only a base64 data address is read; a plain-text one is refused.
    if (comma == std::string_view::npos || v.substr(0, comma).find(";base64") == std::string_view::npos)
      return std::nullopt;
    v = v.substr(comma + 1);
  } else if (p.params.find("ENCODING=B") == std::string::npos && p.params.find("BASE64") == std::string::npos) {
    return std::nullopt;  // a web address or an unknown form: never fetched
  }
  // Estimates the decoded size (3 bytes per 4 characters, with 3 more for padding) before decoding
  // anything. 5,600,000 characters estimate 4,200,000 bytes, more than 4,194,307, and are refused
  // undecoded.
  if (v.size() / 4 * 3 > AddressBook::kMaxPhotoBytes + 3) return std::nullopt;
  auto bytes = foundation::base64Decoded(v);
  // A decoding failure, an empty result, or one over the cap all mean no photo.
  if (!bytes || bytes->empty() || bytes->size() > AddressBook::kMaxPhotoBytes) return std::nullopt;
  return bytes;
}

void addValue(std::vector<std::string>& list, std::string_view raw) {
  std::string v = unescaped(raw);
  // Values that are empty after unescaping are skipped, and values past the cap are dropped
  // without notice.
  if (!v.empty() && list.size() < AddressBook::kMaxValuesPerPerson) list.push_back(std::move(v));
}

// Collation of the device's language, made once.
const icu::Collator* collator() {
  // The static local is built once, on the first call, and the language is read only then.
  static std::unique_ptr<icu::Collator> c = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(
        icu::Collator::createInstance(icu::Locale(foundation::preferredLanguage().c_str()), status));
    // On failure the pointer is null, and compareText falls back to byte order.
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return c.get();
}

int compareText(const std::string& a, const std::string& b) {
  if (const icu::Collator* c = collator()) {
    UErrorCode status = U_ZERO_ERROR;
    auto r = c->compareUTF8(a, b, status);
    // Maps the ICU result to -1, 0 or 1; a failed status falls through to byte order.
    if (U_SUCCESS(status)) return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
  }
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// A grant lasts until the program ends.
bool& folderAccessGranted() {
  // One flag for the whole process, shared by every FolderAddressBook.
  static bool granted = false;
  return granted;
}

}  // namespace

std::string Person::compositeName() const {
  if (firstName.empty()) return lastName;
  if (lastName.empty()) return firstName;
  return firstName + " " + lastName;
}

bool comparePeopleByName(const Person& a, const Person& b, SortOrdering ordering) {
  const bool first = ordering == SortOrdering::ByFirstName;
  const std::string& a1 = first ? a.firstName : a.lastName;
  const std::string& a2 = first ? a.lastName : a.firstName;
  const std::string& b1 = first ? b.firstName : b.lastName;
  const std::string& b2 = first ? b.lastName : b.firstName;
  const bool aNamed = !a1.empty() || !a2.empty(), bNamed = !b1.empty() || !b2.empty();
  // If exactly one person has a name, that one sorts first. Two unnamed people compare equal, so
  // stable sorting keeps their order.
  if (aNamed != bNamed) return aNamed;
  // A person with only the other name sorts by that one.
  const std::string& aKey = a1.empty() ? a2 : a1;
  const std::string& bKey = b1.empty() ? b2 : b1;
  if (int c = compareText(aKey, bKey)) return c < 0;
  // The secondary key is the other name, but only when the primary name was present; otherwise ""
  // is compared. By last name, {first "Lee"} has key "Lee" and secondary "", so it sorts before
  // {last "Lee", first "Ann"}.
  return compareText(a1.empty() ? "" : a2, b1.empty() ? "" : b2) < 0;
}

void sortPeople(std::vector<Person>& people, SortOrdering ordering) {
  std::stable_sort(people.begin(), people.end(),
                   [ordering](const Person& a, const Person& b) { return comparePeopleByName(a, b, ordering); });
}

std::vector<Person> parseVCards(std::string_view text) {
  std::vector<Person> people;
  // Holds a value only between a BEGIN line and its END; formatted and structured belong to that
  // card.
  std::optional<Person> card;
  std::string formatted;
  bool structured = false;
  UnfoldedLines lines(text);
  while (const auto line = lines.next()) {
    auto p = property(*line);
    if (!p) continue;
    // BEGIN matches in any case, and a second BEGIN before END drops the unfinished card. A card
    // without END at the end of the text is never added.
    if (p->name == "BEGIN" && upper(p->value) == "VCARD") {
      card.emplace();
      formatted.clear();
      structured = false;
    } else if (!card) {
      continue;  // outside a card
    } else if (p->name == "END" && upper(p->value) == "VCARD") {
      // A card with only a formatted name keeps it as the first name.
      if (!structured) card->firstName = formatted;
      // Stops reading at kMaxPeople; the rest of the text is ignored.
      if (people.size() >= AddressBook::kMaxPeople) break;
      people.push_back(std::move(*card));
      card.reset();
    } else if (p->name == "N") {
      auto parts = components(p->value);
      card->lastName = parts[0];
      card->firstName = parts.size() > 1 ? parts[1] : "";
      // An N with both names empty leaves the card unstructured, so FN is used instead. A later N
      // replaces an earlier one.
      structured = !card->lastName.empty() || !card->firstName.empty();
    } else if (p->name == "FN") {
      formatted = unescaped(p->value);
    } else if (p->name == "EMAIL") {
      addValue(card->emails, p->value);
    } else if (p->name == "TEL") {
      addValue(card->phones, p->value);
    } else if (p->name == "PHOTO" && card->imageData.empty()) {
      if (auto bytes = photoBytes(*p)) card->imageData = std::move(*bytes);
    }
  }
  return people;
}

SortOrdering AddressBook::sortOrdering() {
  // Any value other than "FirstName" gives ByLastName.
  return foundation::Settings::shared().string("ContactsSortOrdering", "LastName") == "FirstName"
             ? SortOrdering::ByFirstName
             : SortOrdering::ByLastName;
}

// The alert's delegate: hands the answer over once.
class FolderAddressBook::Consent : public ui::AlertViewDelegate {
 public:
  std::function<void(bool)> done;
  std::shared_ptr<ui::AlertView> alert;
  void answer(bool granted) {
    // done is emptied after the first answer, so a later click or cancel does nothing.
    if (!done) return;
    // Only a grant is recorded, so after a refusal the next requestAccess asks again.
    if (granted) folderAccessGranted() = true;
    // Clearing done before the call lets a callback that asks again start a new alert rather than
    // chain onto this one.
    auto call = std::move(done);
    done = nullptr;
    call(granted);
  }
  void alertView_clickedButtonAtIndex(ui::AlertView& view, int index) override {
    // Every button other than the cancel button counts as consent.
    answer(index != view.cancelButtonIndex());
  }
  void alertViewCancel(ui::AlertView&) override { answer(false); }
};

fs::path FolderAddressBook::defaultFolder() {
  std::string setting = foundation::Settings::shared().string("ContactsFolder");
  return setting.empty() ? foundation::paths::dataDir() / "Contacts" : fs::path(setting);
}

std::shared_ptr<FolderAddressBook> FolderAddressBook::create() { return createWithFolder(defaultFolder()); }

std::shared_ptr<FolderAddressBook> FolderAddressBook::createWithFolder(fs::path folder) {
  return std::make_shared<FolderAddressBook>(std::move(folder));
}

void FolderAddressBook::resetAccessForTests() { folderAccessGranted() = false; }

bool FolderAddressBook::accessGranted() const { return folderAccessGranted(); }

void FolderAddressBook::requestAccess(std::function<void(bool granted)> done) {
  // A null callback asks nothing.
  if (!done) return;
  if (folderAccessGranted()) {
    // Posted rather than called, so the answer always comes on a later turn.
    foundation::RunLoop::main().post([done = std::move(done)] { done(true); });
    return;
  }
  if (asking_ && asking_->done) {
    // Asked already: both callers hear the one answer.
    asking_->done = [first = std::move(asking_->done), second = std::move(done)](bool granted) {
      first(granted);
      second(granted);
    };
    return;
  }
  // A new Consent replaces any finished one; asking_ holds both the delegate and its alert.
  asking_ = std::make_shared<Consent>();
  // The wrapper posts to the main run loop, so done runs on a later turn even if the alert answers
  // at once.
  asking_->done = [done = std::move(done)](bool granted) {
    foundation::RunLoop::main().post([done, granted] { done(granted); });
  };
  // kDenyTitle is the cancel button, so Deny reports false and OK reports true.
  asking_->alert = ui::AlertView::create(kConsentTitle, kConsentMessage, asking_, kDenyTitle, {kAllowTitle});
  asking_->alert->show();
}

std::vector<Person> FolderAddressBook::allPeople() {
  std::vector<Person> people;
  if (!folderAccessGranted()) {
    foundation::log::logf("address book not read: the player has not allowed it");
    return people;
  }
  std::error_code ec;
  std::vector<fs::path> files;
  // A directory error, such as a missing folder, ends the listing with whatever was gathered.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    // An entry whose type cannot be read counts as not a regular file.
    if (it->is_regular_file(fileError) && endsWithNoCase(it->path().filename().string(), ".vcf"))
      files.push_back(it->path());
  }
  // Sorting the paths fixes the order in which files and their people are read.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::error_code sizeError;
    auto size = fs::file_size(file, sizeError);
    // The size is checked before reading, so an oversized file is never loaded.
    if (sizeError || size > kMaxFileBytes) {
      foundation::log::logf("address book: %s skipped (unreadable or over %zu bytes)",
                            file.filename().string().c_str(), kMaxFileBytes);
      continue;
    }
    auto text = foundation::files::read(file);
    if (!text) continue;
    for (Person& p : parseVCards(*text)) {
      // The cap covers all files together, not each file.
      if (people.size() >= kMaxPeople) return people;
      people.push_back(std::move(p));
    }
  }
  return people;
}

void FakeAddressBook::requestAccess(std::function<void(bool granted)> done) {
  // Every call is counted, including one made after access was already granted.
  ++asked_;
  // Once granted, access stays granted; a refusal takes answer_ again on each call.
  if (!granted_) granted_ = answer_;
  // The answer is captured at call time, so a later setConsentAnswer does not change it.
  foundation::RunLoop::main().post([done = std::move(done), granted = granted_] {
    if (done) done(granted);
  });
}

std::vector<Person> FakeAddressBook::allPeople() {
  // Without a grant, reads_ is left as it is.
  if (!granted_) return {};
  ++reads_;
  return people_;
}

}  // namespace services
