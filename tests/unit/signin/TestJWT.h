#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// An unsigned token of the given claims, shaped like a provider's (the app never checks signatures).
inline QString makeTestJWT(const QJsonObject& claims) {
  const auto part = [](const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  return part(R"({"alg":"RS256","kid":"test"})") + u'.' + part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) +
         QStringLiteral(".c2lnbmF0dXJl");
}
