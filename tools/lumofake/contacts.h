#pragma once
// The fake contacts service: the sign-in exchange and the contact and contact-group feeds that
// the contacts client reads (platform/social/contacts_client.h has the format), answered from
// accounts and contacts a test or a person sets up.
//
//   lumofake::Contacts contacts("https://127.0.0.1:8443");   // the feeds' next links start so
//   contacts.install(service);
//   contacts.addAccount("bo@example.com", "secret");
//   contacts.addContact("bo@example.com", {"c1", "Ann", "", {{"ann.lee@example.com", true}}});
//
// Routes: POST /accounts/signin ("account=..&password=.."; {"token": ".."} or 403);
// GET /contacts/default/thin and /contacts/groups/default/thin with "Authorization: Token ..",
// a page of `pageSize` entries at a time ("start=<n>" and a "next" link), "max-results",
// "show-deleted" and "group" (the account's "Contacts" group holds every contact that is not
// marked outside it). Passwords are kept only to compare; no reply carries one.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/lumofake/lumofake.h"

namespace lumofake {

struct ContactSpec {
  std::string id, title, description;
  std::vector<std::pair<std::string, bool>> emails;  // address, primary
  bool deleted = false;
  bool inContactsGroup = true;
  std::string photoEtag;  // none: no photo
};

class Contacts {
 public:
  static constexpr const char* kContactsGroupId = "group-contacts";

  explicit Contacts(std::string baseUrl);
  void install(Service& service);
  void addAccount(const std::string& account, const std::string& password);
  void addContact(const std::string& account, ContactSpec contact);
  size_t pageSize = 25;

 private:
  struct Account {
    std::string password, token;
    std::vector<ContactSpec> contacts;
  };
  Reply signIn(const Request& request);
  Reply contactFeed(const Request& request);
  Reply groupFeed(const Request& request);
  Account* signedIn(const Request& request);

  std::string baseUrl_;
  std::map<std::string, Account> accounts_;
  unsigned nextToken_ = 1;
};

}  // namespace lumofake
