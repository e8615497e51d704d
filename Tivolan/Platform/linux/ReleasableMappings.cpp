#include "Platform/linux/ReleasableMappings.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

struct Mapping {
  ReleasableMappings::Range range;
  bool chosen = false;
  // Known only once its "Anonymous:" line is read: a mapping without one is never released.
  bool anonymousFree = false;
};

// "start-end" in lower-case hex, as the kernel writes it.
std::optional<ReleasableMappings::Range> parseBounds(const QByteArray& token) {
  const QList<QByteArray> bounds = token.split('-');
  if (bounds.size() != 2 || bounds[0].isEmpty() || bounds[1].isEmpty()) return std::nullopt;
  for (const QByteArray& bound : bounds) {
    if (!std::all_of(bound.begin(), bound.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
      return std::nullopt;
  }
  bool startOk = false;
  bool endOk = false;
  ReleasableMappings::Range range{static_cast<quintptr>(bounds[0].toULongLong(&startOk, 16)),
                                  static_cast<quintptr>(bounds[1].toULongLong(&endOk, 16))};
  if (!startOk || !endOk || range.end <= range.start) return std::nullopt;
  return range;
}

struct Header {
  ReleasableMappings::Range range;
  bool writable = false;
  // Empty for a mapping of no file, a pseudo-file ("[heap]") or a deleted file, whose pages can no
  // longer be read back from it.
  QString path;
};

// "7f0e...-7f0f... r-xp 00000000 08:01 1234   /usr/lib/libX.so"; the path may hold spaces.
std::optional<Header> parseHeader(const QList<QByteArray>& fields) {
  if (fields.size() < 5) return std::nullopt;
  const auto range = parseBounds(fields[0]);
  const QByteArray& perms = fields[1];
  if (!range || perms.size() != 4) return std::nullopt;
  Header header{*range, perms[1] != '-', {}};
  if (fields.size() < 6) return header;
  const QString path = QString::fromUtf8(fields.mid(5).join(' '));
  if (path.startsWith(u'/') && !path.endsWith(QStringLiteral(" (deleted)"))) header.path = path;
  return header;
}

QList<QByteArray> fieldsOf(const QByteArray& line) { return line.simplified().split(' '); }

}  // namespace

std::vector<ReleasableMappings::Range> ReleasableMappings::fromSmaps(
    const QByteArray& smaps, const std::function<bool(const QString& path)>& chosen) {
  std::vector<Range> ranges;
  std::optional<Mapping> current;
  auto finish = [&] {
    if (current && current->chosen && current->anonymousFree) ranges.push_back(current->range);
    current.reset();
  };
  for (const QByteArray& line : smaps.split('\n')) {
    const QList<QByteArray> fields = fieldsOf(line);
    if (fields.isEmpty() || fields[0].isEmpty()) continue;
    if (fields[0].endsWith(':')) {
      // A "Key: value" line of the mapping above.
      if (current && fields[0] == "Anonymous:") {
        bool ok = false;
        const qulonglong kb = fields.size() >= 2 ? fields[1].toULongLong(&ok) : 1;
        current->anonymousFree = ok && kb == 0;
      }
      continue;
    }
    // The next mapping's header; a line not understood ends the current mapping unreleased.
    const auto header = parseHeader(fields);
    if (!header) {
      current.reset();
      continue;
    }
    finish();
    current = Mapping{header->range, !header->writable && !header->path.isEmpty() && chosen(header->path), false};
  }
  finish();
  return ranges;
}

QSet<QString> ReleasableMappings::filesIn(const QByteArray& maps) {
  QSet<QString> files;
  for (const QByteArray& line : maps.split('\n')) {
    const auto header = parseHeader(fieldsOf(line));
    if (header && !header->path.isEmpty()) files.insert(header->path);
  }
  return files;
}
