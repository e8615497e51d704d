// SOCKS5 UDP request headers on arbitrary bytes, and the builder the relay answers with. A parsed
// datagram rebuilds to the same bytes after the fragment field (the builder writes RSV and FRAG
// as zero), and the rebuilt datagram parses back to the same destination and payload.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Socks5Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk;
  const auto check = [](bool condition) {
    if (!condition) std::abort();
  };
  const ByteView in(data, size);
  auto parsed = socks5::parseDatagram(in);
  if (!parsed) return 0;
  check(size >= 4);
  check(parsed->frag == data[2]);
  check(parsed->data.size() <= size && parsed->data.data() + parsed->data.size() == data + size);

  auto built = socks5::buildDatagram(parsed->destination, parsed->data);
  check(static_cast<bool>(built));
  check(built->size() == size);
  check((*built)[0] == 0 && (*built)[1] == 0 && (*built)[2] == 0);
  check(std::equal(built->begin() + 3, built->end(), data + 3));

  auto again = socks5::parseDatagram(*built);
  check(static_cast<bool>(again));
  check(again->destination.toString() == parsed->destination.toString());
  check(std::equal(again->data.begin(), again->data.end(), parsed->data.begin(), parsed->data.end()));

  // A domain name of 256 bytes or more cannot be written; one of 255 can.
  socks5::Address longName;
  longName.atyp = socks5::kAtypDomain;
  longName.name.assign(255 + (size & 1), 'n');
  check(static_cast<bool>(socks5::buildDatagram(longName, parsed->data)) == (longName.name.size() < 256));
  return 0;
}
