#pragma once

#include <QByteArray>

#include <array>

// AES-256-CBC with PKCS#7 padding, from OpenSSL's libcrypto. The library is loaded the first time a
// body is encrypted or decrypted, not with the app: linked in, it cost every start its relocations
// and 1.4 MB before the first window, while a first launch or a signed-out user sends no encrypted
// body at all.
namespace AesCbcCipher {

using Key = std::array<unsigned char, 32>;

enum class Direction { encrypt, decrypt };

// Throws APIError "crypt_failed": an IV that is not 16 bytes, a failure inside OpenSSL (its first
// queued error code in the message), wrong padding on decryption, or libcrypto not loadable.
QByteArray crypt(Direction direction, const Key& key, const QByteArray& iv, const QByteArray& data);

}  // namespace AesCbcCipher
