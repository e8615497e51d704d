#pragma once

#include "SignIn/GoogleOAuthConfig.h"

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Google's token endpoint: trades the authorization code and the PKCE verifier (no client
// secret) for the ID token. Runs in its own network session: no cookies, no cache, 20 s limit.
class GoogleOAuthClient {
 public:
  using Logger = std::function<void(const QString&)>;
  struct HTTPReply {
    QByteArray data;
    int status = 0;
  };

  // `session` is used for the token request only.
  GoogleOAuthClient(std::shared_ptr<QNetworkAccessManager> session, QUrl tokenEndpoint, Logger logger = {});

  // The session the application uses: nothing stored, nothing shared.
  static std::shared_ptr<QNetworkAccessManager> makeEphemeralSession();

  // The ID token; throws ThirdPartyAuthError.
  QCoro::Task<QString> exchangeCode(QString code, GoogleOAuthConfig config, QString verifier) const;

  // Letters and digits (Unicode's, as the platform sees them) and -._~ stay, everything else is
  // %XX of its UTF-8 bytes; a space is %20.
  static QByteArray formEncode(const QList<QPair<QString, QString>>& pairs);
  // The body with the code and the verifier replaced by <redacted>; "-" for none or non-UTF-8.
  static QString redactedFormBody(const std::optional<QByteArray>& body);

  QCoro::Task<HTTPReply> send(QNetworkRequest request, QByteArray body) const;

 private:
  void log(const QString& line) const;

  std::shared_ptr<QNetworkAccessManager> m_session;
  QUrl m_tokenEndpoint;
  Logger m_logger;
};
