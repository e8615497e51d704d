#pragma once

#include <exception>

// Why the profile view model could not even ask the service; no user text of its own.
class ProfileError : public std::exception {
 public:
  enum class Code {
    notLoggedIn,         // no session token is stored
    serviceUnavailable,  // the view model has no user service
  };

  explicit ProfileError(Code code) : m_code(code) {}
  Code code() const { return m_code; }
  const char* what() const noexcept override {
    return m_code == Code::notLoggedIn ? "profile: not logged in" : "profile: service unavailable";
  }
  bool operator==(const ProfileError& other) const { return m_code == other.m_code; }

 private:
  Code m_code;
};

// The answer of a password change: success, or the error that stopped it, unchanged.
struct PasswordChangeOutcome {
  std::exception_ptr error;
  bool succeeded() const { return !error; }
};
