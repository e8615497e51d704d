/*
 * Carries out the two phone-binding calls over the shared API client. Each call first awaits the
 * device description, then builds its body and posts it. Only the bind call passes a token and
 * decodes the reply.
 */
#include "Account/PhoneBindService.h"

#include "API/APIClient.h"
#include "API/DeviceIdentity.h"

PhoneBindService::PhoneBindService(std::shared_ptr<APIClient> apiClient, std::shared_ptr<DeviceIdentity> device,
                                   QString cnl)
    : m_apiClient(std::move(apiClient)), m_device(std::move(device)), m_cnl(std::move(cnl)) {}

QCoro::Task<DevicePayload> PhoneBindService::devicePayload() const {
  const QString did = co_await m_device->did();
  co_return DevicePayload{did.toStdString(), m_device->deviceName().toStdString(), "macos"};
}

// The strings are taken by value because the coroutine uses them after suspending, when the
// caller's own may be gone.
QCoro::Task<> PhoneBindService::sendCode(QString phone, QString lang) {
  // Awaited before the body is built: GCC 12 mishandles co_await inside a braced initializer.
  const DevicePayload device = co_await devicePayload();
  const SendPhoneCodeRequest body{phone.toStdString(), lang.toStdString(), m_cnl.toStdString(), device};
  co_await m_apiClient->request(QStringLiteral("POST"), QStringLiteral("/auth/bind/phone/send"), body.toJson(),
                                std::nullopt, false);
}

QCoro::Task<PhoneBindResponse> PhoneBindService::bindPhone(QString phone, QString code, QString lang, QString token) {
  const DevicePayload device = co_await devicePayload();
  const BindPhoneRequest body{phone.toStdString(), code.toStdString(), lang.toStdString(), m_cnl.toStdString(), device};
  const QByteArray reply = co_await m_apiClient->request(QStringLiteral("POST"), QStringLiteral("/auth/bind/phone"),
                                                         body.toJson(), token, false);
  // A DecodingError from here comes after the request itself went through, so to the caller it
  // does not mean that the service refused the binding.
  co_return PhoneBindResponse::decode(reply);
}
