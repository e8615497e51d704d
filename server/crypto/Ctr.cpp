/*
 * Encrypts and decrypts by XORing data with an AES-CTR key stream. AesBlock::New checks the key
 * and picks the engine, NewCTR starts a stream at a given IV, and XORKeyStream advances that
 * stream, so successive calls continue where the last one stopped. A set rounds_ selects the
 * vector path; otherwise the stream works through an OpenSSL context.
 */
#include "crypto/Ctr.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <limits>
#include <string>

namespace vesk::crypto {

void CtrStream::CtxFree::operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }

void CtrStream::XORKeyStream(const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  if (rounds_) {
    // Left-over key stream goes first: after a first call of 5 bytes padUsed_ is 5, and the next
    // 11 bytes come from pad_ before a new block is used.
    for (; n > 0 && padUsed_ < pad_.size(); --n) *out++ = *in++ ^ pad_[padUsed_++];
    if (const std::size_t blocks = n / 16; blocks > 0) {
      vector::xorBlocks(*rounds_, counter_.data(), in, out, blocks);
      in += blocks * 16;
      out += blocks * 16;
      n -= blocks * 16;
    }
    if (n > 0) {
      // A call ending inside a block: keep that block's key stream for the next call.
      pad_.fill(0);
      // XORing into zeros leaves the bare key stream in pad_ and moves counter_ past this block.
      vector::xorBlocks(*rounds_, counter_.data(), pad_.data(), pad_.data(), 1);
      padUsed_ = 0;
      for (; n > 0; --n) *out++ = *in++ ^ pad_[padUsed_++];
    }
    return;
  }
  while (n > 0) {
    // EVP_EncryptUpdate takes an int length, so larger inputs go in pieces of at most INT_MAX / 2
    // bytes.
    int chunk = n > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2) ? std::numeric_limits<int>::max() / 2
                                                                                  : static_cast<int>(n);
    int outLen = 0;
    // CTR never fails once initialised; the stream is a plain XOR with the key stream.
    EVP_EncryptUpdate(ctx_.get(), out, &outLen, in, chunk);
    in += chunk;
    out += chunk;
    n -= static_cast<std::size_t>(chunk);
  }
}

Result<AesBlock> AesBlock::New(ByteView key, CtrEngine engine) {
  AesBlock b;
  const char* name = nullptr;
  switch (key.size()) {
    case 16: name = "AES-128-CTR"; break;
    case 24: name = "AES-192-CTR"; break;
    case 32: name = "AES-256-CTR"; break;
    default: return Error("crypto/aes: invalid key size " + std::to_string(key.size()));
  }
  b.cipher_.reset(EVP_CIPHER_fetch(nullptr, name, nullptr), EVP_CIPHER_free);
  if (!b.cipher_) return Error("aes: cipher unavailable");
  std::memcpy(b.key_.data(), key.data(), key.size());
  // The CPU is probed once, on the first call; later keys reuse the answer.
  static const bool vectorAes = vector::available();
  if (engine == CtrEngine::Fastest && key.size() == 32 && vectorAes) {
    // Wiped when the last stream of the key is gone, as OpenSSL wipes its contexts.
    b.rounds_ = std::shared_ptr<const vector::RoundKeys>(
        new vector::RoundKeys(vector::expandKey(key.data())), [](const vector::RoundKeys* keys) {
          OPENSSL_cleanse(const_cast<vector::RoundKeys*>(keys), sizeof *keys);
          delete keys;
        });
  }
  return b;
}

Result<CtrStream> AesBlock::NewCTR(ByteView iv) const {
  if (iv.size() != 16) {
    return Error("iv must be 16 bytes, got " + std::to_string(iv.size()));
  }
  CtrStream s;
  if (rounds_) {
    s.rounds_ = rounds_;
    std::memcpy(s.counter_.data(), iv.data(), 16);
    return s;
  }
  s.ctx_.reset(EVP_CIPHER_CTX_new());
  if (!s.ctx_ || EVP_EncryptInit_ex(s.ctx_.get(), cipher_.get(), nullptr, key_.data(), iv.data()) != 1) {
    return Error("aes: cipher initialisation failed");
  }
  return s;
}

Result<CtrStream> NewCTRWithIV(ByteView key, ByteView iv, CtrEngine engine) {
  if (iv.size() != 16) return Error("iv must be 16 bytes, got " + std::to_string(iv.size()));
  auto block = AesBlock::New(key, engine);
  if (!block) return block.error();
  // The block is destroyed on return; the stream keeps its own share of the round keys, or its own
  // context.
  return block->NewCTR(iv);
}

IV ReplyIV(const std::array<std::uint8_t, 16>& nonce) {
  IV iv = nonce;
  // Flipping the counter's top bit starts the reply stream 2^127 blocks away from the nonce's; a
  // first byte of 0x12 becomes 0x92.
  iv[0] ^= 0x80;
  return iv;
}

}  // namespace vesk::crypto
