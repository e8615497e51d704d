/*
 * Encodes an image as PNG and writes it to a chosen path, and supplies what a save dialog needs
 * beforehand: a starting folder and a file name. The invite code in that name can be taken from a
 * link with the function at the end. The functions share no state and can be called in any order.
 */
#include "Sharing/ImageSaver.h"

#include "Common/ImageCompat.h"
#include "Common/QueryItems.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcImageSaver, "tivolan.sharing.imageSaver")
}

namespace ImageSaver {

std::optional<SaveError> save(const QImage& image, const QString& filePath) {
  const auto data = ImageCompat::pngData(image);
  if (!data) return SaveError::writeFailed;
  QSaveFile file(filePath);
  // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed or
  // short write leaves an existing file at that path as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
    qCWarning(lcImageSaver).noquote() << QStringLiteral("[ImageSaver] 写 PNG 失败: ") + file.errorString();
    return SaveError::writeFailed;
  }
  return std::nullopt;
}

std::optional<QString> defaultDirectory() {
  // A picture goes with the pictures. A home without that folder yet gets it (as the desktop would
  // make it), rather than a dialog that opens wherever the app was started from.
  const QString path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (path.isEmpty() || !QDir().mkpath(path)) return std::nullopt;
  const QFileInfo info(path);
  if (!info.isDir() || !info.isWritable()) return std::nullopt;
  return path;
}

QUrl defaultFolderURL() {
  const auto folder = defaultDirectory();
  return folder ? QUrl::fromLocalFile(*folder) : QUrl();
}

QString suggestedFileName(const std::optional<QString>& inviteCode, const QDateTime& date) {
  // A slash would be read as a folder separator in the path: "AB/12" becomes "AB12".
  const QString code = inviteCode.value_or(QString()).trimmed().remove(u'/');
  const QString stamp = QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyyMMdd"));
  // Both values go into one arg() call, so a "%2" inside the code is not taken for the date's
  // place.
  return code.isEmpty() ? QStringLiteral("Tivolan-Report-%1.png").arg(stamp)
                        : QStringLiteral("Tivolan-Report-%1-%2.png").arg(code, stamp);
}

std::optional<QString> inviteCode(const QString& link) {
  const QUrl url(link);
  if (!url.isValid()) return std::nullopt;
  const auto invite = QueryItems::first(QueryItems::all(url), u"invite");
  if (!invite || !invite->value || invite->value->isEmpty()) return std::nullopt;
  return invite->value;
}

}  // namespace ImageSaver
