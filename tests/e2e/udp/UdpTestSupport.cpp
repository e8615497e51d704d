/*
 * Runs the core inside the test process and talks to it over real loopback sockets, as a SOCKS5
 * client would. CoreUnderTest owns the runtime and the instance, and its destructor waits for
 * serving to end before it stops the loops. Socks5UdpClient first negotiates over TCP to learn the
 * relay port, then wraps and unwraps datagrams on its own UDP socket. The remaining helpers build
 * addresses and DNS queries and search log lines.
 */
#include "UdpTestSupport.h"

#include <gtest/gtest.h>

#include "protocol/DnsMessage.h"

namespace vesk::testing {

std::unique_ptr<CoreUnderTest> CoreUnderTest::start(const CoreSettings& settings) {
  std::unique_ptr<CoreUnderTest> core(new CoreUnderTest());
  VeskDialer::Options options;
  options.server = ServerEndpoint{settings.nodeHost, settings.nodePort};
  options.key = testKey();
  options.sid = kTestSid;
  options.allTunnel = settings.allTunnel;
  options.udpTiming = UdpRouter::Timing{settings.routeIdle, settings.sweep};
  options.directIdle = settings.directIdle;
  auto instance = VeskInstance::create(
      core->runtime_.io(), options,
      settings.sessionsOnLoops ? core->runtime_.executors() : std::vector<asio::any_io_executor>{});
  if (!instance) {
    ADD_FAILURE() << "core: " << instance.error().message();
    return nullptr;
  }
  core->instance_ = std::move(*instance);
  // Port 0 lets the system pick a free port, which port() reports afterwards.
  if (Error err = core->instance_->listen("127.0.0.1:0")) {
    ADD_FAILURE() << "core listen: " << err.message();
    return nullptr;
  }
  // The handler holds its own reference to the promise, so it may still run after the destructor's
  // wait has timed out. How serving ended is ignored; only that it ended counts.
  asio::co_spawn(core->runtime_.io(), core->instance_->serve(),
                 [served = core->served_](std::exception_ptr, Error) { served->set_value(); });
  return core;
}

// Without an instance nothing was ever served, so there is nothing to wait for. Members are
// destroyed in reverse order, so the instance still goes before the runtime it was created on.
CoreUnderTest::~CoreUnderTest() {
  if (instance_) {
    instance_->close();
    // The accept loops on the other loops hold an event of the first loop: let them end before
    // the loops go, or tearing one down would touch a loop already gone.
    served_->get_future().wait_for(std::chrono::seconds(5));
  }
  runtime_.stop();
}

socks5::Address ipAddress(const std::string& ip, std::uint16_t port) {
  auto parsed = protocol::IPAddress::parse(ip);
  EXPECT_TRUE(parsed) << ip;
  // Unparsable text fails the test but yields a default address, so the caller can run on without
  // reading an empty result.
  return socks5::addressFromEndpoint(parsed.value_or(protocol::IPAddress()), port);
}

// The name is not resolved here: it travels as a domain, so the core has to judge it.
socks5::Address nameAddress(const std::string& name, std::uint16_t port) {
  socks5::Address a;
  a.atyp = socks5::kAtypDomain;
  a.name = name;
  a.port = port;
  return a;
}

Result<Socks5UdpClient> Socks5UdpClient::associate(std::uint16_t proxyPort, Millis timeout) {
  auto control = TestSocket::connectTcp("127.0.0.1", proxyPort, timeout);
  if (!control) return control.error();
  // Greeting, then UDP ASSOCIATE with an unspecified client address.
  if (Error e = control->sendAll(Bytes{5, 1, 0})) return e;
  auto method = control->recvExact(2, timeout);
  if (!method) return method.error().wrap("method");
  if ((*method)[1] != 0) return Error("method refused");
  if (Error e = control->sendAll(Bytes{5, 3, 0, 1, 0, 0, 0, 0, 0, 0})) return e;
  // Ten bytes is a whole reply with an IPv4 address: four head bytes, four of address, two of
  // port.
  auto reply = control->recvExact(10, timeout);
  if (!reply) return reply.error().wrap("reply");
  if ((*reply)[1] != 0) return Error("associate refused: " + std::to_string((*reply)[1]));
  if ((*reply)[3] != socks5::kAtypIPv4 || (*reply)[4] != 127) return Error("unexpected bound address");
  // The port is in network byte order: 0x1F 0x90 gives 8080.
  auto relayPort = static_cast<std::uint16_t>((*reply)[8] << 8 | (*reply)[9]);
  auto udp = TestSocket::openUdp("127.0.0.1");
  if (!udp) return udp.error();
  return Socks5UdpClient(std::move(*control), std::move(*udp), relayPort);
}

Error Socks5UdpClient::send(const socks5::Address& destination, ByteView payload) {
  auto datagram = socks5::buildDatagram(destination, payload);
  if (!datagram) return datagram.error();
  return udp_.sendTo(*datagram, "127.0.0.1", relayPort_);
}

Result<Socks5UdpClient::Reply> Socks5UdpClient::receive(Millis timeout) {
  auto packet = udp_.recvDatagram(timeout);
  if (!packet) return packet.error();
  auto parsed = socks5::parseDatagram(*packet);
  if (!parsed) return parsed.error();
  // The parsed data is a view into packet, which ends with this call, so the payload is copied.
  return Reply{parsed->destination, Bytes(parsed->data.begin(), parsed->data.end())};
}

Bytes dnsQuery(const std::string& name, std::uint16_t id, std::uint16_t qtype) {
  auto query = protocol::BuildDNSQuery(name, id, qtype);
  EXPECT_TRUE(query) << name;
  return query ? *query : Bytes{};
}

// Big-endian, so 0x12 0x34 gives 0x1234. A message too short to hold an ID gives 0, which is also
// a valid ID.
std::uint16_t dnsId(ByteView message) {
  return message.size() < 2 ? 0 : static_cast<std::uint16_t>(message[0] << 8 | message[1]);
}

// A line counts once however often it matches. This is a plain substring search, so "qtype=1" also
// matches "qtype=16".
std::size_t countLines(const std::vector<std::string>& lines, const std::string& needle) {
  std::size_t n = 0;
  for (const auto& line : lines) n += line.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace vesk::testing
