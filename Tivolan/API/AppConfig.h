#pragma once

#include "API/APIEnvironmentOverride.h"
#include "API/BundleConfiguration.h"

#include <QString>

#include <optional>

// Where the API client finds the service: the bundle's "API_BASE_URL" and "APP_API_SECRET", or an
// override that replaces both. Read anew at every use; neither trimmed nor validated here (the
// client refuses unusable values when it makes a call).
struct AppConfig {
  BundleConfiguration bundle = BundleConfiguration::main();
  std::optional<APIEnvironmentOverride> environment;

  QString baseURL() const;
  QString apiSecret() const;
};
