#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>

// What the in-app web viewer loads: a web address as given, or an HTML page shipped in the app's
// resources (":/web/<name>.html", next to the images and styles it uses).
class WebPageSource : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // An empty URL (nothing is loaded) for a text that is not a URL.
  Q_INVOKABLE static QUrl remoteURL(const QString& address);
  // An empty URL for a name that is not a plain base name or has no page.
  Q_INVOKABLE static QUrl localResourceURL(const QString& name);
  // The schemes the web view loads itself; any other one is neither loaded nor passed on.
  Q_INVOKABLE static bool loadsInView(const QUrl& url);
};
