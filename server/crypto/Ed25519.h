#pragma once
#include "protocol/Result.h"

namespace vesk::crypto {
// Plain Ed25519 (no pre-hash, no context). False for a key or signature of the wrong size.
bool Ed25519Verify(ByteView publicKey, ByteView message, ByteView signature);
// Used by the test node only; the product never holds a signing key.
Result<Bytes> Ed25519Sign(ByteView privateSeed, ByteView message);
}  // namespace vesk::crypto
