/*
 * Sends the calls about the signed-in user's own data through the API client and turns the raw
 * reply bodies into models. Each method first awaits the body, so whatever the request itself
 * throws goes straight to the caller. Only the profile call turns a body that does not decode into
 * an APIError; the other two let the decoding exception out.
 */
#include "API/UserService.h"

#include "API/APIClient.h"
#include "API/APIError.h"
#include "API/APIRequests.h"
#include "API/JsonFields.h"
#include "API/OKResponse.h"
#include "API/Utf8Text.h"

namespace {

// A success reply to "/me" that is no profile: the service's error object when it is one,
// else "decode_failed" carrying the body text. Either way with status 200, since only the
// body of a success reply gets here.
APIError profileDecodingError(const QByteArray& body) {
  APIError error;
  if (auto decoded = APIError::decode(body)) {
    error = APIError(std::move(decoded->error), std::move(decoded->action), std::move(decoded->detail));
  } else {
    // An ill-formed UTF-8 body makes validated() return empty, so the error then carries no detail
    // text instead of broken bytes.
    error = APIError("decode_failed", std::nullopt,
                     Utf8Text::validated(std::string_view(body.constData(), static_cast<std::size_t>(body.size()))));
  }
  error.statusCode = 200;
  return error;
}

}  // namespace

UserService::UserService(std::shared_ptr<APIClient> apiClient) : m_apiClient(std::move(apiClient)) {}

QCoro::Task<UserResponse> UserService::getMe(QString token) {
  const QByteArray body =
      co_await m_apiClient->request(QStringLiteral("GET"), QStringLiteral("/me"), std::nullopt, std::move(token), true);
  try {
    co_return JsonFields::decodeReply<UserResponse>(body);
  } catch (const DecodingError&) {
  }
  // Reached only after a failed decode, since success has already returned. A body holding the
  // service error "not_found" leaves here as that code with status 200, which
  // AccountDeleteReturnProbe reads as a logout.
  throw profileDecodingError(body);
}

QCoro::Task<BenefitResponse> UserService::getBenefit(QString token) {
  const QByteArray body = co_await m_apiClient->request(QStringLiteral("GET"), QStringLiteral("/me/benefit"),
                                                        std::nullopt, std::move(token), true);
  co_return JsonFields::decodeReply<BenefitResponse>(body);
}

QCoro::Task<> UserService::changePassword(QString token, std::optional<QString> oldPassword, QString newPassword) {
  ChangePasswordRequest request;
  // Without an old password the field stays unset, which is different from sending an empty text.
  if (oldPassword) request.old = oldPassword->toStdString();
  request.new_ = newPassword.toStdString();
  const QByteArray body = co_await m_apiClient->request(QStringLiteral("POST"), QStringLiteral("/me/password"),
                                                        request.toJson(), std::move(token), true);
  // The decoded value is dropped; the call is there to throw when the body is not the expected
  // acknowledgement.
  JsonFields::decodeReply<OKResponse>(body);
}
