/*
 * Turns Qt's reachability and transport medium into a NetworkPath for one handler. start stores
 * the handler, makes sure a back end is loaded, subscribes to both changes and reports; each later
 * change runs report again, until cancel drops the connections and the handler.
 */
#include "Platform/QtNetworkPathMonitor.h"

#include <QNetworkInformation>

QtNetworkPathMonitor::~QtNetworkPathMonitor() { cancel(); }

void QtNetworkPathMonitor::start(Handler handler) {
  m_handler = std::move(handler);
  if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend() &&
      !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    return;
  }
  auto* info = QNetworkInformation::instance();
  // The connections hang on Qt's object, not on this monitor, so the destructor's cancel must end
  // them before the captured pointer dangles.
  m_reachability = QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, [this] { report(); });
  m_medium = QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, [this] { report(); });
  // The signals tell only of changes, so the present state is sent here.
  report();
}

void QtNetworkPathMonitor::cancel() {
  QObject::disconnect(m_reachability);
  QObject::disconnect(m_medium);
  m_handler = nullptr;
}

void QtNetworkPathMonitor::report() {
  auto* info = QNetworkInformation::instance();
  if (!info || !m_handler) return;
  using R = QNetworkInformation::Reachability;
  const R reachability = info->reachability();
  NetworkPath path;
  // Unknown is not evidence of no network; Local means no way out.
  path.satisfied = reachability == R::Online || reachability == R::Site || reachability == R::Unknown;
  path.usesWifi = info->transportMedium() == QNetworkInformation::TransportMedium::WiFi;
  path.usesCellular = info->transportMedium() == QNetworkInformation::TransportMedium::Cellular;
  m_handler(path);
}
