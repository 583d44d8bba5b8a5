#pragma once
// Whole-file writes the caller does not wait for. A writer thread writes each file as
// files::writeAtomically does (a temporary file beside it, flushed to the disk, renamed over the
// old one), so a frame that saves a set of records does not wait for the disk once per file. A file
// queued again before its turn is written once, with the later bytes; the files are written in the
// order they were first queued. The writes still queued when the program ends are written first.
// A file that must outlive the program being killed from the next moment on is put in its place at
// once by the caller's thread (putInPlace), without waiting for the disk or for the files before it.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace foundation {

class WriteBatch {
 public:
  // Told on the main thread whether the file was written (false: the old file, if any, is as it was).
  using Done = std::function<void(bool written)>;

  static WriteBatch& shared();
  WriteBatch();
  // Writes what is queued, then stops the writer (outcomes not told yet are not told).
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  // Queues `bytes` to replace the file at `path` whole. `done` is called on the main thread by a
  // later turn of the main run loop (or by deliver() or flush()) once the write is over; a write
  // replaced by a later one before its turn is told with the later one's outcome.
  void write(const std::filesystem::path& path, std::string bytes, Done done = {}, mode_t mode = 0600);
  // The bytes queued or being written for `path`; nullopt when none are.
  std::optional<std::string> pending(const std::filesystem::path& path) const;
  // Whether any write is queued, being written or not told yet.
  bool busy() const;
  // Tells the writes that are over (main thread).
  void deliver();
  // Waits until every queued write is over and tells them (main thread).
  void flush();
  // Puts the bytes queued or being written for `path` in the file's place now (main thread), so
  // that the program killed from here on finds them: written whole to a temporary file beside it
  // and renamed over the old file, without waiting for the writer or for the disk. The writer then
  // writes the file again, before the others queued, as any write (flushed to the disk before it is
  // renamed in), and the write is told once that is over; a write of it under way meanwhile is
  // dropped, so that its older bytes never land over these. True when the bytes are in place (or none were on their way);
  // false when they could not be written, and the writer tries in its turn.
  bool putInPlace(const std::filesystem::path& path);

  // For tests: called on the writer thread with each file's path between the write of its bytes and
  // their rename over the file, so that a test can hold a write there. Set before anything is queued.
  void setBeforeRename(std::function<void(const std::string& path)> hook) { beforeRename_ = std::move(hook); }

 private:
  struct Entry {
    std::string bytes;
    mode_t mode = 0600;
    std::vector<Done> done;
  };
  void run();
  // Starts the writer thread when something waits to be written and none runs.
  void startWriterIfNeeded(std::unique_lock<std::mutex>& locked);
  // In a child made by fork: lets go of the parent's writer (see the source).
  void forgetParentsWriter() const;

  mutable std::mutex mutex_;
  mutable std::condition_variable wake_, idle_;
  mutable std::mutex renaming_;  // held by the writer from its check of placed_ through its rename
  std::deque<std::string> order_;           // paths waiting for their turn, oldest first
  std::map<std::string, Entry> queued_;     // by path
  mutable std::map<std::string, Entry> writing_;  // the one being written (its bytes and mode), by path
  mutable std::set<std::string> placed_;  // paths put in place while being written: that write is dropped
  std::vector<std::pair<Done, bool>> over_;  // outcomes not told yet
  size_t untold_ = 0;                        // writes queued whose outcome is not told yet
  bool stopping_ = false;
  mutable std::thread writer_;
  mutable pid_t writerProcess_ = 0;  // the process the writer runs in, 0 while none runs
  uint64_t source_ = 0;  // the main run loop's source that tells outcomes
  std::function<void(const std::string& path)> beforeRename_;
};

}  // namespace foundation
