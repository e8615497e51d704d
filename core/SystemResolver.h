#pragma once
// Name lookups through the system resolver (getaddrinfo) on a small worker pool, so a slow
// lookup never blocks the network threads and a caller can stop waiting at a deadline.

#include <optional>
#include <string>
#include <vector>

#include "Async.h"
#include "protocol/IPAddress.h"
#include "protocol/Result.h"

namespace vesk {

using AddressList = std::vector<protocol::IPAddress>;

// All addresses of host, any family, in the resolver's order (duplicates removed). An IP
// literal comes back as itself. With a timeout the wait ends with "lookup HOST: i/o timeout".
awaitable<Result<AddressList>> systemLookup(std::string host, std::optional<Clock::duration> timeout = std::nullopt);

// The address the SOCKS5 front end dials for a name: the first IPv4 one, else the first.
const protocol::IPAddress& preferIPv4(const AddressList& addresses);

}  // namespace vesk
