#pragma once

#include "Account/PhoneBindModels.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <memory>

class APIClient;
class DeviceIdentity;

// The two phone-binding calls. Errors of the API client pass through unchanged (APIError,
// NetworkError); a bind reply that is no JSON object throws DecodingError.
class PhoneBindServiceProtocol {
 public:
  virtual ~PhoneBindServiceProtocol() = default;
  // Sent without a bearer token: the caller checks the sign-in first.
  virtual QCoro::Task<> sendCode(QString phone, QString lang) = 0;
  virtual QCoro::Task<PhoneBindResponse> bindPhone(QString phone, QString code, QString lang, QString token) = 0;
};

class PhoneBindService final : public PhoneBindServiceProtocol {
 public:
  // `cnl` goes into both bodies: the phone binding screen's service uses "app".
  PhoneBindService(std::shared_ptr<APIClient> apiClient, std::shared_ptr<DeviceIdentity> device, QString cnl);

  QCoro::Task<> sendCode(QString phone, QString lang) override;
  QCoro::Task<PhoneBindResponse> bindPhone(QString phone, QString code, QString lang, QString token) override;

 private:
  QCoro::Task<DevicePayload> devicePayload() const;

  std::shared_ptr<APIClient> m_apiClient;
  std::shared_ptr<DeviceIdentity> m_device;
  QString m_cnl;
};
