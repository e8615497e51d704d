#pragma once

#include "API/TicketServiceProtocol.h"
#include "API/TokenResponse.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <optional>

// The account calls under "/auth", as the sign-in, profile and ticket view models hold them.
// Every operation throws APIError for a failed reply, NetworkError for a transport failure and
// DecodingError for a success body that is not the expected model.
class AuthServiceProtocol : public TicketServiceProtocol {
 public:
  virtual QCoro::Task<TokenResponse> login(QString email, QString password) = 0;
  virtual QCoro::Task<> sendLoginCode(QString email, QString lang, QString cnl) = 0;
  virtual QCoro::Task<TokenResponse> loginWithCode(QString email, QString code, QString cnl) = 0;
  virtual QCoro::Task<> resetPassword(QString email, QString lang, QString cnl) = 0;
  virtual QCoro::Task<> confirmResetPassword(QString email, QString code, QString password) = 0;
  // getTicket(token, returnScheme, scene) comes from TicketServiceProtocol.
  virtual QCoro::Task<> logout(QString token) = 0;
  virtual QCoro::Task<TokenResponse> loginWithGoogle(QString idToken, QString nonce) = 0;
  virtual QCoro::Task<TokenResponse> loginWithApple(QString identityToken, QString nonce,
                                                    std::optional<QString> user) = 0;
};
