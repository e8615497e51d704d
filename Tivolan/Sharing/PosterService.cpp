/*
 * Gets poster bytes by trying a fresh cached copy, then the service, then a cached copy of any
 * age. The key from PosterCache decides whether the cache takes part: without one, only the
 * request is made and its error reaches the caller directly.
 */
#include "Sharing/PosterService.h"

#include "API/APIClient.h"

#include <qcoro/qcorofuture.h>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

PosterService::PosterService(std::shared_ptr<APIClient> apiClient, std::shared_ptr<PosterCache> cache)
    : m_apiClient(std::move(apiClient)), m_cache(std::move(cache)) {}

// Code "A B", variant "v", language "en" and a preview give
// /invite/poster?variant=v&lang=en&preview=1&code=A%20B. Only the code is escaped, so variant and
// language must already be fit for a query.
QString PosterService::requestPath(const QString& code, const QString& variant, const QString& lang, bool preview) {
  QString path = QStringLiteral("/invite/poster?variant=") + variant + QStringLiteral("&lang=") + lang +
                 QStringLiteral("&preview=") + (preview ? u'1' : u'0');
  // The query character set: sub-delimiters, ":", "@", "/" and "?" stay as they are.
  if (!code.isEmpty())
    path += QStringLiteral("&code=") + QString::fromLatin1(QUrl::toPercentEncoding(code, "!$&'()*+,;=:@/?"));
  return path;
}

QCoro::Task<> PosterService::forget(QString code, QString variant, QString lang, bool preview) {
  const std::optional<QString> key = PosterCache::key(variant, lang, code, preview);
  if (!key) co_return;
  auto removal = QtConcurrent::run([cache = m_cache, k = *key] { cache->remove(k); });
  co_await removal;
}

QCoro::Task<QByteArray> PosterService::fetchPoster(QString code, QString variant, QString lang, bool preview,
                                                   std::optional<QString> token) {
  const std::optional<QString> key = PosterCache::key(variant, lang, code, preview);
  // The workers hold their own shared pointer, so the cache outlives a service destroyed while one
  // of them runs.
  auto cache = m_cache;
  if (key) {
    // Futures are named before awaiting: GCC 12 mishandles temporaries in a co_await operand.
    auto lookup = QtConcurrent::run([cache, k = *key] { return cache->cachedData(k); });
    const std::optional<QByteArray> cached = co_await lookup;
    if (cached) co_return *cached;
  }
  // C++ does not allow co_await inside a catch handler, so the error is kept here and the fallback
  // is awaited after the handler has ended.
  std::exception_ptr failure;
  try {
    QByteArray body = co_await m_apiClient->request(QStringLiteral("GET"), requestPath(code, variant, lang, preview),
                                                    std::nullopt, token, false, APIClient::imageReplyLimit);
    if (key) {
      auto stored = QtConcurrent::run([cache, k = *key, body] { cache->store(body, k); });
      co_await stored;
    }
    co_return body;
  } catch (...) {
    failure = std::current_exception();
  }
  if (key) {
    auto fallback = QtConcurrent::run([cache, k = *key] { return cache->anyData(k); });
    const std::optional<QByteArray> old = co_await fallback;
    if (old) co_return *old;
  }
  // Reached when there is no key or no old copy; the caller gets the first error unchanged.
  std::rethrow_exception(failure);
}
