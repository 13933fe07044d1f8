// Resource limits lowered for a scope, so that tests meet real failures of
// the system calls (POSIX only).
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace q418::test {

// Lowers a resource limit for the duration of a scope. A real partial write
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that write fails with EFBIG) and a
// real failure to open (RLIMIT_NOFILE) work even for root.
class ResourceLimit {
 public:
  ResourceLimit(int resource, rlim_t soft) : resource_(resource) {
    getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    EXPECT_EQ(setrlimit(resource_, &lowered), 0);
  }
  ~ResourceLimit() { setrlimit(resource_, &saved_); }
  ResourceLimit(const ResourceLimit&) = delete;
  ResourceLimit& operator=(const ResourceLimit&) = delete;

 private:
  int resource_;
  rlimit saved_{};
};

// No further file can be opened while it lives.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() : limit_(RLIMIT_NOFILE, LowestFreeDescriptor()) {}

 private:
  static rlim_t LowestFreeDescriptor() {
    const int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return static_cast<rlim_t>(fd);
  }
  ResourceLimit limit_;
};

// Lets a test write at most `bytes` bytes per file; the write that crosses
// the limit then fails with EFBIG instead of killing the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes)
      : previous_(signal(SIGXFSZ, SIG_IGN)), limit_(RLIMIT_FSIZE, bytes) {}
  ~FileSizeLimit() { signal(SIGXFSZ, previous_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  void (*previous_)(int);
  ResourceLimit limit_;
};

}  // namespace q418::test
#endif
