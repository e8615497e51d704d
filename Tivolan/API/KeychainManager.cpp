#include "API/KeychainManager.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QThreadPool>

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "tivolan.keychain")

constexpr auto copyCall = "SecItemCopyMatching";
constexpr auto addCall = "SecItemAdd";
constexpr auto deleteCall = "SecItemDelete";

// Account and timing only: the value never reaches the log.
void logTiming(const char* call, const QString& account, const QElapsedTimer& timer, std::int32_t status) {
  qCInfo(lcKeychain).noquote() << QStringLiteral("=== KC %1 %2 %3ms (status=%4) ===")
                                      .arg(QLatin1String(call), account)
                                      .arg(timer.elapsed())
                                      .arg(status);
}

std::optional<QString> decodeUtf8(const QByteArray& data) {
  auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(data);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

QString accountName(KeychainManaging::Key key) {
  switch (key) {
    case KeychainManaging::Key::token:
      return QStringLiteral("token");
    case KeychainManaging::Key::uid:
      return QStringLiteral("uid");
    case KeychainManaging::Key::sessionKey:
      return QStringLiteral("sessionKey");
  }
  return {};
}

KeychainManager::KeychainManager(QString service, std::shared_ptr<KeychainBackend> backend)
    : m_service(std::move(service)), m_backend(std::move(backend)) {}

KeychainBackend::ReadResult KeychainManager::read(const QString& account) {
  QElapsedTimer timer;
  timer.start();
  auto result = m_backend->read(m_service, account);
  logTiming(copyCall, account, timer, result.status);
  return result;
}

std::int32_t KeychainManager::remove(const QString& account) {
  QElapsedTimer timer;
  timer.start();
  const auto status = m_backend->remove(m_service, account);
  logTiming(deleteCall, account, timer, status);
  return status;
}

// The back end replaces in one step, so a failed write leaves the previous value readable
// instead of deleting first and losing it.
void KeychainManager::replace(const QString& account, const QString& value, bool logWrite) {
  QElapsedTimer timer;
  timer.start();
  const auto status = m_backend->write(m_service, account, value.toUtf8());
  if (logWrite) logTiming(addCall, account, timer, status);
  if (status != KeychainStatus::success) throw KeychainError::unhandledError(status);
}

QString KeychainManager::load(Key key) {
  const auto result = read(accountName(key));
  if (result.status == KeychainStatus::itemNotFound) throw KeychainError::itemNotFound();
  if (result.status != KeychainStatus::success) throw KeychainError::unhandledError(result.status);
  auto text = decodeUtf8(result.data);
  if (!text) throw KeychainError::unexpectedData();
  return *text;
}

void KeychainManager::save(Key key, const QString& value) { replace(accountName(key), value, true); }

std::optional<std::uint32_t> KeychainManager::parseSessionID(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> KeychainManager::loadSessionID() {
  const auto result = read(m_sessionIDAccount);
  if (result.status == KeychainStatus::itemNotFound) return std::nullopt;
  if (result.status != KeychainStatus::success) throw KeychainError::unhandledError(result.status);
  const auto text = decodeUtf8(result.data);
  if (!text) throw KeychainError::unexpectedData();
  const auto id = parseSessionID(*text);
  if (!id) throw KeychainError::unexpectedData();
  return id;
}

void KeychainManager::saveSessionID(std::uint32_t sessionID) {
  replace(m_sessionIDAccount, QString::number(sessionID), false);
}

std::optional<QString> KeychainManager::loadDeviceID() {
  const auto result = read(m_deviceIDAccount);
  if (result.status == KeychainStatus::itemNotFound) return std::nullopt;
  if (result.status != KeychainStatus::success) throw KeychainError::unhandledError(result.status);
  auto text = decodeUtf8(result.data);
  if (!text) throw KeychainError::unexpectedData();
  return text;
}

void KeychainManager::saveDeviceID(const QString& deviceID) { replace(m_deviceIDAccount, deviceID, false); }

// Every item is attempted; the first real failure is reported afterwards so the caller
// knows secrets may remain.
void KeychainManager::clear() {
  std::optional<std::int32_t> failure;
  for (const auto& account : {accountName(Key::token), accountName(Key::uid), accountName(Key::sessionKey),
                              m_sessionIDAccount}) {
    const auto status = remove(account);
    if (status != KeychainStatus::success && status != KeychainStatus::itemNotFound && !failure) failure = status;
  }
  if (failure) throw KeychainError::unhandledError(*failure);
}

QThreadPool& KeychainManager::keychainQueue() {
  static QThreadPool* queue = [] {
    auto* pool = new QThreadPool;
    pool->setObjectName(QStringLiteral("com.tivolan.keychain"));
    pool->setMaxThreadCount(1);
    return pool;
  }();
  return *queue;
}
