#pragma once

#include "API/AuthServiceProtocol.h"
#include "API/DevicePayload.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <memory>

class APIClient;
class DeviceIdentity;

// The account service: one unsigned POST per operation, its reply decoded. Keeps no session
// state; arguments go out exactly as given.
class AuthService final : public AuthServiceProtocol {
 public:
  // The channel the application sends where it sets one itself.
  static constexpr auto channel = "macstore";

  AuthService(std::shared_ptr<APIClient> apiClient, std::shared_ptr<DeviceIdentity> deviceIdentity);

  QCoro::Task<TokenResponse> login(QString email, QString password) override;
  QCoro::Task<> sendLoginCode(QString email, QString lang, QString cnl) override;
  QCoro::Task<TokenResponse> loginWithCode(QString email, QString code, QString cnl) override;
  QCoro::Task<> resetPassword(QString email, QString lang, QString cnl) override;
  QCoro::Task<> confirmResetPassword(QString email, QString code, QString password) override;
  QCoro::Task<TicketResponse> getTicket(QString token, QString returnScheme, TicketScene scene) override;
  QCoro::Task<> logout(QString token) override;
  QCoro::Task<TokenResponse> loginWithGoogle(QString idToken, QString nonce) override;
  QCoro::Task<TokenResponse> loginWithApple(QString identityToken, QString nonce, std::optional<QString> user) override;

 private:
  // A fresh record per call: the device id first (made on first use), then the name.
  QCoro::Task<DevicePayload> devicePayload() const;
  QCoro::Task<QByteArray> post(const char* path, std::optional<nlohmann::json> body,
                               std::optional<QString> token = std::nullopt) const;

  std::shared_ptr<APIClient> m_apiClient;
  std::shared_ptr<DeviceIdentity> m_deviceIdentity;
};
