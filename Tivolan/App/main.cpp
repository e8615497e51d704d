#include "App/AppQmlPlugins.h"
#include "App/LaunchOptions.h"
#include "App/SingleInstanceChannel.h"
#include "App/StartupTiming.h"
#include "App/TivolanApp.h"
#include "App/WebEngineSandbox.h"
#include "Platform/FontPreload.h"
#include "Platform/SceneGraphChoice.h"
#include "Platform/TerminationSignals.h"

#include <QEventLoop>
#include <QGuiApplication>

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// A loop of its own runs for the hand-over, waiting on the socket and the retry timer: not the
// application's, whose end is the app's quit (the proxy's restore hangs on it) and comes only once.
// Returns the exit status, or nothing when the running instance ended meanwhile and this launch runs
// the app itself.
std::optional<int> handOver(SingleInstanceChannel& instance, const QList<QUrl>& urls) {
  using HandOver = SingleInstanceChannel::HandOver;
  QEventLoop loop;
  QObject::connect(&instance, &SingleInstanceChannel::handOverFinished, &loop, [&instance, &loop](HandOver outcome) {
    if (outcome == HandOver::notAnswering) {
      const auto pid = instance.ownerPid();
      std::cerr << "Tivolan: already running" << (pid ? " (pid " + std::to_string(*pid) + ")" : std::string())
                << " but not answering on " << instance.socketPath().toStdString()
                << "; not starting a second instance\n";
    }
    loop.exit(outcome == HandOver::notAnswering ? 1 : 0);
  });
  instance.handOver(urls);
  const int status = loop.exec();
  if (instance.role() == SingleInstanceChannel::Role::primary) return std::nullopt;
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  StartupTiming::mark("main entered");
  if (LaunchOptions::asksForHelp(QStringList(argv, argv + argc))) {
    // Help needs no display: a core application is enough to name the program.
    QCoreApplication help(argc, argv);
    std::cout << LaunchOptions::helpText().toStdString();
    return 0;
  }
  // Before the application object: a bad option is named, with status 2, also where no display
  // can be opened (the application object would end the process with Qt's platform error first).
  LaunchOptions options;
  try {
    options = LaunchOptions::parse(QStringList(argv, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "Tivolan: " << error.what() << '\n';
    return 2;
  }
  QGuiApplication::setApplicationName(QStringLiteral("Tivolan"));
  QGuiApplication::setOrganizationName(QStringLiteral("Tivolan"));
  QGuiApplication::setOrganizationDomain(QStringLiteral("tivolan.com"));
  auto sceneGraph = SceneGraphChoice::EarlyChoice::beforeApplication(QStringList(argv, argv + argc));
  // Read while the application object is made; the composition root's first text needs it.
  // fontconfig reads the environment with getenv, which takes no lock: a write to the environment
  // while it reads can free what it is reading (a crash seen about once in a thousand launches).
  // So the reading starts after the writes above and is waited for before the next ones.
  FontPreload fonts;
  // Qt WebEngine wants shared GL contexts from the start; WebEngine itself is loaded only when the
  // first web page is shown.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QGuiApplication app(argc, argv);
  fonts.wait();
  sceneGraph.applicationCreated();
  StartupTiming::mark("application created");
  // Fusion would draw light controls on the dark window. Named in the environment, as the style
  // would otherwise be, rather than through QQuickStyle: linking the controls library would load it
  // and its templates before the first frame, while only screens shown later need them.
  qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");

  // One running app per user: a second launch hands its URLs over and ends here, whether or not the
  // running one answers, and so does a launch that cannot take the lock; neither touches the proxy,
  // its journal or the crash marker. Only a launch whose running instance ended while it waited (it
  // was quitting) goes on as the app.
  std::unique_ptr<SingleInstanceChannel> instance;
  if (!options.renderPng) {
    instance = std::make_unique<SingleInstanceChannel>(SingleInstanceChannel::defaultDirectory());
    switch (instance->claim()) {
      case SingleInstanceChannel::Role::secondary:
        if (const auto status = handOver(*instance, options.urls)) return *status;
        break;
      case SingleInstanceChannel::Role::failed:
        // Without the lock nothing tells whether another instance owns the proxy and its journal:
        // acting as the owner could undo or overwrite what that one relies on.
        std::cerr << "Tivolan: " << instance->failure().toStdString() << "; not starting\n";
        return 1;
      case SingleInstanceChannel::Role::primary: break;
    }
    // First of the quit's handlers: the proxy's restore after it may wait a moment for the tools.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, instance.get(), &SingleInstanceChannel::stopListening);
    // From now on SIGTERM, SIGINT and SIGHUP quit the event loop, so the about-to-quit handlers stop
    // the core and put the user's proxy back. (A journal left by a killed run is put back by the core
    // process manager, off this thread, before any connect.)
    TerminationSignals::quitApplicationOnSignals(&app);
  }
  StartupTiming::mark("single instance claimed");
  // Only the instance that runs says it: a launch that hands over ends above, silently.
  WebEngineSandbox::disableForRoot();
  WebEngineSandbox::skipZygoteWithoutSandbox();
  TivolanApp tivolan(std::move(options));
  if (instance) tivolan.attach(*instance);
  return tivolan.run();
}
