#pragma once

#include "Platform/TrafficCounters.h"

class CommandRunner;

// macOS: two samples of nettop, the first line of the process (found by name) wins.
class NettopTrafficCounters final : public TrafficCounters {
 public:
  explicit NettopTrafficCounters(CommandRunner& runner) : m_runner(runner) {}
  std::optional<TrafficSample> query(const TrafficTarget& target) override;

  // Lines of at least four space-separated fields whose second field begins with the prefix and
  // whose third and fourth are plain decimal counts; `up` is the third (bytes_in) column.
  static std::optional<TrafficSample> parse(const QString& output, const QString& processNamePrefix);

 private:
  CommandRunner& m_runner;
};
