#pragma once

#include "API/NodeServiceProtocol.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>

class APIClient;

// The tunnel nodes the signed-in user may use: a signed GET of "/endpoints".
class NodeService final : public NodeServiceProtocol {
 public:
  // Nobody picks from more nodes than this; a longer list is cut (with a warning) while it is
  // read, and everything downstream (latency rounds, the views, the stored copy) stays small.
  static constexpr std::size_t maxNodes = 2000;
  // A list of that many nodes is well under a megabyte; the bound leaves room for a list several
  // times longer, which is then cut.
  static constexpr qint64 replyLimit = 16 * 1024 * 1024;

  explicit NodeService(std::shared_ptr<APIClient> apiClient);

  QCoro::Task<EndpointsResponse> getEndpoints(QString token) override;

 private:
  std::shared_ptr<APIClient> m_apiClient;
};
