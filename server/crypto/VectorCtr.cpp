#include "crypto/VectorCtr.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define VESK_VECTOR_AES 1
#endif

namespace vesk::crypto::vector {

#ifdef VESK_VECTOR_AES

#define VESK_AES_TARGET __attribute__((target("aes,avx2,vaes")))

bool available() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const bool aesNi = (c >> 25) & 1, osSavesState = (c >> 27) & 1, avx = (c >> 28) & 1;
  if (!aesNi || !osSavesState || !avx) return false;
  // The OS must save the 256-bit registers across context switches (XCR0: SSE and AVX state).
  unsigned xcr0 = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  if ((xcr0 & 6u) != 6u) return false;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  const bool avx2 = (b >> 5) & 1, vaes = (c >> 9) & 1;
  return avx2 && vaes;
}

namespace {

// One step of the AES-256 key schedule (FIPS 197, 5.2): w ^= w << 32 ^ w << 64 ^ w << 96, then
// the word the key-generation assist computed, broadcast.
VESK_AES_TARGET inline __m128i scheduleStep(__m128i w, __m128i assist) {
  w = _mm_xor_si128(w, _mm_slli_si128(w, 4));
  w = _mm_xor_si128(w, _mm_slli_si128(w, 4));
  w = _mm_xor_si128(w, _mm_slli_si128(w, 4));
  return _mm_xor_si128(w, assist);
}

// Reverses each 16-byte lane: a counter kept as (low, high) 64-bit words becomes its big-endian
// block and back.
VESK_AES_TARGET inline __m256i swapLanes(__m256i v) {
  const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  //
                                           15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_shuffle_epi8(v, reverse);
}

VESK_AES_TARGET inline __m128i encryptOne(const RoundKeys& keys, __m128i block) {
  const auto* rk = reinterpret_cast<const __m128i*>(keys.rounds.data());
  block = _mm_xor_si128(block, _mm_load_si128(rk));
  for (int r = 1; r < 14; ++r) block = _mm_aesenc_si128(block, _mm_load_si128(rk + r));
  return _mm_aesenclast_si128(block, _mm_load_si128(rk + 14));
}

std::uint64_t loadBigEndian(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

void storeBigEndian(std::uint8_t* p, std::uint64_t v) {
  for (int i = 7; i >= 0; --i) {
    p[i] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}

// Eight registers of two blocks each: enough independent blocks to keep both AES units busy
// through the instruction's latency.
constexpr std::size_t kBatch = 16;

}  // namespace

VESK_AES_TARGET RoundKeys expandKey(const std::uint8_t key[32]) {
  RoundKeys keys;
  auto* rk = reinterpret_cast<__m128i*>(keys.rounds.data());
  __m128i even = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
  __m128i odd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
  _mm_store_si128(rk, even);
  _mm_store_si128(rk + 1, odd);
  // The round constant must be an immediate, hence one line per round.
#define VESK_ROUND_PAIR(i, rcon)                                                            \
  even = scheduleStep(even, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(odd, rcon), 0xff)); \
  _mm_store_si128(rk + (i), even);                                                          \
  if ((i) + 1 < 15) {                                                                       \
    odd = scheduleStep(odd, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(even, 0), 0xaa));   \
    _mm_store_si128(rk + (i) + 1, odd);                                                     \
  }
  VESK_ROUND_PAIR(2, 0x01)
  VESK_ROUND_PAIR(4, 0x02)
  VESK_ROUND_PAIR(6, 0x04)
  VESK_ROUND_PAIR(8, 0x08)
  VESK_ROUND_PAIR(10, 0x10)
  VESK_ROUND_PAIR(12, 0x20)
  VESK_ROUND_PAIR(14, 0x40)
#undef VESK_ROUND_PAIR
  return keys;
}

VESK_AES_TARGET void xorBlocks(const RoundKeys& keys, std::uint8_t counter[16], const std::uint8_t* in,
                               std::uint8_t* out, std::size_t blocks) {
  std::uint64_t high = loadBigEndian(counter);
  std::uint64_t low = loadBigEndian(counter + 8);
  const auto* rk = reinterpret_cast<const __m128i*>(keys.rounds.data());
  __m256i round[15];
  for (int r = 0; r < 15; ++r) round[r] = _mm256_broadcastsi128_si256(_mm_load_si128(rk + r));

  // Batches whose low counter word does not wrap run on vector adds; the rare batch that would
  // carry into the high word, and the blocks after the last batch, go one by one.
  const __m256i two = _mm256_set_epi64x(0, 2, 0, 2);
  while (blocks > 0) {
    if (blocks >= kBatch && low <= UINT64_MAX - kBatch) {
      __m256i ctr = _mm256_set_epi64x(static_cast<long long>(high), static_cast<long long>(low + 1),
                                      static_cast<long long>(high), static_cast<long long>(low));
      __m256i x[8];
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) {
        x[i] = _mm256_xor_si256(swapLanes(ctr), round[0]);
        ctr = _mm256_add_epi64(ctr, two);
      }
#pragma GCC unroll 13
      for (int r = 1; r < 14; ++r) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) x[i] = _mm256_aesenc_epi128(x[i], round[r]);
      }
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) {
        x[i] = _mm256_aesenclast_epi128(x[i], round[14]);
        const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in) + i);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out) + i, _mm256_xor_si256(data, x[i]));
      }
      low += kBatch;
      in += kBatch * 16;
      out += kBatch * 16;
      blocks -= kBatch;
      continue;
    }
    std::uint8_t block[16];
    storeBigEndian(block, high);
    storeBigEndian(block + 8, low);
    const __m128i pad = encryptOne(keys, _mm_loadu_si128(reinterpret_cast<const __m128i*>(block)));
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(data, pad));
    if (++low == 0) ++high;
    in += 16;
    out += 16;
    --blocks;
  }
  storeBigEndian(counter, high);
  storeBigEndian(counter + 8, low);
}

#else

bool available() { return false; }
RoundKeys expandKey(const std::uint8_t*) { return {}; }
void xorBlocks(const RoundKeys&, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t) {}

#endif

}  // namespace vesk::crypto::vector
