/*
 * Builds the error value of a failed service call, either from the reply or from a cause found
 * locally. decode turns a body into an error or into nothing; fromFailedReply builds on that
 * result, falls back on the raw body text, and lets the reply's own status and retry seconds win
 * in both cases.
 */
#include "API/APIError.h"

#include "API/JsonFields.h"
#include "API/Utf8Text.h"

#include <climits>

APIError::APIError(std::string error, std::optional<std::string> action, std::optional<std::string> detail,
                   std::optional<int> statusCode, std::optional<std::int64_t> retryAfterSeconds)
    : error(std::move(error)),
      action(std::move(action)),
      detail(std::move(detail)),
      statusCode(statusCode),
      retryAfterSeconds(retryAfterSeconds) {}

const char* APIError::what() const noexcept {
  // Building the text can allocate and so throw, which would end the process in a noexcept
  // function; hence the literal as a fallback. The text is rebuilt from the current fields on each
  // call, so a pointer from an earlier call may no longer be valid.
  try {
    m_what = "API error " + error;
    if (statusCode) m_what += " (HTTP " + std::to_string(*statusCode) + ")";
    return m_what.c_str();
  } catch (...) {
    return "API error";
  }
}

std::optional<APIError> APIError::decode(const QByteArray& body) {
  try {
    const auto object = JsonFields::parse(body);
    JsonFields::requireObject(object, "APIError");
    APIError result(JsonFields::requiredString(object, "error"), JsonFields::optionalString(object, "action"),
                    JsonFields::optionalString(object, "detail"));
    // Both are checked for their type although the caller replaces them with its own values.
    const auto status = JsonFields::optionalInt(object, "statusCode");
    // Guards the narrowing below: a statusCode of 3000000000 exceeds INT_MAX, so the whole body is
    // refused and fromFailedReply reports "http_" plus the real status.
    if (status && (*status < INT_MIN || *status > INT_MAX)) return std::nullopt;
    result.statusCode = status ? std::optional<int>(static_cast<int>(*status)) : std::nullopt;
    result.retryAfterSeconds = JsonFields::optionalInt(object, "retryAfterSeconds");
    return result;
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

APIError APIError::fromFailedReply(int status, const QByteArray& body, std::optional<std::int64_t> retryAfterSeconds) {
  APIError result;
  if (auto decoded = decode(body)) {
    result = std::move(*decoded);
  } else {
    result.error = "http_" + std::to_string(status);
    result.detail = Utf8Text::validated(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
  }
  result.statusCode = status;
  result.retryAfterSeconds = retryAfterSeconds;
  return result;
}

APIError APIError::invalidResponse() { return APIError("invalid_response"); }

APIError APIError::invalidConfiguration(std::string detail) {
  return APIError("invalid_configuration", std::nullopt, std::move(detail));
}

APIError APIError::invalidURL(std::string detail) { return APIError("invalid_url", std::nullopt, std::move(detail)); }

// m_what is left out because it is only what()'s buffer: having asked one error for its text must
// not make it unequal to another.
bool operator==(const APIError& a, const APIError& b) {
  return a.error == b.error && a.action == b.action && a.detail == b.detail && a.statusCode == b.statusCode &&
         a.retryAfterSeconds == b.retryAfterSeconds;
}
