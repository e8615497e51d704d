#include "API/RequestSigner.h"

#include "API/APIError.h"
#include "API/Utf8Text.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QDateTime>

#include <algorithm>
#include <memory>

namespace {

constexpr int ivLength = 16;
constexpr int blockLength = 16;

APIError cryptFailed() {
  // OpenSSL's error queue gives the closest thing to a status; 0 means it left nothing there.
  const auto code = static_cast<long long>(ERR_get_error());
  ERR_clear_error();
  return APIError("crypt_failed", std::nullopt, "AES-256-CBC failed with status " + std::to_string(code));
}

}  // namespace

RequestSigner::RequestSigner(QString apiSecret, QString buildNumber, std::chrono::milliseconds transferTimeout)
    : m_signingKey(apiSecret.toUtf8()),
      m_encryptionKey(derivedKey(apiSecret)),
      m_buildNumber(std::move(buildNumber)),
      m_transferTimeout(transferTimeout) {}

std::array<unsigned char, 32> RequestSigner::derivedKey(const QString& secret) {
  const QByteArray bytes = secret.toUtf8();
  std::array<unsigned char, 32> key{};
  std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), 32), key.begin());
  return key;
}

std::string RequestSigner::hmacSign(std::int64_t timestamp, const QString& method, const QString& path,
                                    const QByteArray& body) const {
  const QByteArray message =
      QByteArray::number(static_cast<qint64>(timestamp)) + method.toUtf8() + path.toUtf8() + body;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  HMAC(EVP_sha256(), m_signingKey.constData(), static_cast<int>(m_signingKey.size()),
       reinterpret_cast<const unsigned char*>(message.constData()), static_cast<std::size_t>(message.size()), digest,
       &digestLength);
  return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(digestLength)).toHex().toStdString();
}

RequestSigner::EncryptedBody RequestSigner::aesEncrypt(const QByteArray& plaintext) const {
  QByteArray iv(ivLength, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), ivLength) != 1)
    throw APIError("encrypt_failed", std::nullopt, "Failed to generate IV");
  return {aesCrypt(Operation::encrypt, plaintext, iv), iv};
}

QByteArray RequestSigner::aesCrypt(Operation operation, const QByteArray& data, const QByteArray& iv) const {
  if (iv.size() != ivLength) throw cryptFailed();
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                &EVP_CIPHER_CTX_free);
  const int enc = operation == Operation::encrypt ? 1 : 0;
  QByteArray out(data.size() + blockLength, '\0');
  int written = 0;
  int finalWritten = 0;
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, m_encryptionKey.data(),
                        reinterpret_cast<const unsigned char*>(iv.constData()), enc) != 1 ||
      EVP_CipherUpdate(context.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(data.constData()),
                       static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), outBytes + written, &finalWritten) != 1)
    throw cryptFailed();
  out.truncate(written + finalWritten);
  return out;
}

PreparedRequest RequestSigner::buildSecureRequest(const QString& method, const QUrl& url,
                                                  const std::optional<QString>& body,
                                                  const std::optional<QString>& token) const {
  if (m_signingKey.isEmpty()) throw APIError::invalidConfiguration("API secret is not configured");

  PreparedRequest prepared = PreparedRequest::make(url, method, m_transferTimeout);
  const std::int64_t timestamp = QDateTime::currentSecsSinceEpoch();
  const QString path = url.path(QUrl::FullyDecoded);

  QByteArray signedBody;
  std::optional<QByteArray> iv;
  if (body && PreparedRequest::methodCarriesBody(method)) {
    EncryptedBody encrypted = aesEncrypt(body->toUtf8());
    // The service rebuilds this same repaired text from the raw bytes it receives.
    signedBody = QByteArray::fromStdString(Utf8Text::repaired(
        std::string_view(encrypted.ciphertext.constData(), static_cast<std::size_t>(encrypted.ciphertext.size()))));
    prepared.body = std::move(encrypted.ciphertext);
    iv = std::move(encrypted.iv);
  } else if (body) {
    signedBody = body->toUtf8();
    prepared.body = signedBody;
  }

  prepared.request.setRawHeader("X-TS", QByteArray::number(static_cast<qint64>(timestamp)));
  prepared.request.setRawHeader("X-Sign", QByteArray::fromStdString(hmacSign(timestamp, method, path, signedBody)));
  if (iv) prepared.request.setRawHeader("X-IV", iv->toBase64());
  prepared.setClientHeaders(token, m_buildNumber);
  return prepared;
}
