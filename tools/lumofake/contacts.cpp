/*
 * Runs a fake contacts service on a Service: install() routes sign-in and both feeds to members
 * that read the accounts filled by addAccount and addContact. Sign-in checks a form-encoded
 * password and hands out a numbered token, which the feeds look up from the Authorization header.
 * The contact feed filters, caps and pages an account's contacts into JSON with a next link. The
 * routes capture `this`, so a Contacts must outlive the service that calls them.
 */
#include "tools/lumofake/contacts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

namespace lumofake {

namespace {

// Turns "+" into a space and "%XY" with two hex digits into that byte. A "%" without two hex
// digits after it is kept as is.
std::string percentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(uint8_t(s[i + 1])) && std::isxdigit(uint8_t(s[i + 2]))) {
      out += char(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// "a=1&b=2" (a body or a query) as name -> value.
std::map<std::string, std::string> formFields(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t pos = 0;
  while (pos <= text.size()) {
    const size_t amp = std::min(text.find('&', pos), text.size());
    const std::string pair = text.substr(pos, amp - pos);
    const size_t eq = pair.find('=');
    // Empty pairs (from "&&" or a trailing "&") are skipped, and a name without "=" gets an empty
    // value. A repeated name keeps its last value, so "a=1&b&a=3" gives a -> 3, b -> "".
    if (!pair.empty()) out[percentDecoded(pair.substr(0, eq))] = eq == std::string::npos ? "" : percentDecoded(pair.substr(eq + 1));
    pos = amp + 1;
  }
  return out;
}

std::map<std::string, std::string> queryOf(const Request& request) {
  const size_t q = request.target.find('?');
  return q == std::string::npos ? std::map<std::string, std::string>{} : formFields(request.target.substr(q + 1));
}

Reply json(const nlohmann::json& value, int status = 200) {
  return Reply::content(value.dump(), "application/json", status);
}

}  // namespace

Contacts::Contacts(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

void Contacts::install(Service& service) {
  service.setPathHandler("/accounts/signin", [this](Service&, const Request& r) { return signIn(r); });
  service.setPathHandler("/contacts/default/thin", [this](Service&, const Request& r) { return contactFeed(r); });
  service.setPathHandler("/contacts/groups/default/thin", [this](Service&, const Request& r) { return groupFeed(r); });
}

void Contacts::addAccount(const std::string& account, const std::string& password) {
  accounts_[account].password = password;
}

void Contacts::addContact(const std::string& account, ContactSpec contact) {
  // An account first made here has an empty password, which signIn refuses, so it cannot sign in
  // until addAccount gives it one.
  accounts_[account].contacts.push_back(std::move(contact));
}

Reply Contacts::signIn(const Request& request) {
  if (request.method != "POST") return json({{"error", "POST only"}}, 405);
  const auto form = formFields(request.body);
  const auto account = form.find("account"), password = form.find("password");
  if (account == form.end() || password == form.end()) return json({{"error", "account and password needed"}}, 400);
  auto it = accounts_.find(account->second);
  if (it == accounts_.end() || it->second.password.empty() || it->second.password != password->second)
    return json({{"error", "wrong account or password"}}, 403);
  // Each sign-in replaces the account's token, so that account's earlier token stops being
  // accepted.
  it->second.token = "token-" + std::to_string(nextToken_++);
  return json({{"token", it->second.token}});
}

Contacts::Account* Contacts::signedIn(const Request& request) {
  const std::string header = request.header("Authorization").value_or("");
  // The prefix "Token " must open the header exactly, case included. The token is the rest of the
  // header.
  if (header.rfind("Token ", 0) != 0) return nullptr;
  const std::string token = header.substr(6);
  for (auto& [name, account] : accounts_)
    if (!account.token.empty() && account.token == token) return &account;
  return nullptr;
}

Reply Contacts::contactFeed(const Request& request) {
  Account* account = signedIn(request);
  if (!account) return json({{"error", "not signed in"}}, 401);
  auto query = queryOf(request);
  const bool showDeleted = query["show-deleted"] == "true";
  const std::string group = query["group"];
  // A missing or non-numeric max-results gives 0, meaning no cap, and negative numbers are clamped
  // to 0. Indexing `query` adds empty entries for absent names, which the next link skips.
  const size_t maxResults = query["max-results"].empty() ? 0 : size_t(std::max(0L, std::strtol(query["max-results"].c_str(), nullptr, 10)));
  const size_t start = size_t(std::max(0L, std::strtol(query["start"].c_str(), nullptr, 10)));
  std::vector<const ContactSpec*> chosen;
  for (const auto& c : account->contacts) {
    if (c.deleted && !showDeleted) continue;
    // Any group other than kContactsGroupId matches no contact.
    if (!group.empty() && (group != kContactsGroupId || !c.inContactsGroup)) continue;
    chosen.push_back(&c);
  }
  if (maxResults && chosen.size() > maxResults) chosen.resize(maxResults);
  nlohmann::json entries = nlohmann::json::array();
  // The cap applies before paging, and a pageSize of 0 is taken as 1. With 60 chosen contacts,
  // pageSize 25 and start 25, entries 25..49 go out and the next link carries start=50.
  const size_t end = std::min(chosen.size(), start + std::max<size_t>(pageSize, 1));
  for (size_t i = start; i < end; ++i) {
    const ContactSpec& c = *chosen[i];
    nlohmann::json entry{{"id", c.id}, {"deleted", c.deleted}, {"title", c.title}, {"description", c.description}};
    nlohmann::json emails = nlohmann::json::array();
    for (const auto& [address, primary] : c.emails) emails.push_back({{"address", address}, {"primary", primary}});
    entry["emails"] = emails;
    if (!c.photoEtag.empty()) entry["photo"] = {{"href", baseUrl_ + "/contacts/photos/" + c.id}, {"etag", c.photoEtag}};
    entries.push_back(entry);
  }
  nlohmann::json feed{{"entries", entries}};
  if (end < chosen.size()) {
    query["start"] = std::to_string(end);
    std::string next = baseUrl_ + request.path + "?";
    for (const auto& [k, v] : query)
      if (!v.empty()) next += k + "=" + v + "&";
    // Removes the last "&". Start is always in the query here, so the link never ends in "?".
    next.pop_back();
    feed["next"] = next;
  }
  return json(feed);
}

Reply Contacts::groupFeed(const Request& request) {
  if (!signedIn(request)) return json({{"error", "not signed in"}}, 401);
  return json({{"entries", nlohmann::json::array({{{"id", kContactsGroupId}, {"title", "My Contacts"}, {"systemGroup", "Contacts"}}})}});
}

}  // namespace lumofake
