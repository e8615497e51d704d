#pragma once

#include "Platform/PortListenerCheck.h"

class CommandRunner;

// Asks lsof for TCP listeners on the port. Any output at all on standard output counts as in use,
// the runner's own error text included, so a broken tool never makes a taken port look free.
class LsofPortListenerCheck final : public PortListenerCheck {
 public:
  explicit LsofPortListenerCheck(CommandRunner& runner) : m_runner(runner) {}
  bool isPortInUse(int port) override;

 private:
  CommandRunner& m_runner;
};
