// A stand-in for the app in the crash tests: builds the real core process manager on a given
// proxy back end, connects (the proxy pointed at the core) and runs until it is killed or signalled.
//   driver run    <proxy-file|gnome> <journal> <core-dir>   prints "READY <port> <core pid>"
//                                                            or "FAILED <text>" and exits with 3
//   driver replay <proxy-file|gnome> <journal> <core-dir>   constructs the manager and exits
#include "Connection/VeskProcessError.h"
#include "Connection/VeskProcessManager.h"
#include "Platform/PlatformFactory.h"
#include "Platform/ProcessCommandRunner.h"
#include "Platform/TerminationSignals.h"
#include "Platform/file/FileSystemProxy.h"
#include "Platform/linux/GnomeSystemProxy.h"

#include "support/AwaitTask.h"
#include "support/ClaimedPortCheck.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) return 2;
  const QString mode = args[1];

  VeskProcessManager::Dependencies deps;
  deps.runner = std::make_unique<ProcessCommandRunner>();
  deps.ports = std::make_unique<ClaimedPortCheck>(PlatformFactory::makePortListenerCheck(*deps.runner));
  if (args[2] == QLatin1String("gnome")) {
    deps.proxy = std::make_unique<GnomeSystemProxy>(*deps.runner);
  } else {
    deps.proxy = std::make_unique<FileSystemProxy>(args[2]);
  }
  deps.counters = PlatformFactory::makeTrafficCounters(*deps.runner);
  deps.journalPath = args[3];
  deps.programDirectory = args[4];
  deps.machine = QSysInfo::currentCpuArchitecture();
  VeskProcessManager manager(std::move(deps));
  if (mode == QLatin1String("replay")) return 0;

  TerminationSignals::quitApplicationOnSignals(&app);
  std::optional<int> port;
  try {
    port = await(manager.start(QStringLiteral("0000abcd"), QString(64, QLatin1Char('c')), QStringLiteral("127.0.0.1:9"),
                               false, true));
  } catch (const VeskProcessError& error) {
    std::printf("FAILED %s%s\n", qPrintable(error.localizedDescription()),
                error.refusal() == VeskProcessError::Refusal::diskFull ? " [disk full]" : "");
    return 3;
  }
  if (!port) return 3;
  std::printf("READY %d %lld\n", *port, static_cast<long long>(manager.clientProcess()->processId()));
  std::fflush(stdout);
  return app.exec();
}
