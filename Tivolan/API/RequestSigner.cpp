/*
 * Turns a method, URL, body and token into a request that carries a timestamp and a signature. A
 * POST or PUT body is encrypted first, the text form of the ciphertext is signed, and then the
 * signature, IV and client headers are attached. The signing key is the whole secret, while the
 * cipher key is fitted to 32 bytes; both are set once in the constructor.
 */
#include "API/RequestSigner.h"

#include "API/APIError.h"
#include "API/AesCbcCipher.h"
#include "API/Utf8Text.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr int ivLength = 16;

}  // namespace

RequestSigner::RequestSigner(QString apiSecret, QString buildNumber, std::chrono::milliseconds transferTimeout)
    : m_signingKey(apiSecret.toUtf8()),
      m_encryptionKey(derivedKey(apiSecret)),
      m_buildNumber(std::move(buildNumber)),
      m_transferTimeout(transferTimeout) {}

std::array<unsigned char, 32> RequestSigner::derivedKey(const QString& secret) {
  const QByteArray bytes = secret.toUtf8();
  std::array<unsigned char, 32> key{};
  // A 5-byte secret gives those 5 bytes and 27 zeros; a 40-byte one gives its first 32.
  std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), 32), key.begin());
  return key;
}

std::string RequestSigner::hmacSign(std::int64_t timestamp, const QString& method, const QString& path,
                                    const QByteArray& body) const {
  // With an empty body, timestamp 100, GET and /me give "100GET/me".
  const QByteArray message =
      QByteArray::number(static_cast<qint64>(timestamp)) + method.toUtf8() + path.toUtf8() + body;
  return QMessageAuthenticationCode::hash(message, m_signingKey, QCryptographicHash::Sha256).toHex().toStdString();
}

RequestSigner::EncryptedBody RequestSigner::aesEncrypt(const QByteArray& plaintext) const {
  // The system's generator: the kernel's, fit for keys and IVs.
  QByteArray iv(ivLength, Qt::Uninitialized);
  // The 16 bytes are filled as four 32-bit words, so ivLength must stay a multiple of 4 or the
  // tail would remain uninitialized.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(iv.data()), ivLength / sizeof(quint32));
  return {aesCrypt(Operation::encrypt, plaintext, iv), iv};
}

QByteArray RequestSigner::aesCrypt(Operation operation, const QByteArray& data, const QByteArray& iv) const {
  return AesCbcCipher::crypt(
      operation == Operation::encrypt ? AesCbcCipher::Direction::encrypt : AesCbcCipher::Direction::decrypt,
      m_encryptionKey, iv, data);
}

PreparedRequest RequestSigner::buildSecureRequest(const QString& method, const QUrl& url,
                                                  const std::optional<QString>& body,
                                                  const std::optional<QString>& token) const {
  if (m_signingKey.isEmpty()) throw APIError::invalidConfiguration("API secret is not configured");

  PreparedRequest prepared = PreparedRequest::make(url, method, m_transferTimeout);
  // Read once, so that X-TS and the signature agree even when the second turns in between.
  const std::int64_t timestamp = QDateTime::currentSecsSinceEpoch();
  // Signed in decoded form and without the query: "/a%20b?x=1" signs as "/a b".
  const QString path = url.path(QUrl::FullyDecoded);

  QByteArray signedBody;
  std::optional<QByteArray> iv;
  if (body && PreparedRequest::methodCarriesBody(method)) {
    EncryptedBody encrypted = aesEncrypt(body->toUtf8());
    // The service rebuilds this same repaired text from the raw bytes it receives.
    signedBody = QByteArray::fromStdString(Utf8Text::repaired(
        std::string_view(encrypted.ciphertext.constData(), static_cast<std::size_t>(encrypted.ciphertext.size()))));
    // The raw ciphertext is what is sent; the move must come after signedBody has been built from
    // it.
    prepared.body = std::move(encrypted.ciphertext);
    iv = std::move(encrypted.iv);
  } else if (body) {
    // Under other methods the body is not encrypted: the signature covers its UTF-8 bytes and no
    // X-IV is set.
    signedBody = body->toUtf8();
    prepared.body = signedBody;
  }

  prepared.request.setRawHeader("X-TS", QByteArray::number(static_cast<qint64>(timestamp)));
  prepared.request.setRawHeader("X-Sign", QByteArray::fromStdString(hmacSign(timestamp, method, path, signedBody)));
  if (iv) prepared.request.setRawHeader("X-IV", iv->toBase64());
  prepared.setClientHeaders(token, m_buildNumber);
  return prepared;
}
