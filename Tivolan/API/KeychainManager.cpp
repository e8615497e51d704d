/*
 * Stores session secrets and the device id as items of one service, turning back-end status codes
 * into values or KeychainError. Reads go through a plan, the back end, recordFound and then
 * textOf; writes go through replace. The optional session hint, which other stores may share, lets
 * a token load skip the back end. The process-wide counter of token writes lets clear() notice a
 * sign-in that began while it was erasing, so that it does not mark that session as absent.
 */
#include "API/KeychainManager.h"

#include "API/KeychainQueue.h"
#include "Common/StrictUtf8.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <atomic>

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

// The text of a found item; item-not-found and back-end failures throw.
QString textOf(const KeychainBackend::ReadResult& result) {
  // Tested before the general failure check, because itemNotFound is also a non-success status and
  // would otherwise surface as an unhandled error.
  if (result.status == KeychainStatus::itemNotFound) throw KeychainError::itemNotFound();
  if (result.status != KeychainStatus::success) throw KeychainError::unhandledError(result.status);
  auto text = strictUtf8(result.data);
  if (!text) throw KeychainError::unexpectedData();
  return *text;
}

// Token writes begun in this process, by any store. An erase records "nothing stored" only when no
// token write began while it ran, since the write may land after the erase on the queue.
std::atomic<std::uint64_t> tokenWritesBegun{0};

// A missing item counts as erased, so clearing an already empty store succeeds.
bool erased(std::int32_t status) { return status == KeychainStatus::success || status == KeychainStatus::itemNotFound; }

}  // namespace

// These strings address items already stored; changing one would make existing items unreachable
// under the new name.
QString accountName(KeychainManaging::Key key) {
  switch (key) {
    case KeychainManaging::Key::token: return QStringLiteral("token");
    case KeychainManaging::Key::uid: return QStringLiteral("uid");
    case KeychainManaging::Key::sessionKey: return QStringLiteral("sessionKey");
  }
  return {};
}

KeychainManager::KeychainManager(QString service, std::shared_ptr<KeychainBackend> backend,
                                 std::shared_ptr<KeychainSessionHint> sessionHint)
    : m_service(std::move(service)), m_backend(std::move(backend)), m_sessionHint(std::move(sessionHint)) {}

KeychainSessionHint::TokenRead KeychainManager::readPlan(Key key) const {
  // The record flag stays false when there is no hint, and recordFound relies on that to avoid
  // dereferencing a null m_sessionHint.
  if (key != Key::token || !m_sessionHint) return {.touchBackend = true, .record = false};
  return KeychainSessionHint::tokenRead(m_sessionHint->holdsSession(), m_sessionHint->privacyAgreed());
}

void KeychainManager::recordFound(const KeychainSessionHint::TokenRead& plan, std::int32_t status) {
  // The hint is asked again here because a save or clear may have recorded it while the read was
  // suspended.
  if (!plan.record || m_sessionHint->holdsSession()) return;
  // A failed read (a locked keyring) tells nothing: the next start asks again.
  if (status == KeychainStatus::success) m_sessionHint->setHoldsSession(true);
  if (status == KeychainStatus::itemNotFound) m_sessionHint->setHoldsSession(false);
}

// The account is taken by value because a suspended coroutine can outlive the caller's string.
QCoro::Task<KeychainBackend::ReadResult> KeychainManager::read(QString account) {
  QElapsedTimer timer;
  timer.start();
  auto result = co_await m_backend->read(m_service, account);
  logTiming(copyCall, account, timer, result.status);
  co_return result;
}

QCoro::Task<std::int32_t> KeychainManager::remove(QString account) {
  QElapsedTimer timer;
  timer.start();
  const auto status = co_await m_backend->remove(m_service, account);
  logTiming(deleteCall, account, timer, status);
  co_return status;
}

// The back end replaces in one step, so a failed write leaves the previous value readable
// instead of deleting first and losing it.
QCoro::Task<> KeychainManager::replace(QString account, QString value, bool logWrite) {
  QElapsedTimer timer;
  timer.start();
  const auto status = co_await m_backend->write(m_service, account, value.toUtf8());
  if (logWrite) logTiming(addCall, account, timer, status);
  // Thrown after the timing line, so a failed write is logged too when logWrite is set.
  if (status != KeychainStatus::success) throw KeychainError::unhandledError(status);
}

QCoro::Task<QString> KeychainManager::load(Key key) {
  const auto plan = readPlan(key);
  // Preset to not found, so a skipped read behaves like an empty store. With an unrecorded hint
  // and no privacy consent, the back end stays untouched, recordFound stores false, and textOf
  // throws itemNotFound.
  KeychainBackend::ReadResult result{KeychainStatus::itemNotFound, {}};
  if (plan.touchBackend) result = co_await read(accountName(key));
  // Has to precede textOf, which throws on a missing item and would leave the hint unrecorded.
  recordFound(plan, result.status);
  co_return textOf(result);
}

// Follows the same steps as load() with a blocking read, so a change to the plan or the recording
// belongs in both.
QString KeychainManager::loadBlocking(Key key) {
  const auto plan = readPlan(key);
  KeychainBackend::ReadResult result{KeychainStatus::itemNotFound, {}};
  if (plan.touchBackend) {
    const QString account = accountName(key);
    QElapsedTimer timer;
    timer.start();
    result = m_backend->readBlocking(m_service, account);
    logTiming(copyCall, account, timer, result.status);
  }
  recordFound(plan, result.status);
  return textOf(result);
}

QCoro::Task<> KeychainManager::save(Key key, QString value) {
  if (key == Key::token) {
    // "May hold" before the item exists: a crash in between costs one needless read, never a session.
    ++tokenWritesBegun;
    if (m_sessionHint) m_sessionHint->setHoldsSession(true);
  }
  // If this write fails, the hint stays true, so later token loads keep asking the back end, where
  // a previous token may still be stored.
  co_await replace(accountName(key), value, true);
}

// For example, "+7" gives 7 and "-0" gives 0, while "-5", "+", "1 2" and the empty text give
// nullopt.
std::optional<std::uint32_t> KeychainManager::parseSessionID(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    i = 1;
  }
  // Catches both the empty text and a sign with no digits after it.
  if (i == text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    // Checking after each digit keeps the 64-bit value from overflowing however long the text is:
    // 4294967295 passes, 4294967296 stops here.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

QCoro::Task<std::optional<std::uint32_t>> KeychainManager::loadSessionID() {
  const auto result = co_await read(m_sessionIDAccount);
  // Absence is answered before textOf, which would throw for it. Text that is present but does not
  // parse throws instead, so callers can tell a damaged id from none.
  if (result.status == KeychainStatus::itemNotFound) co_return std::nullopt;
  const auto id = parseSessionID(textOf(result));
  if (!id) throw KeychainError::unexpectedData();
  co_return id;
}

QCoro::Task<> KeychainManager::saveSessionID(std::uint32_t sessionID) {
  co_await replace(m_sessionIDAccount, QString::number(sessionID), false);
}

QCoro::Task<std::optional<QString>> KeychainManager::loadDeviceID() {
  const auto result = co_await read(m_deviceIDAccount);
  if (result.status == KeychainStatus::itemNotFound) co_return std::nullopt;
  co_return textOf(result);
}

QCoro::Task<> KeychainManager::saveDeviceID(QString deviceID) { co_await replace(m_deviceIDAccount, deviceID, false); }

// Every item is attempted; the first real failure is reported afterwards so the caller
// knows secrets may remain.
QCoro::Task<> KeychainManager::clear() {
  std::optional<std::int32_t> failure;
  // Taken before the first removal. If it reads 3 here and a save raises it to 4 while the token
  // is being removed, the hint is left as that save set it.
  const auto writesBefore = tokenWritesBegun.load();
  const QString tokenAccount = accountName(Key::token);
  const QString accounts[] = {tokenAccount, accountName(Key::uid), accountName(Key::sessionKey), m_sessionIDAccount};
  for (const auto& account : accounts) {
    const auto status = co_await remove(account);
    // Decided right after the token's own removal, so a later failure on another account does not
    // keep the hint at true.
    if (account == tokenAccount && erased(status) && m_sessionHint && tokenWritesBegun.load() == writesBefore)
      m_sessionHint->setHoldsSession(false);
    if (!erased(status) && !failure) failure = status;
  }
  if (failure) throw KeychainError::unhandledError(*failure);
}

KeychainQueue& KeychainManager::keychainQueue() { return KeychainQueue::shared(); }
