#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// The address ranges of a process's memory map that can be handed back to the kernel without
// losing anything: mappings of chosen files that are not writable and hold no private (anonymous,
// copy-on-write) pages, so every resident page is an unmodified copy of the file.
class ReleasableMappings {
 public:
  struct Range {
    quintptr start = 0;
    quintptr end = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };

  // `smaps` is the text of /proc/<pid>/smaps: a header line per mapping ("start-end perms offset
  // dev inode path") followed by its "Key: value" lines; `chosen` picks files by path. Mappings of
  // deleted files, of no file, or whose header or "Anonymous:" line does not read as expected are
  // left out.
  static std::vector<Range> fromSmaps(const QByteArray& smaps, const std::function<bool(const QString& path)>& chosen);
  // The paths of the files in /proc/<pid>/maps (or smaps) text; deleted files, pseudo-files such as
  // "[heap]" and lines that do not read as a mapping are left out.
  static QSet<QString> filesIn(const QByteArray& maps);
};
