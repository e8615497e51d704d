#pragma once

#include "API/NodeServiceProtocol.h"

#include <QStringList>

#include <stdexcept>

// The node-list endpoint: answers with `reply`, or fails like an unreachable service.
class FakeNodeService final : public NodeServiceProtocol {
 public:
  QCoro::Task<EndpointsResponse> getEndpoints(QString token) override {
    tokens << token;
    if (fail) throw std::runtime_error("no route to the service");
    co_return reply;
  }
  EndpointsResponse reply;
  bool fail = false;
  QStringList tokens;
};
