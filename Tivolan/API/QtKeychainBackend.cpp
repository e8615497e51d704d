#include "API/QtKeychainBackend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>

#include <qt6keychain/keychain.h>

namespace {

Q_LOGGING_CATEGORY(lcQtKeychain, "tivolan.keychain.backend")

std::int32_t statusOf(const QKeychain::Job& job) {
  switch (job.error()) {
    case QKeychain::NoError:
      return KeychainStatus::success;
    case QKeychain::EntryNotFound:
      return KeychainStatus::itemNotFound;
    default:
      qCWarning(lcQtKeychain) << "keychain job failed:" << job.error() << job.errorString();
      return static_cast<std::int32_t>(job.error());
  }
}

void runToEnd(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  job.start();
  if (!finished) loop.exec();
}

// QtKeychain's job queue and its Secret Service calls are not safe from several threads: every job
// runs on the application thread, and a call from another thread (the keychain queue) waits for it.
template <typename F>
auto onApplicationThread(F work) {
  auto* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return work();
  decltype(work()) result{};
  QMetaObject::invokeMethod(app, [&] { result = work(); }, Qt::BlockingQueuedConnection);
  return result;
}

}  // namespace

KeychainBackend::ReadResult QtKeychainBackend::read(const QString& service, const QString& account) {
  return onApplicationThread([&] {
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    runToEnd(job);
    const auto status = statusOf(job);
    return ReadResult{status, status == KeychainStatus::success ? job.binaryData() : QByteArray()};
  });
}

std::int32_t QtKeychainBackend::write(const QString& service, const QString& account, const QByteArray& data) {
  return onApplicationThread([&] {
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    runToEnd(job);
    return statusOf(job);
  });
}

std::int32_t QtKeychainBackend::remove(const QString& service, const QString& account) {
  return onApplicationThread([&] {
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    runToEnd(job);
    return statusOf(job);
  });
}
