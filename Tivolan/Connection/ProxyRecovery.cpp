/*
 * Connects termination signals to the application's quit, then replays a proxy journal left by an
 * earlier run and returns whether one was replayed. The shorter overload supplies the platform's
 * system proxy and the default journal path.
 */
#include "Connection/ProxyRecovery.h"

#include "Connection/ProxyJournal.h"
#include "Platform/CommandRunner.h"
#include "Platform/PlatformFactory.h"
#include "Platform/SystemProxy.h"
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcRecovery, "tivolan.connection.recovery")

}  // namespace

bool ProxyRecovery::atStartUp(QCoreApplication& app, SystemProxy& proxy, const QString& journalPath) {
  TerminationSignals::quitApplicationOnSignals(&app);
  const bool replayed =
      replayProxyJournal(proxy, journalPath, [](const QString& line) { qCInfo(lcRecovery).noquote() << line; });
  if (replayed) qCInfo(lcRecovery).noquote() << "proxy journal of an earlier run replayed:" << journalPath;
  return replayed;
}

bool ProxyRecovery::atStartUp(QCoreApplication& app) {
  // Declared before the proxy, which is built on it, so that it is destroyed after it.
  const auto runner = PlatformFactory::makeCommandRunner();
  const auto proxy = PlatformFactory::makeSystemProxy(*runner);
  return atStartUp(app, *proxy, ProxyJournal::defaultPath());
}
