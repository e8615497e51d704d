#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <cerrno>

// What the app writes about its user (settings, analytics, crash context, the proxy journal,
// cached posters) is the user's alone, whatever the umask: files 0600 in folders 0700.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions folderMode = fileMode | QFileDevice::ExeOwner;

// Creates `directory` with any missing parents as 0700 folders; an existing `directory` (never a
// link) is made 0700 again. False when it cannot be used, with errno saying why.
bool makeFolder(const QString& directory);

// Makes the file's folder private and the file 0600, creating it empty when it is missing: writers
// that replace a file keep its mode (QSettings among them), so they keep this one.
bool prepareFile(const QString& filePath);

// Why a write did not happen, or did not become durable.
struct WriteFailure {
  int systemError = 0;  // errno of the step that failed
  QString text;         // the system's own words, for logs
  // The new content is already at the path, but the folder could not be synced after the rename:
  // until the system writes the folder out by itself, a power cut may bring the old content back.
  bool inPlace = false;

  bool diskFull() const { return systemError == ENOSPC || systemError == EDQUOT; }
};

// Writes `data` as the whole new content of `filePath`, 0600 in a private folder. True only when
// every byte reached the disk: a temporary file is written, synced and renamed over `filePath`, and
// the rename is synced too. A link at `filePath` is replaced, never followed. On failure
// `failure` (when given) says why, and `filePath` keeps its old content, except when
// `failure->inPlace`: then only the last step, the folder's sync, failed. Temporary files that an
// earlier write of the same `filePath` left behind (the process ended half-way) are removed first.
bool writeWhole(const QString& filePath, const QByteArray& data, WriteFailure* failure = nullptr);

}  // namespace PrivateFiles
