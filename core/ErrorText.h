#pragma once
#include <string>
#include <system_error>

namespace vesk {

inline constexpr const char* kArrow = "\xE2\x86\x92";  // U+2192, as every route log line shows it

// A system error as the core's log lines print it: lower case ("connection refused"), and
// "i/o timeout" for a passed deadline.
std::string errText(std::error_code ec);

}  // namespace vesk
