#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

// Writes a poster as a PNG file where the user chose to save it, and names the file.
namespace ImageSaver {

enum class SaveError { cancelled, writeFailed };

// Writes the whole file or nothing; a failure is logged.
std::optional<SaveError> save(const QImage& image, const QString& filePath);
// The Pictures folder, made when missing; none when it cannot be made or written to.
std::optional<QString> defaultDirectory();
// The same as a file dialog's starting folder; empty when there is none.
QUrl defaultFolderURL();
// "Tivolan-Report-<code>-yyyyMMdd.png" (the code trimmed, slashes dropped), or without code part.
QString suggestedFileName(const std::optional<QString>& inviteCode, const QDateTime& date);
// The first non-empty "invite" query item of a link.
std::optional<QString> inviteCode(const QString& link);

}  // namespace ImageSaver
