// Datagrams leave association sockets whether the socket is dual-stack or plain IPv4, and
// IPv4-mapped peers read as plain IPv4.

#include <gtest/gtest.h>

#include "UdpEndpoint.h"

namespace vesk {
namespace {

TEST(UdpEndpointTest, SendsFromDualStackAndPlainIPv4Sockets) {
  asio::io_context io;
  // Port 0 lets the system pick a free port, which is then read back as the destination.
  udp::socket receiver(io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const udp::endpoint to = receiver.local_endpoint();

  udp::socket dual(io);
  // The returned error code is false on success.
  ASSERT_FALSE(openAnyUdp(dual));
  udp::socket plain(io, udp::endpoint(udp::v4(), 0));

  const char payload[] = "ping";
  for (udp::socket* sender : {&dual, &plain}) {
    std::error_code ec;
    // Four bytes leave out the literal's closing zero.
    sendDatagram(*sender, to, asio::buffer(payload, 4), ec);
    ASSERT_FALSE(ec) << ec.message();
    char got[8] = {};
    udp::endpoint from;
    // Blocking mode makes the receive wait for the datagram.
    receiver.non_blocking(false);
    const std::size_t n = receiver.receive_from(asio::buffer(got), from);
    EXPECT_EQ(std::string(got, n), "ping");
    // Compares ports alone, as the senders are bound to any address while the receiver sees a
    // concrete one.
    EXPECT_EQ(normalizeEndpoint(from).port(), normalizeEndpoint(sender->local_endpoint()).port());
  }
}

// One peer can appear as IPv4 or as its ::ffff: form, so both must compare and print alike.
// Loopback counts as one host across families.
TEST(UdpEndpointTest, MappedAddressesNormaliseAndLoopbacksMatch) {
  const udp::endpoint mapped(asio::ip::make_address("::ffff:127.0.0.1"), 53);
  EXPECT_EQ(normalizeEndpoint(mapped), udp::endpoint(asio::ip::make_address("127.0.0.1"), 53));
  EXPECT_EQ(endpointText(mapped), "127.0.0.1:53");
  EXPECT_EQ(endpointText(udp::endpoint(asio::ip::make_address("::1"), 53)), "[::1]:53");
  EXPECT_TRUE(sameHost(asio::ip::make_address("127.0.0.1"), asio::ip::make_address("::1")));
  EXPECT_TRUE(sameHost(asio::ip::make_address("::ffff:10.0.0.2"), asio::ip::make_address("10.0.0.2")));
  EXPECT_FALSE(sameHost(asio::ip::make_address("10.0.0.2"), asio::ip::make_address("10.0.0.3")));
}

}  // namespace
}  // namespace vesk
