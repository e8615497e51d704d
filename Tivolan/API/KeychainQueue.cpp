#include "API/KeychainQueue.h"

#include <QCoreApplication>

#include <mutex>
#include <stdexcept>

namespace {

std::mutex g_sharedLock;
KeychainQueue* g_shared = nullptr;

// Runs while the application object is destroyed: the queue's thread ends with it.
void stopSharedQueue() {
  std::lock_guard lock(g_sharedLock);
  delete g_shared;
  g_shared = nullptr;
}

}  // namespace

KeychainQueue& KeychainQueue::shared() {
  std::lock_guard lock(g_sharedLock);
  if (!g_shared) {
    if (!QCoreApplication::instance()) throw std::logic_error("the keychain queue needs the application object");
    g_shared = new KeychainQueue;
    qAddPostRoutine(stopSharedQueue);
  }
  return *g_shared;
}

KeychainQueue::KeychainQueue() : m_thread(std::make_unique<QThread>()) {
  m_thread->setObjectName(QStringLiteral("com.tivolan.keychain"));
  m_context = new QObject;
  m_context->moveToThread(m_thread.get());
  // Jobs still parented to the context are deleted on the queue's own thread as it ends.
  QObject::connect(m_thread.get(), &QThread::finished, m_context, &QObject::deleteLater);
  m_thread->start();
}

KeychainQueue::~KeychainQueue() { stop(); }

void KeychainQueue::post(std::function<void()> work) {
  QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

// Work still queued is dropped (its promises cancel); a job in flight is abandoned with its thread.
void KeychainQueue::stop() {
  if (!m_thread->isRunning()) return;
  m_thread->quit();
  m_thread->wait();
}
