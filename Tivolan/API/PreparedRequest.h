#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// A request ready to send: Qt keeps the body apart from QNetworkRequest, so both travel together.
struct PreparedRequest {
  QNetworkRequest request;
  QByteArray method;
  std::optional<QByteArray> body;

  // No cache of our own; the time-out is how long the transfer may go without progress.
  static PreparedRequest make(const QUrl& url, const QString& method, std::chrono::milliseconds transferTimeout);

  // The headers every call carries, after any signature headers: Authorization (only with a
  // token; an empty token still yields "Bearer "), Content-Type, X-PFM and X-Ver.
  void setClientHeaders(const std::optional<QString>& token, const QString& buildNumber);

  // POST and PUT carry a body; every other method drops it. Exact, case-sensitive comparison.
  static bool methodCarriesBody(const QString& method);
};
