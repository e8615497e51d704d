/*
 * Converts UDP endpoints between plain IPv4 and the IPv4-mapped IPv6 form, and opens and sends on
 * sockets of either family. Text and comparisons go through normalizeEndpoint, while sendDatagram
 * normalises first and then maps again for a dual-stack socket. It relies on openAnyUdp having
 * fallen back to IPv4 only when the IPv6 setup failed.
 */
#include "UdpEndpoint.h"

#include "HostPort.h"

namespace vesk {

udp::endpoint normalizeEndpoint(const udp::endpoint& ep) {
  if (ep.address().is_v6() && ep.address().to_v6().is_v4_mapped()) {
    return {asio::ip::make_address_v4(asio::ip::v4_mapped, ep.address().to_v6()), ep.port()};
  }
  return ep;
}

udp::endpoint endpointForSocket(const udp::endpoint& ep, const udp& family) {
  if (family == udp::v6() && ep.address().is_v4()) {
    return {asio::ip::make_address_v6(asio::ip::v4_mapped, ep.address().to_v4()), ep.port()};
  }
  return ep;
}

std::string endpointText(const udp::endpoint& ep) {
  udp::endpoint n = normalizeEndpoint(ep);
  return JoinHostPort(n.address().to_string(), n.port());
}

protocol::IPAddress ipOf(const asio::ip::address& address) {
  if (address.is_v4()) return protocol::IPAddress(address.to_v4().to_bytes());
  return protocol::IPAddress(address.to_v6().to_bytes());
}

asio::ip::address addressOf(const protocol::IPAddress& ip) {
  if (ip.size() == 4) {
    asio::ip::address_v4::bytes_type b;
    std::copy(ip.bytes().begin(), ip.bytes().end(), b.begin());
    return asio::ip::address_v4(b);
  }
  asio::ip::address_v6::bytes_type b;
  std::copy(ip.bytes().begin(), ip.bytes().end(), b.begin());
  return asio::ip::address_v6(b);
}

bool sameHost(const asio::ip::address& a, const asio::ip::address& b) {
  // Port 0 is a filler that lets normalizeEndpoint be reused. The IPv4 and IPv6 loopback addresses
  // thus count as one host.
  udp::endpoint na = normalizeEndpoint({a, 0});
  udp::endpoint nb = normalizeEndpoint({b, 0});
  if (na.address().is_loopback() && nb.address().is_loopback()) return true;
  return na.address() == nb.address();
}

void sendDatagram(udp::socket& socket, const udp::endpoint& to, asio::const_buffer data, std::error_code& ec) {
  const udp::endpoint plain = normalizeEndpoint(to);
  socket.send_to(data, endpointForSocket(plain, udp::v6()), 0, ec);
  if (ec && plain.address().is_v4() &&
      (ec == asio::error::address_family_not_supported || ec == asio::error::invalid_argument)) {
    // The second send overwrites ec, so the caller sees the outcome of the last attempt.
    socket.send_to(data, plain, 0, ec);
  }
}

std::error_code openAnyUdp(udp::socket& socket) {
  std::error_code ec;
  socket.open(udp::v6(), ec);
  if (!ec) {
    socket.set_option(asio::ip::v6_only(false), ec);
    if (!ec) socket.bind({udp::v6(), 0}, ec);
    if (!ec) return {};
    std::error_code ignored;
    // An open socket cannot be opened again, so it is closed before the IPv4 attempt.
    socket.close(ignored);
  }
  socket.open(udp::v4(), ec);
  if (ec) return ec;
  socket.bind({udp::v4(), 0}, ec);
  return ec;
}

}  // namespace vesk
