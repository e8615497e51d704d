#pragma once
// AES-256-CTR on the CPU's vector AES instructions (VAES on 256-bit registers, two blocks per
// instruction), for x86-64 processors that have them. OpenSSL 3's CTR runs one block per AES
// instruction on these CPUs, and the tunnel's relay spends a fifth of its time there. Used only
// where available() says so; everything else goes through OpenSSL.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vesk::crypto::vector {

// The 15 round keys of an AES-256 key.
struct RoundKeys {
  alignas(16) std::array<std::array<std::uint8_t, 16>, 15> rounds;
};

// Whether this CPU and OS run the code below (AES-NI, AVX2 and VAES, with the vector state saved).
bool available();

RoundKeys expandKey(const std::uint8_t key[32]);

// XORs the key stream of `blocks` whole blocks into in, writing out (in == out is fine), from the
// counter block `counter` (a 128-bit big-endian number, advanced past the blocks used).
void xorBlocks(const RoundKeys& keys, std::uint8_t counter[16], const std::uint8_t* in, std::uint8_t* out,
               std::size_t blocks);

}  // namespace vesk::crypto::vector
