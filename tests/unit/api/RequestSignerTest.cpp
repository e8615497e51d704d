/*
 * Checks how a request is encrypted, signed and given its headers, against known answers and
 * independent implementations. The signature is an HMAC-SHA256 over timestamp, method, path and
 * body, keyed with all the secret's UTF-8 bytes. The cipher is AES-256-CBC, keyed with the same
 * bytes cut or zero-padded to 32. buildSecureRequest ties them together: it encrypts POST and PUT
 * bodies under a fresh IV first and then signs the ciphertext as repaired to valid UTF-8, so a
 * verifier must repair the received bytes in the same way.
 */
#include "API/APIError.h"
#include "API/RequestSigner.h"
#include "API/Utf8Text.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QProcess>

// Expected values below were computed outside this code base with `openssl dgst -sha256 -hmac`,
// `openssl enc -aes-256-cbc -K .. -iv ..` and Python's UTF-8 decoder for the repaired text.
namespace {

// The first 32 bytes of secret40 equal secret32, so the two share an AES key but not a signature.
const QString secret32 = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString secret40 = QStringLiteral("0123456789abcdef0123456789abcdefEXTRA123");
const QString secretUnicode = QStringLiteral("Ünïcode-sêcret");  // 14 characters, 17 UTF-8 bytes

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Independent of OpenSSL's HMAC: Qt's own implementation.
QByteArray qtHmac(const QString& secret, const QByteArray& message) {
  return QMessageAuthenticationCode::hash(message, secret.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Decrypts with the openssl command-line tool, so the check does not lean on our cipher code.
QByteArray opensslDecrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& ciphertext) {
  QProcess process;
  process.start(
      QStringLiteral(OPENSSL_EXECUTABLE),
      {"enc", "-d", "-aes-256-cbc", "-K", QString::fromLatin1(key.toHex()), "-iv", QString::fromLatin1(iv.toHex())});
  process.write(ciphertext);
  // openssl reads its input to the end, so without closing this channel it would wait until the
  // timeout.
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

QByteArray header(const PreparedRequest& prepared, const char* name) { return prepared.request.rawHeader(name); }

}  // namespace

TEST(RequestSigner, HmacMatchesKnownAnswers) {
  struct Row {
    const char* name;
    QString secret;
    QString method;
    QString path;
    QByteArray body;
    const char* expected;
  };
  // The signed message is the plain concatenation of decimal timestamp, method, path and body,
  // here 1700000000GET/api/me for the first row.
  const Row rows[] = {
      {"bodiless GET with a path prefix", "test-secret", "GET", "/api/me", "",
       "4824f705802de5d549079e40a8d8504a8ccf1376b70857c41aea4c6a10407a30"},
      {"non-ASCII secret signs with its UTF-8 bytes", secretUnicode, "POST", "/me/password", R"({"new_pwd":"n3w"})",
       "8ba117a1f2a417cbf3017258cc9d12aa7e6e75789012f772b00cc36d5eae1e1f"},
      {"40-byte secret signs with all 40 bytes", secret40, "GET", "/endpoints", "",
       "6a0b3edb04d898bd8349461f615558dabfaf98a44792ff26296d616575ee2f69"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const RequestSigner signer(row.secret, "1");
    EXPECT_EQ(signer.hmacSign(1700000000, row.method, row.path, row.body), row.expected);
  }
}

TEST(RequestSigner, AesMatchesKnownAnswersAndDecryptsBack) {
  struct Row {
    const char* name;
    QString secret;
    QByteArray iv;
    QByteArray plaintext;
    QByteArray expected;
  };
  const QByteArray ivUp = hex("000102030405060708090a0b0c0d0e0f");
  // The first two rows expect the same ciphertext because their keys are equal after the cut to 32
  // bytes. Padding takes the 33-byte JSON to 48 bytes and the 5-byte hello to 16.
  const Row rows[] = {
      {"32-byte secret used as it is", secret32, ivUp, R"({"new_pwd":"n3w","old_pwd":"0ld"})",
       hex("d37630b014890bb6722fa0dac2368c2b1e6a85dd74dad8516687558a6b0050f1e0969679110a0ad9b75241f3b3e21254")},
      {"40-byte secret cut to 32 bytes", secret40, ivUp, R"({"new_pwd":"n3w","old_pwd":"0ld"})",
       hex("d37630b014890bb6722fa0dac2368c2b1e6a85dd74dad8516687558a6b0050f1e0969679110a0ad9b75241f3b3e21254")},
      {"short secret padded with zero bytes", "short-key", hex("0fcbe43a4a730a4ac6326f793beae681"), "hello",
       hex("ae7b5bae19e49d5deaa59f184e732868")},
      {"non-ASCII secret counted in UTF-8 bytes", secretUnicode, ivUp, "hello",
       hex("8fa93f9607fef525aa186642d36f1ab0")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const RequestSigner signer(row.secret, "1");
    const QByteArray ciphertext = signer.aesCrypt(RequestSigner::Operation::encrypt, row.plaintext, row.iv);
    EXPECT_EQ(ciphertext.toHex(), row.expected.toHex());
    EXPECT_EQ(signer.aesCrypt(RequestSigner::Operation::decrypt, ciphertext, row.iv), row.plaintext);
  }
}

TEST(RequestSigner, DecryptingGarbageIsCryptFailed) {
  const RequestSigner signer(secret32, "1");
  try {
    // Sixteen bytes are a whole block, so the length is fine and it is the padding found after
    // decryption that is wrong.
    signer.aesCrypt(RequestSigner::Operation::decrypt, QByteArray(16, 'x'), QByteArray(16, '\0'));
    FAIL() << "bad padding decrypted";
  } catch (const APIError& error) {
    EXPECT_EQ(error.error, "crypt_failed");
    EXPECT_FALSE(error.statusCode);
    EXPECT_FALSE(error.action);
  }
}

TEST(RequestSigner, DerivedKeyCutsOrPadsUtf8Bytes) {
  struct Row {
    const char* name;
    QString secret;
    QByteArray expected;
  };
  // Lengths count bytes, not characters: secretUnicode has 17 bytes, so 15 zero bytes follow.
  const Row rows[] = {
      {"exactly 32 bytes", secret32, secret32.toUtf8()},
      {"40 bytes keep the first 32", secret40, secret32.toUtf8()},
      {"10 bytes and 22 zero bytes", "0123456789", QByteArray("0123456789") + QByteArray(22, '\0')},
      {"non-ASCII by bytes", secretUnicode, hex("c394503b41cb4334eac9214cce122d56a74472c18f79bb740cef901226ae9fd7")},
      {"empty secret is all zero", "", QByteArray(32, '\0')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto key = RequestSigner::derivedKey(row.secret);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data()), 32).toHex(), row.expected.toHex());
  }
}

TEST(RequestSigner, SignatureCoversRepairedCiphertextText) {
  const QByteArray ciphertext =
      hex("d37630b014890bb6722fa0dac2368c2b1e6a85dd74dad8516687558a6b0050f1e0969679110a0ad9b75241f3b3e21254");
  // The ciphertext is no valid UTF-8, so the repair puts EF BF BD in place of its broken parts and
  // the signed bytes differ from the ciphertext itself.
  const auto repaired = Utf8Text::repaired(std::string_view(ciphertext.constData(), ciphertext.size()));
  const RequestSigner signer(secret32, "1");
  EXPECT_EQ(signer.hmacSign(1700000000, "POST", "/api/me/password", QByteArray::fromStdString(repaired)),
            "0a4443fb5a50ae7b12aea138d751850c96dd6df53249ab1415e989a2141ef05f");
}

TEST(RequestSigner, BodilessGetSignsTimestampMethodAndDecodedPathOnly) {
  const RequestSigner signer(secret40, "245");
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  // The escape %65 is the letter e, so the signed path is /api/me; the query and the fragment stay
  // out of the signature.
  const auto prepared = signer.buildSecureRequest("GET", QUrl("https://api.example/api/m%65?lang=en#frag"),
                                                  std::nullopt, QStringLiteral("tok"));
  const qint64 after = QDateTime::currentSecsSinceEpoch();

  EXPECT_FALSE(prepared.body);
  EXPECT_FALSE(prepared.request.hasRawHeader("X-IV"));
  // The timestamp is taken inside the call, so it can only be bounded by the clock before and
  // after; the header's value then feeds the expected signature.
  const qint64 ts = header(prepared, "X-TS").toLongLong();
  EXPECT_GE(ts, before);
  EXPECT_LE(ts, after);
  EXPECT_EQ(header(prepared, "X-Sign"), qtHmac(secret40, QByteArray::number(ts) + "GET/api/me"));
  EXPECT_EQ(header(prepared, "Authorization"), "Bearer tok");
  EXPECT_EQ(header(prepared, "Content-Type"), "application/json");
  EXPECT_EQ(header(prepared, "X-PFM"), "mac");
  EXPECT_EQ(header(prepared, "X-Ver"), "245");
  // This pins the exact set and order of the headers, so adding or moving one in the signer fails
  // here.
  EXPECT_EQ(prepared.request.rawHeaderList(),
            (QList<QByteArray>{"X-TS", "X-Sign", "Authorization", "Content-Type", "X-PFM", "X-Ver"}));
  EXPECT_EQ(prepared.request.transferTimeout(), 60000);
}

TEST(RequestSigner, PostBodyIsEncryptedWithFreshIvAndSignedAsRepairedText) {
  const RequestSigner signer(secret32, "1");
  const QString body = QStringLiteral(R"({"new_pwd":"abcdefghijklmnopqr"})");
  // Guards the sample text: the size check below needs a body that exactly fills two 16-byte
  // blocks.
  ASSERT_EQ(body.toUtf8().size(), 32);
  const QUrl url("https://api.example/me/password");
  const auto first = signer.buildSecureRequest("POST", url, body, std::nullopt);
  const auto second = signer.buildSecureRequest("POST", url, body, std::nullopt);

  ASSERT_TRUE(first.body);
  EXPECT_EQ(first.body->size(), 48);  // a whole block of padding after 32 bytes
  const QByteArray ivText = header(first, "X-IV");
  // Base64 turns 16 bytes into 24 characters, padding included.
  EXPECT_EQ(ivText.size(), 24);
  const QByteArray iv = QByteArray::fromBase64(ivText);
  ASSERT_EQ(iv.size(), 16);
  // secret32 is 32 bytes long, so its bytes are the AES key unchanged.
  EXPECT_EQ(opensslDecrypt(secret32.toUtf8(), iv, *first.body), body.toUtf8());
  EXPECT_FALSE(first.request.hasRawHeader("Authorization"));
  EXPECT_EQ(header(first, "Content-Type"), "application/json");
  EXPECT_EQ(first.request.rawHeaderList(),
            (QList<QByteArray>{"X-TS", "X-Sign", "X-IV", "Content-Type", "X-PFM", "X-Ver"}));

  const auto repaired = Utf8Text::repaired(std::string_view(first.body->constData(), first.body->size()));
  // The message ends in the repaired ciphertext, not the JSON, so encryption has to be done before
  // signing.
  EXPECT_EQ(header(first, "X-Sign"),
            qtHmac(secret32, header(first, "X-TS") + "POST/me/password" + QByteArray::fromStdString(repaired)));

  // Body and key are the same in both calls, so different ciphertexts can only come from a new IV.
  EXPECT_NE(header(second, "X-IV"), ivText);
  EXPECT_NE(*second.body, *first.body);
}

TEST(RequestSigner, OnlyExactPostAndPutEncrypt) {
  struct Row {
    const char* method;
    bool encrypted;
  };
  // The method is compared exactly: lower-case post leaves the body unencrypted, just as GET and
  // PATCH do.
  const Row rows[] = {{"POST", true}, {"PUT", true}, {"GET", false}, {"post", false}, {"PATCH", false}};
  const QString body = QStringLiteral(R"({"a":1})");
  const RequestSigner signer(secret32, "1");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    const auto prepared = signer.buildSecureRequest(row.method, QUrl("https://h/x"), body, QString());
    ASSERT_TRUE(prepared.body);
    EXPECT_EQ(prepared.request.hasRawHeader("X-IV"), row.encrypted);
    EXPECT_EQ(header(prepared, "Authorization"), "Bearer ");  // an empty token still sends the header
    if (!row.encrypted) {
      EXPECT_EQ(*prepared.body, body.toUtf8());
      // Without encryption the signature covers the body's own bytes, for GET as well.
      EXPECT_EQ(header(prepared, "X-Sign"),
                qtHmac(secret32, header(prepared, "X-TS") + row.method + "/x" + body.toUtf8()));
    }
  }
}

TEST(RequestSigner, EmptySecretRefusesToSign) {
  const RequestSigner signer(QString(), "1");
  try {
    signer.buildSecureRequest("POST", QUrl("https://h/me/password"), QStringLiteral("{}"), QStringLiteral("t"));
    FAIL() << "signed with an empty key";
  } catch (const APIError& error) {
    EXPECT_EQ(error.error, "invalid_configuration");
    EXPECT_EQ(error.detail, "API secret is not configured");
  }
}
