#pragma once

#include <QByteArray>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

// The error of every service call: the service's own error object, or one of the same shape made
// locally when there is none. what() names the code and status only; the body text that `detail`
// may carry is never part of it, so the text is safe to log and to show.
class APIError : public std::exception {
 public:
  APIError() = default;
  APIError(std::string error, std::optional<std::string> action = std::nullopt,
           std::optional<std::string> detail = std::nullopt, std::optional<int> statusCode = std::nullopt,
           std::optional<std::int64_t> retryAfterSeconds = std::nullopt);

  std::string error;
  std::optional<std::string> action;
  std::optional<std::string> detail;
  std::optional<int> statusCode;
  std::optional<std::int64_t> retryAfterSeconds;

  const char* what() const noexcept override;

  // The error object of a reply body: "error" a string, "action" and "detail" strings or
  // null/missing, "statusCode" and "retryAfterSeconds" integers or null/missing. Empty when the
  // body is not such an object.
  static std::optional<APIError> decode(const QByteArray& body);

  // The error of a reply whose status is outside 200...299: the body's error object with the
  // reply's own status and retry seconds, else "http_<status>" with the body text as detail.
  static APIError fromFailedReply(int status, const QByteArray& body, std::optional<std::int64_t> retryAfterSeconds);

  // Locally made errors.
  static APIError invalidResponse();
  static APIError invalidConfiguration(std::string detail);
  static APIError invalidURL(std::string detail);

  friend bool operator==(const APIError&, const APIError&);

 private:
  mutable std::string m_what;
};
