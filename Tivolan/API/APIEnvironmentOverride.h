#pragma once

#include <QString>

// Replaces both the base URL and the API secret of the bundle configuration at once.
struct APIEnvironmentOverride {
  QString name;
  QString baseURL;
  QString apiSecret;

  friend bool operator==(const APIEnvironmentOverride&, const APIEnvironmentOverride&) = default;
};
