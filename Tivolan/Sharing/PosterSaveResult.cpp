/*
 * Turns the outcome of one file save into the analytics word and the toast shown for it.
 */
#include "Sharing/PosterSaveResult.h"

#include "Sharing/ImageSaver.h"

QString PosterSaveResult::analyticsResult() const { return saved ? QStringLiteral("success") : QStringLiteral("fail"); }

QString PosterSaveResult::toastText() const {
  //% "Saved"
  if (saved) return qtTrId("share.savedToAlbum");
  //% "Could not save the image"
  return qtTrId("share.saveFailed");
}

ToastMessage::ToastType PosterSaveResult::toastType() const {
  return saved ? ToastMessage::ToastType::success : ToastMessage::ToastType::error;
}

std::optional<PosterSaveResult> PosterSaveResult::saveTo(const QUrl& file, const std::function<QImage()>& image) {
  if (!file.isLocalFile()) return std::nullopt;
  // save() gives something that tests true on failure, hence the negation. The image is drawn
  // here, after the local file check.
  return PosterSaveResult{!ImageSaver::save(image(), file.toLocalFile())};
}
