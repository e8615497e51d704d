#pragma once

#include "API/BenefitResponse.h"
#include "API/UserResponse.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <optional>

// The signed-in user's own data; every call is signed. Failures: APIError for failed replies (and
// for a profile body that is no profile), NetworkError for transport failures, DecodingError for
// other success bodies that are not the expected model.
class UserServiceProtocol {
 public:
  virtual ~UserServiceProtocol() = default;

  virtual QCoro::Task<UserResponse> getMe(QString token) = 0;
  virtual QCoro::Task<BenefitResponse> getBenefit(QString token) = 0;
  virtual QCoro::Task<> changePassword(QString token, std::optional<QString> oldPassword, QString newPassword) = 0;
};
