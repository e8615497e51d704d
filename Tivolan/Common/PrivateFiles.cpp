#include "Common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace PrivateFiles {

bool makeFolder(const QString& directory) {
  const QString path = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
  const QFileInfo info(path);
  if (info.exists()) {
    if (!info.isDir()) return false;
    return info.isSymLink() || QFile::setPermissions(path, folderMode);
  }
  const QString parent = info.absolutePath();
  if (parent != path && !QFileInfo::exists(parent) && !makeFolder(parent)) return false;
  return QDir().mkdir(path, folderMode) || QFileInfo(path).isDir();
}

bool prepareFile(const QString& filePath) {
  if (!makeFolder(QFileInfo(filePath).absolutePath())) return false;
  QFile file(filePath);
  if (!file.exists() && !file.open(QIODevice::WriteOnly, fileMode)) return false;
  return file.setPermissions(fileMode);
}

bool writeWhole(const QString& filePath, const QByteArray& data) {
  if (!makeFolder(QFileInfo(filePath).absolutePath())) return false;
  QSaveFile file(filePath);
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(fileMode) || file.write(data) != data.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace PrivateFiles
