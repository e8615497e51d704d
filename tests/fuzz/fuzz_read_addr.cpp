// ReadAddr on arbitrary bytes: never reads past the input, and whatever it accepts writes back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "protocol/Addr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vesk::ByteView input(data, size);
  vesk::protocol::ByteReader reader(input);
  auto addr = vesk::protocol::ReadAddr(reader);
  if (!addr) return 0;
  const std::size_t consumed = size - reader.rest().size();
  vesk::Bytes again;
  if (vesk::Error e = vesk::protocol::WriteAddr(again, *addr)) {
    // Only an IPv6 record holding a mapped IPv4 address reads back as dotted text; written as
    // IPv6 it becomes the same 16 bytes again, so any failure is a fault.
    std::abort();
  }
  if (again.size() != consumed || !std::equal(again.begin(), again.end(), input.begin())) std::abort();
  return 0;
}
