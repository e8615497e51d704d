#pragma once

#include "Sharing/SharePosterModel.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

// The report both the poster tests and the screen pictures draw.
inline SharePosterModel samplePosterModel(const QString& nickname = QStringLiteral("Mei")) {
  SharePosterModel model;
  model.nickname = nickname;
  model.peakSpeedValue = QStringLiteral("12.4");
  model.peakSpeedUnit = QStringLiteral("MB/s");
  model.trafficValue = QStringLiteral("1.52");
  model.trafficUnit = QStringLiteral("GB");
  model.durationText = QStringLiteral("1:05:09");
  model.durationSeconds = 3909;
  model.nodeName = QStringLiteral("Shanghai 03");
  model.latencyMs = 38;
  model.inviteURL = QStringLiteral("https://tivolan.com/?invite=AB12CD");
  return model;
}

// An invite poster as the service would send it, drawn on the spot: a card in its variant's colour
// with the variant's name, half the size as a preview. PNG bytes.
inline QByteArray drawnInvitePoster(const QString& variant, bool preview) {
  const QColor colour = variant == u"marlow"  ? QColor(255, 115, 15)
                        : variant == u"green" ? QColor(48, 180, 90)
                                              : QColor(40, 110, 230);
  QImage image(preview ? QSize(190, 338) : QSize(380, 676), QImage::Format_RGB32);
  image.fill(colour);
  QPainter painter(&image);
  painter.setPen(Qt::white);
  QFont font;
  font.setPixelSize(image.width() / 8);
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter, variant);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}
