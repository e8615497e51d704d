/*
 * Trades an authorization code and its PKCE verifier for an ID token with one form POST.
 * exchangeCode encodes the fields with formEncode, logs them through redactedFormBody and awaits
 * send, which turns a missing HTTP answer into a ThirdPartyAuthError. The status is judged back in
 * exchangeCode, so send also returns replies such as a 400. The ID token is handed on undecoded.
 */
#include "SignIn/GoogleOAuthClient.h"

#include "API/JsonFields.h"
#include "API/Utf8Text.h"
#include "SignIn/ThirdPartyAuthError.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds sessionTimeout{20'000};

// The coroutine can resume from inside the reply's finished signal, where a direct delete would
// destroy the object still emitting it.
struct DeleteLater {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QString percentEncoded(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size();) {
    // Works on code points, not UTF-16 units: a character above U+FFFF fills two units and has to
    // be encoded whole, as half a pair has no UTF-8 form.
    const char32_t codePoint = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                   ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                   : text.at(i).unicode();
    const qsizetype width = codePoint > 0xFFFF ? 2 : 1;
    const bool keep = QChar::isLetterOrNumber(codePoint) || codePoint == u'-' || codePoint == u'.' ||
                      codePoint == u'_' || codePoint == u'~';
    if (keep) {
      out += text.mid(i, width);
    } else {
      // Two upper-case hex digits per byte, zero-padded: '/' gives "%2F" and a line feed "%0A".
      for (const char byte : text.mid(i, width).toUtf8())
        out += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    i += width;
  }
  return out;
}

}  // namespace

GoogleOAuthClient::GoogleOAuthClient(std::shared_ptr<QNetworkAccessManager> session, QUrl tokenEndpoint, Logger logger)
    : m_session(std::move(session)), m_tokenEndpoint(std::move(tokenEndpoint)), m_logger(std::move(logger)) {}

std::shared_ptr<QNetworkAccessManager> GoogleOAuthClient::makeEphemeralSession() {
  auto session = std::make_shared<QNetworkAccessManager>();
  // Setting a null jar explicitly keeps Qt from creating its default one on first use.
  session->setCookieJar(nullptr);
  session->setCache(nullptr);
  session->setTransferTimeout(static_cast<int>(sessionTimeout.count()));
  return session;
}

void GoogleOAuthClient::log(const QString& line) const {
  if (m_logger) m_logger(line);
}

QByteArray GoogleOAuthClient::formEncode(const QList<QPair<QString, QString>>& pairs) {
  QStringList parts;
  for (const auto& [key, value] : pairs) parts.append(percentEncoded(key) + u'=' + percentEncoded(value));
  return parts.join(u'&').toUtf8();
}

QString GoogleOAuthClient::redactedFormBody(const std::optional<QByteArray>& body) {
  if (!body || !Utf8Text::isValid(std::string_view(body->constData(), static_cast<size_t>(body->size())))) {
    return QStringLiteral("-");
  }
  QString text = QString::fromUtf8(*body);
  // A value ends at the next '&'; formEncode writes an '&' inside a value as %26, so the match
  // can't stop early. "code_verifier=" does not contain "code=", and in
  // "grant_type=authorization_code" the word is followed by '&', so this pattern leaves both
  // alone.
  static const QRegularExpression code(QStringLiteral("code=[^&]*"));
  static const QRegularExpression verifier(QStringLiteral("code_verifier=[^&]*"));
  text.replace(code, QStringLiteral("code=<redacted>"));
  text.replace(verifier, QStringLiteral("code_verifier=<redacted>"));
  return text;
}

QCoro::Task<GoogleOAuthClient::HTTPReply> GoogleOAuthClient::send(QNetworkRequest request, QByteArray body) const {
  const std::unique_ptr<QNetworkReply, DeleteLater> reply(m_session->post(request, body));
  co_await reply.get();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // The attribute is set once an HTTP answer exists, whatever its status, so only transport
  // failures enter this branch.
  if (!status.isValid()) {
    if (reply->error() == QNetworkReply::NoError)
      throw ThirdPartyAuthError::decodingFailed(QStringLiteral("响应不是 HTTP 响应"));
    // The session's transfer limit ends a reply as a cancellation; nothing else aborts it.
    if (reply->error() == QNetworkReply::TimeoutError || reply->error() == QNetworkReply::OperationCanceledError)
      throw ThirdPartyAuthError::timeout();
    throw ThirdPartyAuthError::network(static_cast<int>(reply->error()), reply->errorString());
  }
  co_return HTTPReply{reply->readAll(), status.toInt()};
}

// The parameters are taken by value because they must survive the suspension. The client itself
// must outlive the task too: m_logger is used after the await.
QCoro::Task<QString> GoogleOAuthClient::exchangeCode(QString code, GoogleOAuthConfig config, QString verifier) const {
  QNetworkRequest request(m_tokenEndpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
  // Set on each request as well, so cookies and cache stay out of it even when the constructor was
  // given a session other than makeEphemeralSession's.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // Redirects are not followed, so the code and verifier go to m_tokenEndpoint alone; a 302 comes
  // back as a reply and fails the 2xx check below.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  const QByteArray body = formEncode({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                      {QStringLiteral("code"), code},
                                      {QStringLiteral("client_id"), config.clientID},
                                      {QStringLiteral("redirect_uri"), config.redirectURI},
                                      {QStringLiteral("code_verifier"), verifier}});
  log(QStringLiteral("POST /token body=[") + redactedFormBody(body) + u']');
  const HTTPReply reply = co_await send(request, body);
  log(QStringLiteral("POST /token → HTTP %1, body=%2B").arg(reply.status).arg(reply.data.size()));

  // An unparsable body counts as an empty object, so the lookups below find nothing and the status
  // or the missing id_token decides the error.
  const nlohmann::json object = JsonFields::parseObject(reply.data).value_or(nlohmann::json::object());
  if (reply.status < 200 || reply.status > 299) {
    // A decodable error body has a text "error"; otherwise there is no code.
    const std::optional<QString> errorCode = JsonFields::text(object, "error");
    std::optional<QString> description = errorCode ? JsonFields::text(object, "error_description") : std::nullopt;
    // Without a usable description the first 300 bytes of the body stand in for it, provided they
    // are valid UTF-8.
    if (!description) {
      const QByteArray head = reply.data.left(300);
      if (Utf8Text::isValid(std::string_view(head.constData(), static_cast<size_t>(head.size()))))
        description = QString::fromUtf8(head);
    }
    throw ThirdPartyAuthError::tokenExchangeFailed(reply.status, errorCode, description);
  }
  const std::optional<QString> idToken = JsonFields::text(object, "id_token");
  if (!idToken || idToken->isEmpty())
    throw ThirdPartyAuthError::idTokenInvalid(QStringLiteral("换 token 响应里没有 id_token"));
  co_return *idToken;
}
