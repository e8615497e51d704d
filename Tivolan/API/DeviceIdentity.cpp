#include "API/DeviceIdentity.h"

#include "API/KeychainManager.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

namespace {

Q_LOGGING_CATEGORY(lcDevice, "tivolan.device")

QString newDeviceID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace

DeviceIdentity::DeviceIdentity(std::shared_ptr<KeychainManager> keychain, DeviceNameProvider deviceNameProvider)
    : m_keychain(std::move(keychain)), m_deviceNameProvider(std::move(deviceNameProvider)) {}

QString DeviceIdentity::did() {
  std::lock_guard lock(m_mutex);
  std::optional<QString> stored;
  try {
    stored = m_keychain->loadDeviceID();
  } catch (const KeychainError& error) {
    // An id may be stored but unreadable just now: keep one for this process, overwrite nothing.
    qCWarning(lcDevice) << "device id unreadable:" << error.what();
    if (!m_unsavedID) m_unsavedID = newDeviceID();
    return *m_unsavedID;
  }
  if (stored && !stored->isEmpty()) {
    m_unsavedID.reset();
    return *stored;
  }
  if (!m_unsavedID) m_unsavedID = newDeviceID();
  try {
    m_keychain->saveDeviceID(*m_unsavedID);
    const QString saved = *m_unsavedID;
    m_unsavedID.reset();
    return saved;
  } catch (const KeychainError& error) {
    qCWarning(lcDevice) << "device id not stored, kept for this run:" << error.what();
    return *m_unsavedID;
  }
}

QString DeviceIdentity::defaultDeviceName() {
  // systemd keeps the user-facing machine name here; the host name is the fallback.
  QFile machineInfo(QStringLiteral("/etc/machine-info"));
  if (machineInfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
    static const QRegularExpression pretty(QStringLiteral("^PRETTY_HOSTNAME=\"?([^\"]*)\"?$"),
                                           QRegularExpression::MultilineOption);
    const auto match = pretty.match(QString::fromUtf8(machineInfo.readAll()));
    if (match.hasMatch() && !match.captured(1).trimmed().isEmpty()) return match.captured(1).trimmed();
  }
  return QSysInfo::machineHostName();
}
