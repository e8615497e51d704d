#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points the desktop's Pictures folder (QStandardPaths::PicturesLocation) into a folder of the
// test's own, through a private XDG_CONFIG_HOME whose user-dirs.dirs names it, so nothing is made in
// the real home. The folder itself is not made: `path()` says where it is to be.
class PrivatePicturesFolder {
 public:
  PrivatePicturesFolder()
      : m_previous(qgetenv("XDG_CONFIG_HOME")), m_hadPrevious(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    QFile dirs(m_dir.filePath(QStringLiteral("config/user-dirs.dirs")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
    if (dirs.open(QIODevice::WriteOnly)) dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(path()) + "\"\n");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
  }
  ~PrivatePicturesFolder() {
    if (m_hadPrevious)
      qputenv("XDG_CONFIG_HOME", m_previous);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  PrivatePicturesFolder(const PrivatePicturesFolder&) = delete;
  PrivatePicturesFolder& operator=(const PrivatePicturesFolder&) = delete;

  QString path() const { return m_dir.filePath(QStringLiteral("Pictures")); }

 private:
  QTemporaryDir m_dir;
  QByteArray m_previous;
  bool m_hadPrevious;
};
