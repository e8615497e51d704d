/*
 * Signs and verifies Ed25519 messages through OpenSSL's one-shot digest calls, from raw 32-byte
 * keys. Both functions build their own key object and context per call, and the unique_ptr
 * deleters free them on early returns too.
 */
#include "crypto/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

namespace vesk::crypto {
namespace {
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
}  // namespace

bool Ed25519Verify(ByteView publicKey, ByteView message, ByteView signature) {
  if (publicKey.size() != 32 || signature.size() != 64) return false;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
  std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
  if (!key || !ctx) return false;
  // The digest stays null because Ed25519 does its own hashing.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Only 1 means a valid signature; a mismatch and an internal error both come out as false.
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

Result<Bytes> Ed25519Sign(ByteView privateSeed, ByteView message) {
  if (privateSeed.size() != 32) return Error("ed25519: private key must be 32 bytes");
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, privateSeed.data(), privateSeed.size()));
  std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
  if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return Error("ed25519: bad private key");
  }
  Bytes sig(64);
  // Passed in as the buffer's capacity and overwritten with the signature's length, 64 for
  // Ed25519.
  std::size_t len = sig.size();
  if (EVP_DigestSign(ctx.get(), sig.data(), &len, message.data(), message.size()) != 1) {
    return Error("ed25519: sign failed");
  }
  return sig;
}

}  // namespace vesk::crypto
