#include "API/QtKeychainBackend.h"

#include <QEventLoop>
#include <QLoggingCategory>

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

}  // namespace

KeychainBackend::ReadResult QtKeychainBackend::read(const QString& service, const QString& account) {
  QKeychain::ReadPasswordJob job(service);
  job.setKey(account);
  runToEnd(job);
  const auto status = statusOf(job);
  return {status, status == KeychainStatus::success ? job.binaryData() : QByteArray()};
}

std::int32_t QtKeychainBackend::write(const QString& service, const QString& account, const QByteArray& data) {
  QKeychain::WritePasswordJob job(service);
  job.setKey(account);
  job.setBinaryData(data);
  runToEnd(job);
  return statusOf(job);
}

std::int32_t QtKeychainBackend::remove(const QString& service, const QString& account) {
  QKeychain::DeletePasswordJob job(service);
  job.setKey(account);
  runToEnd(job);
  return statusOf(job);
}
