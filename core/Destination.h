#pragma once
#include <cstdint>
#include <string>

#include "protocol/IPAddress.h"

namespace vesk {

// A SOCKS5 destination: an optional name, an optional address, a port.
struct Destination {
  std::string name;
  protocol::IPAddress ip;
  std::uint16_t port = 0;
};

}  // namespace vesk
