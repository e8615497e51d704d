#pragma once

#include "API/ToastMessage.h"
#include "Platform/DesktopUrlOpening.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class QJSEngine;
class QQmlEngine;

// The app's one way to hand a link to the desktop (browser, mail program, a scheme's handler), for
// views and view models alike. When the desktop takes nothing, it says so in a toast over the whole
// window instead of failing silently, once the desktop's opener has answered. The composition root installs the one
// instance QML sees.
class DesktopLinks : public QObject, public DesktopUrlOpening {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // A ToastMessage, or nothing.
  Q_PROPERTY(QVariant toast READ toast NOTIFY toastChanged)

 public:
  static constexpr std::chrono::seconds toastLifetime{3};

  DesktopLinks(DesktopUrlOpening& desktop, Clock& clock);
  ~DesktopLinks() override;
  Q_DISABLE_COPY_MOVE(DesktopLinks)

  static void install(DesktopLinks* links);
  // The installed instance; one that refuses every link until then.
  static DesktopLinks& instance();
  static DesktopLinks* create(QQmlEngine*, QJSEngine*);

  bool canOpenURL(const QUrl& url) override;
  // The toast shows when the desktop's answer is a failure.
  QCoro::Task<bool> openURL(QUrl url) override;
  // Hands the link over and goes on; a failure still shows the toast.
  Q_INVOKABLE void open(const QUrl& url);

  QVariant toast() const;

 signals:
  void toastChanged();

 private:
  DesktopUrlOpening& m_desktop;
  Clock& m_clock;
  std::optional<ToastMessage> m_toast;
  std::unique_ptr<ClockTimer> m_toastClear;
};
