/*
 * Performs a SOCKS5 CONNECT as a client and hands back the socket with the reply. socks5Connect()
 * sends greeting and request in one write, then reads the method choice and the reply in exact
 * pieces, so bytes that follow the reply stay in the socket for the caller. A refusal by the proxy
 * is not an Error: it arrives as a nonzero reply code.
 */
#include "Socks5Client.h"

#include "protocol/IPAddress.h"

namespace vesk::testing {

Bytes socks5ConnectRequest(const std::string& host, std::uint16_t port) {
  // The first 5, 1, 0 is a greeting that offers only "no authentication"; the second opens the
  // CONNECT request.
  Bytes out = {5, 1, 0, 5, 1, 0};
  if (auto ip = protocol::IPAddress::parse(host)) {
    out.push_back(ip->size() == 4 ? 1 : 4);
    out.insert(out.end(), ip->bytes().begin(), ip->bytes().end());
  } else {
    out.push_back(3);
    // The length travels in one byte, so a name may have at most 255 characters.
    out.push_back(static_cast<std::uint8_t>(host.size()));
    out.insert(out.end(), host.begin(), host.end());
  }
  // High byte first: port 8080 goes out as 31, 144.
  out.push_back(static_cast<std::uint8_t>(port >> 8));
  out.push_back(static_cast<std::uint8_t>(port));
  return out;
}

Result<Socks5Connection> socks5Connect(std::uint16_t proxyPort, const std::string& host, std::uint16_t port,
                                       Millis timeout, const std::string& proxyHost) {
  auto socket = TestSocket::connectTcp(proxyHost, proxyPort);
  if (!socket) return socket.error().wrap("connect to proxy");
  if (Error e = socket->sendAll(socks5ConnectRequest(host, port))) return e.wrap("send request");
  auto method = socket->recvExact(2, timeout);
  if (!method) return method.error().wrap("read method");
  if ((*method)[0] != 5 || (*method)[1] != 0) return Error("method reply " + std::to_string((*method)[1]));

  auto head = socket->recvExact(4, timeout);
  if (!head) return head.error().wrap("read reply");
  Socks5Connection out;
  out.reply = (*head)[1];
  out.replyBytes = *head;
  std::size_t rest = 0;
  switch ((*head)[3]) {
    case 1: rest = 4 + 2; break;
    case 4: rest = 16 + 2; break;
    case 3: {
      auto len = socket->recvExact(1, timeout);
      if (!len) return len.error().wrap("read reply");
      out.replyBytes.push_back((*len)[0]);
      rest = (*len)[0] + 2u;
      break;
    }
    default: return Error("reply address type " + std::to_string((*head)[3]));
  }
  auto tail = socket->recvExact(rest, timeout);
  if (!tail) return tail.error().wrap("read reply");
  out.replyBytes.insert(out.replyBytes.end(), tail->begin(), tail->end());
  out.socket = std::move(*socket);
  return out;
}

}  // namespace vesk::testing
