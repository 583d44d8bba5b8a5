/*
 * Tests the address book service. FolderAddressBook reads vCard files from a folder only after the
 * player grants access through a modal alert. parseVCards turns card text into Person records,
 * keeping what it can from damaged input and capping sizes, and sortPeople orders people by first
 * or last name. FakeAddressBook keeps the same consent rule. The fixture puts the clocks in manual
 * mode and resets the main run loop, the shared window and the remembered access answer before and
 * after each test, so no grant or pending alert carries into the next test. The ask helper runs
 * one whole consent round.
 */
#include "platform/services/address_book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using services::AddressBook;
using services::FolderAddressBook;
using services::Person;
using services::SortOrdering;

namespace {

// The contacts subfolder of the fixtures directory, which holds the files the reading test names:
// anna.vcf, damaged.vcf, people.vcf and readme.txt.
const fs::path kFixtures = fs::path(GRULK_FIXTURES_DIR) / "contacts";

class AddressBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clocks_ = foundation::Clocks::useManual();
    foundation::RunLoop::main().reset();
    ui::Window::shared().reset();
    // A grant outlives the book that asked for it (a second book on the same folder gets true with
    // no alert), so it must be cleared here or an earlier test's grant would skip the alert.
    FolderAddressBook::resetAccessForTests();
  }
  // Undoes SetUp in reverse order, so the manual clocks are the last thing released.
  void TearDown() override {
    FolderAddressBook::resetAccessForTests();
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::Clocks::reset();
  }
  // Asks, answers the alert with that button (when one shows) and runs the answer's turn.
  std::optional<bool> ask(AddressBook& book, const std::string& button) {
    // Stays empty if the callback never runs, so a caller can tell "no answer yet" from a refusal.
    std::optional<bool> answer;
    book.requestAccess([&](bool granted) { answer = granted; });
    // An empty button means no alert is expected, as when a grant is already remembered or the
    // book is the fake.
    if (!button.empty()) { EXPECT_TRUE(ui::testkit::answerAlert(button)); }
    EXPECT_FALSE(answer.has_value()) << "the answer comes on a later turn";
    // The grant or refusal is delivered during this single turn; without it the optional would
    // still be empty.
    foundation::RunLoop::main().runOnce();
    return answer;
  }
  // Keeps the manual clocks from useManual alive for the whole test.
  foundation::Clocks::ManualPair clocks_;
};

// Joins the names as "first|last" so one vector comparison checks both order and both fields; a
// missing last name shows as "Émile|".
std::vector<std::string> names(const std::vector<Person>& people) {
  std::vector<std::string> out;
  for (const auto& p : people) out.push_back(p.firstName + "|" + p.lastName);
  return out;
}

// Until access is granted, the book returns nobody and shows no alert on its own.
TEST_F(AddressBookTest, NothingIsReadBeforeThePlayerAgrees) {
  auto book = FolderAddressBook::createWithFolder(kFixtures);
  EXPECT_TRUE(book->allPeople().empty());
  EXPECT_FALSE(ui::Window::shared().hasModalView());

  // A refusal leaves accessGranted false and the book still empty.
  EXPECT_EQ(ask(*book, FolderAddressBook::kDenyTitle), false);
  EXPECT_FALSE(book->accessGranted());
  EXPECT_TRUE(book->allPeople().empty());

  // A refusal is asked again the next time; a grant is remembered.
  EXPECT_EQ(ask(*book, FolderAddressBook::kAllowTitle), true);
  // A new book on the same folder gets true with no alert, because the grant was remembered.
  EXPECT_EQ(ask(*FolderAddressBook::createWithFolder(kFixtures), ""), true);
  EXPECT_FALSE(ui::Window::shared().hasModalView());
  // Five people, the same count the next test lists one by one.
  EXPECT_EQ(book->allPeople().size(), 5u);
}

// Cards come in file order and, within a file, in card order; files that are not card files are
// skipped.
TEST_F(AddressBookTest, ReadsTheCardsOfTheFolderInFileOrder) {
  auto book = FolderAddressBook::createWithFolder(kFixtures);
  ASSERT_EQ(ask(*book, FolderAddressBook::kAllowTitle), true);
  auto people = book->allPeople();
  // anna.vcf, damaged.vcf (the whole first card; the cut-off one is left out), people.vcf;
  // readme.txt is no card file.
  ASSERT_EQ(names(people), (std::vector<std::string>{"anna|Zimmer", "Dora|Adams", "Bob|Baker", "Émile|",
                                                     "Carl|O;Brien, Jr"}));
  const Person& anna = people[0];
  EXPECT_EQ(anna.emails, (std::vector<std::string>{"anna@example.com", "anna.z@example.org"}));
  EXPECT_EQ(anna.phones, std::vector<std::string>{"+1 555 0100"});
  ASSERT_TRUE(anna.hasImageData());  // folded base64 lines joined
  // A PNG file begins with one byte followed by the letters PNG, so bytes 1 to 3 show that the
  // folded base64 photo was decoded into binary.
  EXPECT_EQ(anna.imageData.substr(1, 3), "PNG");
  EXPECT_FALSE(people[1].hasImageData()) << "damaged base64 is dropped";
  EXPECT_FALSE(people[3].hasImageData()) << "a photo link is never fetched";
  // Bob is the first card of people.vcf, which follows the one card kept from damaged.vcf.
  EXPECT_EQ(people[2].phones, std::vector<std::string>{"555-0101"});
  EXPECT_EQ(people[3].emails, std::vector<std::string>{"emile@example.fr"});
}

TEST_F(AddressBookTest, TheDefaultFolderIsTheDataFoldersContactsUnlessTheSettingSaysOtherwise) {
  // Points the data folder at a fresh temporary directory, so the default path can be predicted.
  testing_support::TempDataDir data;
  EXPECT_EQ(FolderAddressBook::create()->folder(), data.data() / "Contacts");
  // The ContactsFolder setting replaces the default folder outright.
  foundation::Settings::overrideForTests({{"ContactsFolder", foundation::Value(kFixtures.string())}});
  EXPECT_EQ(FolderAddressBook::create()->folder(), kFixtures);
  // Reloads the stored settings so the override does not reach later tests.
  foundation::Settings::reload();
}

TEST_F(AddressBookTest, OversizedFilesAndPhotosAreLeftOut) {
  testing_support::TempDataDir data;
  const std::string card = "BEGIN:VCARD\nN:Small;Sam\nEND:VCARD\n";
  data.write("Contacts/a.vcf", card);
  // The file starts with a valid card, but its size passes kMaxFileBytes, so the whole file is
  // skipped and Sam appears only once.
  data.write("Contacts/big.vcf", card + std::string(AddressBook::kMaxFileBytes, 'x'));
  // Four base64 characters encode three bytes. With a 300-byte cap: 300/3*4+8 = 408 characters,
  // which decode to 306 bytes. The 8 extra characters always push the decoded photo past
  // kMaxPhotoBytes, even when the cap is not a multiple of 3.
  std::string photo(AddressBook::kMaxPhotoBytes / 3 * 4 + 8, 'A');
  // The upper-case .VCF extension is still read as a card file.
  data.write("Contacts/photo.VCF", "BEGIN:VCARD\nN:Big;Pic\nPHOTO;ENCODING=b:" + photo + "\nEND:VCARD\n");
  // A directory whose name ends in .vcf is not read as a card file.
  fs::create_directories(data.data() / "Contacts/sub.vcf");
  auto book = FolderAddressBook::createWithFolder(data.data() / "Contacts");
  ASSERT_EQ(ask(*book, FolderAddressBook::kAllowTitle), true);
  auto people = book->allPeople();
  // a.vcf then photo.VCF; big.vcf and the directory add no one.
  EXPECT_EQ(names(people), (std::vector<std::string>{"Sam|Small", "Pic|Big"}));
  // The oversized photo is dropped while the card's names are kept.
  EXPECT_FALSE(people[1].hasImageData());
  // A missing folder is an empty book.
  EXPECT_TRUE(FolderAddressBook::createWithFolder(data.data() / "none")->allPeople().empty());
}

TEST(VCardTest, DamagedTextGivesWhatCouldBeRead) {
  // An empty names list means no Person is produced. N is read as last;first, so "N:Q;R" yields
  // "R|Q". FN fills only the first name. A second BEGIN inside a card does not start a new one.
  // Lines folded before any card are ignored, and text that ends inside a card without END gives
  // nothing.
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"N:Out;Side\n", {}},                                            // outside a card
      {"BEGIN:VCARD\nN:Never;Ended\n", {}},                            // no END
      {"BEGIN:VCARD\nN\nEMAIL\n:\nEND:VCARD\n", {"|"}},                // lines without values
      {"BEGIN:VCARD\nN:;;;;;;;;;;;;;;;;;;;;;\nEND:VCARD\n", {"|"}},    // too many components
      {"BEGIN:VCARD\nN:A\\\nEND:VCARD\n", {"|A\\"}},                   // a dangling backslash
      {"BEGIN:VCARD\nN;X=\"a:b\":Q;R\nEND:VCARD\n", {"R|Q"}},           // ':' in a quoted parameter
      {"begin:vcard\nn:low;case\nend:vcard\n", {"case|low"}},
      {"BEGIN:VCARD\nBEGIN:VCARD\nN:Twice;Begun\nEND:VCARD\n", {"Begun|Twice"}},
      {"BEGIN:VCARD\r\nFN:Only Formatted\r\nEND:VCARD\r\n", {"Only Formatted|"}},
      {"BEGIN:VCARD\nPHOTO:data:image/png;base64,iVBORw==\nEND:VCARD\n", {"|"}},
      // folded lines: several continuations, two folded lines in a row, one at the very start
      {"BEGIN:VCARD\r\nN:Lo\r\n ng;Fi\r\n\trst\r\nEMAIL:a@\r\n x\r\nEND:VCARD\r\n", {"First|Long"}},
      {" N:Lead;In\nBEGIN:VCARD\nN:A\n ;B\nEND:VCARD\n\n\n", {"B|A"}},
      {"BEGIN:VCARD\nFN:Ends\n  Folded", {}},
  };
  // The text is streamed with each failure so the failing case can be identified.
  for (const auto& c : cases) {
    EXPECT_EQ(names(services::parseVCards(c.text)), c.names) << c.text;
  }
  // A data: URL photo is decoded into imageData even on a card with no name.
  auto photo = services::parseVCards("BEGIN:VCARD\nPHOTO:data:image/png;base64,iVBORw==\nEND:VCARD\n");
  EXPECT_EQ(photo.at(0).imageData, "\x89PNG");
}

TEST(VCardTest, ValuesAndNamesAreCapped) {
  // The N value has no END yet; the 100 EMAIL lines and the END follow. The 5000-character last
  // name comes before ";F".
  std::string text = "BEGIN:VCARD\nN:" + std::string(5000, 'n') + ";F\n";
  for (int i = 0; i < 100; ++i) text += "EMAIL:a" + std::to_string(i) + "@x\n";
  text += "END:VCARD\n";
  auto people = services::parseVCards(text);
  ASSERT_EQ(people.size(), 1u);
  // The last name is cut to exactly kMaxTextBytes, not dropped.
  EXPECT_EQ(people[0].lastName.size(), AddressBook::kMaxTextBytes);
  EXPECT_EQ(people[0].emails.size(), AddressBook::kMaxValuesPerPerson);
  // Only the first kMaxValuesPerPerson addresses are kept, in file order, so a0 survives.
  EXPECT_EQ(people[0].emails[0], "a0@x");
}

TEST(AddressBookSortTest, ByFirstOrLastNameWithoutRegardToCaseNamelessLast) {
  auto person = [](std::string first, std::string last) {
    Person p;
    p.firstName = std::move(first);
    p.lastName = std::move(last);
    return p;
  };
  // Includes the cases that matter: mixed case, equal last names, equal first names, a person with
  // only a last name, and one with no name at all.
  std::vector<Person> people = {person("", ""),       person("bob", "Young"), person("Anna", "zimmer"),
                                person("", "Miller"), person("Ann", "Young"), person("émile", "Adams"),
                                person("Anna", "Abel")};
  auto byLast = people;
  services::sortPeople(byLast, SortOrdering::ByLastName);
  // Young ties are broken by first name (Ann before bob); case is ignored (zimmer after Young);
  // the person with no name comes last.
  EXPECT_EQ(names(byLast), (std::vector<std::string>{"Anna|Abel", "émile|Adams", "|Miller", "Ann|Young",
                                                     "bob|Young", "Anna|zimmer", "|"}));
  auto byFirst = people;
  services::sortPeople(byFirst, SortOrdering::ByFirstName);
  // Equal first names are ordered by last name (Abel before zimmer). A person with no first name
  // follows everyone who has one, and the fully nameless person comes after "|Miller".
  EXPECT_EQ(names(byFirst), (std::vector<std::string>{"Ann|Young", "Anna|Abel", "Anna|zimmer", "bob|Young",
                                                      "émile|Adams", "|Miller", "|"}));
  // With no setting in this test, the shared ordering is by last name.
  EXPECT_EQ(AddressBook::sortOrdering(), SortOrdering::ByLastName);
}

// The fake shows no alert, so ask is given no button. It counts each request and each read, and it
// reads its people only after a grant.
TEST_F(AddressBookTest, TheFakeReadsOnlyAfterConsent) {
  services::FakeAddressBook fake;
  Person p;
  p.firstName = "Fay";
  fake.setPeople({p});
  fake.setConsentAnswer(false);
  EXPECT_EQ(ask(fake, ""), false);
  EXPECT_TRUE(fake.allPeople().empty());
  EXPECT_EQ(fake.timesRead(), 0);
  fake.setConsentAnswer(true);
  EXPECT_EQ(ask(fake, ""), true);
  EXPECT_EQ(fake.allPeople().size(), 1u);
  EXPECT_EQ(fake.timesAsked(), 2);
  EXPECT_EQ(fake.timesRead(), 1);
}

}  // namespace
