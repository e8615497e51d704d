/*
 * Bridges QtKeychain's signal-based jobs to futures and coroutines. Each operation submits a
 * function to the shared keychain queue; that function creates the job and ties it to a promise.
 * The job's finished signal fills the promise, and the caller awaits the future or blocks on it.
 * Job failures travel as status numbers rather than exceptions, and queueStopped stands in when
 * the future ends without a result.
 */
#include "API/QtKeychainBackend.h"

#include "API/KeychainQueue.h"

#include <qcoro/qcorofuture.h>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcQtKeychain, "tivolan.keychain.backend")

using ReadResult = KeychainBackend::ReadResult;

// A missing entry is an ordinary outcome and is not logged. Any error without a case of its own is
// logged and passed on as QtKeychain's own number, so callers must expect values beyond the named
// statuses.
std::int32_t statusOf(const QKeychain::Job& job) {
  switch (job.error()) {
    case QKeychain::NoError: return KeychainStatus::success;
    case QKeychain::EntryNotFound: return KeychainStatus::itemNotFound;
    default:
      qCWarning(lcQtKeychain) << "keychain job failed:" << job.error() << job.errorString();
      return static_cast<std::int32_t>(job.error());
  }
}

// Runs on the queue's thread: the job belongs to the queue and reports through `finished`.
template <typename JobType, typename T>
void startJob(JobType* job, std::shared_ptr<QPromise<T>> promise, std::function<T(JobType&)> outcome) {
  // Auto-delete is off so that the job lives until the handler has read it; deleteLater then frees
  // it once control is back in the event loop.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  // Connected before start() so that no finish can be missed. The captured promise stays alive as
  // long as the connection does.
  QObject::connect(job, &QKeychain::Job::finished, job, [job, promise, outcome = std::move(outcome)] {
    // The result must go in before finish(): a finished promise takes no more results, and the
    // waiting side would find the future empty.
    promise->addResult(outcome(*job));
    promise->finish();
    job->deleteLater();
  });
  job->start();
}

QFuture<ReadResult> submitRead(const QString& service, const QString& account) {
  auto& queue = KeychainQueue::shared();
  // The texts are captured by value because the function may run after the caller's references are
  // gone.
  return queue.submit<ReadResult>([&queue, service, account](std::shared_ptr<QPromise<ReadResult>> promise) {
    auto* job = new QKeychain::ReadPasswordJob(service, queue.context());
    job->setKey(account);
    startJob<QKeychain::ReadPasswordJob, ReadResult>(job, promise, [](QKeychain::ReadPasswordJob& done) {
      const auto status = statusOf(done);
      // Data is taken only on success, so a missing entry and a failure both carry an empty array;
      // the status tells them apart.
      return ReadResult{status, status == KeychainStatus::success ? done.binaryData() : QByteArray()};
    });
  });
}

QFuture<std::int32_t> submitWrite(const QString& service, const QString& account, const QByteArray& data) {
  auto& queue = KeychainQueue::shared();
  return queue.submit<std::int32_t>([&queue, service, account, data](std::shared_ptr<QPromise<std::int32_t>> promise) {
    auto* job = new QKeychain::WritePasswordJob(service, queue.context());
    job->setKey(account);
    job->setBinaryData(data);
    startJob<QKeychain::WritePasswordJob, std::int32_t>(
        job, promise, [](QKeychain::WritePasswordJob& done) { return statusOf(done); });
  });
}

QFuture<std::int32_t> submitRemove(const QString& service, const QString& account) {
  auto& queue = KeychainQueue::shared();
  return queue.submit<std::int32_t>([&queue, service, account](std::shared_ptr<QPromise<std::int32_t>> promise) {
    auto* job = new QKeychain::DeletePasswordJob(service, queue.context());
    job->setKey(account);
    // EntryNotFound comes back as itemNotFound, not success; the caller decides whether that
    // counts as removed.
    startJob<QKeychain::DeletePasswordJob, std::int32_t>(
        job, promise, [](QKeychain::DeletePasswordJob& done) { return statusOf(done); });
  });
}

// A future the queue dropped (it stopped at quit) is cancelled and holds no result.
template <typename T>
QCoro::Task<std::optional<T>> awaitResult(QFuture<T> future) {
  // Waiting on the void future fetches no value. result() may only be called after the check
  // below, since a cancelled future can be without one.
  co_await qCoro(QFuture<void>(future)).waitForFinished();
  if (future.isCanceled() || future.resultCount() == 0) co_return std::nullopt;
  co_return future.result();
}

}  // namespace

QCoro::Task<ReadResult> QtKeychainBackend::read(QString service, QString account) {
  const auto result = co_await awaitResult(submitRead(service, account));
  co_return result.value_or(ReadResult{KeychainStatus::queueStopped, {}});
}

QCoro::Task<std::int32_t> QtKeychainBackend::write(QString service, QString account, QByteArray data) {
  const auto status = co_await awaitResult(submitWrite(service, account, data));
  co_return status.value_or(KeychainStatus::queueStopped);
}

QCoro::Task<std::int32_t> QtKeychainBackend::remove(QString service, QString account) {
  const auto status = co_await awaitResult(submitRemove(service, account));
  co_return status.value_or(KeychainStatus::queueStopped);
}

ReadResult QtKeychainBackend::readBlocking(const QString& service, const QString& account) {
  // Waiting on the queue's own thread would wait for itself.
  if (KeychainQueue::shared().isQueueThread()) throw std::logic_error("blocking keychain read on the keychain queue");
  auto future = submitRead(service, account);
  // Blocks the calling thread without running its event loop; the job can still finish because it
  // runs on the queue's thread.
  future.waitForFinished();
  if (future.isCanceled() || future.resultCount() == 0) return {KeychainStatus::queueStopped, {}};
  return future.result();
}
