#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// The claims part of a JWT, read without checking the signature (the service does that).
namespace JWTPayload {

// The claims object. Throws ThirdPartyAuthError::idTokenInvalid; `prefix` ("" or "Apple ") starts
// each reason.
nlohmann::json decode(const QString& jwt, const QString& prefix);

std::optional<QString> text(const nlohmann::json& claims, const char* name);
// Seconds since 1970 from a JSON number.
std::optional<double> seconds(const nlohmann::json& claims, const char* name);

}  // namespace JWTPayload
