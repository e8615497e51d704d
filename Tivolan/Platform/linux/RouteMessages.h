#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One message read from a NETLINK_ROUTE socket, as far as the path monitor cares: whether it adds or
// removes a default route (destination length 0, unicast, main table, IPv4 or IPv6), ends a dump or
// reports an error.
struct RouteMessage {
  enum class Kind {
    defaultRouteAdded,    // RTM_NEWROUTE for a default route (also every default route a dump lists)
    defaultRouteRemoved,  // RTM_DELROUTE for a default route
    ignored,              // any other route, an acknowledgement, or a message type of no interest
    done,                 // NLMSG_DONE: the end of a dump
    error,                // NLMSG_ERROR with a non-zero code
  };
  Kind kind = Kind::ignored;
  std::uint32_t sequence = 0;
  std::uint32_t portId = 0;
  bool dumpInterrupted = false;  // the table changed while the dump was taken: take it again
  bool operator==(const RouteMessage&) const = default;
};

struct RouteMessages {
  std::vector<RouteMessage> messages;
  // A length did not fit the buffer (or a route message was too short for its header): nothing
  // after that point was read, so the reader's picture may be incomplete.
  bool malformed = false;
};

// Reads every message of one datagram. The bytes come from outside the process: each length is
// checked against what is left before anything behind it is read.
RouteMessages readRouteMessages(std::span<const std::byte> datagram);
