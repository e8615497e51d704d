/*
 * Sets up a temporary folder with an executable fake core and a known proxy file, then hands out
 * dependencies that work on them. The fakes read the fixture's own fields through pointers, so a
 * test steers them by changing `busyPorts` or `nextSample` even after the manager has taken them
 * over. The fixture must therefore outlive the manager.
 */
#pragma once

// A VeskProcessManager on a temporary "app directory" holding the fake core, a file-backed
// system proxy, and fakes for the port check and the counters.
#include "Connection/VeskProcessManager.h"
#include "Platform/PortListenerCheck.h"
#include "Platform/TrafficCounters.h"
#include "Platform/fake/FakeCommandRunner.h"
#include "Platform/file/FileSystemProxy.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

class FakePortListenerCheck final : public PortListenerCheck {
 public:
  // The set is borrowed and looked up at each call, so ports added later count too.
  explicit FakePortListenerCheck(QSet<int>* busy) : m_busy(busy) {}
  bool isPortInUse(int port) override {
    ++checks;
    return m_busy->contains(port);
  }
  int checks = 0;

 private:
  QSet<int>* m_busy;
};

class FakeTrafficCounters final : public TrafficCounters {
 public:
  explicit FakeTrafficCounters(std::optional<TrafficSample>* next) : m_next(next) {}
  std::optional<TrafficSample> query(const TrafficTarget& target) override {
    lastTarget = target;
    return *m_next;
  }
  TrafficTarget lastTarget;

 private:
  std::optional<TrafficSample>* m_next;
};

struct ManagerFixture {
  ManagerFixture() {
    QFile::copy(QStringLiteral(FAKE_CORE_SCRIPT), coreDir() + "/vesk-client-amd64");
    // The core can only be started as a program with the owner's execute bit set.
    QFile::setPermissions(coreDir() + "/vesk-client-amd64", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile proxyFile(proxyPath());
    proxyFile.open(QIODevice::WriteOnly);
    // The exact bytes are kept, so a test can compare them with proxyNow() to see whether the
    // settings came back unchanged.
    proxyBefore = FileSystemProxy::render({{.service = "Wi-Fi", .enabled = false, .server = "", .port = ""},
                                           {.service = "USB LAN", .enabled = true, .server = "corp", .port = "3128"}});
    proxyFile.write(proxyBefore);
    qputenv("FAKE_CORE_RECORD", recordPath().toUtf8());
    // Child processes inherit this when they start, so "serve" has to be set after the fixture is
    // built and before the core is launched.
    qputenv("FAKE_CORE_MODE", "noserve");  // tests that need its SOCKS5 port ask for "serve"
  }

  QString coreDir() const { return dir.path(); }
  QString proxyPath() const { return dir.filePath("proxy.json"); }
  QString recordPath() const { return dir.filePath("core-record.json"); }
  // The `state` folder is not created here.
  QString journalPath() const { return dir.filePath("state/proxy-journal.json"); }

  VeskProcessManager::Dependencies dependencies() {
    VeskProcessManager::Dependencies deps;
    deps.runner = std::make_unique<FakeCommandRunner>();
    auto ports = std::make_unique<FakePortListenerCheck>(&busyPorts);
    // Taken before the move, since `ports` is null afterwards.
    portCheck = ports.get();
    deps.ports = std::move(ports);
    deps.proxy = std::make_unique<FileSystemProxy>(proxyPath());
    auto counters = std::make_unique<FakeTrafficCounters>(&nextSample);
    trafficCounters = counters.get();
    deps.counters = std::move(counters);
    deps.journalPath = journalPath();
    deps.programDirectory = coreDir();
    // Fixed instead of read from the host, to go with the amd64 core file copied above.
    deps.machine = "x86_64";
    return deps;
  }

  QByteArray proxyNow() const {
    QFile file(proxyPath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  // An empty object means there is no record yet, or one that does not parse.
  QJsonObject record() const {
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
  }

  QTemporaryDir dir;
  QByteArray proxyBefore;
  QSet<int> busyPorts;
  std::optional<TrafficSample> nextSample;
  // Both pointers are null until dependencies() runs, and they dangle once whatever took the
  // dependencies is destroyed.
  FakePortListenerCheck* portCheck = nullptr;
  FakeTrafficCounters* trafficCounters = nullptr;
};
