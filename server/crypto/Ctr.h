#pragma once
// AES-CTR key streams over OpenSSL EVP. The IV is the initial counter block, incremented as one
// 128-bit big-endian number per block (NIST SP 800-38A), which is what OpenSSL's CTR mode does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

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
  explicit operator bool() const { return ctx_ != nullptr; }

 private:
  friend class AesBlock;
  struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const;
  };
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx_;
};

// An AES key checked once and shared; each datagram or connection takes its own stream from it.
class AesBlock {
 public:
  static Result<AesBlock> New(ByteView key);
  Result<CtrStream> NewCTR(ByteView iv) const;

 private:
  std::array<std::uint8_t, 32> key_{};
  // Fetched once: naming a cipher by its legacy getter makes OpenSSL 3 look the implementation
  // up again on every initialisation, which showed as a tenth of the per-connection CPU.
  std::shared_ptr<EVP_CIPHER> cipher_;
};

Result<CtrStream> NewCTRWithIV(ByteView key, ByteView iv);

// IV of the server-to-client stream of a TCP connection: the nonce with byte 0's top bit flipped.
IV ReplyIV(const std::array<std::uint8_t, 16>& nonce);

}  // namespace vesk::crypto
