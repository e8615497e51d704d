#pragma once

#include <nlohmann/json.hpp>

// {"ok": Bool}. Callers that expect it ignore the value: "ok" false is still a success.
struct OKResponse {
  bool ok = false;

  nlohmann::json toJson() const { return {{"ok", ok}}; }
  static OKResponse decode(const nlohmann::json& value);
};
