#include "SignIn/PKCE.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <openssl/rand.h>

QByteArray PKCE::secureRandomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
    for (char& byte : bytes) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
  }
  return bytes;
}

QString PKCE::base64URL(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString PKCE::makeVerifier(int byteCount) { return base64URL(secureRandomBytes(byteCount)); }

QString PKCE::challenge(const QString& verifier) {
  return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString NonceGenerator::generate() { return QString::fromLatin1(PKCE::secureRandomBytes(16).toHex()); }
