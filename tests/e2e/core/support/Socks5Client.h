#pragma once
// The client side of a SOCKS5 CONNECT (no authentication), blocking with time limits, so a test
// can read the reply code the front end chose and then use the connection.

#include <cstdint>
#include <string>

#include "TestSocket.h"
#include "protocol/Result.h"

namespace vesk::testing {

// Greeting and CONNECT request in one buffer: host is an IPv4 or IPv6 literal, or a name sent
// as it is.
Bytes socks5ConnectRequest(const std::string& host, std::uint16_t port);

struct Socks5Connection {
  std::uint8_t reply = 0xFF;
  Bytes replyBytes;  // the whole reply message, bound address included
  TestSocket socket;
};

Result<Socks5Connection> socks5Connect(std::uint16_t proxyPort, const std::string& host, std::uint16_t port,
                                       Millis timeout = Millis(5000), const std::string& proxyHost = "127.0.0.1");

}  // namespace vesk::testing
