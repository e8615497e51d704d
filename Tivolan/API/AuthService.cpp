/*
 * Turns each account operation into one POST through the shared API client and decodes the reply
 * into the model its caller awaits. The sign-in calls first await a device record, so nothing is
 * posted until the device id is there; the code, password-reset, ticket and logout calls skip that
 * step. All of them meet in post(), and failures travel to the caller as exceptions, since nothing
 * here catches them.
 */
#include "API/AuthService.h"

#include "API/APIClient.h"
#include "API/APIRequests.h"
#include "API/DeviceIdentity.h"
#include "API/JsonFields.h"
#include "API/OKResponse.h"

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// Every scene but purchase goes out as "delete", so a new enum value needs its own case here.
const char* wireName(TicketScene scene) { return scene == TicketScene::purchase ? "purchase" : "delete"; }

AuthService::AuthService(std::shared_ptr<APIClient> apiClient, std::shared_ptr<DeviceIdentity> deviceIdentity)
    : m_apiClient(std::move(apiClient)), m_deviceIdentity(std::move(deviceIdentity)) {}

// The id lookup may suspend; the name is read only after it resumes.
QCoro::Task<DevicePayload> AuthService::devicePayload() const {
  DevicePayload device;
  device.did = utf8(co_await m_deviceIdentity->did());
  device.name = utf8(m_deviceIdentity->deviceName());
  device.platform = "macos";
  co_return device;
}

// The trailing false is what makes the request unsigned. An empty body or token is handed on as it
// is, so each caller decides whether its operation carries one.
QCoro::Task<QByteArray> AuthService::post(const char* path, std::optional<nlohmann::json> body,
                                          std::optional<QString> token) const {
  co_return co_await m_apiClient->request(QStringLiteral("POST"), QString::fromLatin1(path), std::move(body),
                                          std::move(token), false);
}

// Parameters are taken by value because the coroutine still needs them after suspending, when a
// caller's temporaries may be gone.
QCoro::Task<TokenResponse> AuthService::login(QString email, QString password) {
  const DevicePayload device = co_await devicePayload();
  // The channel is the fixed "macstore" here, while loginWithCode sends whatever cnl its caller
  // passes.
  const LoginRequest body{utf8(email), utf8(password), channel, device};
  co_return JsonFields::decodeReply<TokenResponse>(co_await post("/auth/email/login", body.toJson()));
}

QCoro::Task<> AuthService::sendLoginCode(QString email, QString lang, QString cnl) {
  const SendLoginCodeRequest body{utf8(email), utf8(lang), utf8(cnl)};
  // The decoded value is dropped; decoding still matters because it throws when the body is not
  // the expected model.
  JsonFields::decodeReply<OKResponse>(co_await post("/auth/email/code/send", body.toJson()));
}

QCoro::Task<TokenResponse> AuthService::loginWithCode(QString email, QString code, QString cnl) {
  const DevicePayload device = co_await devicePayload();
  const CodeLoginRequest body{utf8(email), utf8(code), utf8(cnl), device};
  co_return JsonFields::decodeReply<TokenResponse>(co_await post("/auth/email/code/login", body.toJson()));
}

QCoro::Task<> AuthService::resetPassword(QString email, QString lang, QString cnl) {
  const ResetPasswordRequest body{utf8(email), utf8(lang), utf8(cnl)};
  JsonFields::decodeReply<OKResponse>(co_await post("/auth/email/resetpwd", body.toJson()));
}

QCoro::Task<> AuthService::confirmResetPassword(QString email, QString code, QString password) {
  const ConfirmResetRequest body{utf8(email), utf8(code), utf8(password)};
  JsonFields::decodeReply<OKResponse>(co_await post("/auth/email/resetpwd/code/confirm", body.toJson()));
}

QCoro::Task<TicketResponse> AuthService::getTicket(QString token, QString returnScheme, TicketScene scene) {
  const nlohmann::json body = {{"return_scheme", utf8(returnScheme)}, {"scene", wireName(scene)}};
  // The token is moved into the call, so it must not be used after this line.
  co_return JsonFields::decodeReply<TicketResponse>(co_await post("/auth/ticket", body, std::move(token)));
}

QCoro::Task<> AuthService::logout(QString token) {
  // The token alone identifies the session to end, so no body is passed.
  JsonFields::decodeReply<OKResponse>(co_await post("/auth/logout", std::nullopt, std::move(token)));
}

QCoro::Task<TokenResponse> AuthService::loginWithGoogle(QString idToken, QString nonce) {
  const DevicePayload device = co_await devicePayload();
  const GoogleLoginRequest body{utf8(idToken), utf8(nonce), channel, device};
  co_return JsonFields::decodeReply<TokenResponse>(co_await post("/auth/google", body.toJson()));
}

QCoro::Task<TokenResponse> AuthService::loginWithApple(QString identityToken, QString nonce,
                                                       std::optional<QString> user) {
  const DevicePayload device = co_await devicePayload();
  // A missing user stays missing instead of becoming an empty text.
  const AppleLoginRequest body{utf8(identityToken), utf8(nonce), channel,
                               user ? std::optional<std::string>(utf8(*user)) : std::nullopt, device};
  co_return JsonFields::decodeReply<TokenResponse>(co_await post("/auth/apple", body.toJson()));
}
