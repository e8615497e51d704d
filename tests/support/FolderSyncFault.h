#pragma once

// While one lives, syncing a folder (fsync on a folder's descriptor) fails with `error`, the way a
// failing disk makes it fail after a rename has already been done; files sync as usual. Only in a
// test program that compiles FolderSyncFault.cpp, which puts its own fsync in front of the
// system's.
class FolderSyncFault {
 public:
  explicit FolderSyncFault(int error);
  ~FolderSyncFault();
  FolderSyncFault(const FolderSyncFault&) = delete;
  FolderSyncFault& operator=(const FolderSyncFault&) = delete;

  // Folder syncs refused so far.
  static int refused();
};
