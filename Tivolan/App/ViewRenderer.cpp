/*
 * Loads a QML component, shows its root in a window and saves one grabbed frame as a PNG. Each
 * failed check throws through fail(), so a normal return means that the picture was written. A
 * root that is a window is grabbed directly, while an item first becomes the content of a local
 * window.
 */
#include "App/ViewRenderer.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& reason) { throw std::runtime_error(reason.toStdString()); }

void saveGrab(QQuickWindow& window, const QString& outFile) {
  const QImage image = window.grabWindow();
  if (image.isNull()) fail(QStringLiteral("the window rendered no image"));
  if (!image.save(outFile, "PNG")) fail(QStringLiteral("cannot write ") + outFile);
}

}  // namespace

void ViewRenderer::renderToPng(const QUrl& view, const QVariantMap& initialProperties, const QString& outFile,
                               QSize size) const {
  QQmlComponent component(&m_engine, view);
  if (component.isError()) fail(component.errorString());
  std::unique_ptr<QObject> root(component.createWithInitialProperties(initialProperties));
  if (!root) fail(component.errorString());

  if (auto* window = qobject_cast<QQuickWindow*>(root.get())) {
    if (size.isValid()) window->resize(size);
    window->show();
    saveGrab(*window, outFile);
    return;
  }
  auto* item = qobject_cast<QQuickItem*>(root.get());
  if (!item) fail(QStringLiteral("the view is neither a Window nor an Item"));
  // Rounded up so that a fractional size is not cut: 100.2 by 50 gives 101 by 50. A given 0 by 0
  // counts as valid, so it is not replaced here and fails the next check.
  if (!size.isValid()) size = QSize(qCeil(item->implicitWidth()), qCeil(item->implicitHeight()));
  if (size.isEmpty()) fail(QStringLiteral("the view has no size; pass one"));

  QQuickWindow window;
  window.setColor(QColor::fromRgbF(0.039f, 0.027f, 0.004f));
  window.resize(size);
  // Only the visual parent changes: `root` still owns the item, and the window, declared later, is
  // destroyed before it.
  item->setParentItem(window.contentItem());
  item->setSize(size);
  window.show();
  saveGrab(window, outFile);
}
