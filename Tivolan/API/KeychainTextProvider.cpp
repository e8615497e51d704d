/*
 * Turns a throwing keychain load into an optional text by swallowing every exception, and wraps
 * that read in a callable that shares ownership of the keychain.
 */
#include "API/KeychainTextProvider.h"

QCoro::Task<std::optional<QString>> readKeychainText(std::shared_ptr<KeychainManaging> keychain,
                                                     KeychainManaging::Key key) {
  std::optional<QString> text;
  try {
    text = co_await keychain->load(key);
  } catch (...) {
  }
  co_return text;
}

KeychainTextProvider keychainTextProvider(std::shared_ptr<KeychainManaging> keychain, KeychainManaging::Key key) {
  return [keychain, key] { return readKeychainText(keychain, key); };
}
