/*
 * Decodes a datagram from a route netlink socket into RouteMessage values and picks out the
 * default routes. readRouteMessages steps from message to message by their length fields, and
 * tableOf steps through a route's attributes in the same way. Lengths are checked against the
 * bytes left before the content is read; the first that does not fit sets malformed and ends the
 * walk, while messages decoded earlier stay in the result.
 */
#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/RouteMessages.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Copies because the bytes may not be aligned for T. It does not check the size: the caller must
// make sure that at least sizeof(T) bytes are there.
template <typename T>
T copyOf(std::span<const std::byte> bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

// Rounds up to netlink's 4-byte boundary: 29 becomes 32, 12 stays 12.
constexpr std::size_t aligned(std::size_t length) { return NLMSG_ALIGN(length); }

// The route's table: RTA_TABLE when present (tables above 255 only fit there), else the header's.
// Empty when an attribute's length does not fit.
std::optional<std::uint32_t> tableOf(const rtmsg& route, std::span<const std::byte> attributes) {
  std::uint32_t table = route.rtm_table;
  while (attributes.size() >= sizeof(rtattr)) {
    const auto attribute = copyOf<rtattr>(attributes);
    // A length of 0 would also keep the loop from ever advancing.
    if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > attributes.size()) return std::nullopt;
    if (attribute.rta_type == RTA_TABLE) {
      if (attribute.rta_len < RTA_LENGTH(sizeof(std::uint32_t))) return std::nullopt;
      table = copyOf<std::uint32_t>(attributes.subspan(RTA_LENGTH(0)));
    }
    // The last attribute may lack padding: with length 5 and 5 bytes left, the step of 8 is cut to
    // 5, since subspan must not start past the end.
    attributes = attributes.subspan(std::min<std::size_t>(RTA_ALIGN(attribute.rta_len), attributes.size()));
  }
  return table;
}

}  // namespace

RouteMessages readRouteMessages(std::span<const std::byte> datagram) {
  RouteMessages result;
  while (!datagram.empty()) {
    if (datagram.size() < sizeof(nlmsghdr)) {
      result.malformed = true;
      break;
    }
    const auto header = copyOf<nlmsghdr>(datagram);
    if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > datagram.size()) {
      result.malformed = true;
      break;
    }
    const auto payload = datagram.subspan(NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN);
    RouteMessage message{.sequence = header.nlmsg_seq,
                         .portId = header.nlmsg_pid,
                         .dumpInterrupted = (header.nlmsg_flags & NLM_F_DUMP_INTR) != 0};
    if (header.nlmsg_type == NLMSG_DONE) {
      message.kind = RouteMessage::Kind::done;
    } else if (header.nlmsg_type == NLMSG_ERROR) {
      if (payload.size() < sizeof(int)) {
        result.malformed = true;
        break;
      }
      // An error message with code 0 is an acknowledgement, not a failure.
      message.kind = copyOf<int>(payload) == 0 ? RouteMessage::Kind::ignored : RouteMessage::Kind::error;
    } else if (header.nlmsg_type == RTM_NEWROUTE || header.nlmsg_type == RTM_DELROUTE) {
      if (payload.size() < sizeof(rtmsg)) {
        result.malformed = true;
        break;
      }
      const auto route = copyOf<rtmsg>(payload);
      const auto table = tableOf(route, payload.subspan(std::min(aligned(sizeof(rtmsg)), payload.size())));
      if (!table) {
        result.malformed = true;
        break;
      }
      // A destination prefix of length 0 matches every address, which makes the route a default
      // one. Requiring unicast leaves out entries such as blackhole or unreachable routes.
      const bool isDefault = (route.rtm_family == AF_INET || route.rtm_family == AF_INET6) && route.rtm_dst_len == 0 &&
                             route.rtm_type == RTN_UNICAST && *table == RT_TABLE_MAIN;
      if (isDefault) {
        message.kind = header.nlmsg_type == RTM_NEWROUTE ? RouteMessage::Kind::defaultRouteAdded
                                                         : RouteMessage::Kind::defaultRouteRemoved;
      }
    }
    // Messages of other types are listed too, with the kind RouteMessage starts with.
    result.messages.push_back(message);
    // The last message of a datagram may go without its padding.
    datagram = datagram.subspan(std::min<std::size_t>(aligned(header.nlmsg_len), datagram.size()));
  }
  return result;
}
#endif  // Q_OS_LINUX
