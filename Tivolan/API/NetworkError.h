#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

// A transport failure of an API call (no connection, time-out, cancellation, TLS failure, broken
// transfer), passed on as the network layer reported it. Callers show it as a network error.
class NetworkError : public std::runtime_error {
 public:
  NetworkError(QNetworkReply::NetworkError code, const QString& message);

  QNetworkReply::NetworkError code() const { return m_code; }
  bool isTimeout() const;
  bool isCancelled() const { return m_code == QNetworkReply::OperationCanceledError; }

 private:
  QNetworkReply::NetworkError m_code;
};
