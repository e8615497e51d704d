#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>

// What the in-app web viewer does with a navigation: follow it, close the viewer (a page asks
// through the "tivolanback" scheme), or hand the URL to the desktop (mail, telephone, messengers).
class WebLinkPolicy : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  enum class Action { allow, close, openExternally };
  Q_ENUM(Action)

  using QObject::QObject;

  // Whole scheme compared without case; no scheme means allow.
  Q_INVOKABLE static Action actionFor(const QUrl& url);
};
