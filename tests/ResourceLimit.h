// Resource limits lowered for a scope, so that tests meet real failures of
// the system calls (POSIX only).
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <cstdio>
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

// Lets the address space grow by at most `extra` bytes past what it takes
// now, so that allocations beyond fail as they do when memory runs out
// (std::bad_alloc, threads that cannot start). Not under AddressSanitizer,
// which reserves terabytes of address space up front.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t extra) : limit_(RLIMIT_AS, InUse() + extra) {}

  // The bytes of address space mapped now (the first field of statm, in pages).
  static rlim_t InUse() {
    unsigned long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  }

 private:
  ResourceLimit limit_;
};

}  // namespace q418::test
#endif
