#pragma once
// Reads that fail through no fault of the file, for the stores' tests (the tests run as root, whom
// permissions do not stop):
//
//   testing_support::withoutFileDescriptors([&] { ... every open fails with EMFILE ... });
//   testing_support::withReadErrors(file, [&] { ... every read of `file` fails with EIO ... });
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace testing_support {

// No file descriptor is left while `run` runs, as in a process that has used them all.
inline void withoutFileDescriptors(const std::function<void()>& run) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  rlimit none = saved;
  none.rlim_cur = rlim_t(lowest);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  run();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
}

// A link to this process's own memory, which reads with EIO where nothing is mapped, stands in the
// file's place while `run` runs; the file comes back afterwards. The link must still be there then:
// what could not be read was neither set aside nor written over.
inline void withReadErrors(const std::filesystem::path& file, const std::function<void()>& run) {
  namespace fs = std::filesystem;
  const fs::path held = file.string() + ".held";
  fs::rename(file, held);
  fs::create_symlink("/proc/self/mem", file);
  run();
  std::error_code ec;
  EXPECT_EQ(fs::read_symlink(file, ec), "/proc/self/mem") << file << " was not left in its place";
  fs::remove(file, ec);
  fs::rename(held, file);
}

}  // namespace testing_support
