#include "Connection/ProxyRestore.h"

#include <array>

namespace {

constexpr std::array kKeys{ProxyKey::proxySwitch, ProxyKey::server, ProxyKey::port};

// What our change writes, as this back end keeps it.
ProxyServiceState ourSetting(const SystemProxy& proxy, const QString& service, int port) {
  return proxy.stored({.service = service,
                       .enabled = true,
                       .server = QStringLiteral("localhost"),
                       .port = QString::number(port),
                       .mode = QStringLiteral("manual")});
}

bool isOurs(const SystemProxy& proxy, ProxyKey key, const ProxyServiceState& live, const QList<int>& ourPorts) {
  for (int port : ourPorts) {
    if (sameProxyKey(key, live, ourSetting(proxy, live.service, port))) return true;
  }
  return false;
}

enum class Judgement { unread, recorded, ours, elsewhere };

Judgement judge(const SystemProxy& proxy, ProxyKey key, const ProxyServiceState& live, const ProxyServiceState& target,
                const QList<int>& ourPorts) {
  if (live.unread.testFlag(key)) return Judgement::unread;
  if (sameProxyKey(key, live, target)) return Judgement::recorded;
  if (isOurs(proxy, key, live, ourPorts)) return Judgement::ours;
  return Judgement::elsewhere;
}

QString keyName(ProxyKey key) {
  switch (key) {
    case ProxyKey::server: return QStringLiteral("server");
    case ProxyKey::port: return QStringLiteral("port");
    case ProxyKey::proxySwitch: return QStringLiteral("switch");
  }
  return {};
}

}  // namespace

QList<ProxyRestoreFailure> restoreOwnedProxies(SystemProxy& proxy, const QList<ProxyServiceState>& recorded,
                                               const QList<int>& ourPorts,
                                               const std::function<void(const QString&)>& log) {
  QList<ProxyRestoreFailure> failures;
  for (const auto& record : recorded) {
    const ProxyServiceState target = proxy.stored(record);
    const ProxyServiceState live = proxy.read(record.service);
    if (live.unread == allProxyKeys) {
      failures.append({record.service, QStringLiteral("its setting cannot be read")});
      continue;
    }
    ProxyKeys ours;
    ProxyKeys unread;
    bool changedElsewhere = false;
    for (ProxyKey key : kKeys) {
      switch (judge(proxy, key, live, target, ourPorts)) {
        case Judgement::unread: unread |= key; break;
        case Judgement::ours: ours |= key; break;
        case Judgement::recorded: break;
        // Someone pointed the address elsewhere: the whole service is theirs now, its switch too. A
        // switch turned elsewhere alone (the proxy switched off or to automatic) is left as it is,
        // and the address is still put back.
        case Judgement::elsewhere: changedElsewhere = changedElsewhere || key != ProxyKey::proxySwitch; break;
      }
    }
    if (changedElsewhere) {
      if (log) log(QStringLiteral("  ⚠ ") + record.service + QStringLiteral("：代理已被他处修改, 保留当前设置"));
      continue;
    }
    // Nothing of ours in sight: what could be read is the person's own. A key that could not be read
    // is ours only beside one that is: a change points the switch last and a restore puts it back
    // first, so a switch of ours never stands beside an address that is not.
    if (!ours) continue;
    const ProxyKeys keys = ours | unread;
    proxy.write(record, keys);

    const ProxyServiceState back = proxy.read(record.service);
    QStringList stillOurs;
    for (ProxyKey key : kKeys) {
      if (!keys.testFlag(key)) continue;
      if (back.unread.testFlag(key)) {
        stillOurs << keyName(key) + QStringLiteral(" unread");
      } else if (!sameProxyKey(key, back, target) && isOurs(proxy, key, back, ourPorts)) {
        stillOurs << keyName(key);
      }
    }
    if (!stillOurs.isEmpty()) {
      failures.append({record.service, QStringLiteral("still points at us after the restore (") +
                                           stillOurs.join(QStringLiteral(", ")) + QLatin1Char(')')});
    }
  }
  return failures;
}

bool pointsAtUs(const SystemProxy& proxy, const ProxyServiceState& live, int port) {
  const ProxyServiceState ours = ourSetting(proxy, live.service, port);
  for (ProxyKey key : kKeys) {
    if (live.unread.testFlag(key) || !sameProxyKey(key, live, ours)) return false;
  }
  return true;
}
