#pragma once
// DNS through the tunnel: queries masked with a nonce go to the node's DNS plane, answers come
// back masked with and authenticated by an Ed25519 signature over query and answer.

#include <array>
#include <optional>

#include "Async.h"
#include "DnsCache.h"
#include "protocol/Result.h"

namespace vesk {

inline constexpr auto dnsQueryTimeout = std::chrono::seconds(3);
inline constexpr std::size_t dnsAnswerBuffer = 4096;

// The compiled-in DNS-plane public key; a key text that does not decode ends the program.
const std::array<std::uint8_t, 32>& dnsPubKey();

Bytes buildDNSPacket(ByteView query);

// One exchange with the node at veskAddr. Only a datagram from veskAddr is taken as the
// answer; anything else is ignored until the deadline.
awaitable<Result<Bytes>> dnsQueryUpstream(udp::endpoint veskAddr, Bytes query, Clock::duration timeout,
                                          std::array<std::uint8_t, 32> publicKey = dnsPubKey());

struct ViaVesk {
  Result<Bytes> answer;
  bool cached = false;
};
// Cached and joined query through the node.
awaitable<ViaVesk> dnsQueryViaVesk(udp::endpoint veskAddr, Bytes query, Clock::duration timeout,
                                   DnsCache& cache = DnsCache::shared());

// An A or AAAA query answered from the system resolver (3 s limit), or nothing.
awaitable<std::optional<Bytes>> localDNSFallback(Bytes query);

}  // namespace vesk
