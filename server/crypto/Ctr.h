#pragma once
// AES-CTR key streams: AES-256 on the CPU's vector AES instructions where it has them, otherwise
// (and for other key sizes) OpenSSL EVP. The IV is the initial counter block, incremented as one
// 128-bit big-endian number per block (NIST SP 800-38A), which is what OpenSSL's CTR mode does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "crypto/VectorCtr.h"
#include "protocol/Result.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_cipher_st EVP_CIPHER;

namespace vesk::crypto {

using IV = std::array<std::uint8_t, 16>;

class CtrStream {
 public:
  CtrStream() = default;
  // XORs the next n key-stream bytes into data, in place (in == out is fine).
  void XORKeyStream(const std::uint8_t* in, std::uint8_t* out, std::size_t n);
  void XORKeyStream(std::uint8_t* data, std::size_t n) { XORKeyStream(data, data, n); }
  explicit operator bool() const { return rounds_ != nullptr || ctx_ != nullptr; }

 private:
  friend class AesBlock;
  struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const;
  };
  // Vector path: the key's round keys (shared by all streams of the key), the next counter block,
  // and what is left of the last key-stream block when a call ended inside it.
  std::shared_ptr<const vector::RoundKeys> rounds_;
  std::array<std::uint8_t, 16> counter_{};
  std::array<std::uint8_t, 16> pad_{};
  std::size_t padUsed_ = 16;
  // OpenSSL path.
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx_;
};

// Which implementation streams of a key use. Tests name OpenSSL to check the two against each other.
enum class CtrEngine { Fastest, OpenSsl };

// An AES key checked once and shared; each datagram or connection takes its own stream from it.
class AesBlock {
 public:
  static Result<AesBlock> New(ByteView key, CtrEngine engine = CtrEngine::Fastest);
  Result<CtrStream> NewCTR(ByteView iv) const;

 private:
  std::array<std::uint8_t, 32> key_{};
  // Set when streams of this key run on the vector path.
  std::shared_ptr<const vector::RoundKeys> rounds_;
  // Fetched once: naming a cipher by its legacy getter makes OpenSSL 3 look the implementation
  // up again on every initialisation, which showed as a tenth of the per-connection CPU.
  std::shared_ptr<EVP_CIPHER> cipher_;
};

Result<CtrStream> NewCTRWithIV(ByteView key, ByteView iv, CtrEngine engine = CtrEngine::Fastest);

// IV of the server-to-client stream of a TCP connection: the nonce with byte 0's top bit flipped.
IV ReplyIV(const std::array<std::uint8_t, 16>& nonce);

}  // namespace vesk::crypto
