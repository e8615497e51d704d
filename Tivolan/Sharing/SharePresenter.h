#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class SharePicking;

// Hands a poster (or, without one, the share text) to the desktop's share picker as a temporary
// file. The picker never says when the chosen program is done with a file, so the files of
// earlier shares are removed at the next share and when the presenter goes (at quit).
class SharePresenter {
 public:
  explicit SharePresenter(SharePicking& picker, QString directory = {});
  ~SharePresenter();

  // False when the file cannot be written or nothing could be shown.
  QCoro::Task<bool> present(QString text, QImage image, QString title);

  // "<title, / and : as ->-yyyyMMdd-HHmmss.png", "Tivolan-Poster" for an empty title.
  static QString fileName(const std::optional<QString>& title, const QDateTime& date);

  const QStringList& temporaryFiles() const { return m_temporaryFiles; }

 private:
  void removeTemporaryFiles();

  SharePicking& m_picker;
  QString m_directory;  // empty: the shell's private share folder
  QStringList m_temporaryFiles;
};
