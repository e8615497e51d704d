#pragma once

#include "API/APIError.h"

#include <ostream>

// Readable APIError values in test failure messages.
inline void PrintTo(const APIError& e, std::ostream* os) {
  *os << e.error << " action=" << e.action.value_or("-") << " detail=" << e.detail.value_or("-")
      << " status=" << e.statusCode.value_or(-1) << " retry=" << e.retryAfterSeconds.value_or(-1);
}
