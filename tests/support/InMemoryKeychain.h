#pragma once

#include "API/KeychainError.h"
#include "API/KeychainManaging.h"

#include <qcoro/qcorofuture.h>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

// Session items in memory. Answers at once, or, between hold() and release(), keeps every read
// waiting while the event loop runs on, as the Secret Service does while it answers. Reads and
// clearing can be made to fail.
class InMemoryKeychain final : public KeychainManaging {
 public:
  QCoro::Task<QString> load(Key key) override {
    co_await answered();
    co_return loadBlocking(key);
  }
  QCoro::Task<> save(Key key, QString value) override {
    items[key] = value;
    co_return;
  }
  QCoro::Task<std::optional<std::uint32_t>> loadSessionID() override {
    co_await answered();
    co_return std::optional<std::uint32_t>(sessionID);  // a copy: QCoro moves from a member it is given
  }
  QCoro::Task<> saveSessionID(std::uint32_t id) override {
    sessionID = id;
    co_return;
  }
  QCoro::Task<> clear() override {
    ++clears;
    items.clear();
    sessionID.reset();
    if (failClear) throw KeychainError::unhandledError(-1);
    co_return;
  }
  QString loadBlocking(Key key) override {
    if (failLoads) throw KeychainError::unhandledError(-1);
    const auto it = items.find(key);
    if (it == items.end()) throw KeychainError::itemNotFound();
    return it->second;
  }

  // A session as a sign-in leaves it: the key the core is started with and the session id.
  void storeSession(std::uint32_t id, const QString& key) {
    sessionID = id;
    items[Key::sessionKey] = key;
  }

  void hold() {
    m_gate = std::make_shared<QPromise<void>>();
    m_gate->start();
  }
  void release() {
    if (!m_gate) return;
    m_gate->finish();
    m_gate.reset();
  }
  int waitingReads() const { return m_waiting; }

  std::map<Key, QString> items;
  std::optional<std::uint32_t> sessionID;
  bool failLoads = false;  // every read fails as a locked keychain does
  bool failClear = false;  // clearing empties the store but reports a failure
  int clears = 0;

 private:
  QCoro::Task<> answered() {
    if (auto gate = m_gate) {
      ++m_waiting;
      co_await qCoro(gate->future()).waitForFinished();
      --m_waiting;
    }
  }

  std::shared_ptr<QPromise<void>> m_gate;
  int m_waiting = 0;
};
