/*
 * Turns system randomness into the verifier, state and nonce texts, and hashes a verifier into its
 * challenge.
 */
#include "SignIn/PKCE.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <vector>

QByteArray PKCE::secureRandomBytes(int count) {
  if (count <= 0) return {};
  // The system's generator (the kernel's): fit for verifiers and nonces.
  std::vector<quint32> words((static_cast<std::size_t>(count) + 3) / 4);
  // Whole words are filled and the surplus cut off: 5 bytes need (5 + 3) / 4 = 2 words, of which 3
  // bytes are dropped.
  QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
  return QByteArray(reinterpret_cast<const char*>(words.data()), count);
}

QString PKCE::base64URL(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString PKCE::makeVerifier(int byteCount) { return base64URL(secureRandomBytes(byteCount)); }

// The hash covers the verifier's text, not the random bytes behind it, because the text is what
// the exchange sends.
QString PKCE::challenge(const QString& verifier) {
  return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString NonceGenerator::generate() { return QString::fromLatin1(PKCE::secureRandomBytes(16).toHex()); }
