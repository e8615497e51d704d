/*
 * Opens outgoing connections, either directly or through the node, and owns the routing rules and
 * UDP tables that associations use. splitDial asks the splitter first, then returns a plain stream
 * or one from dialTCP, which performs the handshake with the node: header, encrypted address
 * record, encrypted status byte. Both kinds share dialHostPort, which tries the resolved addresses
 * in turn. The splitter's DNS queries come back to the dialer through a callback installed by New.
 */
#include "VeskDialer.h"

#include "DnsPlane.h"
#include "ErrorText.h"
#include "HostPort.h"
#include "Log.h"
#include "SystemResolver.h"
#include "UdpAssociation.h"
#include "UdpEndpoint.h"
#include "VeskConn.h"
#include "crypto/Random.h"
#include "protocol/Addr.h"
#include "protocol/Wire.h"

namespace vesk {
namespace {

#ifdef MSG_MORE
constexpr asio::socket_base::message_flags kMoreToCome = MSG_MORE;
#else
// Without MSG_MORE the flag is zero, and the header is written with no hint to hold it back.
constexpr asio::socket_base::message_flags kMoreToCome = 0;
#endif

Error dialError(const std::string& addr, std::error_code ec) {
  return Error("dial tcp " + addr + ": " + (ec == asio::error::timed_out ? "" : "connect: ") + errText(ec), ec);
}

// Connects to the first address of host that answers within the overall limit.
awaitable<Result<tcp::socket>> dialHostPort(const std::string& host, long long port, Clock::duration limit) {
  std::string addr = JoinHostPort(host, std::to_string(port));
  if (port < 0 || port > 65535)
    co_return Error("dial tcp " + addr + ": invalid port", std::make_error_code(std::errc::invalid_argument));
  // The deadline is set before the lookup, so name resolution uses up the same limit. With a limit
  // of 10 s and a lookup of 4 s, about 6 s remain for all connection attempts together.
  auto deadline = Clock::now() + limit;
  auto addresses = co_await systemLookup(host, limit);
  if (!addresses) co_return Error("dial tcp " + addr + ": " + addresses.error().message(), addresses.error().code());
  std::error_code last = asio::error::host_unreachable;
  for (const auto& ip : *addresses) {
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      last = asio::error::timed_out;
      break;
    }
    tcp::socket socket(co_await asio::this_coro::executor);
    const tcp::endpoint ep(addressOf(ip), static_cast<std::uint16_t>(port));
    // Non-blocking from the start: writes are tried at once, and the mode is set only once.
    socket.open(ep.protocol(), last);
    if (!last) socket.non_blocking(true, last);
    // last keeps the reason for the latest failure, which is reported if no later address
    // succeeds.
    if (last) continue;
    last = co_await connectWithTimeout(socket, ep, left);
    if (!last) {
      // The result of this option is not checked: the connection is returned even if it could not
      // be set.
      socket.set_option(tcp::no_delay(true), last);
      co_return std::move(socket);
    }
  }
  co_return dialError(JoinHostPort(addresses->front().toString(), std::to_string(port)), last);
}

}  // namespace

// Takes host:port text. A malformed address or port fails here, before any lookup; the numeric
// range is checked by dialHostPort.
awaitable<Result<tcp::socket>> dialDirect(std::string addr) {
  auto split = SplitHostPort(addr);
  if (!split) co_return split.error();
  auto port = ParseDecimal(split->port);
  if (!port) co_return port.error();
  co_return co_await dialHostPort(split->host, *port, kDialTimeout);
}

Result<std::shared_ptr<VeskDialer>> VeskDialer::New(const asio::any_io_executor& ex, const Options& options) {
  auto block = crypto::AesBlock::New(options.key);
  if (!block) return Error("aes.NewCipher: " + block.error().message());
  std::shared_ptr<VeskDialer> dialer(new VeskDialer(ex, options, std::move(*block)));
  // The splitter is a member of the dialer, so a shared pointer in its callback would form a cycle
  // and neither would be freed.
  std::weak_ptr<VeskDialer> weak = dialer;
  dialer->splitter_.setDnsQuery(
      [weak](Bytes query) -> awaitable<Result<Bytes>> {
        // Holding self across the await keeps the dialer alive until the query has finished.
        auto self = weak.lock();
        if (!self) co_return Error("vesk dialer gone");
        co_return co_await self->dnsQueryForSplit(std::move(query));
      },
      [](Bytes query) { return localDNSFallback(std::move(query)); });
  return dialer;
}

// The node's host is stored unresolved and looked up for each dial or association. Creating udp_
// also starts its sweep on ex.
VeskDialer::VeskDialer(const asio::any_io_executor& ex, const Options& options, crypto::AesBlock block)
    : host_(options.server.host),
      port_(options.server.port),
      sid_(options.sid),
      block_(std::move(block)),
      udp_(UdpRouter::create(ex, options.udpTiming)),
      direct_(DirectRouter::create(directUDPMaxFlows, options.directIdle)),
      splitter_(options.allTunnel) {}

awaitable<Result<udp::endpoint>> VeskDialer::resolveServerUdp() {
  const std::string addr = serverAddress();
  if (port_ < 0 || port_ > 65535) co_return Error("address " + addr + ": invalid port");
  auto addresses = co_await systemLookup(host_);
  if (!addresses) co_return addresses.error();
  // UDP has no handshake to show which address answers, so one is chosen up front instead of
  // trying each as dialHostPort does.
  co_return udp::endpoint(addressOf(preferIPv4(*addresses)), static_cast<std::uint16_t>(port_));
}

awaitable<Result<Bytes>> VeskDialer::dnsQueryForSplit(Bytes query) {
  auto server = co_await resolveServerUdp();
  if (!server) co_return server.error();
  auto result = co_await dnsQueryViaVesk(*server, std::move(query), splitDNSQueryTTL);
  co_return std::move(result.answer);
}

// The archive is parsed completely before the splitter is touched, so a bad one leaves the current
// rules in place.
Error VeskDialer::SetRoutingRulesZip(ByteView zipBytes) {
  auto bundle = rules::ParseBundleZip(zipBytes);
  if (!bundle) return bundle.error();
  std::vector<rules::IPNet> nets = std::move(bundle->CNIPs);
  // An archive without IP ranges replaces only the name lists; the splitter's own ranges are
  // handed back to it.
  if (nets.empty()) {
    coreLog().print("vesk SetRoutingRulesZip: cn_ip 为空，保留内置 IP 段");
    nets = splitter_.cnNets();
  }
  // The sizes are taken before the moves below, which give the lists away.
  const std::size_t cn = bundle->CN.size(), intl = bundle->INTL.size(), cidrs = nets.size();
  splitter_.replace(std::move(bundle->CN), std::move(bundle->INTL), std::move(nets));
  coreLog().print("vesk SetRoutingRulesZip: " + std::to_string(cn) + " CN, " + std::to_string(intl) + " INT, " +
                  std::to_string(cidrs) + " CIDRs");
  return {};
}

std::string VeskDialer::serverAddress() const { return JoinHostPort(host_, std::to_string(port_)); }

awaitable<Result<tcp::socket>> VeskDialer::dialServer() { co_return co_await dialHostPort(host_, port_, kDialTimeout); }

awaitable<Result<std::unique_ptr<Stream>>> VeskDialer::splitDial(std::string addr, ConnectRequest req) {
  const Destination destination = req.destination.destination();
  bool tunnel = co_await splitter_.shouldTunnel(destination);
  const std::string shown = printableHost(addr);
  if (tunnel) {
    coreLog().print("vesk TCP split: " + req.clientAddr + " " + kArrow + " " + shown + " [tunnel]");
    // A tunnel failure is logged and returned; there is no second attempt over the direct path.
    auto conn = co_await dialTCP(addr, req);
    if (!conn) {
      coreLog().print("vesk TCP tunnel FAIL: " + req.clientAddr + " " + kArrow + " " + shown + ": " +
                      conn.error().message());
    }
    co_return conn;
  }
  coreLog().print("vesk TCP split: " + req.clientAddr + " " + kArrow + " " + shown + " [direct]");
  // On the direct path a name is resolved on this machine, whereas the tunnel sends it to the
  // node.
  auto socket = co_await dialDirect(addr);
  if (!socket) co_return socket.error();
  co_return std::unique_ptr<Stream>(std::make_unique<TcpStream>(std::move(*socket)));
}

awaitable<Error> VeskDialer::handleAssociate(AssociateRequestView req) {
  // This needs the dialer to be owned by a shared pointer, as New arranges. The association then
  // keeps its own reference.
  std::shared_ptr<VeskDialer> self = shared_from_this();
  co_return co_await UdpAssociation::run(self, req);
}

awaitable<Result<std::unique_ptr<Stream>>> VeskDialer::dialTCP(std::string addr, ConnectRequest req) {
  auto dialed = co_await dialServer();
  if (!dialed) co_return dialed.error().wrap("vesk dial");
  tcp::socket raw = std::move(*dialed);
  // Each failure from here on closes the node connection through this helper. It refers to raw, so
  // it must not be used once raw has been moved into the VeskConn.
  auto fail = [&raw](Error e) {
    std::error_code ignored;
    raw.close(ignored);
    return e;
  };

  // The key is the same for every connection, so a new nonce is what makes each key stream
  // different.
  protocol::Nonce nonce{};
  if (Error e = crypto::RandomBytes(nonce)) co_return fail(e.wrap("rand"));
  auto header = protocol::WriteHeader(nonce, protocol::XorVer(protocol::Version, nonce), protocol::XorSid(sid_, nonce));
  // MSG_MORE lets the kernel send the header and the record (the next write) as one segment:
  // one delivery to the node instead of two.
  if (auto ec = co_await writeAllNow(raw, asio::buffer(header), kMoreToCome)) {
    co_return fail(Error(errText(ec), ec).wrap("write header"));
  }
  auto c2s = block_.NewCTR(nonce);
  if (!c2s) co_return fail(c2s.error().wrap("c2s ctr"));
  // Replies start from a different IV. With the same one, both directions would be encrypted with
  // identical key stream bytes.
  auto s2c = block_.NewCTR(crypto::ReplyIV(nonce));
  if (!s2c) co_return fail(s2c.error().wrap("s2c ctr"));

  protocol::Addr record;
  record.Port = req.destination.port;
  if (!req.destination.name.empty()) {
    // The node resolves names itself; send the name exactly as the client wrote it.
    record.AddrType = protocol::AddrTypeDomain;
    record.Host = req.destination.name;
  } else if (req.destination.ip.isV4()) {
    record.AddrType = protocol::AddrTypeIPv4;
    record.Host = req.destination.ip.toString();
  } else if (req.destination.ip.size() == 16) {
    record.AddrType = protocol::AddrTypeIPv6;
    record.Host = req.destination.ip.toString();
  } else {
    co_return fail(Error("unable to determine address type for " + printableHost(addr)));
  }
  Bytes encoded;
  if (Error e = protocol::WriteAddr(encoded, record)) co_return fail(e.wrap("write addr"));
  // This moves c2s past the record. The same object later goes to VeskConn, so the first payload
  // byte continues exactly where the record ended.
  c2s->XORKeyStream(encoded.data(), encoded.size());
  // No more-to-come flag is passed here, so the kernel can send the held header together with the
  // record.
  if (auto ec = co_await writeAllNow(raw, asio::buffer(encoded))) {
    co_return fail(Error(errText(ec), ec).wrap("write addr encrypted"));
  }

  std::uint8_t status = 0;
  if (auto ec = co_await readExactWithTimeout(raw, asio::buffer(&status, 1), kStatusTimeout)) {
    co_return fail(Error(errText(ec), ec).wrap("read status"));
  }
  // The status uses byte 0 of the reply key stream, so the first payload byte is decrypted with
  // byte 1. Skipping this call on success would garble everything after it.
  s2c->XORKeyStream(&status, 1);
  if (status != protocol::StatusOK) {
    // A refusal keeps its own error code; every other failure status is reported as host
    // unreachable, with the details in the text.
    std::error_code code = status == protocol::StatusRefused ? std::make_error_code(std::errc::connection_refused)
                                                             : std::make_error_code(std::errc::host_unreachable);
    co_return fail(Error("vesk: " + protocol::StatusText(status), code));
  }
  const std::string shown = printableHost(addr);
  coreLog().print("vesk TCP connect: " + req.clientAddr + " " + kArrow + " " + shown);
  // Both streams move along with their positions, and nothing may use the local copies afterwards.
  co_return std::unique_ptr<Stream>(
      std::make_unique<VeskConn>(std::move(raw), std::move(*c2s), std::move(*s2c), req.clientAddr, shown));
}

}  // namespace vesk
