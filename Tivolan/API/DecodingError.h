#pragma once

#include <stdexcept>
#include <string>

// A success reply whose body is not the expected model. The message names the model and the key
// at fault, never the body's content.
class DecodingError : public std::runtime_error {
 public:
  explicit DecodingError(const std::string& message) : std::runtime_error(message) {}
};
