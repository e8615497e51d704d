#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/LinuxNetworkPathMonitor.h"

#include "Platform/linux/NetlinkNetworkPathMonitor.h"
#include "Platform/linux/NetworkManagerPathMonitor.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtConcurrent>

LinuxNetworkPathMonitor::LinuxNetworkPathMonitor(std::function<QDBusConnection()> connectBus)
    : m_connectBus(std::move(connectBus)) {}

LinuxNetworkPathMonitor::~LinuxNetworkPathMonitor() { cancel(); }

void LinuxNetworkPathMonitor::start(Handler handler) {
  cancel();
  m_handler = std::move(handler);
  // Connecting to the system bus waits for the bus's handshake: done on a pool thread.
  m_connecting = std::make_unique<QFutureWatcher<QDBusConnection>>();
  connect(m_connecting.get(), &QFutureWatcherBase::finished, this, [this] {
    const QDBusConnection bus = m_connecting->result();
    m_connecting.release()->deleteLater();
    choose(bus);
  });
  m_connecting->setFuture(QtConcurrent::run(m_connectBus));
}

void LinuxNetworkPathMonitor::cancel() {
  m_handler = nullptr;
  m_connecting.reset();
  if (m_chosen) m_chosen->cancel();
  m_chosen.reset();
}

void LinuxNetworkPathMonitor::choose(const QDBusConnection& bus) {
  if (!m_handler) return;
  if (!bus.isConnected()) return use(std::make_unique<NetlinkNetworkPathMonitor>());
  // Asked of the bus rather than of the service, so a NetworkManager that is installed but not
  // running is not started by the question.
  auto* watcher = new QDBusPendingCallWatcher(
      bus.interface()->asyncCall(QStringLiteral("NameHasOwner"), NetworkManagerPathMonitor::serviceName), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, bus](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<bool> reply = *call;
    if (!m_handler || m_chosen) return;
    if (!reply.isError() && reply.value()) return use(std::make_unique<NetworkManagerPathMonitor>(bus));
    use(std::make_unique<NetlinkNetworkPathMonitor>());
  });
}

void LinuxNetworkPathMonitor::use(std::unique_ptr<NetworkPathMonitor> monitor) {
  m_chosen = std::move(monitor);
  m_chosen->start(m_handler);
}
#endif  // Q_OS_LINUX
