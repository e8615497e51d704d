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

QCoro::Task<QString> DeviceIdentity::did() {
  std::optional<QString> stored;
  bool unreadable = false;
  try {
    stored = co_await m_keychain->loadDeviceID();
  } catch (const KeychainError& error) {
    qCWarning(lcDevice) << "device id unreadable:" << error.what();
    unreadable = true;
  }
  // An id may be stored but unreadable just now: keep one for this process, overwrite nothing.
  if (unreadable) {
    if (!m_unsavedID) m_unsavedID = newDeviceID();
    co_return QString(*m_unsavedID);  // a copy: QCoro moves from a non-const lvalue it is given
  }
  if (stored && !stored->isEmpty()) {
    m_unsavedID.reset();
    co_return *stored;
  }
  // Minted before the write is awaited, so a call that read "none" meanwhile stores the same id.
  if (!m_unsavedID) m_unsavedID = newDeviceID();
  const QString minted = *m_unsavedID;
  try {
    co_await m_keychain->saveDeviceID(minted);
  } catch (const KeychainError& error) {
    qCWarning(lcDevice) << "device id not stored, kept for this run:" << error.what();
  }
  co_return minted;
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
