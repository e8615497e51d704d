// DNS message readers and the reply builder on arbitrary bytes. Besides memory safety it checks
// the invariants other code relies on: a reply always parses back to the addresses it was built
// from, a well-formed single question is a query, and a built query reads back as its host.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/DnsMessage.h"

namespace {

using namespace vesk::protocol;

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

std::string withoutEmptyLabels(std::string_view host) {
  std::string out;
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) {
      dot = host.size();
    }
    if (dot > start) {
      if (!out.empty()) {
        out += '.';
      }
      out.append(host.substr(start, dot - start));
    }
    start = dot + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vesk::ByteView input(data, size);

  (void)ParseDNSAnswers(input);
  (void)skipName(input, dnsHeaderLen);
  (void)readName(input, dnsHeaderLen);

  const auto question = ParseDNSQuestion(input);
  const bool isQuery = IsDNSQuery(input);
  check(!isQuery || question.ok());

  const auto section = QuestionSection(input);
  if (section) {
    check(section->start == dnsHeaderLen && section->end <= size && question.ok());
    const bool qr = (input[2] & 0x80) != 0;
    check(isQuery == (size >= 17 && !qr));
  }

  static const std::vector<IPAddress> ips = {*IPAddress::parse("192.0.2.1"), *IPAddress::parse("2001:db8::53"),
                                             *IPAddress::parse("::ffff:198.51.100.7")};
  if (auto reply = buildDNSReply(input, 0, ips)) {
    const auto back = ParseDNSAnswers(*reply);
    check(back.ok() && back->size() == 3);
    check((*back)[0] == ips[0] && (*back)[1] == ips[1]);
    check((*back)[2].isV4() && (*back)[2].v4Value() == ips[2].v4Value());
    check(!IsDNSQuery(*reply));
  } else {
    check(!section);
  }

  // The same bytes as a host name.
  const std::string_view host(reinterpret_cast<const char*>(data), size);
  if (auto query = BuildDNSQuery(host, 0x4242, DNSTypeAAAA)) {
    const auto parsed = ParseDNSQuestion(*query);
    check(parsed.ok() && parsed->qtype == DNSTypeAAAA && parsed->name == withoutEmptyLabels(host));
    check(QuestionSection(*query).has_value());
  }
  return 0;
}
