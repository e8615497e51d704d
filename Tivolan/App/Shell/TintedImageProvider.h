#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

// Template images: "image://tinted/<rrggbb>/<name>" is the shape of ":/images/<name>.svg" filled with
// one colour. Plain image drawing, so it also renders headless (no shader effects).
class TintedImageProvider final : public QQuickImageProvider {
 public:
  static constexpr auto providerId = "tinted";

  TintedImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

  // Adds the provider to an engine (the app's and the tests').
  static void install(QQmlEngine& engine);

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
