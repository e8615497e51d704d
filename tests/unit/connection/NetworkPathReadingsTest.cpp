// The two Linux readings of the network path as pure functions: NetworkManager's state and primary
// connection type, and the route messages the kernel sends, built here as raw bytes (including
// cut-short and lying lengths, which must be rejected without reading past the buffer).
#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/NetworkManagerPathMonitor.h"
#include "Platform/linux/RouteMessages.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// Stands outside the anonymous namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, in the namespace of the printed type.
void PrintTo(const NetworkPath& path, std::ostream* os) {
  *os << "{satisfied=" << path.satisfied << " wifi=" << path.usesWifi << " cellular=" << path.usesCellular << "}";
}

void PrintTo(const RouteMessage& message, std::ostream* os) {
  // The numeric value of the kind indexes this table without a bounds check, so the names must
  // follow the order of the enumerators, and a new kind needs a name here.
  static constexpr const char* kinds[] = {"added", "removed", "ignored", "done", "error"};
  *os << "{" << kinds[static_cast<int>(message.kind)] << " seq=" << message.sequence << " port=" << message.portId
      << (message.dumpInterrupted ? " interrupted" : "") << "}";
}

namespace {

// One row: the state number and connection type as NetworkManager reports them, and the path they
// must give.
struct NetworkManagerCase {
  const char* name;
  quint32 state;
  QString type;
  NetworkPath expected;
};

class NetworkManagerReadingTest : public testing::TestWithParam<NetworkManagerCase> {};

TEST_P(NetworkManagerReadingTest, StateAndTypeGiveThePath) {
  EXPECT_EQ(NetworkManagerPathMonitor::pathFor(GetParam().state, GetParam().type), GetParam().expected);
}

const QString wifi = QStringLiteral("802-11-wireless");
const QString ethernet = QStringLiteral("802-3-ethernet");

// State and type are judged apart. The state alone decides satisfied, and it is no simple
// threshold: 40 and the unlisted 45 pass while 50 does not. The type alone decides wifi or
// cellular, so state 30 on wifi gives an unsatisfied path that still says usesWifi.
INSTANTIATE_TEST_SUITE_P(
    Linux, NetworkManagerReadingTest,
    testing::Values(NetworkManagerCase{"global_on_wifi", 70, wifi, {.satisfied = true, .usesWifi = true}},
                    NetworkManagerCase{"site_on_ethernet", 60, ethernet, {.satisfied = true}},
                    NetworkManagerCase{"global_on_gsm", 70, "gsm", {.satisfied = true, .usesCellular = true}},
                    NetworkManagerCase{"global_on_cdma", 70, "cdma", {.satisfied = true, .usesCellular = true}},
                    NetworkManagerCase{"unknown_is_no_evidence_of_no_network", 0, "", {.satisfied = true}},
                    NetworkManagerCase{
                        "connecting_is_no_evidence_of_no_network", 40, wifi, {.satisfied = true, .usesWifi = true}},
                    NetworkManagerCase{"unlisted_state_is_no_evidence_either", 45, ethernet, {.satisfied = true}},
                    NetworkManagerCase{"local_only_has_no_way_out", 50, ethernet, {.satisfied = false}},
                    NetworkManagerCase{"disconnected", 20, "", {.satisfied = false}},
                    NetworkManagerCase{"disconnecting", 30, wifi, {.satisfied = false, .usesWifi = true}},
                    NetworkManagerCase{"asleep", 10, "", {.satisfied = false}},
                    NetworkManagerCase{"type_compared_whole", 70, "802-11-wireless-security", {.satisfied = true}}),
    [](const auto& info) { return std::string(info.param.name); });

using Bytes = std::vector<std::byte>;

// Copies with memcpy: GCC 12 misreads vector::insert of a few bytes as an overflow.
void appendBytes(Bytes& out, const void* bytes, std::size_t size) {
  // An empty vector may hand out a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (size == 0) return;
  const std::size_t at = out.size();
  // The resize can move the storage, so the target address is taken from data() only afterwards,
  // with the old size as offset.
  out.resize(at + size);
  std::memcpy(out.data() + at, bytes, size);
}

void appendBytes(Bytes& out, const Bytes& bytes) { appendBytes(out, bytes.data(), bytes.size()); }

// Copies the object as it lies in memory, in host byte order, which is what netlink headers use. T
// must be trivially copyable.
template <typename T>
void append(Bytes& out, const T& value) {
  appendBytes(out, &value, sizeof value);
}

// Rounds the size up to the next multiple of four and fills with zero bytes: 5 becomes 8, while 8
// stays 8.
void pad(Bytes& out) { out.resize(NLMSG_ALIGN(out.size())); }

// The header fields a row may choose. The length is left out because message() works it out from
// the payload.
struct Header {
  std::uint16_t type;
  std::uint16_t flags = 0;
  std::uint32_t sequence = 0;
  std::uint32_t portId = 0;
};

// One netlink message: header with the true length unless `length` says otherwise, then `payload`.
Bytes message(const Header& header, const Bytes& payload, std::optional<std::uint32_t> length = std::nullopt) {
  Bytes out;
  // The length counts the 16 header bytes and the payload: a bare 12-byte route gives 28. An
  // explicit length changes only this field and never the bytes that follow, which is how the rows
  // make a message lie about its size.
  append(out, nlmsghdr{.nlmsg_len = length.value_or(static_cast<std::uint32_t>(NLMSG_HDRLEN + payload.size())),
                       .nlmsg_type = header.type,
                       .nlmsg_flags = header.flags,
                       .nlmsg_seq = header.sequence,
                       .nlmsg_pid = header.portId});
  appendBytes(out, payload);
  return out;
}

// The defaults describe an IPv4 default route in the main table: a destination length of 0 matches
// every address. Rows override just the fields they are about.
struct Route {
  unsigned char family = AF_INET;
  unsigned char destinationLength = 0;
  unsigned char table = RT_TABLE_MAIN;
  unsigned char type = RTN_UNICAST;
};

// One route attribute. Its length field counts the 4-byte header and the data but not the padding
// added at the end: two data bytes give a length of 6 in 8 bytes of output. As in message(), an
// explicit length falsifies the field alone.
Bytes attribute(std::uint16_t type, const Bytes& data, std::optional<std::uint16_t> length = std::nullopt) {
  Bytes out;
  append(out,
         rtattr{.rta_len = length.value_or(static_cast<std::uint16_t>(RTA_LENGTH(data.size()))), .rta_type = type});
  appendBytes(out, data);
  pad(out);
  return out;
}

Bytes u32(std::uint32_t value) {
  Bytes out;
  append(out, value);
  return out;
}

// The payload of a route message. rtmsg takes 12 bytes, already a multiple of four, so the
// attributes can follow without padding.
Bytes route(const Route& route, const Bytes& attributes = {}) {
  Bytes out;
  append(out, rtmsg{.rtm_family = route.family,
                    .rtm_dst_len = route.destinationLength,
                    .rtm_table = route.table,
                    .rtm_protocol = RTPROT_STATIC,
                    .rtm_scope = RT_SCOPE_UNIVERSE,
                    .rtm_type = route.type});
  appendBytes(out, attributes);
  return out;
}

Bytes padded(Bytes bytes) {
  pad(bytes);
  return bytes;
}

// Puts the parts end to end and adds no padding. Each part but the last must already be a multiple
// of four long, or the next header would not start where a reader looks for it.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) appendBytes(out, part);
  return out;
}

// Defined ahead of defaultRoute4, which is built from it: constants like these are initialised in
// the order they appear in the file.
const Bytes gateway4 = attribute(RTA_GATEWAY, {std::byte{192}, std::byte{0}, std::byte{2}, std::byte{1}});

using Kind = RouteMessage::Kind;

// One datagram, the messages that must come out of it in order, and whether reading must end with
// the malformed mark.
struct RouteCase {
  const char* name;
  Bytes datagram;
  std::vector<RouteMessage> expected;
  bool malformed = false;
};

class RouteMessagesTest : public testing::TestWithParam<RouteCase> {};

// Messages and mark are compared separately because a datagram can yield both: what was read
// before the damage is kept.
TEST_P(RouteMessagesTest, ReadsWhatFitsAndRejectsTheRest) {
  const RouteMessages read = readRouteMessages(GetParam().datagram);
  EXPECT_EQ(read.messages, GetParam().expected);
  EXPECT_EQ(read.malformed, GetParam().malformed);
}

const Bytes defaultRoute4 = message({RTM_NEWROUTE}, route({}, gateway4));
// Five bytes long: the message it ends is not a multiple of four either.
const Bytes unpaddedAttribute = [] {
  // Assembled by hand because attribute() would pad it to eight bytes. The whole message is then
  // 16 + 12 + 5 = 33 bytes long.
  Bytes out;
  append(out, rtattr{.rta_len = RTA_LENGTH(1), .rta_type = RTA_PRIORITY});
  out.push_back(std::byte{1});
  return out;
}();

// Sound messages about other things come out as ignored, while a wrong length sets malformed and
// stops the reading. So the good route behind attribute_past_the_message is not reported, but the
// one in front of a stray tail is. The false lengths miss on either side: 400 for a 28-byte
// message, 8 where the header alone needs 16, 2 where an attribute header needs 4. An NLMSG_ERROR
// message with code 0 is the kernel's acknowledgement, so only a nonzero code counts as an error.
INSTANTIATE_TEST_SUITE_P(
    Linux, RouteMessagesTest,
    testing::Values(
        RouteCase{"ipv4_default_added", defaultRoute4, {{Kind::defaultRouteAdded}}},
        RouteCase{"ipv6_default_removed",
                  message({RTM_DELROUTE}, route({.family = AF_INET6})),
                  {{Kind::defaultRouteRemoved}}},
        RouteCase{"main_table_in_attribute",
                  message({RTM_NEWROUTE}, route({.table = RT_TABLE_UNSPEC}, attribute(RTA_TABLE, u32(RT_TABLE_MAIN)))),
                  {{Kind::defaultRouteAdded}}},
        RouteCase{"attribute_table_wins_over_header",
                  message({RTM_NEWROUTE}, route({}, join({gateway4, attribute(RTA_TABLE, u32(1000))}))),
                  {{Kind::ignored}}},
        RouteCase{"local_table_default", message({RTM_NEWROUTE}, route({.table = RT_TABLE_LOCAL})), {{Kind::ignored}}},
        RouteCase{"unreachable_default",
                  message({RTM_NEWROUTE}, route({.family = AF_INET6, .type = RTN_UNREACHABLE})),
                  {{Kind::ignored}}},
        RouteCase{"prefix_route", message({RTM_NEWROUTE}, route({.destinationLength = 24})), {{Kind::ignored}}},
        RouteCase{"other_family", message({RTM_NEWROUTE}, route({.family = AF_BRIDGE})), {{Kind::ignored}}},
        RouteCase{"link_message", message({RTM_NEWLINK}, Bytes(16)), {{Kind::ignored}}},
        RouteCase{"dump_of_several_then_done",
                  join({message({RTM_NEWROUTE, NLM_F_MULTI, 7, 4242}, route({.destinationLength = 24})),
                        message({RTM_NEWROUTE, NLM_F_MULTI, 7, 4242}, route({}, gateway4)),
                        message({RTM_NEWROUTE, NLM_F_MULTI, 7, 4242}, route({.family = AF_INET6})),
                        message({NLMSG_DONE, NLM_F_MULTI, 7, 4242}, u32(0))}),
                  {{Kind::ignored, 7, 4242},
                   {Kind::defaultRouteAdded, 7, 4242},
                   {Kind::defaultRouteAdded, 7, 4242},
                   {Kind::done, 7, 4242}}},
        RouteCase{"interrupted_dump_marked",
                  message({NLMSG_DONE, NLM_F_MULTI | NLM_F_DUMP_INTR, 3}, u32(0)),
                  {{.kind = Kind::done, .sequence = 3, .dumpInterrupted = true}}},
        RouteCase{"acknowledgement_is_not_an_error",
                  message({NLMSG_ERROR, 0, 5}, padded(join({u32(0), Bytes(16)}))),
                  {{Kind::ignored, 5}}},
        RouteCase{"error_reply",
                  message({NLMSG_ERROR, 0, 5}, join({u32(static_cast<std::uint32_t>(-EBUSY)), Bytes(16)})),
                  {{Kind::error, 5}}},
        RouteCase{"unpadded_last_message",
                  message({RTM_NEWROUTE}, route({}, unpaddedAttribute)),
                  {{Kind::defaultRouteAdded}}},
        RouteCase{"empty_datagram", {}, {}}, RouteCase{"shorter_than_a_header", Bytes(10), {}, true},
        RouteCase{"length_past_the_datagram", message({RTM_NEWROUTE}, route({}), 400), {}, true},
        RouteCase{"length_shorter_than_its_header", message({RTM_NEWROUTE}, route({}), 8), {}, true},
        RouteCase{"route_shorter_than_its_header", message({RTM_NEWROUTE}, Bytes(4)), {}, true},
        RouteCase{"error_without_its_code", message({NLMSG_ERROR}, Bytes(2)), {}, true},
        RouteCase{"attribute_past_the_message",
                  join({message({RTM_NEWROUTE}, route({}, attribute(RTA_GATEWAY, Bytes(4), 64))), defaultRoute4}),
                  {},
                  true},
        RouteCase{"attribute_shorter_than_its_header",
                  message({RTM_NEWROUTE}, route({}, attribute(RTA_GATEWAY, {}, 2))),
                  {},
                  true},
        RouteCase{"table_attribute_too_short_for_its_value",
                  message({RTM_NEWROUTE}, route({}, attribute(RTA_TABLE, Bytes(2)))),
                  {},
                  true},
        RouteCase{
            "good_message_then_a_stray_tail", join({defaultRoute4, Bytes(3)}), {{Kind::defaultRouteAdded}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif  // Q_OS_LINUX
