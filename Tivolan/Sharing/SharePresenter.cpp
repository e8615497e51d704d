/*
 * Writes the picture, or else the text, to a file and passes its path to the picker. present()
 * first deletes what the previous share left and records the new file before awaiting, so the
 * destructor can remove it even while the picker is open.
 */
#include "Sharing/SharePresenter.h"

#include "Common/ImageCompat.h"
#include "Platform/SharePicking.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

SharePresenter::SharePresenter(SharePicking& picker, QString directory)
    : m_picker(picker), m_directory(std::move(directory)) {}

SharePresenter::~SharePresenter() { removeTemporaryFiles(); }

void SharePresenter::removeTemporaryFiles() {
  for (const QString& path : std::as_const(m_temporaryFiles)) QFile::remove(path);
  m_temporaryFiles.clear();
}

QString SharePresenter::fileName(const std::optional<QString>& title, const QDateTime& date) {
  QString base = title.value_or(QStringLiteral("Tivolan-Poster"));
  // Both characters are unsuitable in file names: "Q1/Q2: East" becomes "Q1-Q2- East". The empty
  // check follows the trim so that a title of spaces also gets the default.
  base.replace(u'/', u'-').replace(u':', u'-');
  base = base.trimmed();
  if (base.isEmpty()) base = QStringLiteral("Tivolan-Poster");
  return base + u'-' + QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss")) +
         QStringLiteral(".png");
}

QCoro::Task<bool> SharePresenter::present(QString text, QImage image, QString title) {
  removeTemporaryFiles();
  const QString directory = m_directory.isEmpty() ? ImageCompat::shareDirectory() : m_directory;
  std::optional<QString> path;
  if (!image.isNull()) {
    path = ImageCompat::writeTemporaryPNG(image, fileName(title, QDateTime::currentDateTime()), directory);
    if (!path) co_return false;
  } else if (!text.isEmpty()) {
    // Without a picture the text itself goes out as a file the chosen program can open.
    QString name = fileName(title, QDateTime::currentDateTime());
    // Drops ".png", four characters, so that ".txt" can take its place.
    name.chop(4);
    // QSaveFile puts the file in place at commit(), so a failed write leaves no partial text
    // behind.
    QSaveFile file(directory + u'/' + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) co_return false;
    path = file.fileName();
  } else {
    co_return false;
  }
  m_temporaryFiles << *path;
  co_return co_await m_picker.present(*path);
}
