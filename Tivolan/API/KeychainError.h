#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Failure of the keychain store. Carries no user-visible text: callers decide what a failure means.
class KeychainError : public std::exception {
 public:
  enum class Kind {
    unhandledError,  // the platform call failed with `status`
    itemNotFound,    // load(key) found no item
    unexpectedData,  // the item is not UTF-8 text, or not a valid session id
  };

  static KeychainError unhandledError(std::int32_t status) { return {Kind::unhandledError, status}; }
  static KeychainError itemNotFound() { return {Kind::itemNotFound, 0}; }
  static KeychainError unexpectedData() { return {Kind::unexpectedData, 0}; }

  Kind kind() const { return m_kind; }
  std::int32_t status() const { return m_status; }
  const char* what() const noexcept override { return m_what.c_str(); }

  bool operator==(const KeychainError& other) const { return m_kind == other.m_kind && m_status == other.m_status; }

 private:
  KeychainError(Kind kind, std::int32_t status);

  Kind m_kind;
  std::int32_t m_status;
  std::string m_what;
};
