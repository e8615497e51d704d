/*
 * Builds the diagnostic text once, in the constructor, so what() can hand out a pointer into the
 * stored string; only an unhandled error includes its status number.
 */
#include "API/KeychainError.h"

namespace {

std::string describe(KeychainError::Kind kind, std::int32_t status) {
  switch (kind) {
    case KeychainError::Kind::unhandledError: return "keychain: unhandled status " + std::to_string(status);
    case KeychainError::Kind::itemNotFound: return "keychain: item not found";
    case KeychainError::Kind::unexpectedData: return "keychain: unexpected data";
  }
  return "keychain";
}

}  // namespace

KeychainError::KeychainError(Kind kind, std::int32_t status)
    : m_kind(kind), m_status(status), m_what(describe(kind, status)) {}
