/*
 * Builds a Qt request with no body yet; the client headers are a separate step, so signature
 * headers and a body can be set in between.
 */
#include "API/PreparedRequest.h"

PreparedRequest PreparedRequest::make(const QUrl& url, const QString& method,
                                      std::chrono::milliseconds transferTimeout) {
  PreparedRequest prepared{QNetworkRequest(url), method.toUtf8(), std::nullopt};
  prepared.request.setTransferTimeout(static_cast<int>(transferTimeout.count()));
  return prepared;
}

// Each header replaces an earlier one of the same name; without a token, an Authorization header
// already set stays.
void PreparedRequest::setClientHeaders(const std::optional<QString>& token, const QString& buildNumber) {
  if (token) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
  request.setRawHeader("Content-Type", "application/json");
  request.setRawHeader("X-PFM", "mac");
  request.setRawHeader("X-Ver", buildNumber.toUtf8());
}

bool PreparedRequest::methodCarriesBody(const QString& method) {
  return method == QLatin1String("POST") || method == QLatin1String("PUT");
}
