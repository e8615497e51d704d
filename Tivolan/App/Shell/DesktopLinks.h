#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class DesktopUrlOpening;

// Lets views hand a link to the desktop (browser, mail program) through the app's one URL opener,
// which the composition root installs.
class DesktopLinks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  static void install(DesktopUrlOpening* opener);

  // Nothing happens without an installed opener; a refusal by the desktop is not reported.
  Q_INVOKABLE static void open(const QUrl& url);
};
