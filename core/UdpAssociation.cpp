/*
 * Carries one client's UDP traffic for as long as its TCP control connection lives. run opens the
 * socket, resolves the node and answers the client; then one task waits for the control connection
 * to end while another receives datagrams, and whichever stops first brings the other down.
 * Datagrams from the node are decrypted and returned to the client recorded in the dialer's route
 * table. Datagrams from the client are answered as DNS, encrypted for the node or handed to the
 * direct router, in spawned tasks so that a slow one does not hold up the receive loop.
 */
#include "UdpAssociation.h"

#include <asio/experimental/awaitable_operators.hpp>

#include "DnsPlane.h"
#include "ErrorText.h"
#include "HostPort.h"
#include "Log.h"
#include "UdpEndpoint.h"
#include "crypto/Random.h"
#include "protocol/Addr.h"
#include "protocol/DnsMessage.h"
#include "protocol/Wire.h"

namespace vesk {
namespace {

// The UDP length field has 16 bits, so no datagram can exceed this and be cut short.
constexpr std::size_t kDatagramBuffer = 65535;

// The id travels inside the encrypted record, and forwardToClient reads it back from the reply to
// find the route. A name is passed on unresolved; an address goes as text with its matching type.
protocol::Addr recordFor(std::uint16_t srcId, const socks5::Address& dest) {
  protocol::Addr a;
  a.SrcId = srcId;
  a.Port = dest.port;
  if (dest.atyp == socks5::kAtypDomain) {
    a.AddrType = protocol::AddrTypeDomain;
    a.Host = dest.name;
  } else if (dest.ip.isV4()) {
    a.AddrType = protocol::AddrTypeIPv4;
    a.Host = dest.ip.toString();
  } else {
    a.AddrType = protocol::AddrTypeIPv6;
    a.Host = dest.ip.toString();
  }
  return a;
}

}  // namespace

UdpAssociation::UdpAssociation(std::shared_ptr<VeskDialer> dialer, std::shared_ptr<udp::socket> socket,
                               udp::endpoint veskAddr, asio::ip::address clientIP)
    : dialer_(std::move(dialer)), socket_(std::move(socket)), veskAddr_(veskAddr), clientIP_(clientIP) {}

awaitable<Error> UdpAssociation::run(std::shared_ptr<VeskDialer> dialer, AssociateRequestView req) {
  tcp::socket& control = *req.control;
  auto writeReply = [&control](const Bytes& reply) -> std::error_code {
    std::error_code ec;
    asio::write(control, asio::buffer(reply), ec);
    return ec;
  };
  // Ownership is shared because routes in the router keep the socket for sending replies, even
  // replies that another association received.
  auto socket = std::make_shared<udp::socket>(co_await asio::this_coro::executor);
  if (auto ec = openAnyUdp(*socket)) {
    writeReply(socks5::failureReply(socks5::kGeneralFailure));
    co_return Error("listen udp: " + errText(ec), ec);
  }
  // The node is resolved before the success reply, because a client already told of success can no
  // longer be sent a SOCKS5 failure.
  auto server = co_await dialer->resolveServerUdp();
  if (!server) {
    writeReply(socks5::failureReply(socks5::kGeneralFailure));
    std::error_code ignored;
    socket->close(ignored);
    co_return server.error().wrap("resolve vesk udp");
  }
  // The socket was bound to port 0, so the port the system chose has to be read back for the
  // reply.
  const std::uint16_t port = socket->local_endpoint().port();
  auto bound = socks5::addressFromEndpoint(protocol::IPAddress(std::array<std::uint8_t, 4>{127, 0, 0, 1}), port);
  if (auto ec = writeReply(socks5::buildReply(socks5::kSucceeded, bound))) {
    std::error_code ignored;
    socket->close(ignored);
    co_return Error("send reply: " + errText(ec), ec);
  }
  // The constructor is private, which rules out make_shared. The node address is normalised
  // because receiveLoop compares it with normalised senders: ::ffff:a.b.c.d and a.b.c.d would not
  // compare equal.
  auto self = std::shared_ptr<UdpAssociation>(
      new UdpAssociation(dialer, socket, normalizeEndpoint(*server), req.client.address()));
  auto local = socket->local_endpoint();
  coreLog().print("vesk UDP associate: " + endpointText(local) + " " + kArrow + " vesk " + endpointText(*server));

  using namespace asio::experimental::awaitable_operators;
  // The && waits for both tasks, so self and control outlive them. Only receiveLoop yields a
  // value, and that becomes the result.
  Error err = co_await (self->watchControl(control) && self->receiveLoop(control));
  co_return err;
}

awaitable<void> UdpAssociation::watchControl(tcp::socket& control) {
  std::uint8_t byte;
  // Whatever the client sends here is read and thrown away; the loop ends on end of file, an error
  // or the cancel from receiveLoop.
  for (;;) {
    auto [ec, n] = co_await control.async_read_some(asio::buffer(&byte, 1), useTuple);
    (void)n;
    if (ec) break;
  }
  // Closing the socket makes the pending receive fail, which ends receiveLoop. If receiveLoop
  // closed it first, this has no effect.
  std::error_code ignored;
  socket_->close(ignored);
}

awaitable<Error> UdpAssociation::receiveLoop(tcp::socket& control) {
  std::vector<std::uint8_t> buffer(kDatagramBuffer);
  for (;;) {
    udp::endpoint sender;
    auto [ec, n] = co_await socket_->async_receive_from(asio::buffer(buffer), sender, useTuple);
    if (ec) {
      // Routes hold the socket by shared pointer, so they are removed whether the loop ends
      // normally or with an error; otherwise they would keep it until swept as idle.
      dialer_->udpRouter().unregisterConn(socket_.get());
      // A closed socket is the normal end once the control connection is gone, so it is reported
      // as an empty Error.
      if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor || !socket_->is_open()) {
        co_return Error{};
      }
      std::error_code ignored;
      socket_->close(ignored);
      control.cancel(ignored);  // ends the watcher too
      co_return Error("udp read: " + errText(ec), ec);
    }
    sender = normalizeEndpoint(sender);
    // Copied out because the next receive overwrites buffer while this packet's task may still be
    // waiting.
    Bytes pkt(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    auto self = shared_from_this();
    // The node's own address wins over the reserved-bytes test: a node nonce may begin with 00 00.
    if (sender == veskAddr_) {
      // forwardToClient is an ordinary function, so a small coroutine wraps it; the captured self
      // keeps the association alive until it has run.
      asio::co_spawn(
          socket_->get_executor(),
          [self, pkt = std::move(pkt)]() -> awaitable<void> {
            self->forwardToClient(pkt);
            co_return;
          },
          asio::detached);
    } else if (n >= 2 && pkt[0] == 0 && pkt[1] == 0 && sameHost(sender.address(), clientIP_)) {
      // The length test comes first, so a datagram of 0 or 1 bytes is not indexed. Tasks run
      // independently, so datagrams may leave in a different order than they came.
      asio::co_spawn(socket_->get_executor(), self->routePacket(sender, std::move(pkt)), asio::detached);
    }
    // Anything else, from anyone else, is dropped without a word.
  }
}

awaitable<void> UdpAssociation::routePacket(udp::endpoint peer, Bytes pkt) {
  auto datagram = socks5::parseDatagram(pkt);
  if (!datagram) {
    coreLog().print("udp: bad datagram from " + endpointText(peer) + ": " + datagram.error().message());
    co_return;
  }
  const socks5::Address& dest = datagram->destination;
  const std::string line = endpointText(peer) + " " + kArrow + " " + printableHost(dest.toString());
  // Port 53 is handled before the split decision, so the splitter is not consulted for it.
  if (dest.port == 53) {
    coreLog().print("vesk UDP DNS capture: " + line);
    co_await dnsCapture(peer, std::move(pkt));
    co_return;
  }
  const Destination destination = dest.destination();
  if (co_await dialer_->splitter().shouldTunnel(destination)) {
    coreLog().print("vesk UDP split: " + line + " [tunnel]");
    co_await forwardToVesk(peer, std::move(pkt));
  } else {
    coreLog().print("vesk UDP split: " + line + " [direct]");
    Bytes data(datagram->data.begin(), datagram->data.end());
    co_await dialer_->directRouter().forwardDirect(socket_, peer, dest, std::move(data));
  }
}

awaitable<void> UdpAssociation::forwardToVesk(udp::endpoint clientAddr, Bytes rawPkt) {
  auto datagram = socks5::parseDatagram(rawPkt);
  if (!datagram) {
    coreLog().print("udp: bad datagram from " + endpointText(clientAddr) + ": " + datagram.error().message());
    co_return;
  }
  UdpRouter& router = dialer_->udpRouter();
  // A full table gives no id and the datagram is dropped; the router does the logging.
  auto id = router.getOrAssign(socket_, clientAddr, datagram->destination);
  if (!id) co_return;
  if (auto route = router.lookup(*id)) {
    ++route->pktsIn;
    route->bytesIn += static_cast<std::int64_t>(datagram->data.size());
  }
  // Every datagram needs a fresh nonce, since CTR with the same key and nonce would repeat its key
  // stream.
  protocol::Nonce nonce{};
  if (Error e = crypto::RandomBytes(nonce)) {
    coreLog().print("udp: rand: " + e.message());
    co_return;
  }
  auto header =
      protocol::WriteHeader(nonce, protocol::XorVer(protocol::Version, nonce), protocol::XorSid(dialer_->sid(), nonce));
  Bytes packet(header.begin(), header.end());
  if (Error e = protocol::WriteAddr(packet, recordFor(*id, datagram->destination))) {
    coreLog().print("udp: write addr: " + e.message());
    co_return;
  }
  packet.insert(packet.end(), datagram->data.begin(), datagram->data.end());
  auto stream = dialer_->block().NewCTR(nonce);
  if (!stream) co_return;
  // The header stays outside the cipher because the receiver needs its nonce to start the same key
  // stream. The address record and payload are encrypted as one run after it.
  stream->XORKeyStream(packet.data() + protocol::HeaderSize, packet.size() - protocol::HeaderSize);
  std::error_code ec;
  sendDatagram(*socket_, veskAddr_, asio::buffer(packet), ec);
  if (ec) coreLog().print("udp: write to vesk: " + errText(ec));
}

void UdpAssociation::forwardToClient(ByteView datagram) {
  auto header = protocol::ParseHeader(datagram);
  if (!header) {
    coreLog().print("udp: parse vesk reply: " + header.error().message());
    return;
  }
  if (protocol::RecoverVersion(header->xorVer, header->nonce) != protocol::Version) return;
  Bytes plain(header->payload.begin(), header->payload.end());
  auto stream = dialer_->block().NewCTR(header->nonce);
  if (!stream) return;
  stream->XORKeyStream(plain.data(), plain.size());
  protocol::ByteReader reader(plain);
  auto record = protocol::ReadAddr(reader);
  if (!record) {
    coreLog().print("udp: read vesk addr: " + record.error().message());
    return;
  }
  ByteView payload = reader.rest();
  auto route = dialer_->udpRouter().lookup(record->SrcId);
  if (!route) {
    coreLog().print("udp: unknown SrcId " + std::to_string(record->SrcId) + " in vesk reply");
    return;
  }
  ++route->pktsOut;
  route->bytesOut += static_cast<std::int64_t>(payload.size());
  // The reply carries the destination as the client wrote it, not the address in the node's
  // record, so a client that used a name sees that name again.
  auto out = socks5::buildDatagram(route->dstAddr, payload);
  if (!out) return;
  if (route->conn == socket_) {
    sendToClient(socket_, route->srcAddr, *out, "udp: write to client: ");
    return;
  }
  // Route ids are shared by every association: this reply belongs to another one, whose socket
  // only its own loop may touch.
  asio::post(route->conn->get_executor(), [self = shared_from_this(), route, data = std::move(*out)] {
    // The captures keep the route, and through it the other association's socket, alive until this
    // runs.
    self->sendToClient(route->conn, route->srcAddr, data, "udp: write to client: ");
  });
}

void UdpAssociation::sendToClient(const std::shared_ptr<udp::socket>& socket, const udp::endpoint& client,
                                  ByteView data, const char* failurePrefix) {
  std::error_code ec;
  sendDatagram(*socket, client, asio::buffer(data.data(), data.size()), ec);
  if (ec) coreLog().print(failurePrefix + errText(ec));
}

awaitable<void> UdpAssociation::dnsCapture(udp::endpoint clientAddr, Bytes pk) {
  auto datagram = socks5::parseDatagram(pk);
  if (!datagram) co_return;
  Bytes data(datagram->data.begin(), datagram->data.end());
  // Port 53 traffic that is not a DNS query goes out directly, whatever the split rules say.
  if (!protocol::IsDNSQuery(data)) {
    co_await dialer_->directRouter().forwardDirect(socket_, clientAddr, datagram->destination, std::move(data));
    co_return;
  }
  auto question = protocol::ParseDNSQuestion(data);
  // The name serves the log only; a query whose question cannot be parsed shows as ? and is still
  // sent.
  const std::string name = question ? printableHost(question->name) : "?";
  auto result = co_await dnsQueryViaVesk(veskAddr_, data, dnsQueryTimeout);
  Bytes answer;
  if (!result.answer) {
    coreLog().print("vesk DNS query fail (" + std::string(kArrow) + " local fallback): " + name + ": " +
                    result.answer.error().message());
    auto fallback = co_await localDNSFallback(data);
    if (!fallback) {
      coreLog().print("vesk DNS: local fallback also failed, dropping");
      co_return;
    }
    answer = std::move(*fallback);
  } else {
    if (!result.cached) coreLog().print("vesk DNS query ok: " + name);
    answer = std::move(*result.answer);
  }
  auto out = socks5::buildDatagram(datagram->destination, answer);
  if (!out) co_return;
  sendToClient(socket_, clientAddr, *out, "vesk DNS: write reply to client: ");
}

}  // namespace vesk
