#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The claims part of a JWT, read without checking the signature (the service does that).
namespace JWTPayload {

// Throws ThirdPartyAuthError::idTokenInvalid; `prefix` ("" or "Apple ") starts each reason.
QJsonObject decode(const QString& jwt, const QString& prefix);

std::optional<QString> text(const QJsonObject& claims, const char* name);
// Seconds since 1970 from a JSON number.
std::optional<double> seconds(const QJsonObject& claims, const char* name);

}  // namespace JWTPayload
