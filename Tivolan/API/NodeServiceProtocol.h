#pragma once

#include "API/EndpointsResponse.h"

#include <qcoro/qcorotask.h>
#include <QString>

// The node-list call, behind an interface so the node list view model can take a fake in tests.
class NodeServiceProtocol {
 public:
  virtual ~NodeServiceProtocol() = default;

  // Throws APIError, NetworkError or DecodingError; nothing is retried or cached.
  virtual QCoro::Task<EndpointsResponse> getEndpoints(QString token) = 0;
};
