#pragma once

#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QQmlEngine;

// Renders a QML view to a PNG file, for checking screens as pictures headless
// (QT_QPA_PLATFORM=offscreen). A Window root is grabbed as it is; an Item root is placed in a
// window of `size` (or its own implicit size) on the dark window fill.
class ViewRenderer {
 public:
  explicit ViewRenderer(QQmlEngine& engine) : m_engine(engine) {}

  // Throws std::runtime_error with the reason when the view cannot be loaded or saved.
  void renderToPng(const QUrl& view, const QVariantMap& initialProperties, const QString& outFile,
                   QSize size = {}) const;

 private:
  QQmlEngine& m_engine;
};
