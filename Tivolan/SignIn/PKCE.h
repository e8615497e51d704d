#pragma once

#include <QByteArray>
#include <QString>

// Proof key for the code exchange (S256), and the random texts state and nonce are made from.
struct PKCEPair {
  QString verifier;
  QString challenge;
  QString method = QStringLiteral("S256");
};

namespace PKCE {

// `byteCount` secure random bytes as unpadded base64url (64 bytes: 86 characters).
QString makeVerifier(int byteCount);
// Unpadded base64url of the verifier's SHA-256 (43 characters).
QString challenge(const QString& verifier);
// Unpadded base64url.
QString base64URL(const QByteArray& bytes);
// Bytes from the secure generator; the system generator stands in if that ever fails.
QByteArray secureRandomBytes(int count);

}  // namespace PKCE

namespace NonceGenerator {

// 16 secure random bytes as 32 lower-case hex digits.
QString generate();

}  // namespace NonceGenerator
