#include "platform/foundation/write_batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "support/temp_dir.h"

using namespace foundation;

namespace {

// Writes are readable at once, land whole with the latest bytes, keep their mode, and are told on
// the main thread; a write that cannot land is told so and leaves nothing behind.
TEST(WriteBatch, WritesLandWholeAndAreToldOnTheMainLoop) {
  testing_support::TempDataDir data;
  const auto dir = data.path();
  WriteBatch batch;
  std::vector<std::string> told;
  auto tell = [&](const std::string& what) { return [&told, what](bool written) { told.push_back(what + (written ? " written" : " failed")); }; };

  batch.write(dir / "a.plist", "first", tell("a1"));
  batch.write(dir / "b.plist", "bee", tell("b"), 0644);
  batch.write(dir / "a.plist", "second", tell("a2"));
  batch.write(dir / "missing" / "c.plist", "sea", tell("c"));
  const auto a = batch.pending(dir / "a.plist");
  EXPECT_TRUE(!a || *a == "second") << "queued bytes are the latest (or already written)";
  EXPECT_TRUE(batch.busy());
  EXPECT_TRUE(told.empty()) << "told by a later turn of the main loop, never from the writer";

  {
    log::Capture quiet;
    batch.flush();
  }
  EXPECT_FALSE(batch.busy());
  EXPECT_FALSE(batch.pending(dir / "a.plist"));
  EXPECT_EQ(files::read(dir / "a.plist").value_or(""), "second");
  EXPECT_EQ(files::read(dir / "b.plist").value_or(""), "bee");
  struct stat st{};
  ASSERT_EQ(::stat((dir / "b.plist").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  // "a1" may have been written before "a2" came, or replaced by it: either way it is told.
  ASSERT_EQ(told.size(), 4u);
  EXPECT_NE(std::find(told.begin(), told.end(), "a2 written"), told.end());
  EXPECT_NE(std::find(told.begin(), told.end(), "b written"), told.end());
  EXPECT_NE(std::find(told.begin(), told.end(), "c failed"), told.end());
  // No temporary file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST(WriteBatch, TheMainLoopTellsTheOutcome) {
  testing_support::TempDataDir data;
  WriteBatch batch;
  bool written = false;
  batch.write(data.path() / "d.plist", "dee", [&](bool ok) { written = ok; });
  RunLoop::main().runUntil([&] { return written; }, 5.0);
  EXPECT_TRUE(written);
  EXPECT_FALSE(batch.busy());
}

// Holds the writer before each rename until the test lets it on, one write at a time.
class RenameGate {
 public:
  void pass() {
    std::unique_lock lock(mutex_);
    ++reached_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return allowed_ >= reached_; });
  }
  // Waits until the writer is held before its `n`th rename.
  void waitHeld(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reached_ >= n; });
  }
  void allow(int n) {
    {
      std::lock_guard lock(mutex_);
      allowed_ = n;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int reached_ = 0, allowed_ = 0;
};

// A file put in place is there, whole and with its latest bytes, when the call returns, whatever
// the writer is busy with, and stays so: a write of it under way (its older bytes) never lands over
// it. The writer still writes it and tells it on the main loop with the others.
TEST(WriteBatch, AFilePutInPlaceIsThereAtOnceAndKeepsItsBytes) {
  testing_support::TempDataDir data;
  const auto dir = data.path(), conf = dir / "app.conf";
  RenameGate gate;
  WriteBatch batch;
  batch.setBeforeRename([&gate](const std::string&) { gate.pass(); });
  std::vector<std::string> told;
  auto tell = [&](const std::string& what) { return [&told, what](bool written) { told.push_back(what + (written ? " written" : " failed")); }; };

  batch.write(conf, "old", tell("old"));
  gate.waitHeld(1);  // the old bytes are written beside the file, not yet renamed over it
  batch.write(dir / "records.bin", "records", tell("records"));
  batch.write(conf, "new", tell("new"));
  batch.write(dir / "missing" / "c.plist", "sea", tell("c"));
  EXPECT_TRUE(batch.putInPlace(conf));
  EXPECT_EQ(files::read(conf).value_or(""), "new");
  EXPECT_TRUE(told.empty()) << "told by a later turn of the main loop";
  EXPECT_TRUE(batch.putInPlace(dir / "nothing.plist")) << "nothing on its way";
  EXPECT_FALSE(std::filesystem::exists(dir / "nothing.plist"));
  {
    log::Capture quiet;
    EXPECT_FALSE(batch.putInPlace(dir / "missing" / "c.plist"));
    gate.allow(1);
    gate.waitHeld(2);  // the old write is over; the next one waits before its rename
    EXPECT_EQ(files::read(conf).value_or(""), "new") << "the older bytes under way landed over the ones put in place";
    gate.allow(INT_MAX);
    batch.flush();
  }
  EXPECT_EQ(files::read(conf).value_or(""), "new");
  EXPECT_EQ(files::read(dir / "records.bin").value_or(""), "records");
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (std::vector<std::string>{"c failed", "new written", "old written", "records written"}));
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// A batch that ends writes what is still queued.
TEST(WriteBatch, EndingWritesWhatIsQueued) {
  testing_support::TempDataDir data;
  {
    WriteBatch batch;
    for (int i = 0; i < 5; ++i) batch.write(data.path() / ("f" + std::to_string(i)), std::string(1000, char('a' + i)));
  }
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(files::read(data.path() / ("f" + std::to_string(i))).value_or(""), std::string(1000, char('a' + i)));
}

}  // namespace

// A child made by fork has the parent's batch but not its writer thread, which waits in the batch's
// lock and conditions: the child writes what it queues with a writer of its own and ends (the
// shared batch ends at exit) without waiting for the parent's.
TEST(WriteBatchDeathTest, AForkedChildWritesAndEndsOnItsOwn) {
  testing_support::TempDataDir data;
  WriteBatch& batch = WriteBatch::shared();
  batch.write(data.path() / "parent", "p");
  batch.flush();  // the writer now waits for more
  const auto child = data.path() / "child";
  EXPECT_EXIT(
      {
        batch.write(child, "c");
        batch.flush();
        std::exit(files::read(child).value_or("") == "c" ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT({ std::exit(0); }, ::testing::ExitedWithCode(0), "");  // nothing written in the child
}
