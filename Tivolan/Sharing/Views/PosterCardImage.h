/*
 * Keeps the picture that QML sets and schedules a repaint whenever it is set.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>

// A poster card's picture, fitted into the item keeping its aspect ratio.
class PosterCardImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)

 public:
  explicit PosterCardImage(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) { setAntialiasing(true); }

  const QImage& image() const { return m_image; }
  // Does not compare with the old picture, so setting the same one again still notifies and
  // repaints. The copy is cheap, because QImage shares its pixels until one side changes them.
  void setImage(const QImage& image) {
    m_image = image;
    emit imageChanged();
    update();
  }
  void paint(QPainter* painter) override;

 signals:
  void imageChanged();

 private:
  QImage m_image;
};
