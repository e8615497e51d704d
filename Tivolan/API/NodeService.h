#pragma once

#include "API/NodeServiceProtocol.h"

#include <memory>

class APIClient;

// The tunnel nodes the signed-in user may use: a signed GET of "/endpoints".
class NodeService final : public NodeServiceProtocol {
 public:
  explicit NodeService(std::shared_ptr<APIClient> apiClient);

  QCoro::Task<EndpointsResponse> getEndpoints(QString token) override;

 private:
  std::shared_ptr<APIClient> m_apiClient;
};
