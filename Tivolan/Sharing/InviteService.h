/*
 * Declares the invite service that the rest of the program reaches through InviteServiceProtocol;
 * it shares ownership of one APIClient, whose forward declaration suffices here.
 */
#pragma once

#include "Sharing/InviteServiceProtocol.h"

#include <memory>

class APIClient;

class InviteService final : public InviteServiceProtocol {
 public:
  explicit InviteService(std::shared_ptr<APIClient> apiClient);

  QCoro::Task<OKResponse> bindInvite(QString code, QString token) override;
  QCoro::Task<InviteOverviewResponse> inviteOverview(QString token) override;
  QCoro::Task<InviteCodeResponse> generateInviteCode(QString token) override;

 private:
  std::shared_ptr<APIClient> m_apiClient;
};
