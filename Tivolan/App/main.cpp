#include "App/AppQmlPlugins.h"
#include "App/LaunchOptions.h"
#include "App/SingleInstanceChannel.h"
#include "App/StartupTiming.h"
#include "App/TivolanApp.h"
#include "Connection/ProxyRecovery.h"

#include <QGuiApplication>
#include <QQuickStyle>

#include <iostream>
#include <memory>
#include <stdexcept>

int main(int argc, char* argv[]) {
  StartupTiming::mark("main entered");
  QGuiApplication::setApplicationName(QStringLiteral("Tivolan"));
  QGuiApplication::setOrganizationName(QStringLiteral("Tivolan"));
  QGuiApplication::setOrganizationDomain(QStringLiteral("tivolan.com"));
  // Qt WebEngine wants shared GL contexts from the start; WebEngine itself is loaded only when the
  // first web page is shown.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QGuiApplication app(argc, argv);
  StartupTiming::mark("application created");
  // Fusion would draw light controls on the dark window.
  QQuickStyle::setStyle(QStringLiteral("Basic"));

  LaunchOptions options;
  try {
    options = LaunchOptions::parse(QGuiApplication::arguments());
  } catch (const std::invalid_argument& error) {
    std::cerr << "Tivolan: " << error.what() << '\n';
    return 2;
  }
  // One running app per user: a second launch hands its URLs over and ends here.
  std::unique_ptr<SingleInstanceChannel> instance;
  if (!options.renderPng) {
    instance = std::make_unique<SingleInstanceChannel>(SingleInstanceChannel::defaultDirectory());
    if (instance->claimOrHandOver(options.urls) == SingleInstanceChannel::Role::handedOver) return 0;
    // Before anything else touches the proxy: signals restore it on the way out, and a journal of a
    // killed run puts the user's settings back now.
    ProxyRecovery::atStartUp(app);
  }
  StartupTiming::mark("single instance claimed");
  TivolanApp tivolan(std::move(options));
  if (instance) tivolan.attach(*instance);
  return tivolan.run();
}
