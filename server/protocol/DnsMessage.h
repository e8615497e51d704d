#pragma once
// The few DNS message (RFC 1035) shapes the core handles: A/AAAA queries it sends to judge a
// host, the addresses in their answers, the question of a query captured from an application,
// and a reply built from system-resolver addresses. Pure byte work: no I/O, no logging. Every
// reader is bounds-checked, since these bytes come from applications and from the network.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/IPAddress.h"
#include "protocol/Result.h"

namespace vesk::protocol {

inline constexpr std::uint16_t DNSTypeA = 1;
inline constexpr std::uint16_t DNSTypeAAAA = 28;
inline constexpr std::uint16_t DNSClassIN = 1;
inline constexpr std::size_t dnsHeaderLen = 12;

inline constexpr std::uint8_t DNSRcodeNoError = 0;
inline constexpr std::uint8_t DNSRcodeNameError = 3;

// Recursion-desired query for one question. Empty labels (leading, trailing or doubled dots)
// are dropped; a label longer than 63 bytes cannot be encoded and gives "dns: bad label".
Result<Bytes> BuildDNSQuery(std::string_view host, std::uint16_t id, std::uint16_t qtype);

// A and AAAA addresses of the answer section, in record order; other records (CNAME…) and
// A/AAAA records of the wrong length are skipped. Question only, no answers: empty list.
Result<std::vector<IPAddress>> ParseDNSAnswers(ByteView message);

struct DNSQuestion {
  std::string name;  // labels joined with ".", no trailing dot, case kept
  std::uint16_t qtype = 0;
};

// The first question, which must not use name compression.
Result<DNSQuestion> ParseDNSQuestion(ByteView message);

// At least 17 bytes, a question, QR clear and a readable first question.
bool IsDNSQuery(ByteView datagram);

// Byte range [start, end) of the single question, QTYPE and QCLASS included.
struct QuestionRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

// Only for exactly one uncompressed question lying wholly inside the message.
std::optional<QuestionRange> QuestionSection(ByteView message);

// Answer to `query` carrying `ips` (TTL 300, names pointing at the question). RD and CD are
// copied from the query. Nothing when the query's question cannot be found.
std::optional<Bytes> buildDNSReply(ByteView query, std::uint8_t rcode, std::span<const IPAddress> ips);

// Offset just after the name at `offset`; a compression pointer ends the name.
Result<std::size_t> skipName(ByteView message, std::size_t offset);

struct DNSName {
  std::vector<std::string> labels;
  std::size_t next = 0;  // offset just after the name
};

// Labels of the uncompressed name at `offset`.
Result<DNSName> readName(ByteView message, std::size_t offset);

}  // namespace vesk::protocol
