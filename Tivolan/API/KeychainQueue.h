#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>

// The process-wide serial keychain queue ("com.tivolan.keychain"): one thread with its own event
// loop on which every keychain job is created, run and finished. Callers never share an event loop
// with it: they await the returned future (QCoro) or, for the one synchronous read, block on it. The
// queue never waits for any other thread, so a thread blocked on it cannot deadlock it.
// The thread is stopped when the application object goes away.
class KeychainQueue {
 public:
  // Started on first use; needs a QCoreApplication.
  static KeychainQueue& shared();

  ~KeychainQueue();
  Q_DISABLE_COPY_MOVE(KeychainQueue)

  // Runs `start` on the queue's thread with a promise that it (or a job it starts there) fulfils
  // later on that thread. A promise dropped unfulfilled (the queue stopped) cancels the future.
  template <typename T>
  QFuture<T> submit(std::function<void(std::shared_ptr<QPromise<T>>)> start) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    post([start = std::move(start), promise] { start(promise); });
    return future;
  }

  bool isQueueThread() const { return QThread::currentThread() == m_thread.get(); }
  // The object living on the queue's thread; jobs are parented to it.
  QObject* context() const { return m_context; }

 private:
  KeychainQueue();
  void post(std::function<void()> work);
  void stop();

  std::unique_ptr<QThread> m_thread;
  QObject* m_context = nullptr;
};
