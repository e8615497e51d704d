#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// Plain text on the desktop's clipboard, for views.
class Clipboard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // Replaces whatever the clipboard held.
  Q_INVOKABLE static void setText(const QString& text);
  Q_INVOKABLE static QString text();
};
