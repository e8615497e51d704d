#pragma once

#include "API/AppConfig.h"

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>

class QNetworkAccessManager;

// The one HTTP client of the service API. Every call is independent: no retries, no cache, no
// state that changes after construction. Replies are never decrypted.
//
// What the service sends is bounded: a body past the call's size limit and a call that runs past
// its total deadline are refused as network errors. Each path has its own connection queue (a
// child access manager of `session`), so replies that dribble on one endpoint can hold at most
// that endpoint's connections while every other call still goes out at once.
class APIClient {
 public:
  // How long a transfer may go without progress.
  static constexpr std::chrono::milliseconds defaultTransferTimeout = std::chrono::seconds(60);
  // How long a call may take from its start, however steadily a reply trickles in.
  static constexpr std::chrono::milliseconds defaultTotalTimeout = std::chrono::seconds(120);
  // Body limits: JSON replies are small; poster images get their own, larger bound.
  static constexpr qint64 jsonReplyLimit = 4 * 1024 * 1024;
  static constexpr qint64 imageReplyLimit = 10 * 1024 * 1024;

  // `session` is the process-wide access manager; it must outlive the client and live on the
  // thread that awaits the calls.
  APIClient(AppConfig config, QNetworkAccessManager& session,
            std::chrono::milliseconds transferTimeout = defaultTransferTimeout,
            std::chrono::milliseconds totalTimeout = defaultTotalTimeout);

  // The process-wide access manager every client of the app shares, made on first use and owned
  // by the application object. Call it from the main thread.
  static QNetworkAccessManager& sharedSession();

  const AppConfig& config() const { return m_config; }

  // Returns the body of a 2xx reply exactly as received. Throws APIError for any other status, a
  // reply that is not HTTP, an unusable base URL or secret, and encryption failures (nothing is
  // sent then); NetworkError for transport failures, a body over `maxBodyBytes` once decoded
  // (refused without being read whole), a compressed body that cannot be decompressed, and a call
  // past its total deadline; nlohmann::json::type_error when the body cannot be encoded.
  QCoro::Task<QByteArray> request(QString method, QString path, std::optional<nlohmann::json> body,
                                  std::optional<QString> token, bool requiresSecurity,
                                  qint64 maxBodyBytes = jsonReplyLimit) const;

  // Seconds from a Retry-After header: a positive decimal integer, or an HTTP date at least one
  // (rounded-up) second after `now`. Anything else gives none.
  static std::optional<std::int64_t> retryAfterSeconds(const std::optional<QByteArray>& header,
                                                       std::chrono::system_clock::time_point now);

  // The call's URL: base URL text followed by the path, nothing inserted. Throws APIError for an
  // empty or unparsable URL, and for a scheme other than HTTPS unless the host is a loopback one.
  static QUrl makeURL(const QString& baseURL, const QString& path);

  // The value sent as X-Ver (AppVersion::numeric of the configured bundle).
  QString buildNumber() const;

 private:
  // The access manager that carries calls to `path` (query left out), made on first use.
  QNetworkAccessManager& laneFor(const QString& path) const;

  AppConfig m_config;
  QNetworkAccessManager& m_session;
  std::chrono::milliseconds m_transferTimeout;
  std::chrono::milliseconds m_totalTimeout;
};
