#pragma once
// The address book. On Linux it is a folder of vCard files: the setting "ContactsFolder", else the
// data folder's "Contacts/". Every regular file in it whose name ends in ".vcf" is read; a file
// may hold several cards.
//
// Nothing is read before the player has agreed: requestAccess() asks in an alert ("Don't Allow" /
// "OK") and answers on a later run-loop turn; allPeople() answers nothing until access was
// granted. A grant lasts until the program ends; a refusal is asked again the next time.
//
// The files come from outside the program, so the reader is defensive: files over kMaxFileBytes
// and cards past kMaxPeople are skipped, photos over kMaxPhotoBytes are dropped, lists and names
// are capped, and a damaged card gives what could be read of it (or nothing), never a crash.
// Photos only come from inside the card (base64 or a "data:" address); a photo that names a web
// address is never fetched. Decode a photo with the picture checks of the view toolkit: its
// dimensions are not checked here.
//
//   auto book = services::FolderAddressBook::create();
//   book->requestAccess([book](bool granted) {
//     if (!granted) return;
//     auto people = book->allPeople();
//     services::sortPeople(people, services::AddressBook::sortOrdering());
//   });
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct Person {
  std::string firstName;
  std::string lastName;
  std::vector<std::string> emails;  // in the card's order
  std::vector<std::string> phones;
  std::string imageData;            // encoded picture bytes (JPEG, PNG ...), empty when none
  bool hasImageData() const { return !imageData.empty(); }
  // The picture for a list row; the same bytes (rows scale it down when they draw).
  const std::string& thumbnailImageData() const { return imageData; }
  // "First Last", or whichever is present; empty for a person without a name.
  std::string compositeName() const;
};

// How the platform sorts and shows people: by first name or by last name first.
enum class SortOrdering { ByFirstName = 0, ByLastName = 1 };

// Strict weak order of two people by name in that ordering (ICU collation of the device's
// language, so "anna" and "Anna" sort together and accents sort with their letters). People
// without any name sort after those with one.
bool comparePeopleByName(const Person& a, const Person& b, SortOrdering ordering);
// Sorts with comparePeopleByName, keeping the read order of people who compare equal.
void sortPeople(std::vector<Person>& people, SortOrdering ordering);

// The cards of one vCard text (versions 2.1, 3.0 and 4.0: folded lines, groups, parameters,
// backslash escapes). Never throws; what cannot be read is left out.
std::vector<Person> parseVCards(std::string_view text);

class AddressBook {
 public:
  static constexpr size_t kMaxFileBytes = 8u << 20;   // a card with a large photo fits
  static constexpr size_t kMaxPhotoBytes = 4u << 20;  // decoded
  static constexpr size_t kMaxPeople = 20000;
  static constexpr size_t kMaxValuesPerPerson = 64;   // addresses, numbers
  static constexpr size_t kMaxTextBytes = 1024;       // a name or an address

  virtual ~AddressBook() = default;

  // The setting "ContactsSortOrdering": "FirstName" or "LastName" (the default).
  static SortOrdering sortOrdering();

  // Asks the player unless access is already granted; `done(granted)` runs on a later turn, once.
  virtual void requestAccess(std::function<void(bool granted)> done) = 0;
  virtual bool accessGranted() const = 0;
  // Every person of the book, in the files' order (file names sorted); empty without access.
  virtual std::vector<Person> allPeople() = 0;
};

class FolderAddressBook : public AddressBook {
 public:
  // The book of the setting's folder (or the data folder's "Contacts/").
  static std::shared_ptr<FolderAddressBook> create();
  static std::shared_ptr<FolderAddressBook> createWithFolder(std::filesystem::path folder);
  static std::filesystem::path defaultFolder();
  // Forgets a grant (tests).
  static void resetAccessForTests();

  const std::filesystem::path& folder() const { return folder_; }
  void requestAccess(std::function<void(bool granted)> done) override;
  bool accessGranted() const override;
  std::vector<Person> allPeople() override;

  // The alert's texts.
  static constexpr const char* kConsentTitle = "\"Grulk Band\" Would Like to Access Your Contacts";
  static constexpr const char* kConsentMessage =
      "The address book is read to find your friends on the service: their e-mail addresses are "
      "sent to it, and the names of those found are kept with your account.";
  static constexpr const char* kDenyTitle = "Don't Allow";
  static constexpr const char* kAllowTitle = "OK";

  explicit FolderAddressBook(std::filesystem::path folder) : folder_(std::move(folder)) {}

 private:
  class Consent;
  std::filesystem::path folder_;
  std::shared_ptr<Consent> asking_;  // the alert's delegate while it shows
};

// A book for tests: people in memory, and a scripted answer to the consent question.
class FakeAddressBook : public AddressBook {
 public:
  void setPeople(std::vector<Person> people) { people_ = std::move(people); }
  // The answer the player gives when asked (true: allow).
  void setConsentAnswer(bool allow) { answer_ = allow; }
  void requestAccess(std::function<void(bool granted)> done) override;
  bool accessGranted() const override { return granted_; }
  std::vector<Person> allPeople() override;
  int timesAsked() const { return asked_; }
  int timesRead() const { return reads_; }  // allPeople() calls that read with access

 private:
  std::vector<Person> people_;
  bool answer_ = true;
  bool granted_ = false;
  int asked_ = 0;
  int reads_ = 0;
};

}  // namespace services
