// What the next run finds in each store after a fault in this one: the device identifier could
// not be kept, a file could not be read and then reads, entries removed while the file was
// blocked, values past a store's bounds, files past a store's bounds. Each run with a fault ends as
// the program ends (the headless host's end), which writes what the stores held for the run. One
// table; each row says what the next run sees.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/device/application.h"
#include "platform/device/credential_store.h"
#include "platform/device/profile.h"
#include "platform/engine/director.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/write_batch.h"
#include "platform/host/host.h"
#include "support/failing_reads.h"
#include "support/temp_dir.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/digests.h"

namespace {

namespace fs = std::filesystem;
using device::Application;
using device::CredentialStore;
using device::DeviceProfile;
using foundation::UserDefaults;
using foundation::Value;
using utilities::ApplicationSetting;
using Fault = std::function<void(const std::function<void()>&)>;

constexpr const char* kMac = "00:1a:2b:3c:4d:5e";

// The disk is full: every byte written fails (EFBIG, as ENOSPC would), while files can still be
// made empty, renamed and removed. The writes queued meanwhile meet it too.
void withFullDisk(const std::function<void()>& run) {
  foundation::WriteBatch::shared().flush();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  run();
  foundation::WriteBatch::shared().flush();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, handler);
}

Fault readErrors(const char* file) {
  return [file](const std::function<void()>& run) {
    testing_support::withReadErrors(UserDefaults::filePath().parent_path() / file, run);
  };
}

Fault both(Fault first, Fault second) {
  return [first, second](const std::function<void()>& run) { first([&] { second(run); }); };
}

size_t keptAside(const fs::path& folder, const std::string& name) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(name + ".unreadable-", 0) == 0) ++n;
  return n;
}

std::shared_ptr<ApplicationSetting> settings() {
  auto store = ApplicationSetting::create();
  store->initialize();
  return store;
}

// The XML of `entries` entries, sealed as the settings store seals it on this device.
std::string sealedSettings(size_t entries, const std::string& value = "v") {
  std::map<std::string, std::string> contents;
  for (size_t i = 0; i < entries; ++i) contents["k" + std::to_string(1000 + i)] = value;
  const std::string phrase = utilities::getMD5(DeviceProfile::current().identifier() + kMac);
  return *utilities::AESEncryptWithPassphrase(ApplicationSetting::xmlText(contents), phrase);
}

// The program: `play` at its launch, then a frame, then its end.
struct Program : host::AppDelegate {
  std::function<void()> play;
  void applicationDidFinishLaunching(const foundation::Dictionary&) override { play(); }
};

class Runs {
 public:
  testing_support::TempDataDir dirs{/*withBundle=*/true};
  testing_support::ScopedEnv mac{"GRULKBAND_MAC", kMac};
  std::shared_ptr<ApplicationSetting> conf;  // the run's settings store, when a row makes one
  std::string unwritten;  // the stores whose changes the end of the last run could not write

  // One run of the program, from its start (nothing of an earlier run in memory).
  void run(const std::function<void()>& play) {
    conf.reset();
    UserDefaults::standard().reload();
    Program program;
    program.play = play;
    host::Options options;
    options.headless = true;
    options.frames = 1;
    host::HeadlessHost headless(options);
    std::ostringstream screens;
    headless.setOutput(&screens);
    foundation::log::Capture log;
    EXPECT_EQ(headless.run(program), 0);
    engine::Director::shared().reset();
    std::set<std::string> stores;
    const std::string told = ": what this run changed could not be written before the end";
    for (const std::string& line : log.lines())
      if (const size_t at = line.find(told); at != std::string::npos) stores.insert(line.substr(0, at));
    unwritten.clear();
    for (const std::string& store : stores) unwritten += (unwritten.empty() ? "" : ", ") + store;
  }
  // The run's settings store, made as the service's start makes it.
  ApplicationSetting& settingsStore() {
    if (!conf) conf = settings();
    return *conf;
  }

  // What a new run of the program finds: the same data folder by another path, so that nothing
  // this process keeps for a run (by path) is seen.
  std::map<std::string, std::string> nextRun() {
    foundation::WriteBatch::shared().flush();
    const fs::path link = dirs.path() / ("run" + std::to_string(++runs_));
    fs::create_directory_symlink(dirs.data(), link);
    testing_support::ScopedEnv data("GRULKBAND_DATA", link.string());
    UserDefaults::standard().reload();
    auto text = [](const std::optional<std::string>& v) { return v.value_or("-"); };
    std::map<std::string, std::string> seen;
    for (std::string key : {"a", "b", "c"}) {
      seen["cred:" + key] = text(CredentialStore::get("svc", key));
      const Value v = UserDefaults::standard().objectForKey(key);
      seen["defaults:" + key] = v.isNull() ? "-" : v.stringValue();
    }
    seen["state:badge"] = std::to_string(Application::shared().applicationIconBadgeNumber());
    for (const auto& n : Application::shared().scheduledLocalNotifications()) seen["state:notes"] += n.alertBody;
    auto conf = settings();
    seen["conf:a"] = text(conf->getAttribute("a"));
    seen["conf:b"] = text(conf->getAttribute("b"));
    seen["conf:entries"] = std::to_string(conf->contents().size());
    foundation::WriteBatch::shared().flush();
    seen["conf:aside"] = std::to_string(keptAside(dirs.documents(), "app.conf"));
    seen["id:kept"] = DeviceProfile().keptIdentifier() ? "yes" : "no";
    seen["id:aside"] = std::to_string(keptAside(dirs.data(), "device_id"));
    UserDefaults::standard().reload();
    return seen;
  }

 private:
  int runs_ = 0;
};

// When the fault is over: before the run with it ends, after its end, or after the next run looked.
enum class Lasts { kPartOfTheRun, kToItsEnd, kIntoTheNextRun };

struct Case {
  const char* store;
  const char* fault;
  std::function<void(Runs&)> before;  // what earlier runs left
  Fault during;                      // null: no fault, only what `before` left
  std::function<void(Runs&)> inFault;
  std::function<void(Runs&)> after;  // once the fault is over, in the same run; null: nothing
  std::map<std::string, std::string> nextRun;
  Lasts lasts = Lasts::kPartOfTheRun;
};

void credentials(std::initializer_list<std::pair<const char*, const char*>> entries) {
  for (const auto& [account, value] : entries) ASSERT_TRUE(CredentialStore::set("svc", account, value));
}

// A login as the game makes it: the session's key (a) and secret (b) among the credentials, its
// user id in the user defaults (a), the service's session key in the settings store (a). A store
// that keeps a change for the run answers true (the settings store answers whether it saved).
void login(Runs& runs, const char* who) {
  credentials({{"a", who}, {"b", who}});
  UserDefaults::standard().setObject("a", Value(who));
  UserDefaults::standard().synchronize();
  runs.settingsStore().setAttribute_value("a", who);
}

void logout(Runs& runs) {
  EXPECT_TRUE(CredentialStore::remove("svc", "a"));
  EXPECT_TRUE(CredentialStore::remove("svc", "b"));
  UserDefaults::standard().removeObjectForKey("a");
  UserDefaults::standard().synchronize();
  runs.settingsStore().removeAttribute("a");
}

std::function<void(Runs&)> loggedIn(const char* who) {
  return [who](Runs& runs) { runs.run([&] { login(runs, who); }); };
}

// A value past the stores' text bound, which the stores refuse.
const std::string kTooLong(40 << 10, 'x');

device::LocalNotification note(const std::string& body) {
  device::LocalNotification n;
  n.alertBody = body;
  return n;
}

TEST(KeptForTheRun, WhatTheNextRunFinds) {
  const Case cases[] = {
      {"credentials", "identifier not kept (disk full), then kept", nullptr, withFullDisk,
       [](Runs&) {
         EXPECT_TRUE(CredentialStore::set("svc", "a", "during"));
         EXPECT_EQ(CredentialStore::get("svc", "a"), "during");
       },
       [](Runs&) { credentials({{"b", "after"}}); },
       {{"cred:a", "during"}, {"cred:b", "after"}, {"id:kept", "yes"}}},
      {"credentials", "file unreadable (EIO), then reads",
       [](Runs&) { credentials({{"a", "old"}, {"b", "old"}}); }, readErrors("Credentials/credentials.plist"),
       [](Runs&) { EXPECT_TRUE(CredentialStore::set("svc", "a", "new")); },
       [](Runs&) { credentials({{"c", "new"}}); },
       {{"cred:a", "new"}, {"cred:b", "old"}, {"cred:c", "new"}}},
      {"credentials", "logout while the file is unreadable",
       [](Runs&) { credentials({{"a", "old"}, {"b", "old"}}); }, readErrors("Credentials/credentials.plist"),
       [](Runs&) {
         EXPECT_TRUE(CredentialStore::remove("svc", "a"));
         EXPECT_TRUE(CredentialStore::remove("svc", "b"));
         EXPECT_EQ(CredentialStore::get("svc", "a"), std::nullopt);
       },
       [](Runs&) { credentials({{"c", "new"}}); },
       {{"cred:a", "-"}, {"cred:b", "-"}, {"cred:c", "new"}}},
      {"application state", "file unreadable (EIO), then reads",
       [](Runs&) {
         device::LocalNotification x;
         x.alertBody = "x";
         Application::shared().scheduleLocalNotification(x);
         Application::shared().setApplicationIconBadgeNumber(3);
       },
       readErrors("application_state.plist"),
       [](Runs&) {
         device::LocalNotification y;
         y.alertBody = "y";
         Application::shared().scheduleLocalNotification(y);
         Application::shared().cancelLocalNotificationsWhere([](const auto& n) { return n.alertBody == "x"; });
         Application::shared().setApplicationIconBadgeNumber(5);
       },
       [](Runs&) { Application::shared().setApplicationIconBadgeNumber(7); },
       {{"state:badge", "7"}, {"state:notes", "y"}}},
      {"user defaults", "file unreadable (EIO), then reads",
       [](Runs&) {
         UserDefaults::standard().setObject("a", Value("1"));
         UserDefaults::standard().setObject("b", Value("2"));
         UserDefaults::standard().reload();  // read afresh, with the fault
       },
       readErrors("UserDefaults.plist"),
       [](Runs&) {
         UserDefaults::standard().setObject("a", Value("9"));
         UserDefaults::standard().removeObjectForKey("b");
         EXPECT_FALSE(UserDefaults::standard().synchronize());
       },
       [](Runs&) { UserDefaults::standard().setObject("c", Value("3")); },
       {{"defaults:a", "9"}, {"defaults:b", "-"}, {"defaults:c", "3"}}},
      {"app.conf", "identifier not kept (disk full), then kept", nullptr, withFullDisk,
       [](Runs& runs) {
         runs.conf = settings();
         EXPECT_FALSE(runs.conf->setAttribute_value("a", "during"));  // kept in memory, not saved
         EXPECT_EQ(runs.conf->getAttribute("a"), "during");
       },
       [](Runs& runs) { EXPECT_TRUE(runs.conf->setAttribute_value("b", "after")); },
       {{"conf:a", "during"}, {"conf:b", "after"}, {"conf:aside", "0"}}},
      {"app.conf", "file there, identifier never kept (disk full)",
       [](Runs& runs) {
         ASSERT_TRUE(settings()->setAttribute_value("a", "sealed under a lost identifier"));
         foundation::WriteBatch::shared().flush();
         fs::remove(runs.dirs.data() / "device_id");
       },
       withFullDisk,
       [](Runs&) {
         auto conf = settings();
         EXPECT_FALSE(conf->isReadOnly());
         EXPECT_FALSE(conf->setAttribute_value("b", "during"));
       },
       nullptr, {{"conf:aside", "0"}, {"conf:entries", "0"}, {"id:kept", "no"}}, Lasts::kIntoTheNextRun},
      // Nothing changes a store after its fault: the end of the run writes what it held.
      {"credentials", "unreadable (EIO) during a login", loggedIn("A"), readErrors("Credentials/credentials.plist"),
       [](Runs& runs) { login(runs, "B"); }, nullptr,
       {{"cred:a", "B"}, {"cred:b", "B"}, {"defaults:a", "B"}, {"conf:a", "B"}}},
      {"credentials", "unreadable (EIO) during a logout", loggedIn("A"), readErrors("Credentials/credentials.plist"),
       [](Runs& runs) { logout(runs); }, nullptr,
       {{"cred:a", "-"}, {"cred:b", "-"}, {"defaults:a", "-"}, {"conf:a", "-"}}},
      {"credentials and application state", "unreadable (EIO) during a logout, to the end of the run",
       [](Runs& runs) {
         runs.run([&] {
           login(runs, "A");
           Application::shared().setApplicationIconBadgeNumber(1);
         });
       },
       both(readErrors("Credentials/credentials.plist"), readErrors("application_state.plist")),
       [](Runs& runs) {
         logout(runs);
         Application::shared().setApplicationIconBadgeNumber(0);
       },
       nullptr,
       {{"cred:a", "A"}, {"cred:b", "A"}, {"state:badge", "1"}, {"defaults:a", "-"},
        {"unwritten", "application state, credential store"}},
       Lasts::kToItsEnd},
      {"application state", "unreadable (EIO) when the badge is cleared",
       [](Runs& runs) {
         runs.run([] {
           Application::shared().scheduleLocalNotification(note("x"));
           Application::shared().setApplicationIconBadgeNumber(1);
         });
       },
       readErrors("application_state.plist"),
       [](Runs&) {
         Application::shared().setApplicationIconBadgeNumber(0);
         Application::shared().cancelLocalNotificationsWhere([](const auto& n) { return n.alertBody == "x"; });
       },
       nullptr, {{"state:badge", "0"}, {"state:notes", ""}}},
      {"credentials and app.conf", "device_id unreadable (EIO) during a login", loggedIn("A"), readErrors("device_id"),
       [](Runs& runs) { login(runs, "B"); }, nullptr,
       {{"cred:a", "B"}, {"cred:b", "B"}, {"conf:a", "B"}, {"conf:aside", "0"}, {"id:kept", "yes"}}},
      {"app.conf", "unreadable (EIO) at the start, during a logout", loggedIn("A"), readErrors("Documents/app.conf"),
       [](Runs& runs) {
         EXPECT_FALSE(runs.settingsStore().isReadOnly());
         logout(runs);
       },
       nullptr, {{"conf:a", "-"}, {"conf:aside", "0"}, {"cred:a", "-"}, {"defaults:a", "-"}}},
      {"every store", "six runs, a store unreadable (EIO) once in each but the first",
       [](Runs& runs) {
         auto faulty = [&](const char* file, const std::function<void()>& steps) {
           runs.run([&] { readErrors(file)(steps); });
         };
         runs.run([&] { login(runs, "A"); });
         faulty("Credentials/credentials.plist", [&] { logout(runs); });
         faulty("Documents/app.conf", [&] { login(runs, "B"); });
         faulty("UserDefaults.plist", [&] { logout(runs); });
         faulty("device_id", [&] { login(runs, "C"); });
       },
       readErrors("Credentials/credentials.plist"),
       [](Runs& runs) {
         logout(runs);
         login(runs, "D");
       },
       nullptr, {{"cred:a", "D"}, {"cred:b", "D"}, {"defaults:a", "D"}, {"conf:a", "D"}}},
      // A value a store cannot hold is refused when it is set, whether the file reads or not, and
      // stops no later change.
      {"user defaults", "unreadable (EIO) when a value past its bound comes",
       [](Runs& runs) {
         runs.run([] {
           UserDefaults::standard().setObject("a", Value("1"));
           EXPECT_TRUE(UserDefaults::standard().synchronize());
         });
       },
       readErrors("UserDefaults.plist"),
       [](Runs&) {
         UserDefaults::standard().setObject("b", Value(kTooLong));
         EXPECT_TRUE(UserDefaults::standard().objectForKey("b").isNull());
         UserDefaults::standard().setObject("c", Value("3"));
       },
       [](Runs&) {
         // the file is read again as soon as it reads, with no change in between
         EXPECT_EQ(UserDefaults::standard().objectForKey("a").stringValue(), "1");
         EXPECT_TRUE(UserDefaults::standard().synchronize());
       },
       {{"defaults:a", "1"}, {"defaults:b", "-"}, {"defaults:c", "3"}}},
      {"credentials", "unreadable (EIO) when a value past its bound comes", [](Runs&) { credentials({{"a", "old"}}); },
       readErrors("Credentials/credentials.plist"),
       [](Runs&) {
         EXPECT_FALSE(CredentialStore::set("svc", "b", kTooLong));
         EXPECT_EQ(CredentialStore::get("svc", "b"), std::nullopt);
         EXPECT_TRUE(CredentialStore::set("svc", "c", "new"));
       },
       nullptr, {{"cred:a", "old"}, {"cred:b", "-"}, {"cred:c", "new"}}},
      {"application state", "unreadable (EIO) when a notification past its bound comes",
       [](Runs&) { Application::shared().setApplicationIconBadgeNumber(1); }, readErrors("application_state.plist"),
       [](Runs&) {
         Application::shared().scheduleLocalNotification(note(kTooLong));
         EXPECT_TRUE(Application::shared().scheduledLocalNotifications().empty());
         Application::shared().setApplicationIconBadgeNumber(2);
       },
       nullptr, {{"state:badge", "2"}, {"state:notes", ""}}},
      {"app.conf", "as many entries as it keeps",
       [](Runs&) {
         auto conf = settings();
         for (size_t i = 0; i < ApplicationSetting::kMaxEntries; ++i)
           ASSERT_TRUE(conf->setAttribute_value("k" + std::to_string(1000 + i), "v"));
         EXPECT_FALSE(conf->setAttribute_value("one_more", "v"));
       },
       nullptr, nullptr, nullptr,
       {{"conf:entries", std::to_string(ApplicationSetting::kMaxEntries)}, {"conf:aside", "0"}}},
      {"app.conf", "one entry more than it keeps",
       [](Runs& runs) {
         runs.dirs.write("Documents/app.conf", sealedSettings(ApplicationSetting::kMaxEntries + 1));
       },
       nullptr, nullptr, nullptr, {{"conf:entries", "0"}, {"conf:aside", "1"}}},
      {"app.conf", "larger than it reads",
       [](Runs& runs) {
         runs.dirs.write("Documents/app.conf", sealedSettings(1, std::string(ApplicationSetting::kMaxFileBytes, 'v')));
       },
       nullptr, nullptr, nullptr, {{"conf:entries", "0"}, {"conf:aside", "1"}}},
      {"device_id", "a link to a file that grows as it is read",
       [](Runs& runs) { fs::create_symlink("/proc/self/pagemap", runs.dirs.data() / "device_id"); },
       nullptr, nullptr, nullptr, {{"id:kept", "yes"}, {"id:aside", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.store) + ", " + c.fault);
    Runs runs;
    if (c.before) c.before(runs);
    std::map<std::string, std::string> seen;
    auto inFault = [&] { c.inFault(runs); };
    if (!c.during) {
      seen = runs.nextRun();
    } else if (c.lasts == Lasts::kPartOfTheRun) {
      runs.run([&] {
        c.during(inFault);
        if (c.after) c.after(runs);
      });
      seen = runs.nextRun();
    } else if (c.lasts == Lasts::kToItsEnd) {
      c.during([&] { runs.run(inFault); });
      seen = runs.nextRun();
    } else {
      c.during([&] {
        runs.run(inFault);
        seen = runs.nextRun();
      });
    }
    seen["unwritten"] = runs.unwritten;
    if (!c.nextRun.count("unwritten")) {
      EXPECT_EQ(seen["unwritten"], "") << "the end of the run wrote every store";
    }
    for (const auto& [key, expected] : c.nextRun) EXPECT_EQ(seen[key], expected) << key;
  }
}

}  // namespace
