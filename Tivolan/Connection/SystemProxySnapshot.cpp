#include "Connection/SystemProxySnapshot.h"

#include "Connection/VeskProcessError.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcProxy, "tivolan.connection.proxy")

}  // namespace

SystemProxySnapshot::SystemProxySnapshot(SystemProxy& proxy, QString journalPath, Log log)
    : m_proxy(proxy), m_journal(std::move(journalPath)), m_log(std::move(log)) {}

void SystemProxySnapshot::pointAt(int port) {
  const QStringList services = m_proxy.listServices();
  if (services.isEmpty()) throw VeskProcessError::noNetworkService();

  // Another running Tivolan (one that lost its instance lock) holds the proxy: its journal is the
  // only record of the user's own settings, so neither it nor the settings are touched.
  const auto existing = m_journal.load();
  if (existing && existing->writerIsRunning() && *existing->writer != ProcessIdentity::current()) {
    const QString failure = QStringLiteral("另一个 Tivolan 进程 (PID: %1) 正在使用系统代理").arg(existing->writer->pid);
    qCWarning(lcProxy).noquote() << "not connecting: the proxy journal" << m_journal.path()
                                 << "belongs to another running process, pid" << existing->writer->pid;
    m_log(QStringLiteral("✗ ") + failure + QStringLiteral(" — 未改动任何网络服务"));
    throw VeskProcessError::proxySetupRefused(VeskProcessError::Refusal::proxyHeldByAnotherInstance, failure);
  }

  QList<ProxyServiceState> records;
  for (const QString& service : services) records << m_proxy.read(service);
  // On disk before the first change, so a crash from here on can still be undone at next start.
  // Without it no setting is touched: a crash would leave the user's proxy lost.
  // Named by its writer, so a later start can tell this live run from one that died.
  PrivateFiles::WriteFailure written;
  if (!m_journal.save(
          {.backend = m_proxy.backendName(), .port = port, .services = records, .writer = ProcessIdentity::current()},
          &written)) {
    const QString failure =
        QStringLiteral("代理快照写入失败 (") + written.text + QStringLiteral("): ") + m_journal.path();
    qCWarning(lcProxy).noquote() << "not connecting: cannot write the proxy journal" << m_journal.path() << "-"
                                 << written.text;
    m_log(QStringLiteral("✗ ") + failure + QStringLiteral(" — 未改动任何网络服务"));
    throw VeskProcessError::proxySetupRefused(
        written.diskFull() ? VeskProcessError::Refusal::diskFull : VeskProcessError::Refusal::journalNotWritten,
        failure);
  }
  m_saved = records;
  m_port = port;

  m_log(QStringLiteral("✓ 已记录 %1 个网络服务的 SOCKS 代理:").arg(records.size()));
  for (const auto& r : records) {
    m_log(QStringLiteral("  · ") + r.service + QStringLiteral("：Enabled=") +
          (r.enabled ? QStringLiteral("Yes") : QStringLiteral("No")) + QStringLiteral("，原代理=") +
          (r.server.isEmpty() ? QStringLiteral("-") : r.server + QLatin1Char(':') + r.port));
  }
  m_log(QStringLiteral("→ 对全部 %1 个网络服务设置 SOCKS 代理 → localhost:%2 ...").arg(services.size()).arg(port));

  QStringList setServices;
  QStringList failures;
  for (const QString& service : services) {
    const QString failure = m_proxy.pointAt(service, QStringLiteral("localhost"), port);
    if (failure.isEmpty()) {
      setServices << service;
    } else {
      failures << service + QStringLiteral("：") + failure;
    }
  }
  m_log(QStringLiteral("✓ 已设置 %1/%2 个网络服务 (").arg(setServices.size()).arg(services.size()) +
        setServices.join(QStringLiteral("、")) + QLatin1Char(')'));
  for (const QString& failure : failures) m_log(QStringLiteral("  ✗ ") + failure);

  if (setServices.isEmpty()) {
    m_log(QStringLiteral("✗ 没有任何网络服务设置成功 (networksetup 通常需要管理员权限) — 已中止并还原"));
    restore();
    throw VeskProcessError::proxySetupFailed(failures.value(0));
  }
}

void SystemProxySnapshot::restore() {
  if (m_saved.isEmpty()) {
    m_log(QStringLiteral("⚠ 无代理快照, 跳过还原 (不改动任何网络服务)"));
    return;
  }
  restoreOwnedProxies(m_proxy, m_saved, m_port, m_log);
  m_log(QStringLiteral("✓ 已按快照还原 %1 个网络服务的 SOCKS 代理").arg(m_saved.size()));
  m_saved.clear();
  m_journal.remove();
}
