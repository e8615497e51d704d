/*
 * Resolves DNS queries through the node over UDP, with a cache in front and a separate path
 * through the system resolver. dnsQueryViaVesk tries the cache, then joins or starts an exchange
 * run by dnsQueryUpstream, which masks the query, sends it and checks the signed answer.
 * localDNSFallback touches neither the node nor the cache. The cache is the state that queries
 * share, since each exchange opens its own socket.
 */
#include "DnsPlane.h"

#include "ErrorText.h"
#include "HostPort.h"
#include "Log.h"
#include "SystemResolver.h"
#include "UdpEndpoint.h"
#include "crypto/Random.h"
#include "protocol/DnsMessage.h"
#include "protocol/Wire.h"

#ifndef VESK_DNS_PUBKEY_HEX
#error "VESK_DNS_PUBKEY_HEX must be defined by the build"
#endif

namespace vesk {

// Decoded once, on the first call; static initialisation makes concurrent first calls wait for it.
const std::array<std::uint8_t, 32>& dnsPubKey() {
  static const std::array<std::uint8_t, 32> key = [] {
    std::array<std::uint8_t, 32> out{};
    auto decoded = DecodeHex(VESK_DNS_PUBKEY_HEX);
    if (!decoded) coreLog().fatal("dns pubkey: encoding/hex: invalid byte or odd length");
    if (decoded->size() != out.size())
      coreLog().fatal("dns pubkey: expected 32 bytes, got " + std::to_string(decoded->size()));
    std::copy(decoded->begin(), decoded->end(), out.begin());
    return out;
  }();
  return key;
}

Bytes buildDNSPacket(ByteView query) {
  protocol::Nonce nonce{};
  if (Error e = crypto::RandomBytes(nonce)) {
    coreLog().print("vesk DNS: rand.Read(nonce) failed: " + e.message());
    nonce.fill(0);
  }
  Bytes masked = protocol::XorMask(query, nonce);
  return protocol::BuildDNSPacket(nonce, protocol::DNSVersion, protocol::DNSSid, masked);
}

// The socket lives only as long as this exchange, so a late answer to one query is not read by
// another. Failures come back as errors and there is no resend.
awaitable<Result<Bytes>> dnsQueryUpstream(udp::endpoint veskAddr, Bytes query, Clock::duration timeout,
                                          std::array<std::uint8_t, 32> publicKey) {
  udp::socket socket(co_await asio::this_coro::executor);
  if (auto ec = openAnyUdp(socket)) co_return Error(errText(ec), ec);
  // The opened socket may be of another address family than veskAddr, so the target is converted
  // to match. Senders are compared in normalised form on both sides for the same reason.
  const udp::endpoint target = endpointForSocket(normalizeEndpoint(veskAddr), socket.local_endpoint().protocol());
  Bytes packet = buildDNSPacket(query);
  std::error_code sendEc;
  socket.send_to(asio::buffer(packet), target, 0, sendEc);
  if (sendEc) co_return Error("write udp: " + errText(sendEc), sendEc);

  // Fixed once before the loop, so ignored datagrams cannot stretch the wait: with a 3 s timeout,
  // a stray one at 2.5 s leaves 0.5 s.
  const auto deadline = Clock::now() + timeout;
  const udp::endpoint expected = normalizeEndpoint(veskAddr);
  std::vector<std::uint8_t> buffer(dnsAnswerBuffer);
  for (;;) {
    udp::endpoint sender;
    auto [ec, n] = co_await receiveFromBefore(socket, asio::buffer(buffer), sender, deadline);
    if (ec == asio::error::timed_out) co_return Error("read udp: i/o timeout", ec);
    // A datagram larger than the buffer can be reported as message_size. It still goes through the
    // sender check, so an oversized one from elsewhere does not end the query.
    if (ec && ec != asio::error::message_size) co_return Error("read udp: " + errText(ec), ec);
    // Anyone on the machine can send to our port; only the node's own datagrams count.
    if (normalizeEndpoint(sender) != expected) continue;

    // The first datagram from the node ends the exchange, whether OpenDNSAnswer accepts or rejects
    // it.
    co_return protocol::OpenDNSAnswer(ByteView(buffer.data(), n), query, publicKey);
  }
}

// A query without a cache id, such as one of a class other than IN, goes straight to the node and
// is neither stored nor joined. The cached flag is true for a joined query as well as for a cache
// hit.
awaitable<ViaVesk> dnsQueryViaVesk(udp::endpoint veskAddr, Bytes query, Clock::duration timeout, DnsCache& cache) {
  auto id = dnsCacheIDOf(query);
  if (!id) {
    auto answer = co_await dnsQueryUpstream(veskAddr, query, timeout);
    co_return ViaVesk{std::move(answer), false};
  }
  if (auto hit = cache.dnsCacheLookup(*id, query)) co_return ViaVesk{std::move(*hit), true};
  // The coroutine reads its captures from the closure, which must outlive it; dnsCacheFetch holds
  // its own copy while it waits. The cache is captured by reference and must outlive the query.
  DnsCache::FetchFn fetch = [veskAddr, query, timeout, &cache]() -> awaitable<Result<Bytes>> {
    auto answer = co_await dnsQueryUpstream(veskAddr, query, timeout);
    // Stored before the fetch returns, so the answer is cached before the query leaves the
    // in-flight table and no gap lets a second exchange start. Errors are not cached.
    if (answer) cache.dnsCacheStore(query, *answer);
    co_return answer;
  };
  auto fetched = co_await cache.dnsCacheFetch(*id, query, fetch);
  co_return ViaVesk{std::move(fetched.answer), fetched.shared};
}

awaitable<std::optional<Bytes>> localDNSFallback(Bytes query) {
  auto question = protocol::ParseDNSQuestion(query);
  if (!question) co_return std::nullopt;
  if (question->qtype != protocol::DNSTypeA && question->qtype != protocol::DNSTypeAAAA) co_return std::nullopt;
  auto addresses = co_await systemLookup(question->name, std::chrono::seconds(3));
  if (!addresses) co_return std::nullopt;
  std::vector<protocol::IPAddress> keep;
  // The lookup can return both families, so only the one asked for is kept. A name with IPv4
  // addresses alone yields nothing for an AAAA query, not an empty reply.
  for (const auto& ip : *addresses) {
    if (ip.isV4() == (question->qtype == protocol::DNSTypeA)) keep.push_back(ip);
  }
  if (keep.empty()) co_return std::nullopt;
  co_return protocol::buildDNSReply(query, 0, keep);
}

}  // namespace vesk
