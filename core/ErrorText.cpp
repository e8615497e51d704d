/*
 * Turns a system error into short log text by lowering the first letter of its message, with fixed
 * wording for timeouts and end of file.
 */
#include "ErrorText.h"

#include <asio/error.hpp>
#include <cctype>

namespace vesk {

std::string errText(std::error_code ec) {
  if (ec == asio::error::timed_out || ec == std::errc::timed_out) return "i/o timeout";
  if (ec == asio::error::eof) return "EOF";
  std::string text = ec.message();
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace vesk
