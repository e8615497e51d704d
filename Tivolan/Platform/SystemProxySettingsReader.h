#pragma once

#include <optional>

// Which system-wide proxies are switched on right now.
struct SystemProxySettings {
  bool httpEnabled = false;
  bool httpsEnabled = false;
  bool socksEnabled = false;
  bool autoConfigEnabled = false;
  bool operator==(const SystemProxySettings&) const = default;
};

class SystemProxySettingsReader {
 public:
  virtual ~SystemProxySettingsReader() = default;
  // Empty when the settings cannot be read.
  virtual std::optional<SystemProxySettings> read() = 0;
};
