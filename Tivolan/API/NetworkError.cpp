/*
 * Keeps Qt's error code beside a UTF-8 message and counts proxy time-outs as time-outs.
 */
#include "API/NetworkError.h"

NetworkError::NetworkError(QNetworkReply::NetworkError code, const QString& message)
    : std::runtime_error(message.toStdString()), m_code(code) {}

bool NetworkError::isTimeout() const {
  return m_code == QNetworkReply::TimeoutError || m_code == QNetworkReply::ProxyTimeoutError;
}
