#pragma once
// One SOCKS5 UDP association: a UDP socket that serves the local client (SOCKS5 datagrams) and
// the node (tunnelled datagrams) at once. Client datagrams go to DNS capture (port 53), through
// the tunnel or directly; node datagrams find their client through the shared route table.

#include <memory>

#include "Async.h"
#include "Socks5Wire.h"
#include "VeskDialer.h"

namespace vesk {

class UdpAssociation : public std::enable_shared_from_this<UdpAssociation> {
 public:
  static awaitable<Error> run(std::shared_ptr<VeskDialer> dialer, AssociateRequestView req);

 private:
  UdpAssociation(std::shared_ptr<VeskDialer> dialer, std::shared_ptr<udp::socket> socket, udp::endpoint veskAddr,
                 asio::ip::address clientIP);
  awaitable<void> watchControl(tcp::socket& control);
  awaitable<Error> receiveLoop(tcp::socket& control);
  awaitable<void> routePacket(udp::endpoint peer, Bytes pkt);
  awaitable<void> forwardToVesk(udp::endpoint clientAddr, Bytes rawPkt);
  void forwardToClient(ByteView datagram);
  awaitable<void> dnsCapture(udp::endpoint clientAddr, Bytes pk);
  void sendToClient(const std::shared_ptr<udp::socket>& socket, const udp::endpoint& client, ByteView data,
                    const char* failurePrefix);

  std::shared_ptr<VeskDialer> dialer_;
  std::shared_ptr<udp::socket> socket_;
  udp::endpoint veskAddr_;  // normalised
  asio::ip::address clientIP_;
};

}  // namespace vesk
