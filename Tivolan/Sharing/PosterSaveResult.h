#pragma once

#include "API/ToastMessage.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// How saving a poster to the file the user chose ended, told the same way on both share screens:
// the "share_save_album" analytics result and the toast.
struct PosterSaveResult {
  bool saved = false;

  QString analyticsResult() const;
  QString toastText() const;
  ToastMessage::ToastType toastType() const;

  // Writes the image (drawn only when there is a place for it) to the chosen file. None when the
  // choice is not a local file: nothing was saved and nothing is to be told.
  static std::optional<PosterSaveResult> saveTo(const QUrl& file, const std::function<QImage()>& image);
};
