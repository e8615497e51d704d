#pragma once

#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The desktop's notification service (org.freedesktop.Notifications) on a private bus: keeps what
// it was asked to show, as [app name, summary, body]. Answers on the thread that runs the test's
// events. A program that includes it lists this header among its sources, so that moc sees it.
class FakeNotifications final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit FakeNotifications(PrivateBus& bus) : m_bus(bus.connect(QStringLiteral("notifications"))) {
    m_published = m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                       QDBusConnection::ExportScriptableContents) &&
                  m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
  }
  bool published() const { return m_published; }

  Q_SCRIPTABLE uint Notify(const QString& appName, uint /*replacesId*/, const QString& /*icon*/, const QString& summary,
                           const QString& body, const QStringList& /*actions*/, const QVariantMap& /*hints*/,
                           int /*timeout*/) {
    shown.append({appName, summary, body});
    return shown.size();
  }

  QList<QStringList> shown;

 private:
  QDBusConnection m_bus;
  bool m_published = false;
};
