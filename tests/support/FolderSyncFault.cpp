#include "support/FolderSyncFault.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> folderSyncError{0};
std::atomic<int> refusedSyncs{0};

}  // namespace

// The program's own fsync comes before the C library's, for the app's code linked into it and for
// the libraries it loads.
extern "C" int fsync(int fd) {
  if (const int error = folderSyncError.load(); error != 0) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      ++refusedSyncs;
      errno = error;
      return -1;
    }
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

FolderSyncFault::FolderSyncFault(int error) { folderSyncError = error; }

FolderSyncFault::~FolderSyncFault() { folderSyncError = 0; }

int FolderSyncFault::refused() { return refusedSyncs; }
