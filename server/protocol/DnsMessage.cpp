/*
 * Encodes and decodes DNS messages directly on byte buffers. Every decoder starts behind the
 * 12-byte header and moves an offset forward, using skipName where only the end of a name matters
 * and readName where its labels are needed. Compression pointers are never followed: skipName
 * treats one as the end of a name, while readName and QuestionSection refuse it. buildDNSReply
 * copies the query's first question to the same offset in its output, which lets each answer name
 * be a fixed pointer to it.
 */
#include "protocol/DnsMessage.h"

namespace vesk::protocol {

namespace {

constexpr std::uint16_t kFlagQR = 0x8000;
constexpr std::uint16_t kFlagRD = 0x0100;
constexpr std::uint16_t kFlagsCopiedToReply = 0x0110;  // RD and CD
constexpr std::uint8_t kMaxLabelLen = 63;
constexpr std::uint8_t kPointerMark = 0xC0;
constexpr std::uint32_t kReplyTTL = 300;
// TYPE, CLASS, TTL, RDLENGTH of a resource record.
constexpr std::size_t kRecordFixedLen = 10;
// QTYPE and QCLASS after a question's name.
constexpr std::size_t kQuestionTailLen = 4;

// Does no bounds check: the caller must already know that off + 1 lies inside b.
std::uint16_t get16(ByteView b, std::size_t off) { return static_cast<std::uint16_t>((b[off] << 8) | b[off + 1]); }

void put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void put32(Bytes& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v >> 16));
  put16(out, static_cast<std::uint16_t>(v));
}

std::uint16_t qdCount(ByteView m) { return get16(m, 4); }
std::uint16_t anCount(ByteView m) { return get16(m, 6); }
std::uint16_t flagsOf(ByteView m) { return get16(m, 2); }

}  // namespace

Result<Bytes> BuildDNSQuery(std::string_view host, std::uint16_t id, std::uint16_t qtype) {
  Bytes out;
  // An encoded name takes at most two bytes more than its text: each dot gives way to a length
  // byte, and the first length byte and the closing zero are extra. "a.bc" (4 bytes) becomes 1 a 2
  // b c 0 (6 bytes).
  out.reserve(dnsHeaderLen + host.size() + 2 + kQuestionTailLen);
  put16(out, id);
  put16(out, kFlagRD);
  put16(out, 1);  // QDCOUNT
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  while (!host.empty()) {
    const std::size_t dot = host.find('.');
    const std::string_view label = host.substr(0, dot);
    // The last label needs its own case: npos + 1 wraps to 0, so substr would return the same host
    // again and the loop would not end.
    host = dot == std::string_view::npos ? std::string_view{} : host.substr(dot + 1);
    if (label.empty()) {
      continue;
    }
    // A longer label's length byte would read as a pointer or wrap into the label's own bytes.
    if (label.size() > kMaxLabelLen) {
      return Error("dns: bad label");
    }
    out.push_back(static_cast<std::uint8_t>(label.size()));
    out.insert(out.end(), label.begin(), label.end());
  }
  // The zero byte ends the name. An empty host, or one made only of dots, leaves just this byte,
  // which is the root name.
  out.push_back(0);
  put16(out, qtype);
  put16(out, DNSClassIN);
  return out;
}

Result<std::size_t> skipName(ByteView message, std::size_t offset) {
  for (;;) {
    if (offset >= message.size()) {
      return Error("dns: name out of range");
    }
    const std::uint8_t len = message[offset];
    if (len == 0) {
      return offset + 1;
    }
    // Values from 0xC0 up start a two-byte pointer, which ends the name where it stands. Values 64
    // to 191 are neither label nor pointer and fail below.
    if (len >= kPointerMark) {
      if (offset + 1 >= message.size()) {
        return Error("dns: pointer out of range");
      }
      return offset + 2;
    }
    if (len > kMaxLabelLen) {
      return Error("dns: bad label length");
    }
    // This may step past the end of the message; the range check at the top of the loop catches it
    // before the next byte is read.
    offset += 1 + std::size_t{len};
  }
}

// Every pass moves offset forward and pointers are refused, so the loop ends on any input. The
// labels are copies and do not depend on message staying alive.
Result<DNSName> readName(ByteView message, std::size_t offset) {
  DNSName name;
  for (;;) {
    if (offset >= message.size()) {
      return Error("dns: name out of range");
    }
    const std::uint8_t len = message[offset];
    if (len == 0) {
      name.next = offset + 1;
      return name;
    }
    if (len >= kPointerMark) {
      return Error("dns: compressed name in question unsupported");
    }
    // The whole label must lie inside the message before a string is built from it.
    if (len > kMaxLabelLen || offset + 1 + len > message.size()) {
      return Error("dns: bad label");
    }
    const auto* first = reinterpret_cast<const char*>(message.data() + offset + 1);
    name.labels.emplace_back(first, len);
    offset += 1 + std::size_t{len};
  }
}

Result<std::vector<IPAddress>> ParseDNSAnswers(ByteView message) {
  if (message.size() < dnsHeaderLen) {
    return Error("dns: response too short");
  }
  const std::size_t questions = qdCount(message);
  const std::size_t answers = anCount(message);
  if (questions + answers == 0) {
    return Error("dns: no records");
  }
  std::size_t off = dnsHeaderLen;
  for (std::size_t i = 0; i < questions; ++i) {
    auto next = skipName(message, off);
    if (!next) {
      return next.error();
    }
    // off may now lie past the end. The next skipName call reports that, so no bytes are read from
    // there.
    off = *next + kQuestionTailLen;
  }
  std::vector<IPAddress> ips;
  for (std::size_t i = 0; i < answers; ++i) {
    auto next = skipName(message, off);
    if (!next) {
      return next.error();
    }
    off = *next;
    if (off + kRecordFixedLen > message.size()) {
      return Error("dns: answer truncated");
    }
    const std::uint16_t type = get16(message, off);
    // RDLENGTH follows TYPE (2), CLASS (2) and TTL (4), hence offset 8.
    const std::size_t rdlen = get16(message, off + 8);
    off += kRecordFixedLen;
    if (off + rdlen > message.size()) {
      return Error("dns: answer truncated");
    }
    // The length test also guarantees that fromBytes receives 4 or 16 bytes, so its result can be
    // dereferenced without a check.
    if ((type == DNSTypeA && rdlen == 4) || (type == DNSTypeAAAA && rdlen == 16)) {
      ips.push_back(*IPAddress::fromBytes(message.subspan(off, rdlen)));
    }
    // Skipped records move the offset too, so an A record behind a CNAME is still found.
    off += rdlen;
  }
  return ips;
}

Result<DNSQuestion> ParseDNSQuestion(ByteView message) {
  if (message.size() < dnsHeaderLen) {
    return Error("dns: packet too short");
  }
  // Reads the first question whatever QDCOUNT says; IsDNSQuery tests the count before it calls
  // this.
  auto name = readName(message, dnsHeaderLen);
  if (!name) {
    return name.error();
  }
  if (name->next + kQuestionTailLen > message.size()) {
    return Error("dns: question truncated");
  }
  DNSQuestion question;
  for (std::size_t i = 0; i < name->labels.size(); ++i) {
    if (i > 0) {
      question.name += '.';
    }
    question.name += name->labels[i];
  }
  question.qtype = get16(message, name->next);
  return question;
}

bool IsDNSQuery(ByteView datagram) {
  // A header, a one-byte label with its terminator and QTYPE/QCLASS need at least 17 bytes.
  constexpr std::size_t kMinQuery = 17;
  // The size test must come first, since qdCount and flagsOf index into the header unchecked.
  if (datagram.size() < kMinQuery || qdCount(datagram) == 0 || (flagsOf(datagram) & kFlagQR) != 0) {
    return false;
  }
  return ParseDNSQuestion(datagram).ok();
}

std::optional<QuestionRange> QuestionSection(ByteView message) {
  if (message.size() < dnsHeaderLen || qdCount(message) != 1) {
    return std::nullopt;
  }
  std::size_t off = dnsHeaderLen;
  while (off < message.size()) {
    const std::uint8_t len = message[off];
    if (len == 0) {
      // For the name "a", the length is at 12, the letter at 13 and the zero at 14, so end is 14 +
      // 1 + 4 = 19.
      const std::size_t end = off + 1 + kQuestionTailLen;
      if (end > message.size()) {
        return std::nullopt;
      }
      return QuestionRange{dnsHeaderLen, end};
    }
    // A compression pointer is 0xC0 or more, so the label limit rejects it here as well.
    if (len > kMaxLabelLen || off + 1 + len > message.size()) {
      return std::nullopt;
    }
    off += 1 + std::size_t{len};
  }
  return std::nullopt;
}

std::optional<Bytes> buildDNSReply(ByteView query, std::uint8_t rcode, std::span<const IPAddress> ips) {
  if (query.size() < dnsHeaderLen) {
    return std::nullopt;
  }
  auto nameEnd = skipName(query, dnsHeaderLen);
  if (!nameEnd || *nameEnd + kQuestionTailLen > query.size()) {
    return std::nullopt;
  }
  const std::size_t questionEnd = *nameEnd + kQuestionTailLen;

  std::size_t answers = 0;
  // ANCOUNT is written before the records, so they are counted first. This must skip the same
  // empty addresses as the loop that writes them, or the count would not match.
  for (const auto& ip : ips) {
    answers += ip.empty() ? 0 : 1;
  }
  if (answers > 0xFFFF) {
    return std::nullopt;
  }

  Bytes out;
  // Room for the largest case: a 2-byte name pointer, 10 fixed bytes and a 16-byte AAAA address
  // per answer.
  out.reserve(questionEnd + answers * (2 + kRecordFixedLen + 16));
  out.push_back(query[0]);
  out.push_back(query[1]);
  // Masking rcode to four bits keeps it out of the other flags. Query flags 0x0120 with rcode 3
  // give 0x8000 | 0x0100 | 3 = 0x8103.
  put16(out, static_cast<std::uint16_t>(kFlagQR | (flagsOf(query) & kFlagsCopiedToReply) | (rcode & 0x0F)));
  // Always one, whatever the query's count was, because only its first question is copied. Records
  // behind that question are not copied either, so the last two counts are zero.
  put16(out, 1);
  put16(out, static_cast<std::uint16_t>(answers));
  put16(out, 0);
  put16(out, 0);
  out.insert(out.end(), query.begin() + dnsHeaderLen, query.begin() + static_cast<std::ptrdiff_t>(questionEnd));

  for (const auto& ip : ips) {
    if (ip.empty()) {
      continue;
    }
    // The bytes C0 0C point at offset 12, where the copied question name begins.
    out.push_back(kPointerMark);
    out.push_back(static_cast<std::uint8_t>(dnsHeaderLen));
    const bool v4 = ip.isV4();
    put16(out, v4 ? DNSTypeA : DNSTypeAAAA);
    put16(out, DNSClassIN);
    put32(out, kReplyTTL);
    // An IPv4-mapped address goes out as an A record with its last four bytes; for a 4-byte
    // address, last(4) is the whole of it.
    const ByteView data = v4 ? ip.bytes().last(4) : ip.bytes();
    put16(out, static_cast<std::uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

}  // namespace vesk::protocol
