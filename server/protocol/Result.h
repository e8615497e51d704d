#pragma once
// Error values for the core and the wire format. An Error carries the full message built the
// way the tunnel logs it ("vesk dial: " + cause) and the root cause's error_code, so callers
// decide (SOCKS5 reply codes, retry or not) by the code and print the text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace vesk {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

class Error {
 public:
  Error() = default;
  explicit Error(std::string message, std::error_code code = {})
      : message_(std::move(message)), code_(code), set_(true) {}
  static Error fromCode(std::error_code code) { return Error(code.message(), code); }

  explicit operator bool() const { return set_; }
  const std::string& message() const { return message_; }
  std::error_code code() const { return code_; }

  // "prefix: inner", keeping the inner cause's code (the "%w" of the log formats).
  Error wrap(std::string_view prefix) const {
    std::string text(prefix);
    text += ": ";
    text += message_;
    return Error(std::move(text), code_);
  }

 private:
  std::string message_;
  std::error_code code_;
  bool set_ = false;
};

// A value or the error that prevented it.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace vesk
