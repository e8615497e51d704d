#pragma once

#include "API/PreparedRequest.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Builds signed requests: an HMAC-SHA256 over timestamp, method, path and body text keyed with the
// API secret, and for POST/PUT bodies AES-256-CBC encryption under a key derived from the same
// secret with a fresh random IV. Stateless apart from its inputs.
class RequestSigner {
 public:
  enum class Operation { encrypt, decrypt };

  struct EncryptedBody {
    QByteArray ciphertext;
    QByteArray iv;
  };

  RequestSigner(QString apiSecret, QString buildNumber,
                std::chrono::milliseconds transferTimeout = std::chrono::seconds(60));

  // Throws APIError: "invalid_configuration" for an empty secret (nothing would be secret about
  // the signature, and the AES key would be all zero bytes), "crypt_failed" when the cipher fails.
  PreparedRequest buildSecureRequest(const QString& method, const QUrl& url, const std::optional<QString>& body,
                                     const std::optional<QString>& token) const;

  // 64 lowercase hex digits over the UTF-8 of timestamp text + method + path + body.
  std::string hmacSign(std::int64_t timestamp, const QString& method, const QString& path,
                       const QByteArray& body) const;

  EncryptedBody aesEncrypt(const QByteArray& plaintext) const;
  QByteArray aesCrypt(Operation operation, const QByteArray& data, const QByteArray& iv) const;

  // The secret's UTF-8 bytes cut to 32 or padded with zero bytes to 32.
  static std::array<unsigned char, 32> derivedKey(const QString& secret);

 private:
  QByteArray m_signingKey;
  std::array<unsigned char, 32> m_encryptionKey;
  QString m_buildNumber;
  std::chrono::milliseconds m_transferTimeout;
};
