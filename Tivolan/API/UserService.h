/*
 * Declares the user service that works over the network; its only member is the API client, so it
 * keeps no results between calls.
 */
#pragma once

#include "API/UserServiceProtocol.h"

#include <memory>

class APIClient;

// Profile, membership and password change.
class UserService final : public UserServiceProtocol {
 public:
  explicit UserService(std::shared_ptr<APIClient> apiClient);

  QCoro::Task<UserResponse> getMe(QString token) override;
  QCoro::Task<BenefitResponse> getBenefit(QString token) override;
  // The body goes out encrypted.
  QCoro::Task<> changePassword(QString token, std::optional<QString> oldPassword, QString newPassword) override;

 private:
  // Must not be null: the methods use it without a check.
  std::shared_ptr<APIClient> m_apiClient;
};
