#include "Connection/SystemProxySnapshot.h"

#include "Common/PrivateFiles.h"
#include "Connection/ProxyRestore.h"
#include "Connection/VeskProcessError.h"
#include "Platform/InstanceLock.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcProxy, "tivolan.connection.proxy")
Q_LOGGING_CATEGORY(lcRecovery, "tivolan.connection.recovery")

QString describe(const ProxyServiceState& r) {
  return QStringLiteral("  · ") + r.service + QStringLiteral("：Enabled=") +
         (r.enabled ? QStringLiteral("Yes") : QStringLiteral("No")) + QStringLiteral("，原代理=") +
         (r.server.isEmpty() ? QStringLiteral("-") : r.server + QLatin1Char(':') + r.port);
}

const ProxyServiceState* recordOf(const QList<ProxyServiceState>& records, const QString& service) {
  for (const auto& r : records) {
    if (r.service == service) return &r;
  }
  return nullptr;
}

}  // namespace

SystemProxySnapshot::SystemProxySnapshot(SystemProxy& proxy, QString journalPath, Log log)
    : m_proxy(proxy), m_journal(std::move(journalPath)), m_log(std::move(log)) {
  if (!m_log) m_log = [](const QString&) {};
}

std::optional<std::unique_ptr<InstanceLock>> SystemProxySnapshot::lockJournal(const char* step) {
  // The lock lives beside the journal; a first connect makes the folder, as the journal's write would.
  PrivateFiles::makeFolder(QFileInfo(m_journal.path()).path());
  auto lock = std::make_unique<InstanceLock>(m_journal.lockPath());
  switch (lock->tryLock()) {
    case InstanceLock::Result::acquired: return lock;
    case InstanceLock::Result::heldByAnother: return std::nullopt;
    case InstanceLock::Result::failed:
      // Not a reason to leave the user's proxy alone or pointed at us: the journal's own write is
      // what decides whether a change may happen.
      qCWarning(lcProxy).noquote() << step << "without the journal lock" << m_journal.lockPath() << "-"
                                   << lock->error();
      return std::unique_ptr<InstanceLock>();
  }
  return std::nullopt;
}

void SystemProxySnapshot::adopt(const ProxyJournal::Entry& entry) {
  m_saved = entry.services;
  m_port = entry.port;
  m_formerPorts = entry.formerPorts;
}

bool SystemProxySnapshot::recover() {
  // Most starts find nothing: no lock, no folder made for it.
  if (m_journal.read().state == ProxyJournal::Reading::State::missing) return false;
  const auto lock = lockJournal("replaying");
  if (!lock) {
    qCWarning(lcRecovery).noquote() << "not replaying the proxy journal" << m_journal.path()
                                    << "now: another process holds its lock";
    return false;
  }
  const auto say = [this](const QString& line) {
    m_log(line);
    qCInfo(lcRecovery).noquote() << line;
  };
  const auto reading = m_journal.read();
  if (reading.state == ProxyJournal::Reading::State::missing) return false;
  const auto& entry = reading.entry;
  if (!entry) {
    // Nothing in it can be restored. A leftover of ours (empty or garbled) goes; anything else at
    // the path (a link, a folder, a file we may not read) is not ours to remove.
    const bool ours = reading.state == ProxyJournal::Reading::State::damaged;
    say(QStringLiteral("⚠ 代理快照无法使用, 未还原: ") + m_journal.path() + QLatin1Char(' ') + reading.problem +
        (ours ? QStringLiteral(" (已删除)") : QString()));
    if (ours) ::unlink(QFile::encodeName(m_journal.path()).constData());
    return false;
  }
  if (entry->backend != m_proxy.backendName()) return false;
  if (entry->writerIsRunning()) {
    say(QStringLiteral("⚠ 代理快照属于仍在运行的进程 (PID: %1), 不还原也不删除").arg(entry->writer->pid));
    return false;
  }
  adopt(*entry);
  if (putBack()) {
    say(QStringLiteral("✓ 已按上次未完成的快照还原 ") + QString::number(entry->services.size()) +
        QStringLiteral(" 个网络服务的 SOCKS 代理"));
    qCInfo(lcRecovery).noquote() << "proxy journal of an earlier run replayed:" << m_journal.path();
  } else {
    qCWarning(lcRecovery).noquote() << "proxy journal of an earlier run replayed in part; kept:" << m_journal.path();
  }
  return true;
}

void SystemProxySnapshot::pointAt(int port) {
  const QStringList services = m_proxy.listServices();
  if (services.isEmpty()) throw VeskProcessError::noNetworkService();

  // The owner check, the journal's write and the change are one step across processes: a second
  // Tivolan that got this far at the same time finds the lock held and touches nothing.
  const auto lock = lockJournal("connecting");
  const auto refuse = [this](const QString& failure, const QString& why) {
    qCWarning(lcProxy).noquote() << "not connecting:" << why;
    m_log(QStringLiteral("✗ ") + failure + QStringLiteral(" — 未改动任何网络服务"));
    throw VeskProcessError::proxySetupRefused(VeskProcessError::Refusal::proxyHeldByAnotherInstance, failure);
  };
  if (!lock) {
    refuse(QStringLiteral("另一个 Tivolan 进程正在更改系统代理"),
           QStringLiteral("another process holds the proxy journal's lock ") + m_journal.lockPath());
  }

  // Another running Tivolan (one that lost its instance lock) holds the proxy: its journal is the
  // only record of the user's own settings, so neither it nor the settings are touched.
  const auto existing = m_journal.load();
  if (existing && existing->writerIsRunning() && *existing->writer != ProcessIdentity::current()) {
    refuse(QStringLiteral("另一个 Tivolan 进程 (PID: %1) 正在使用系统代理").arg(existing->writer->pid),
           QStringLiteral("the proxy journal %1 belongs to another running process, pid %2")
               .arg(m_journal.path())
               .arg(existing->writer->pid));
  }
  // A journal whose writer has ended since this run started: its records are the user's own
  // settings, and the proxy as it is now may well point at that run's dead core.
  if (!hasPending() && existing && existing->backend == m_proxy.backendName()) adopt(*existing);

  // What is still pending is put back first. Whatever stays pointed at us keeps its recorded setting
  // as the record: reading it now would take our own dead port for the user's choice.
  QList<ProxyServiceState> carried;
  QList<int> formerPorts;
  if (hasPending()) {
    if (!putBack()) {
      carried = m_saved;
      formerPorts = m_formerPorts;
      if (!formerPorts.contains(m_port)) formerPorts << m_port;
      formerPorts.removeAll(port);
    }
  }

  // Only listed services are recorded and pointed: a pending one no longer listed (disabled since)
  // is not changed any more, and its record goes with this journal.
  QList<ProxyServiceState> records;
  for (const QString& service : services) {
    if (const ProxyServiceState* original = recordOf(carried, service)) {
      records << *original;
      continue;
    }
    ProxyServiceState live = m_proxy.read(service);
    // A setting that cannot be read is recorded with its defaults, as the system shows none.
    live.unread = {};
    records << live;
  }

  // On disk before the first change, so a crash from here on can still be undone at next start.
  // Without it no setting is touched: a crash would leave the user's proxy lost.
  // Named by its writer, so a later start can tell this live run from one that died.
  PrivateFiles::WriteFailure written;
  if (!m_journal.save({.backend = m_proxy.backendName(),
                       .port = port,
                       .services = records,
                       .formerPorts = formerPorts,
                       .writer = ProcessIdentity::current()},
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
  m_formerPorts = formerPorts;

  m_log(QStringLiteral("✓ 已记录 %1 个网络服务的 SOCKS 代理:").arg(records.size()));
  for (const auto& r : records) m_log(describe(r));
  m_log(QStringLiteral("→ 对全部 %1 个网络服务设置 SOCKS 代理 → localhost:%2 ...").arg(services.size()).arg(port));

  QStringList setServices;
  QStringList failures;
  for (const QString& service : services) {
    QString failure = m_proxy.pointAt(service, QStringLiteral("localhost"), port);
    // A tool can take a change quietly and store nothing (gsettings without its settings daemon):
    // only a setting that reads back as ours counts as set.
    if (failure.isEmpty() && !pointsAtUs(m_proxy, m_proxy.read(service), port)) {
      failure = QStringLiteral("设置未生效 (读回不是 localhost:%1)").arg(port);
    }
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
    putBack();
    throw VeskProcessError::proxySetupFailed(failures.value(0));
  }
}

bool SystemProxySnapshot::restore() {
  if (m_saved.isEmpty()) {
    m_log(QStringLiteral("⚠ 无代理快照, 跳过还原 (不改动任何网络服务)"));
    return true;
  }
  const auto lock = lockJournal("restoring");
  if (!lock) {
    qCWarning(lcProxy).noquote() << "the proxy is not put back yet: another process holds the journal lock"
                                 << m_journal.lockPath() << "- trying again at the next stop, quit or start";
    m_log(QStringLiteral("✗ 代理快照正被另一个进程使用, 稍后重试还原"));
    return false;
  }
  return putBack();
}

bool SystemProxySnapshot::retryPending() { return !hasPending() || restore(); }

bool SystemProxySnapshot::putBack() {
  QList<int> ports{m_port};
  ports += m_formerPorts;
  const QList<ProxyRestoreFailure> failures = restoreOwnedProxies(m_proxy, m_saved, ports, m_log);
  if (failures.isEmpty()) {
    m_log(QStringLiteral("✓ 已按快照还原 %1 个网络服务的 SOCKS 代理").arg(m_saved.size()));
    m_saved.clear();
    m_formerPorts.clear();
    m_journal.remove();
    return true;
  }
  // Its only record stays: without it no later start could put the user's own setting back.
  for (const auto& failure : failures) {
    qCWarning(lcProxy).noquote() << "the SOCKS proxy of service" << failure.service + QLatin1Char(':') << failure.reason
                                 << "- keeping the proxy journal" << m_journal.path()
                                 << "to try again at the next stop, quit or start";
    m_log(QStringLiteral("✗ ") + failure.service +
          QStringLiteral("：代理未能还原, 已保留快照, 将在下次断开、退出或启动时重试"));
  }
  return false;
}

bool replayProxyJournal(SystemProxy& proxy, const QString& journalPath,
                        const std::function<void(const QString&)>& log) {
  SystemProxySnapshot snapshot(proxy, journalPath, log);
  return snapshot.recover();
}
