#pragma once

#include "Sharing/PosterCache.h"

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class APIClient;

// The service's invite posters, by variant, language, code and size.
class PosterServiceProtocol {
 public:
  virtual ~PosterServiceProtocol() = default;
  // The image bytes; throws the request's error (APIError, NetworkError) when neither the service
  // nor the cache has them.
  virtual QCoro::Task<QByteArray> fetchPoster(QString code, QString variant, QString lang, bool preview,
                                              std::optional<QString> token) = 0;
  // Forgets a poster whose bytes did not decode, so the next fetch asks the service again.
  virtual QCoro::Task<> forget(QString code, QString variant, QString lang, bool preview) = 0;
};

// Serves fresh cached posters without a request, stores what it fetches, and falls back to a
// cached copy of any age when a request fails. Cache files are read and written off the main
// thread.
class PosterService final : public PosterServiceProtocol {
 public:
  PosterService(std::shared_ptr<APIClient> apiClient, std::shared_ptr<PosterCache> cache);

  QCoro::Task<QByteArray> fetchPoster(QString code, QString variant, QString lang, bool preview,
                                      std::optional<QString> token) override;
  QCoro::Task<> forget(QString code, QString variant, QString lang, bool preview) override;

  static QString requestPath(const QString& code, const QString& variant, const QString& lang, bool preview);

 private:
  std::shared_ptr<APIClient> m_apiClient;
  std::shared_ptr<PosterCache> m_cache;
};
