/*
 * Answers a tray host's property reads and clicks for one icon. Names come from the application,
 * the tool tip from the last status text, and the picture is rendered from m_iconPath once and
 * then kept. setStatusText() announces a change by signal, and a click travels back to the app
 * through the m_open callback.
 */
#include "Platform/desktop/StatusNotifierItem.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QtEndian>

namespace {

Q_LOGGING_CATEGORY(lcTrayItem, "tivolan.platform.tray")

// The picture at the sizes hosts ask for most, ARGB32 in network byte order.
TrayIconPixmaps renderIcon(const QString& svgPath, const QList<int>& sizes) {
  TrayIconPixmaps pixmaps;
  for (int side : sizes) {
    QImageReader reader(svgPath);
    // Set before read(), so an SVG is drawn at the target size instead of being resized
    // afterwards. Proportions are kept: a 100 by 50 picture at side 32 comes out 32 by 16.
    reader.setScaledSize(reader.size().scaled(side, side, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
      qCWarning(lcTrayItem) << "tray icon not drawn at" << side << ":" << reader.errorString();
      // A size that fails is left out and the others are still tried; if none can be drawn the
      // list is empty.
      continue;
    }
    // The loop below reads each pixel as a 32-bit QRgb, and the buffer is sized at 4 bytes per
    // pixel; both rely on this format.
    image = image.convertToFormat(QImage::Format_ARGB32);
    TrayIconPixmap pixmap{image.width(), image.height(),
                          QByteArray(image.width() * image.height() * 4, Qt::Uninitialized)};
    auto* out = reinterpret_cast<uchar*>(pixmap.argb.data());
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      // The value 0xAARRGGBB is written as the bytes AA RR GG BB on any machine. out runs on from
      // row to row without padding.
      for (int x = 0; x < image.width(); ++x, out += 4) qToBigEndian<quint32>(line[x], out);
    }
    pixmaps.append(std::move(pixmap));
  }
  return pixmaps;
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QString menuPath, QString iconPath, std::function<void()> open, QObject* parent)
    : QObject(parent), m_menuPath(std::move(menuPath)), m_iconPath(std::move(iconPath)), m_open(std::move(open)) {}

void StatusNotifierItem::setStatusText(const QString& status) {
  // An unchanged text sends no signal, so hosts are not told to refresh for nothing.
  if (status == m_statusText) return;
  m_statusText = status;
  emit NewToolTip();
}

QString StatusNotifierItem::id() const { return QCoreApplication::applicationName(); }

QString StatusNotifierItem::title() const { return QGuiApplication::applicationDisplayName(); }

TrayIconPixmaps StatusNotifierItem::iconPixmap() const {
  // An empty result is kept too, so a picture that could not be drawn is not tried again.
  if (!m_icon) m_icon = renderIcon(m_iconPath, {22, 32, 48, 64});
  return *m_icon;
}

TrayToolTip StatusNotifierItem::toolTip() const {
  return {QString(), {}, QGuiApplication::applicationDisplayName() + QStringLiteral(" · ") + m_statusText, QString()};
}

// The click position is ignored. The queued call has this item as its context, so it is dropped if
// the item is destroyed first.
void StatusNotifierItem::Activate(int /*x*/, int /*y*/) {
  // After the reply, as a host waits for it.
  if (m_open) QMetaObject::invokeMethod(this, m_open, Qt::QueuedConnection);
}

void StatusNotifierItem::SecondaryActivate(int /*x*/, int /*y*/) {}

void StatusNotifierItem::ContextMenu(int /*x*/, int /*y*/) {}

void StatusNotifierItem::Scroll(int /*delta*/, const QString& /*orientation*/) {}
