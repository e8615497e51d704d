/*
 * Starts a message bus daemon, learns its address from its output and opens named connections to
 * it. An empty address means that no bus came up, which running() reports.
 */
#pragma once

#include "support/WaitUntil.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

// A dbus-daemon of the test's own, on a socket in a temporary folder.
class PrivateBus {
 public:
  PrivateBus() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) return;
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address",
                                                   QStringLiteral("--address=unix:path=%1/bus").arg(m_folder.path())});
    // A daemon that exits early ends the wait at once, and the empty line read next leaves
    // running() false.
    waitUntil([&] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; },
              std::chrono::seconds(10));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Qt keeps connections by name for the whole process, so they are dropped before their bus
    // goes away.
    for (const QString& name : m_names) QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished();
  }
  bool running() const { return !m_address.isEmpty(); }
  QDBusConnection connect(const QString& name) {
    m_names << name;
    return QDBusConnection::connectToBus(m_address, name);
  }

 private:
  QTemporaryDir m_folder;
  QProcess m_daemon;
  QString m_address;
  QStringList m_names;
};
