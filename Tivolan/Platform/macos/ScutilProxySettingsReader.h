#pragma once

#include "Platform/SystemProxySettingsReader.h"

#include <QString>

class CommandRunner;

// macOS: the dictionary that `scutil --proxy` prints (HTTPEnable : 1, ...).
class ScutilProxySettingsReader final : public SystemProxySettingsReader {
 public:
  explicit ScutilProxySettingsReader(CommandRunner& runner) : m_runner(runner) {}
  std::optional<SystemProxySettings> read() override;

  // A key counts as on only when its value is exactly 1; empty when the output is no dictionary.
  static std::optional<SystemProxySettings> parse(const QString& output);

 private:
  CommandRunner& m_runner;
};
