#pragma once

#include "Platform/SystemProxySettingsReader.h"

class CommandRunner;

// GNOME: "manual" mode switches on each proxy kind whose host is set; "auto" is a proxy
// auto-configuration.
class GnomeProxySettingsReader final : public SystemProxySettingsReader {
 public:
  explicit GnomeProxySettingsReader(CommandRunner& runner) : m_runner(runner) {}
  std::optional<SystemProxySettings> read() override;

 private:
  CommandRunner& m_runner;
};
