/*
 * Encrypts or decrypts a whole buffer with AES-256-CBC through OpenSSL functions that are looked
 * up at run time. The first crypt call with a valid IV loads the library into a shared table, and
 * later calls reuse that table or its recorded failure. Problems with the IV, the library or the
 * cipher all surface as an APIError with the code "crypt_failed".
 */
#include "API/AesCbcCipher.h"

#include "API/APIError.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <QLibrary>

#include <memory>
#include <string>

namespace {

constexpr int ivLength = 16;
constexpr int blockLength = 16;

// The few entry points the cipher needs, taken from the libcrypto of the major version the headers
// describe. Loaded once per process and never unloaded; a failed load is remembered as such.
struct Libcrypto {
  decltype(&EVP_CIPHER_CTX_new) contextNew = nullptr;
  decltype(&EVP_CIPHER_CTX_free) contextFree = nullptr;
  decltype(&EVP_aes_256_cbc) aes256Cbc = nullptr;
  decltype(&EVP_CipherInit_ex) cipherInit = nullptr;
  decltype(&EVP_CipherUpdate) cipherUpdate = nullptr;
  decltype(&EVP_CipherFinal_ex) cipherFinal = nullptr;
  decltype(&ERR_get_error) errorGet = nullptr;
  decltype(&ERR_clear_error) errorClear = nullptr;
  std::string loadError;

  bool loaded() const { return loadError.empty(); }

  static const Libcrypto& instance() {
    // Initialization of a local static is thread-safe, so simultaneous first calls still load the
    // library once.
    static const Libcrypto library = load();
    return library;
  }

 private:
  template <typename Function>
  static bool resolve(QLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
  }

  static Libcrypto load() {
    Libcrypto crypto;
    // The major version becomes part of the file name looked for, such as libcrypto.so.3 on Linux.
    // Destroying this local QLibrary does not unload the library, so the resolved pointers stay
    // valid.
    QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
    if (!library.load()) {
      crypto.loadError = library.errorString().toStdString();
      return crypto;
    }
    // The chain stops at the first missing symbol and leaves the later pointers null. The error
    // text set below makes loaded() false, which keeps crypt from calling through them.
    const bool complete = resolve(library, "EVP_CIPHER_CTX_new", crypto.contextNew) &&
                          resolve(library, "EVP_CIPHER_CTX_free", crypto.contextFree) &&
                          resolve(library, "EVP_aes_256_cbc", crypto.aes256Cbc) &&
                          resolve(library, "EVP_CipherInit_ex", crypto.cipherInit) &&
                          resolve(library, "EVP_CipherUpdate", crypto.cipherUpdate) &&
                          resolve(library, "EVP_CipherFinal_ex", crypto.cipherFinal) &&
                          resolve(library, "ERR_get_error", crypto.errorGet) &&
                          resolve(library, "ERR_clear_error", crypto.errorClear);
    if (!complete) crypto.loadError = library.errorString().toStdString();
    return crypto;
  }
};

APIError cryptFailed(const Libcrypto& crypto) {
  // OpenSSL's error queue gives the closest thing to a status; 0 means it left nothing there.
  const auto code = static_cast<long long>(crypto.errorGet());
  // Only the oldest entry was taken; dropping the rest keeps a later failure on this thread from
  // reporting a stale code.
  crypto.errorClear();
  return APIError("crypt_failed", std::nullopt, "AES-256-CBC failed with status " + std::to_string(code));
}

}  // namespace

QByteArray AesCbcCipher::crypt(Direction direction, const Key& key, const QByteArray& iv, const QByteArray& data) {
  // OpenSSL receives only a pointer and reads 16 bytes from it, so a shorter IV would be read past
  // its end.
  if (iv.size() != ivLength)
    throw APIError("crypt_failed", std::nullopt, "AES-256-CBC needs a 16-byte IV, got " + std::to_string(iv.size()));
  const Libcrypto& crypto = Libcrypto::instance();
  if (!crypto.loaded()) throw APIError("crypt_failed", std::nullopt, "libcrypto is not available: " + crypto.loadError);

  const std::unique_ptr<EVP_CIPHER_CTX, decltype(crypto.contextFree)> context(crypto.contextNew(), crypto.contextFree);
  // Padding is on by default and adds 1 to 16 bytes when encrypting, so one spare block is enough:
  // 20 bytes become 32, 16 also become 32, and empty input becomes 16.
  QByteArray out(data.size() + blockLength, '\0');
  int written = 0;
  int finalWritten = 0;
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  if (!context ||
      crypto.cipherInit(context.get(), crypto.aes256Cbc(), nullptr, key.data(),
                        reinterpret_cast<const unsigned char*>(iv.constData()),
                        direction == Direction::encrypt ? 1 : 0) != 1 ||
      crypto.cipherUpdate(context.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(data.constData()),
                          static_cast<int>(data.size())) != 1 ||
      crypto.cipherFinal(context.get(), outBytes + written, &finalWritten) != 1)
    throw cryptFailed(crypto);
  // The final step wrote right after the update's output, so the sum is the real length.
  // Encrypting 20 bytes writes 16 + 16 into a 36-byte buffer; decrypting those 32 writes 16 + 4.
  out.truncate(written + finalWritten);
  return out;
}
