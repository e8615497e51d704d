#include "App/LaunchOptions.h"
#include "App/TivolanApp.h"

#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>

#include <iostream>
#include <stdexcept>

Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)

int main(int argc, char* argv[]) {
  QGuiApplication::setApplicationName(QStringLiteral("Tivolan"));
  QGuiApplication::setOrganizationName(QStringLiteral("Tivolan"));
  QGuiApplication::setOrganizationDomain(QStringLiteral("tivolan.com"));
  QGuiApplication app(argc, argv);
  // Fusion would draw light controls on the dark window.
  QQuickStyle::setStyle(QStringLiteral("Basic"));

  LaunchOptions options;
  try {
    options = LaunchOptions::parse(QGuiApplication::arguments());
  } catch (const std::invalid_argument& error) {
    std::cerr << "Tivolan: " << error.what() << '\n';
    return 2;
  }
  TivolanApp tivolan(std::move(options));
  return tivolan.run();
}
