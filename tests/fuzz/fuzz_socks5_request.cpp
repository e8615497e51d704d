// SOCKS5 request and address readers on arbitrary bytes. Besides memory safety: a parsed address
// never claims more bytes than it was given, encodes back to exactly the bytes it was read from,
// agrees with the length the front end reads before parsing, and a request carries the address
// found after its three head bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Socks5Wire.h"

namespace {

using namespace vesk;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView in(data, size);

  if (auto parsed = socks5::parseAddress(in)) {
    check(parsed->consumed <= size);
    Bytes again;
    socks5::appendAddress(again, parsed->address);
    check(again == Bytes(data, data + parsed->consumed));
    // The front end reads ATYP and one byte, then addressBodyLength more (less that one byte
    // for IP addresses): the same total the parser consumed.
    check(size >= 2);
    auto body = socks5::addressBodyLength(data[0], data[1]);
    check(body.has_value());
    const std::size_t total = data[0] == socks5::kAtypDomain ? 2 + *body : 1 + *body;
    check(total == parsed->consumed);
  } else if (size >= 2) {
    auto body = socks5::addressBodyLength(data[0], data[1]);
    // Known type but too short for what its length says, or an unknown type.
    if (body) {
      const std::size_t total = data[0] == socks5::kAtypDomain ? 2 + *body : 1 + *body;
      check(total > size);
    }
  }

  auto request = socks5::parseRequest(in);
  if (request) {
    check(size >= 4);
    check(request->version == data[0] && request->command == data[1]);
    auto address = socks5::parseAddress(in.subspan(3));
    check(address && address->address.toString() == request->destination.toString());
  } else if (size >= 4) {
    check(!socks5::parseAddress(in.subspan(3)));
  }
  return 0;
}
