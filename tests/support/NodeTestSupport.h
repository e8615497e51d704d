#pragma once
// Shared bits of the node's own tests: starting it, and the record for a loopback destination.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NodeProcess.h"
#include "TestSocket.h"
#include "protocol/Addr.h"

namespace vesk::testing {

inline constexpr Millis kWait{3000};
// Long enough for the node to have answered on loopback if it were going to.
inline constexpr Millis kQuiet{300};

inline std::unique_ptr<NodeProcess> startNode(const std::vector<std::string>& args = {}) {
  auto node = NodeProcess::start(args);
  if (!node) {
    ADD_FAILURE() << "node did not start: " << node.error().message();
    return nullptr;
  }
  return std::move(*node);
}

inline protocol::Addr loopbackRecord(std::uint16_t port, std::uint16_t srcId = 0) {
  return {srcId, protocol::AddrTypeIPv4, "127.0.0.1", port};
}

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace vesk::testing
