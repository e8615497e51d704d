#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

// A flag drawing scaled to fill the item and clipped to a circle. Painted on the CPU so it looks
// the same under every scene-graph back end, the software one of headless renders included.
class CircularFlagImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)

 public:
  explicit CircularFlagImage(QQuickItem* parent = nullptr);

  QUrl source() const { return m_source; }
  void setSource(const QUrl& source);

  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();

 private:
  QUrl m_source;
  QImage m_image;
  QSize m_imageSize;
};
