#include "App/TrayPresence.h"

#include <QCoreApplication>

TrayPresence::TrayPresence(SystemTray& tray, std::function<VPNStatus()> status, QObject* parent)
    : QObject(parent), m_tray(tray), m_status(std::move(status)) {}

void TrayPresence::start() {
  if (m_inTray || !m_tray.isAvailable()) return;
  m_inTray = true;
  m_tray.show(texts(), SystemTray::Actions{[this] { emit openRequested(); }, [this] { emit quitRequested(); }});
}

void TrayPresence::refresh() {
  if (m_inTray) m_tray.update(texts());
}

void TrayPresence::windowClosed() {
  if (m_inTray) return;
  const VPNStatus status = m_status();
  // Failed and disconnected leave nothing running; a connection being set up or taken down does.
  if (status == VPNStatus::disconnected || status == VPNStatus::connectionFailed ||
      status == VPNStatus::connectionTimeout)
    return;
  //% "Tivolan is still connected"
  m_tray.notify(qtTrId("tray.stillConnectedTitle"),
                //% "The connection and the system proxy stay on. Open Tivolan again to disconnect or quit."
                qtTrId("tray.stillConnectedBody"));
}

SystemTray::Texts TrayPresence::texts() const {
  QString status;
  switch (m_status().value()) {
    case VPNStatus::connected:
      //% "Connected"
      status = qtTrId("tray.connected");
      break;
    case VPNStatus::connecting:
      //% "Connecting…"
      status = qtTrId("tray.connecting");
      break;
    case VPNStatus::disconnecting:
      //% "Disconnecting…"
      status = qtTrId("tray.disconnecting");
      break;
    default:
      //% "Not connected"
      status = qtTrId("tray.notConnected");
      break;
  }
  //% "Open Tivolan"
  QString open = qtTrId("tray.open");
  //% "Quit Tivolan"
  QString quit = qtTrId("tray.quit");
  return {std::move(status), std::move(open), std::move(quit)};
}
